// Plane geometry of the polygon topology builder on closed rings of drawing
// points: ring building from line references, extents, signed area, point in
// ring and interior point.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "entidades_topo.h"
#include "geored/bandas.h"
#include "vexo/codec.h"

namespace nodalex {

struct Extension {
  int32_t xmin = 0;
  int32_t ymin = 0;
  int32_t xmax = 0;
  int32_t ymax = 0;
};

// The ring's points: the first line's points in traversal order (reversed
// for a negative reference), then for each further line its points in
// traversal order, its first point taking the place of the previous line's
// last point. References are signed line ids of the table.
void monta_anillo(const TablaLineas& tabla, std::span<const int32_t> referencias,
                  std::vector<vexo::Point>& anillo);

// Extents in x and y of the points (all zero for none).
Extension extension_de(std::span<const vexo::Point> puntos);

// Signed area in square metres at 100 units a metre: 0.5 x sum of
// (x[i+1] - x[i]) (y[i+1] + y[i]) x 0.0001; positive for a clockwise ring.
// The sum is exact (128-bit integers) before it turns into a double.
double area_anillo(std::span<const vexo::Point> anillo);

enum PosicionPunto : int { kFuera = 0, kDentro = 1, kEnBorde = 2 };

// Point in ring by crossings of the ray towards growing x. A ring of fewer
// than 4 points, or whose last point differs from its first in x or y,
// contains nothing. A crossing exactly at the point is the boundary (2).
int punto_en_poligono(int32_t tx, int32_t ty, std::span<const vexo::Point> anillo);

// The ring's edges by horizontal bands, so that a point test looks only at
// the edges reaching the point's height; answers as punto_en_poligono.
class IndiceAnillo {
 public:
  // False (and nothing kept) when the ring is not closed.
  bool construye(std::span<const vexo::Point> anillo);
  // The ring must be the one the index was built on.
  int punto_en_poligono(int32_t tx, int32_t ty, std::span<const vexo::Point> anillo) const;

 private:
  geored::BandasDeAristas bandas_;
};

// A point inside the ring: the extents centre when it is strictly inside;
// otherwise, on the centre's horizontal line, the midpoint of the two
// leftmost crossings when it is inside, else of the first consecutive pair of
// crossings whose midpoint is inside. When no pair qualifies: the midpoint of
// the two leftmost crossings, or the centre when there are fewer than two.
void punto_interior(const Extension& e, std::span<const vexo::Point> anillo, int32_t& x, int32_t& y);

}  // namespace nodalex
