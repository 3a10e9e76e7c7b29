/*
 * Plane geometry on integer points: crossing of two lines, snapping of a crossing to nearby
 * segment ends, height along a segment, and contact between a box and a chain. Coordinates are
 * widened to 64 bits, 128 bits or double before arithmetic, and real results come back to 32 bits
 * through a saturating conversion.
 */
#include "geored/geometria.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace geored {

int32_t a_entero(double v) {
  // The limits are tested before the cast, because casting a double outside the int32_t range is
  // undefined.
  if (v >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (v <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The margin is applied in 64 bits, so a box around a point at INT32_MIN or INT32_MAX does not
// wrap.
Caja caja_segmento(const vexo::Point& a, const vexo::Point& b, int64_t margen) {
  return {int64_t{std::min(a.x, b.x)} - margen, int64_t{std::min(a.y, b.y)} - margen,
          int64_t{std::max(a.x, b.x)} + margen, int64_t{std::max(a.y, b.y)} + margen};
}

// Finds where the infinite lines through both segments meet, so a true result does not yet place
// the point on either segment. On false, x and y are left untouched.
bool corte_rectas(const vexo::Point& pa, const vexo::Point& pb, const vexo::Point& qc, const vexo::Point& qd,
                  double& x, double& y) {
  if (!caja_segmento(pa, pb, 1).toca(caja_segmento(qc, qd, 1))) return false;
  // Differences need 33 bits, the products 65 and the numerators 98.
  using Ancho = __int128;
  const int64_t a1 = int64_t{pa.x} - pb.x;
  const int64_t a2 = int64_t{pa.y} - pb.y;
  const int64_t b1 = int64_t{qc.x} - qd.x;
  const int64_t b2 = int64_t{qc.y} - qd.y;
  const Ancho w = Ancho{a1} * b2 - Ancho{a2} * b1;
  if (w != 0) {
    // Each line is written as a2 * x - a1 * y = r and the pair is solved by determinants. For
    // (0,0)-(4,4) and (0,4)-(4,0), w is -32, r1 is 0 and r2 is 16, so x and y are both -64 / -32 =
    // 2.
    const Ancho r1 = Ancho{a2} * pa.x - Ancho{a1} * pa.y;
    const Ancho r2 = Ancho{b2} * qc.x - Ancho{b1} * qc.y;
    // Integer division truncates toward zero. A point near the boxes is an
    // exact integer as a double; one far off, where nearly parallel lines
    // meet, fails the callers' box tests however it rounds.
    x = static_cast<double>((Ancho{a1} * r2 - Ancho{b1} * r1) / w);
    y = static_cast<double>((Ancho{a2} * r2 - Ancho{b2} * r1) / w);
    return true;
  }
  // With w zero the directions are parallel; a nonzero cross product here means two separate
  // lines. On one shared line there is no single crossing, so an end of the second segment lying
  // on the first is taken, qc before qd. Swapping the segments can change the answer.
  if (Ancho{a2} * (int64_t{qc.x} - pa.x) - Ancho{a1} * (int64_t{qc.y} - pa.y) != 0) return false;
  const Caja extension = caja_segmento(pa, pb, 0);
  if (extension.contiene(qc.x, qc.y)) {
    x = qc.x;
    y = qc.y;
    return true;
  }
  if (extension.contiene(qd.x, qd.y)) {
    x = qd.x;
    y = qd.y;
    return true;
  }
  return false;
}

unsigned ajusta_extremos(const vexo::Point& a, const vexo::Point& b, const vexo::Point& c, const vexo::Point& d,
                         double& x, double& y) {
  unsigned en = 0;
  auto ajusta = [&](const vexo::Point& p, unsigned bit) {
    // Each snap moves the point that the next end is compared with, so the order a, b, c, d
    // matters. From (9,10), a at (10,10) takes the point, and then c at (11,10) takes it too, with
    // both bits set.
    if (std::fabs(x - p.x) > 1 || std::fabs(y - p.y) > 1) return;
    x = p.x;
    y = p.y;
    en |= bit;
  };
  ajusta(a, kEnA);
  ajusta(b, kEnB);
  ajusta(c, kEnC);
  ajusta(d, kEnD);
  return en;
}

// Interpolates z by the distance from a, without checking that the point lies on the segment. From
// (0,0,0) to (6,8,10), the point (3,4) is 5 of 10 units along and gets 5.
int32_t altura_en(const vexo::Point& a, const vexo::Point& b, int32_t x, int32_t y) {
  const double dx = static_cast<double>(b.x) - a.x;
  const double dy = static_cast<double>(b.y) - a.y;
  const double largo = std::sqrt(dx * dx + dy * dy);
  if (largo == 0) return a.z;
  const double px = static_cast<double>(x) - a.x;
  const double py = static_cast<double>(y) - a.y;
  const double hasta = std::sqrt(px * px + py * py);
  return a_entero(std::trunc(a.z + hasta / largo * (static_cast<double>(b.z) - a.z)));
}

// Returns 1 when a vertex lies in the box, -1 when a point inside a segment does, and 0 otherwise,
// with punto written only on contact. An empty segment list means the whole chain.
int toca_caja(const Caja& caja, std::span<const vexo::Point> puntos, PuntoXY& punto,
              std::span<const int32_t> segmentos) {
  if (puntos.empty()) return 0;
  const int32_t n = static_cast<int32_t>(puntos.size());
  const bool todos = segmentos.empty();
  // The loop tests just the end vertex of each segment, so the chain's first point needs its own
  // test. Segment 0 is looked for at the front, which expects an ascending list.
  const bool primero_posible = todos || segmentos.front() == 0;
  if (primero_posible && caja.contiene(int64_t{puntos[0].x}, int64_t{puntos[0].y})) {
    punto = {puntos[0].x, puntos[0].y};
    return 1;
  }
  const double cx = std::trunc((static_cast<double>(caja.xmin) + static_cast<double>(caja.xmax)) * 0.5);
  const double cy = std::trunc((static_cast<double>(caja.ymin) + static_cast<double>(caja.ymax)) * 0.5);
  const std::size_t cuantos = todos ? static_cast<std::size_t>(std::max(n - 1, 0)) : segmentos.size();
  for (std::size_t k = 0; k < cuantos; ++k) {
    const int32_t i = todos ? static_cast<int32_t>(k) : segmentos[k];
    if (i < 0 || i + 1 >= n) continue;
    const vexo::Point& p = puntos[i];
    const vexo::Point& s = puntos[i + 1];
    if (caja.contiene(s.x, s.y)) {
      punto = {s.x, s.y};
      return 1;
    }
    const Caja extension = caja_segmento(p, s, 0);
    if (!caja.toca(extension)) continue;
    double fx = 0;
    double fy = 0;
    if (p.x == s.x) {
      fx = p.x;
      fy = cy;
    } else if (p.y == s.y) {
      fx = cx;
      fy = p.y;
    } else {
      // Drops a perpendicular from the box centre onto the line y = m * x - k_. For (0,0)-(10,10)
      // and centre (4,6), the foot is (5,5). Vertical and horizontal segments are handled apart,
      // the vertical one because its slope would divide by zero.
      const double m = (static_cast<double>(p.y) - s.y) / (static_cast<double>(p.x) - s.x);
      const double k_ = m * p.x - p.y;
      const double div = 1 + m * m;
      fx = std::trunc((m * k_ + m * cy + cx) / div);
      fy = std::trunc((m * (m * cy + cx) - k_) / div);
    }
    if (extension.contiene_real(fx, fy) && caja.contiene_real(fx, fy)) {
      punto = {a_entero(fx), a_entero(fy)};
      return -1;
    }
  }
  return 0;
}

}  // namespace geored
