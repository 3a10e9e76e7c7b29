/*
 * Scales the window's limits, not the height: at precision 100 the defaults admit 1 through
 * 500000.
 */
#include "data_triangulacion.h"

namespace Nodera {

CDataTriangulacion::~CDataTriangulacion() = default;

bool CDataTriangulacion::CotaDentro(int z, double precision) const {
  const double cota = z;
  return CotaMinima * precision <= cota && cota <= CotaMaxima * precision;
}

}  // namespace Nodera
