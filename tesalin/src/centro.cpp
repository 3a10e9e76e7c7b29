#include "centro.h"

#include "geometria_interna.h"

namespace Nodera {

namespace {

// Direction of the segment UV: the azimuth from its smaller end to its
// larger one (x, then y, then z), in [0, pi) for distinct points.
double Direccion(const CCoor3D<int>& u, const CCoor3D<int>& v) {
  const bool uMenor = u.x < v.x || (u.x == v.x && (u.y < v.y || (u.y == v.y && ComparaEnteros(u.z, v.z) < 0)));
  const CCoor3D<int>& desde = uMenor ? u : v;
  const CCoor3D<int>& hasta = uMenor ? v : u;
  return geo::Azimut(static_cast<double>(hasta.x) - desde.x, static_cast<double>(hasta.y) - desde.y);
}

}  // namespace

CCentro::~CCentro() = default;

bool CCentro::Circulo(const CCoor3D<int>& a, const CCoor3D<int>& b, const CCoor3D<int>& c) {
  // Relative to A, so that large map coordinates keep their precision.
  const double bx = static_cast<double>(b.x) - a.x, by = static_cast<double>(b.y) - a.y;
  const double cx = static_cast<double>(c.x) - a.x, cy = static_cast<double>(c.y) - a.y;
  const double m1x = bx / 2, m1y = by / 2;
  const double m2x = (bx + cx) / 2, m2y = (by + cy) / 2;
  const bool inclinada1 = std::fabs(by) > kEpsilon, inclinada2 = std::fabs(cy - by) > kEpsilon;
  double x, y;
  bool hay = true;
  if (inclinada1 && inclinada2) {
    const double k1 = -bx / by, k2 = (bx - cx) / (cy - by);
    if (k1 - k2 == 0.0) {
      hay = false;
    } else {
      x = (m1x * k1 + (m2y - m1y) - m2x * k2) / (k1 - k2);
      y = m1y + (x - m1x) * k1;
    }
  } else if (inclinada1) {
    const double k1 = -bx / by;
    x = m2x;
    y = m1y + k1 * (m2x - m1x);
  } else if (inclinada2) {
    const double k2 = (bx - cx) / (cy - by);
    x = m1x;
    y = m2y + k2 * (m1x - m2x);
  } else {
    hay = false;
  }
  if (!hay) {
    radio_ = radio2_ = 0.0;
    return false;
  }
  const double d0 = x * x + y * y;
  const double d1 = (x - bx) * (x - bx) + (y - by) * (y - by);
  const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
  radio2_ = (d0 + d1 + d2) / 3;
  radio_ = std::sqrt(radio2_);
  this->x = a.x + x;
  this->y = a.y + y;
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
  const double x1 = p1.x, y1 = p1.y, x3 = p3.x, y3 = p3.y, x4 = p4.x, y4 = p4.y;
  if (k > 0) {
    if (!Circulo(p1, p2, p4)) return false;
    const double q3 = (x - x3) * (x - x3) + (y - y3) * (y - y3);
    if (SignoCuadrado(radio2_ - q3, radio_) < 0) return true;
  }

  // 3. Points on one circle: the diagonal with the smaller direction wins.
  const double u = (x1 - x4) * (y3 - y1) - (y1 - y4) * (x3 - x1);
  const bool cambia = u > kEpsilon ? Direccion(p2, p3) > Direccion(p1, p4)
                                   : Direccion(p2, p4) < Direccion(p1, p3);
  if (!cambia) return false;
  // Inside: this already holds the circle through p1, p2, p4.
  return k > 0 || Circulo(p1, p2, p4);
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
