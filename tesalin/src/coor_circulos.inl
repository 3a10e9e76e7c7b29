// Circles and arcs through points: centres through two, three or four
// points, arc centres, arc areas and lengths, line and circle crossings.
// Included by coor.cpp.

namespace Nodera {

namespace {

// The crossing of the perpendicular bisectors of P1P2 and P2P3 (plan, in
// absolute coordinates). False for collinear points or two level chords.
template <class T>
bool CentroTresPuntos(const CCoor2D<T>& p1, const CCoor2D<T>& p2, const CCoor2D<T>& p3, double& x,
                      double& y) {
  const double x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y, x3 = p3.x, y3 = p3.y;
  const double m12x = (x1 + x2) / 2, m12y = (y1 + y2) / 2;
  const double m23x = (x2 + x3) / 2, m23y = (y2 + y3) / 2;
  const double dy12 = y2 - y1, dy23 = y3 - y2;
  const bool inclinada12 = std::fabs(dy12) > kEpsilon, inclinada23 = std::fabs(dy23) > kEpsilon;
  if (inclinada12 && inclinada23) {
    const double s12 = (x1 - x2) / dy12, s23 = (x2 - x3) / dy23;
    if (s12 - s23 == 0.0) return false;
    x = (m12x * s12 + (m23y - m12y) - m23x * s23) / (s12 - s23);
    y = m12y + s12 * (x - m12x);
  } else if (inclinada12) {
    const double s12 = (x1 - x2) / dy12;
    x = m23x;
    y = m12y + s12 * (x - m12x);
  } else if (inclinada23) {
    const double s23 = (x2 - x3) / dy23;
    x = m12x;
    y = m23y + s23 * (x - m23x);
  } else {
    return false;
  }
  return true;
}

template <class T>
double RadioCuadradoMedio(double x, double y, const CCoor2D<T>& p1, const CCoor2D<T>& p2,
                          const CCoor2D<T>& p3) {
  auto d2 = [x, y](const CCoor2D<T>& p) { return geo::Cuadrado(x - p.x) + geo::Cuadrado(y - p.y); };
  return (d2(p1) + d2(p2) + d2(p3)) / 3;
}

}  // namespace

// ---------------------------------------------------------------- CCoor2D

template <class T>
bool CCoor2D<T>::Centro2P(const CCoor2D& p1, const CCoor2D& p2, double& radio) {
  // A midpoint at the origin is a circle like any other: (-2, 0) and (2, 0)
  // are the diameter of a circle of radius 2. Refusing it would single out
  // the coordinate origin, which says nothing about the two points.
  x = AValor<T>((static_cast<double>(p1.x) + p2.x) / 2);
  y = AValor<T>((static_cast<double>(p1.y) + p2.y) / 2);
  radio = (Distancia(p1) + Distancia(p2)) / 2;
  return true;
}

template <class T>
bool CCoor2D<T>::Centro3P(const CCoor2D& p1, const CCoor2D& p2, const CCoor2D& p3, double& radio,
                          double& radio2) {
  double cx, cy;
  if (!CentroTresPuntos(p1, p2, p3, cx, cy)) return false;
  x = AValor<T>(cx);
  y = AValor<T>(cy);
  radio2 = RadioCuadradoMedio(cx, cy, p1, p2, p3);
  radio = std::sqrt(radio2);
  return true;
}

template <class T>
bool CCoor2D<T>::Centro3P(const CCoor2D& p1, const CCoor2D& p2, const CCoor2D& p3, double& radio) {
  double radio2 = 0;
  return Centro3P(p1, p2, p3, radio, radio2);
}

template <class T>
CCoor2D<T> CCoor2D<T>::CentroArco(double comba, const CCoor2D& fin) const {
  if (comba == 0.0) comba = 1e-20;
  const double beta = kPiMedios - 2.0 * std::fabs(std::atan(comba));
  const double cuerda = Distancia(fin);
  const double a = Acimut(fin);
  return AzD(comba < 0 ? a + beta : a - beta, (cuerda / 2) / std::cos(beta));
}

template <class T>
bool CCoor2D<T>::AreaCircular(const CCoor2D& p1, const CCoor2D& p2, double& area, double& arco) const {
  const double d1 = Distancia(p1), d2 = Distancia(p2);
  if (std::fabs(d1 - d2) > kEpsilon) return false;
  const double r = (d1 + d2) / 2;
  const double c = p1.Distancia(p2);
  double theta = Acimut(p2) - Acimut(p1);
  if (theta < 0) theta += kDosPi;
  arco = r * theta;
  const double h = geo::RaizSegura(r * r - (c / 2) * (c / 2));
  const double sector = r * r * theta / 2;
  area = theta <= kPi ? sector - (c / 2) * h : sector + (c / 2) * h;
  return true;
}

template <class T>
double CCoor2D<T>::DameArco(const CCoor2D& p1, const CCoor2D& p2) const {
  const double r = (Distancia(p1) + Distancia(p2)) / 2;
  const double mitad = p1.Distancia(p2) / 2;
  if (mitad == 0.0) return 0.0;
  // A chord of the diameter (or, after rounding, a little more) gives pi r.
  return 2 * r * std::atan(mitad / geo::RaizSegura(r * r - mitad * mitad));
}

namespace {

// Crossings of the line x = m + k y (relative to the centre) with the
// circle of radius r about (cx, cy); writes x and y of the outs only.
template <class T>
short CortesRectaInclinada(double cx, double cy, double r, double m, double k, CCoor2D<T>& c1,
                           CCoor2D<T>& c2) {
  const double disc = (2 * m * k) * (2 * m * k) - 4 * (k * k + 1) * (m * m - r * r);
  if (disc < -kEpsilon) return 0;
  if (disc > kEpsilon) {
    const double y1 = (std::sqrt(disc) - 2 * m * k) / (2 * (k * k + 1));
    const double y2 = (-std::sqrt(disc) - 2 * m * k) / (2 * (k * k + 1));
    c1.x = AValor<T>(cx + m + k * y1);
    c1.y = AValor<T>(cy + y1);
    c2.x = AValor<T>(cx + m + k * y2);
    c2.y = AValor<T>(cy + y2);
    return 2;
  }
  const double y = -2 * m * k / (2 * (k * k + 1));
  c1.x = AValor<T>(cx + m + k * y);
  c1.y = AValor<T>(cy + y);
  return 1;
}

// Crossings of the level line through a (at height f above the centre).
template <class T>
short CortesRectaHorizontal(double cx, double r, double f, T ay, CCoor2D<T>& c1, CCoor2D<T>& c2) {
  const double holgura = r - std::fabs(f);
  if (holgura < -kEpsilon) return 0;
  if (holgura > kEpsilon) {
    const double u = geo::RaizSegura(r * r - f * f);
    c1.x = AValor<T>(cx + u);
    c1.y = ay;
    c2.x = AValor<T>(cx - u);
    c2.y = ay;
    return 2;
  }
  c1.x = AValor<T>(cx);
  c1.y = ay;
  return 1;
}

}  // namespace

template <class T>
short CCoor2D<T>::InterRectaCirculo(double radio, const CCoor2D& a, const CCoor2D& b, CCoor2D& corte1,
                                    CCoor2D& corte2) const {
  const double ax = static_cast<double>(a.x) - x, ay = static_cast<double>(a.y) - y;
  const double by = static_cast<double>(b.y) - y;
  if (std::fabs(ay - by) > kEpsilon) {
    const double k = (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y);
    return CortesRectaInclinada<T>(x, y, radio, ax - k * ay, k, corte1, corte2);
  }
  return CortesRectaHorizontal<T>(x, radio, ay, a.y, corte1, corte2);
}

template <class T>
short CCoor2D<T>::InterRectaCirculo(double radio, const CCoor2D& a, double acimut, CCoor2D& corte1,
                                    CCoor2D& corte2) const {
  const double ax = static_cast<double>(a.x) - x, ay = static_cast<double>(a.y) - y;
  if (std::fabs(acimut - kPiMedios) <= kEpsilon || std::fabs(acimut - kTresPiMedios) <= kEpsilon)
    return CortesRectaHorizontal<T>(x, radio, ay, a.y, corte1, corte2);
  const double k = std::tan(acimut);
  return CortesRectaInclinada<T>(x, y, radio, ax - k * ay, k, corte1, corte2);
}

template <class T>
short CCoor2D<T>::InterCirculos(double radio1, const CCoor2D& centro2, double radio2, CCoor2D& corte1,
                                CCoor2D& corte2) const {
  const double d = Distancia(centro2);
  const double s = radio1 + radio2;
  if (s - d < -kEpsilon) return 0;  // apart
  if (std::fabs(s - d) <= kEpsilon) {  // touching from outside
    corte1 = AzD(Acimut(centro2), radio1);
    return 1;
  }
  if (radio1 > radio2) {
    const int k = Signo(d + radio2 - radio1);
    if (k < 0) return 0;  // the second circle inside the first
    if (k == 0) {
      corte1 = AzD(Acimut(centro2), radio1);
      return 1;
    }
  } else {
    const int k = Signo(d + radio1 - radio2);
    if (k < 0) return 0;  // the first circle inside the second
    if (k == 0) {
      corte1 = AzD(centro2.Acimut(*this), radio1);
      return 1;
    }
  }
  const double a = Acimut(centro2);
  const double gamma = geo::ArcoCosenoSeguro((d * d + radio1 * radio1 - radio2 * radio2) / (2 * radio1 * d));
  double a1 = a + gamma;
  if (a1 < 0)
    a1 += kDosPi;
  else if (a1 > kDosPi)
    a1 -= kDosPi;
  corte1 = AzD(a1, radio1);
  corte2 = AzD(a - gamma, radio1);
  return 2;
}

// ---------------------------------------------------------------- CCoor3D

template <class T>
bool CCoor3D<T>::Centro2P(const CCoor3D& p1, const CCoor3D& p2, double& radio, bool conZ) {
  if (conZ) z = AValor<T>((static_cast<double>(p1.z) + p2.z) * 0.5);
  return CCoor2D<T>::Centro2P(p1, p2, radio);
}

template <class T>
bool CCoor3D<T>::Centro3P(const CCoor3D& p1, const CCoor3D& p2, const CCoor3D& p3, double& radio,
                          double& radio2, bool conZ) {
  // The height is set first, also when no circle results.
  if (conZ) z = AValor<T>((static_cast<double>(p1.z) + p2.z + p3.z) / 3);
  return CCoor2D<T>::Centro3P(p1, p2, p3, radio, radio2);
}

template <class T>
bool CCoor3D<T>::Centro3P(const CCoor3D& p1, const CCoor3D& p2, const CCoor3D& p3, double& radio,
                          bool conZ) {
  double radio2 = 0;
  return Centro3P(p1, p2, p3, radio, radio2, conZ);
}

template <class T>
bool CCoor3D<T>::Centro4P(const CCoor3D& p1, const CCoor3D& p2, const CCoor3D& p3, const CCoor3D& p4,
                          double& radio, double& radio2) {
  const double p[4][3] = {{static_cast<double>(p1.x), static_cast<double>(p1.y), static_cast<double>(p1.z)},
                          {static_cast<double>(p2.x), static_cast<double>(p2.y), static_cast<double>(p2.z)},
                          {static_cast<double>(p3.x), static_cast<double>(p3.y), static_cast<double>(p3.z)},
                          {static_cast<double>(p4.x), static_cast<double>(p4.y), static_cast<double>(p4.z)}};
  double s[3], r2;
  if (!geo::EsferaCuatroPuntos(p, s, r2)) return false;
  this->x = AValor<T>(s[0]);
  this->y = AValor<T>(s[1]);
  z = AValor<T>(s[2]);
  radio2 = r2;
  radio = std::sqrt(r2);
  return true;
}

template <class T>
bool CCoor3D<T>::Centro4P(const CCoor3D& p1, const CCoor3D& p2, const CCoor3D& p3, const CCoor3D& p4,
                          double& radio) {
  double radio2 = 0;
  return Centro4P(p1, p2, p3, p4, radio, radio2);
}

template <class T>
CCoor3D<T> CCoor3D<T>::CentroArco(double comba, const CCoor3D& fin) const {
  const CCoor2D<T> centro = CCoor2D<T>::CentroArco(comba, fin);
  return CCoor3D(centro.x, centro.y, z, 0);
}

}  // namespace Nodera
