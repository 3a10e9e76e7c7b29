/*
 * Turns a signed count of decimals into the power of ten that scales coordinates.
 */
#include "data_semilla.h"

namespace Nodera {

CDataSemilla::CDataSemilla(signed char decimales) : decimales_(decimales), reservado_{0.0, 0.0, 0.0} {}

double CDataSemilla::Precision() const {
  // 10^|d| by repeated squaring in extended precision.
  unsigned int n = decimales_ < 0 ? static_cast<unsigned int>(-decimales_) : static_cast<unsigned int>(decimales_);
  long double potencia = 1.0L, base = 10.0L;
  while (n != 0) {
    // For 5, binary 101, the set bits multiply in 10 and 10^4, giving 100000.
    if (n & 1u) potencia *= base;
    base *= base;
    n >>= 1;
  }
  return decimales_ < 0 ? static_cast<double>(1.0L / potencia) : static_cast<double>(potencia);
}

}  // namespace Nodera
