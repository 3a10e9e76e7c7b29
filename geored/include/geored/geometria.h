// Plane geometry of line networks on integer drawing units: where two
// segments' lines cross, heights along a segment and the box test of the
// nearest-line searches. Intersections are exact, distances and heights use
// doubles; all truncate toward zero.
#pragma once
#include <cstdint>
#include <span>

#include "vexo/codec.h"

namespace geored {

struct PuntoXY {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const PuntoXY&, const PuntoXY&) = default;
};

inline bool mismo_xy(const vexo::Point& a, const vexo::Point& b) { return a.x == b.x && a.y == b.y; }

// An axis-aligned box, bounds included.
struct Caja {
  int64_t xmin = 0;
  int64_t ymin = 0;
  int64_t xmax = 0;
  int64_t ymax = 0;
  bool contiene(int64_t x, int64_t y) const { return x >= xmin && x <= xmax && y >= ymin && y <= ymax; }
  bool contiene_real(double x, double y) const {
    return x >= static_cast<double>(xmin) && x <= static_cast<double>(xmax) && y >= static_cast<double>(ymin) &&
           y <= static_cast<double>(ymax);
  }
  bool toca(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const {
    return x0 <= xmax && x1 >= xmin && y0 <= ymax && y1 >= ymin;
  }
  bool toca(const Caja& o) const { return toca(o.xmin, o.ymin, o.xmax, o.ymax); }
};

// The extents of segment a-b grown by `margen` on every side.
Caja caja_segmento(const vexo::Point& a, const vexo::Point& b, int64_t margen);

// A truncated double as an int32_t, clamped to its range.
int32_t a_entero(double v);

// Where the lines of segments a-b and c-d cross, before any rule on line
// ends: false when the segments' boxes grown by 1 unit do not meet. With
// d = a - b and e = c - d: det = dx·ey - dy·ex; when it is not 0 the point
// of the two lines, each coordinate the exact quotient truncated toward zero
// (integer arithmetic wide enough for the products, so the answer does not
// depend on how far the drawing lies from the origin). Parallel segments
// give a point only when c lies on a-b's line: c when it lies in a-b's box,
// else d when it does (one point per collinear overlap).
bool corte_rectas(const vexo::Point& a, const vexo::Point& b, const vexo::Point& c, const vexo::Point& d,
                  double& x, double& y);

// Which segment end a crossing snapped to (bits of ajusta_extremos' result).
inline constexpr unsigned kEnA = 1, kEnB = 2, kEnC = 4, kEnD = 8;

// Snaps a crossing of segments a-b and c-d to their ends in turn, a, b, c,
// then d, each test on the point as left by the previous: within 1 unit in x
// and y of an end the point becomes that end, and the end's bit is set.
unsigned ajusta_extremos(const vexo::Point& a, const vexo::Point& b, const vexo::Point& c, const vexo::Point& d,
                         double& x, double& y);

// Height at (x, y) along the segment a-b: a.z plus the share of the segment's
// plan length that (x, y) lies from a, times b.z - a.z, truncated toward zero;
// a.z for a segment of zero length.
int32_t altura_en(const vexo::Point& a, const vexo::Point& b, int32_t x, int32_t y);

// The box test of the nearest-line searches: 1 with a vertex of the line in
// the box (the first point, then each segment's end in order), -1 with the
// foot of the perpendicular from the box centre on the first segment whose
// extents meet the box and whose foot lies in both, 0 for neither.
// `segmentos`, when given, lists (ascending) every segment whose extents meet
// the box; the others cannot answer, so the result is the same.
int toca_caja(const Caja& caja, std::span<const vexo::Point> puntos, PuntoXY& punto,
              std::span<const int32_t> segmentos = {});

}  // namespace geored
