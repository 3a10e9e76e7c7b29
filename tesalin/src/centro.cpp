#include "centro.h"

#include "geometria_interna.h"

namespace Nodera {

CCentro::~CCentro() = default;

bool CCentro::Circulo(const CCoor3D<int>& a, const CCoor3D<int>& b, const CCoor3D<int>& c) {
  // Relative to A, in integers: the centre is the quotient of two exact
  // numbers, rounded once, however thin the triangle.
  using I = __int128;
  const long long bx = static_cast<long long>(b.x) - a.x, by = static_cast<long long>(b.y) - a.y;
  const long long cx = static_cast<long long>(c.x) - a.x, cy = static_cast<long long>(c.y) - a.y;
  const I d = 2 * (static_cast<I>(bx) * cy - static_cast<I>(by) * cx);
  if (d == 0) {
    radio_ = radio2_ = 0.0;
    valido_ = false;
    return false;
  }
  const I b2 = static_cast<I>(bx) * bx + static_cast<I>(by) * by;
  const I c2 = static_cast<I>(cx) * cx + static_cast<I>(cy) * cy;
  const double den = static_cast<double>(d);
  const double ux = static_cast<double>(cy * b2 - by * c2) / den;
  const double uy = static_cast<double>(bx * c2 - cx * b2) / den;
  radio2_ = ux * ux + uy * uy;
  radio_ = std::sqrt(radio2_);
  x = a.x + ux;
  y = a.y + uy;
  valido_ = true;
  const CCoor3D<int>* p[3] = {&a, &b, &c};
  for (int k = 0; k < 3; ++k) {
    tx_[k] = p[k]->x;
    ty_[k] = p[k]->y;
  }
  return true;
}

bool CCentro::Centro3P(const CCoor3D<int>& p1, const CCoor3D<int>& p2, const CCoor3D<int>& p3) {
  return Circulo(p1, p2, p3);
}

bool CCentro::EstaDentro(const CCoor3D<int>& p1, const CCoor3D<int>& p2, const CCoor3D<int>& p3,
                         const CCoor3D<int>& p4) {
  return EstaDentro(p1, p2, p3, p4, SignoDentro(p1, p2, p4.x, p4.y));
}

bool CCentro::EstaDentro(const CCoor3D<int>& p1, const CCoor3D<int>& p2, const CCoor3D<int>& p3,
                         const CCoor3D<int>& p4, int k) {
  if (k < 0) return false;
  // Strictly inside: p3 lies strictly outside the circle through p1, p2, p4.
  if (k > 0) return Circulo(p1, p2, p4);
  // Points on one circle: the lifting every other decision takes ties by,
  // so that the rings are the triangulation a build makes. A frame point
  // stands for the point at infinity: a node on its circle comes before it.
  const bool cambia = p3.Num() < 0 || DentroDelCirculoSinEmpates(p1, p2, p3, p4) > 0;
  return cambia && Circulo(p1, p2, p4);
}

bool CCentro::Centro4P(const CCoor3D<int>& p1, const CCoor3D<int>& p2, const CCoor3D<int>& p3,
                       const CCoor3D<int>& p4) {
  const CCoor3D<int>* q[4] = {&p1, &p2, &p3, &p4};
  double p[4][3];
  for (int i = 0; i < 4; ++i) {
    p[i][0] = static_cast<double>(q[i]->x) - p1.x;
    p[i][1] = static_cast<double>(q[i]->y) - p1.y;
    p[i][2] = static_cast<double>(q[i]->z) - p1.z;
  }
  double sol[3], r2;
  if (!geo::EsferaCuatroPuntos(p, sol, r2)) {
    radio_ = radio2_ = 0.0;
    return false;
  }
  radio2_ = r2;
  radio_ = std::sqrt(r2);
  x = p1.x + sol[0];
  y = p1.y + sol[1];
  z = p1.z + sol[2];
  return true;
}

}  // namespace Nodera
