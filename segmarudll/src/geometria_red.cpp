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

  double x = 0;
  double y = 0;
  if (!geored::corte_rectas(pa, pb, qc, qd, x, y)) return false;
  const unsigned en = geored::ajusta_extremos(pa, pb, qc, qd, x, y);
  if (!geored::caja_segmento(pa, pb, 1).contiene_real(x, y) || !geored::caja_segmento(qc, qd, 1).contiene_real(x, y)) {
    return false;
  }

  if (en_particion) {
    const bool fin_p = (a == 0 && (en & geored::kEnA)) || (b == ultimo_p && (en & geored::kEnB));
    const bool fin_q = (c == 0 && (en & geored::kEnC)) || (d == ultimo_q && (en & geored::kEnD));
    if (fin_p && fin_q) return false;
  }

  corte = {geored::a_entero(x), geored::a_entero(y)};
  return true;
}

}  // namespace segmaru
