// Candidate pairs of line ends of JuntaProximas (internal to the library):
// by the loop over every pair of lines, or, with a distance limit, through a
// grid of cells as wide as the limit, which finds the same pairs.
#pragma once
#include <cstdint>
#include <vector>

#include "entidad_vexo.h"

namespace Nodera::geo {

// End number: +(i + 1) the first point of entity i, -(i + 1) its last.
struct ParExtremos {
  std::int64_t clave;  // plan distance times 10000, truncated
  int e1, e2;          // end numbers, e1 of the line earlier in the drawing
};

// participan: the indexes, ascending, of the lines that take part. A pair
// qualifies when sinLimite is set or its key is not above umbral. Each line's
// own pair (first, last), then, for every later line whose code matches
// (CoincideCodigo with the later line's code first), the four pairs of their
// ends. The order of the result is not fixed.
template <class T>
std::vector<ParExtremos> ParesPorLazo(const std::vector<CEntidadVexo<T>*>& entidades,
                                      const std::vector<int>& participan, double umbral,
                                      bool sinLimite);

// The same pairs as ParesPorLazo with a limit (umbral 0 or above), looking
// only at the ends in the neighbouring cells of a grid.
template <class T>
std::vector<ParExtremos> ParesPorRejilla(const std::vector<CEntidadVexo<T>*>& entidades,
                                         const std::vector<int>& participan, double umbral);

}  // namespace Nodera::geo
