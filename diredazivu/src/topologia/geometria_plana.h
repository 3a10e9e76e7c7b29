// Plane geometry shared by the polygon operations: point in ring, edge
// crossings, horizontal cuts and the interior point of a ring.
#pragma once
#include <cstdint>
#include <span>

#include "geored/bandas.h"
#include "vexo/codec.h"

// Position of a point against a ring.
enum PosicionEnAnillo : int {
  kFueraDeAnillo = 0,
  kDentroDeAnillo = 1,
  kEnArista = 2,
  kEnVertice = 3,
};

// 0 outside (also for a ring of fewer than 4 points or whose first and last
// points differ in x or y), 1 inside, 2 on an edge, 3 on a vertex.
int punto_en_anillo(const vexo::Point& p, std::span<const vexo::Point> anillo);

// The edges of one closed ring by horizontal bands, so that the point test
// walks only the edges at the point's height and answers as punto_en_anillo.
class CIndiceAnillo {
 public:
  // An open ring or one of fewer than 4 points gets no index.
  void Construye(std::span<const vexo::Point> anillo);
  // Built over a ring of this many points.
  bool Sirve(std::span<const vexo::Point> anillo) const {
    return bandas_.puntos() > 0 && bandas_.puntos() == anillo.size();
  }
  // punto_en_anillo(p, anillo) for the ring the index was built over;
  // without an index for it, the plain walk.
  int Posicion(const vexo::Point& p, std::span<const vexo::Point> anillo) const;

 private:
  geored::BandasDeAristas bandas_;
};

// Crossing of the edge a-b with the ray from p towards growing x: 0 none,
// -1 p lies within one drawing unit of the edge's line, 1 a crossing,
// 2 a crossing at a, 3 a crossing at b. Horizontal edges never cross.
int cruce_arista(const vexo::Point& a, const vexo::Point& b, const vexo::Point& p);

// Where the edge a-b meets the horizontal line through p: 0 none; otherwise
// *x gets the abscissa (truncated toward zero) and the result is -1 when it
// equals p.x, 3 when p.y equals b.y, else 1.
int corte_horizontal(const vexo::Point& a, const vexo::Point& b, const vexo::Point& p, int32_t* x);

// A point inside the ring, with the ring's mean height: the extents centre
// when it is strictly inside; otherwise, on the centre's horizontal line, the
// midpoint of the first consecutive pair of crossings (sorted by x) that is
// strictly inside. When no pair qualifies, the midpoint of the two leftmost
// crossings, or the centre when there are fewer than two.
void punto_interior(vexo::Point* q, std::span<const vexo::Point> anillo);
