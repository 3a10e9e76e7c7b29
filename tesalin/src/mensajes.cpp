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

void AnadeTresDecimales(std::string& texto, int v, double precision) {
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
