#include "mensajes.h"

#include <charconv>
#include <cstdio>

namespace Nodera {

void Mensaje(CMensajes* mensajes, const std::string& texto) {
  if (mensajes != nullptr)
    mensajes->Anade(texto);
  else
    std::fprintf(stderr, "%s\n", texto.c_str());
}

namespace {

// The thousandths in a unit of `precision` drawing units where v / precision
// has three decimals at most (a precision of 1, 10, 100 or 1000); else 0.
long long MilesimasPorUnidad(double precision) {
  return precision == 1 ? 1000 : precision == 10 ? 100 : precision == 100 ? 10 : precision == 1000 ? 1 : 0;
}

}  // namespace

void AnadeTresDecimales(std::string& texto, int v, double precision) {
  // Where the quotient has three decimals at most, the double nearest it
  // lies far within half a thousandth of it (|v| < 2^31), so rounding it
  // gives those decimals: they are written from the integer.
  if (const long long escala = MilesimasPorUnidad(precision); escala != 0) {
    const long long m = static_cast<long long>(v) * escala;
    unsigned long long a = m < 0 ? 0ull - static_cast<unsigned long long>(m) : static_cast<unsigned long long>(m);
    char numero[32];
    char* const fin = numero + sizeof numero;
    char* p = fin;
    for (int k = 0; k < 3; ++k, a /= 10) *--p = static_cast<char>('0' + a % 10);
    *--p = '.';
    do {
      *--p = static_cast<char>('0' + a % 10);
      a /= 10;
    } while (a != 0);
    if (m < 0) *--p = '-';
    texto.append(p, fin);
    return;
  }
  char numero[64];
  const std::to_chars_result r =
      std::to_chars(numero, numero + sizeof numero, v / precision, std::chars_format::fixed, 3);
  texto.append(numero, r.ptr);
}

void AnadeLugar(std::string& texto, int x, int y, double precision) {
  texto += '(';
  AnadeTresDecimales(texto, x, precision);
  texto += ", ";
  AnadeTresDecimales(texto, y, precision);
  texto += ')';
}

}  // namespace Nodera
