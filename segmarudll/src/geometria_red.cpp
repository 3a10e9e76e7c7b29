#include "geometria_red.h"

namespace segmaru {

bool corte_segmentos(const vexo::Point* p, int32_t a, int32_t ultimo_p, const vexo::Point* q, int32_t c,
                     int32_t ultimo_q, bool propio, bool en_particion, PuntoXY& corte) {
  const int32_t b = a + 1;
  const int32_t d = c + 1;
  const vexo::Point& pa = p[a];
  const vexo::Point& pb = p[b];
  const vexo::Point& qc = q[c];
  const vexo::Point& qd = q[d];

  if (propio) {
    // The same or neighbouring segments, and the joint of a closed line.
    if (a == c || a == d || b == c || b == d) return false;
    if (a == 0 && d == ultimo_p && mismo_xy(p[0], qd)) return false;
    if (c == 0 && b == ultimo_p && mismo_xy(q[0], pb)) return false;
  }

  // The crossing stands where the lines cross (the exact quotient,
  // truncated): it is never moved onto a nearby end, which would bend the
  // line that is split there.
  double x = 0;
  double y = 0;
  if (!geored::corte_rectas(pa, pb, qc, qd, x, y)) return false;
  if (!geored::caja_segmento(pa, pb, 1).contiene_real(x, y) || !geored::caja_segmento(qc, qd, 1).contiene_real(x, y)) {
    return false;
  }

  if (en_particion) {
    auto es = [&](const vexo::Point& e) { return static_cast<double>(e.x) == x && static_cast<double>(e.y) == y; };
    const bool fin_p = (a == 0 && es(pa)) || (b == ultimo_p && es(pb));
    const bool fin_q = (c == 0 && es(qc)) || (d == ultimo_q && es(qd));
    if (fin_p && fin_q) return false;
  }

  corte = {geored::a_entero(x), geored::a_entero(y)};
  return true;
}

}  // namespace segmaru
