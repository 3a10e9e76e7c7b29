#include "mensajes.h"

#include <cstdio>

namespace Nodera {

void Mensaje(CMensajes* mensajes, const std::string& texto) {
  if (mensajes != nullptr)
    mensajes->Anade(texto);
  else
    std::fprintf(stderr, "%s\n", texto.c_str());
}

void AnadeTresDecimales(std::string& texto, int v, double precision) {
  const long long escala = precision == 1000.0 ? 1 : precision == 100.0 ? 10 : precision == 10.0 ? 100 : precision == 1.0 ? 1000 : 0;
  if (escala == 0) {
    char numero[64];
    std::snprintf(numero, sizeof numero, "%.3f", v / precision);
    texto += numero;
    return;
  }
  const long long milesimas = static_cast<long long>(v) * escala;
  const unsigned long long absolutas = static_cast<unsigned long long>(milesimas < 0 ? -milesimas : milesimas);
  if (milesimas < 0) texto += '-';
  texto += std::to_string(absolutas / 1000);
  const unsigned int fraccion = static_cast<unsigned int>(absolutas % 1000);
  texto += '.';
  texto += static_cast<char>('0' + fraccion / 100);
  texto += static_cast<char>('0' + fraccion / 10 % 10);
  texto += static_cast<char>('0' + fraccion % 10);
}

}  // namespace Nodera
