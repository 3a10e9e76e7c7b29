// Plane geometry of the line-network tool on integer drawing units: the
// segment crossing test with its rules for line ends, heights along a
// segment, and the box test of the free-end checks.
#pragma once
#include <cstdint>
#include <span>

#include "vexo/codec.h"

namespace segmaru {

struct PuntoXY {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const PuntoXY&, const PuntoXY&) = default;
};

inline bool mismo_xy(const vexo::Point& a, const vexo::Point& b) { return a.x == b.x && a.y == b.y; }

// Segment a-(a+1) of the current line P against segment c-(c+1) of the other
// line Q. ultimo_p / ultimo_q are the last point indices of the lines; in
// self mode P and Q are the same line. en_particion: split modes 1 and -1,
// where two lines that only share an end point do not cross there.
// True with the crossing point in `corte`.
bool corte_segmentos(const vexo::Point* p, int32_t a, int32_t ultimo_p, const vexo::Point* q, int32_t c,
                     int32_t ultimo_q, bool propio, bool en_particion, PuntoXY& corte);

// Height at (x, y) along the segment a-b: a.z plus the share of the segment's
// plan length that (x, y) lies from a, times b.z - a.z, truncated toward zero;
// a.z for a segment of zero length.
int32_t altura_en(const vexo::Point& a, const vexo::Point& b, int32_t x, int32_t y);

// An axis-aligned box, bounds included.
struct Caja {
  int64_t xmin = 0;
  int64_t ymin = 0;
  int64_t xmax = 0;
  int64_t ymax = 0;
  bool contiene(int64_t x, int64_t y) const { return x >= xmin && x <= xmax && y >= ymin && y <= ymax; }
  bool toca(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const {
    return x0 <= xmax && x1 >= xmin && y0 <= ymax && y1 >= ymin;
  }
};

// The box test of the free-end checks: 1 with a vertex of the line in the
// box (the first point, then each segment's end in order), -1 with the foot
// of the perpendicular from the box centre on the first segment whose extents
// meet the box and whose foot lies in both, 0 for neither.
// `segmentos`, when given, lists (ascending) every segment whose extents meet
// the box; the others cannot answer, so the result is the same.
int toca_caja(const Caja& caja, std::span<const vexo::Point> puntos, PuntoXY& punto,
              std::span<const int32_t> segmentos = {});

}  // namespace segmaru
