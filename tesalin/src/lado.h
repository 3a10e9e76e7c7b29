// An edge of a terrain model by its two point indexes.
#pragma once

#include "tesalin_api.h"

namespace Nodera {

// An edge: lower and higher point index, and a code.
class TESALIN_API CLado {
 public:
  CLado(unsigned int a = 0, unsigned int b = 0, int codigo = 0)
      : Menor(a < b ? a : b), Mayor(a < b ? b : a), Codigo(codigo) {}
  bool operator<(const CLado& o) const { return Menor != o.Menor ? Menor < o.Menor : Mayor < o.Mayor; }
  bool operator==(const CLado& o) const { return Menor == o.Menor && Mayor == o.Mayor; }

  unsigned int Menor;
  unsigned int Mayor;
  int Codigo;
  int Reservado = 0;
};

}  // namespace Nodera
