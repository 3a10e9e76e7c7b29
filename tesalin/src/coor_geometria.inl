// Coordinate geometry of CCoor2D and CCoor3D: azimuths, angles, distances,
// relation to a line, interpolation, slope, rotation. Included by coor.cpp,
// where the twins are instantiated.

namespace Nodera {

// ---------------------------------------------------------------- CCoor2D

template <class T>
CCoor2D<T> CCoor2D<T>::AzD(double acimut, double distancia) const {
  return CCoor2D(AValor<T>(x + distancia * std::sin(acimut)), AValor<T>(y + distancia * std::cos(acimut)),
                 0);
}

template <class T>
CCoor2D<double> CCoor2D<T>::CosenosDirectores(const CCoor2D& q) const {
  const double dx = static_cast<double>(q.x) - x, dy = static_cast<double>(q.y) - y;
  const double largo = std::sqrt(dx * dx + dy * dy);
  if (largo == 0.0) return CCoor2D<double>(0, 0, 0);
  return CCoor2D<double>(dx / largo, dy / largo, 0);
}

template <class T>
double CCoor2D<T>::Distancia2(const CCoor2D& q) const {
  return geo::Cuadrado(static_cast<double>(q.x) - x) + geo::Cuadrado(static_cast<double>(q.y) - y);
}

template <class T>
double CCoor2D<T>::Distancia(const CCoor2D& q) const {
  return std::sqrt(Distancia2(q));
}

template <class T>
double CCoor2D<T>::Acimut(const CCoor2D& q) const {
  return geo::Azimut(static_cast<double>(q.x) - x, static_cast<double>(q.y) - y);
}

template <class T>
double CCoor2D<T>::Angulo(const CCoor2D& a, const CCoor2D& b) const {
  return geo::AnguloEntre(Acimut(a), Acimut(b));
}

template <class T>
double CCoor2D<T>::Angulo(const CCoor2D& q) const {
  const double dx = static_cast<double>(q.x) - x, dy = static_cast<double>(q.y) - y;
  if (dx == 0.0) return dy > 0.0 ? kPiMedios : kTresPiMedios;
  double a = std::atan(dy / dx);
  if (dx < 0.0)
    a += kPi;
  else if (dy < 0.0)
    a += kDosPi;
  return a;
}

template <class T>
double CCoor2D<T>::Coeficiente() const {
  const double u = (static_cast<double>(x) - 500000.0) / 1000000.0;
  return 0.9996 * (1.0 + 0.012325 * u * u);
}

template <class T>
double CCoor2D<T>::DistanciaARecta(const CCoor2D& a, const CCoor2D& b, double* angulo) const {
  if (geo::IgualesPlano(*this, a) || geo::IgualesPlano(*this, b)) return 0.0;
  if (geo::IgualesPlano(a, b)) return Distancia(a);
  const double alfa = geo::AnguloEntre(a.Acimut(*this), a.Acimut(b));
  if (angulo) {
    if (Distancia(b) < Distancia(a))
      *angulo = alfa;
    else
      *angulo = geo::AnguloEntre(b.Acimut(a), b.Acimut(*this));
  }
  return std::fabs(a.Distancia(*this) * std::sin(alfa));
}

template <class T>
short CCoor2D<T>::CalculaLado(const CCoor2D& a, const CCoor2D& b) const {
  const double c = (static_cast<double>(a.x) - x) * (static_cast<double>(b.y) - a.y) -
                   (static_cast<double>(a.y) - y) * (static_cast<double>(b.x) - a.x);
  return static_cast<short>(Signo(c));
}

template <class T>
bool CCoor2D<T>::PuntoEnRecta(const CCoor2D& a, const CCoor2D& b, double distancia) {
  if (geo::IgualesPlano(a, b)) {
    if (std::fabs(distancia) > kEpsilon) return false;
    x = a.x;
    y = a.y;
    return true;
  }
  const double t = distancia / a.Distancia(b);
  x = AValor<T>(a.x + t * (static_cast<double>(b.x) - a.x));
  y = AValor<T>(a.y + t * (static_cast<double>(b.y) - a.y));
  return true;
}

namespace {

// The foot of the perpendicular from p on the line AB, for both classes.
// Returns 1 on the segment, 0 off it, -1 when R was set to an end point and
// the caller is done (coincident or degenerate cases).
template <class C>
int PieDePerpendicular(const C& p, const C& a, const C& b, C& r) {
  if (geo::IgualesPlano(p, a)) {
    r = a;
    return -1;
  }
  if (geo::IgualesPlano(p, b)) {
    r = b;
    return -1;
  }
  // A segment of no length has one point, A, which is its nearest point
  // wherever p lies: R is A whole (its height and number too) and it lies
  // on the segment. A foot taken along some made-up direction of AB would
  // be a point that is not on the segment at all.
  if (geo::IgualesPlano(a, b)) {
    r = a;
    return -1;
  }
  const double alfa = geo::AnguloEntre(a.Acimut(b), a.Acimut(p));
  const double c = std::fabs(geo::DistanciaPlano(a, p) * std::cos(alfa));
  if (alfa > kPiMedios) {
    r = a.AzD(b.Acimut(a), c);
    return 0;
  }
  r = a.AzD(a.Acimut(b), c);
  return geo::DistanciaPlano(a, b) >= c ? 1 : 0;
}

}  // namespace

template <class T>
bool CCoor2D<T>::PuntoCercanoRecta(const CCoor2D& a, const CCoor2D& b, CCoor2D& r) const {
  const int s = PieDePerpendicular(*this, a, b, r);
  return s != 0;
}

template <class T>
bool CCoor2D<T>::InterpolaX(const CCoor2D& a, const CCoor2D& b, T valor, bool comprueba) {
  if (comprueba) {
    const bool aEsBajo = !(geo::kEsEntero<T> ? a.y > b.y : Signo(a.y - b.y) > 0);
    const T lo = aEsBajo ? a.y : b.y, hi = aEsBajo ? b.y : a.y;
    if (ComparaValores(valor, hi) > 0 || ComparaValores(valor, lo) < 0) return false;
  }
  y = valor;
  if (geo::Iguales(valor, a.y)) {
    x = a.x;
  } else if (geo::Iguales(valor, b.y)) {
    x = b.x;
  } else {
    const double t = (static_cast<double>(valor) - a.y) / (static_cast<double>(b.y) - a.y);
    x = AValor<T>(a.x + t * (static_cast<double>(b.x) - a.x));
  }
  return true;
}

template <class T>
bool CCoor2D<T>::InterpolaY(const CCoor2D& a, const CCoor2D& b, T valor, bool comprueba) {
  if (comprueba) {
    const bool aEsBajo = !(geo::kEsEntero<T> ? a.x > b.x : Signo(a.x - b.x) > 0);
    const T lo = aEsBajo ? a.x : b.x, hi = aEsBajo ? b.x : a.x;
    if (ComparaValores(valor, hi) > 0 || ComparaValores(valor, lo) < 0) return false;
  }
  x = valor;
  if (geo::Iguales(valor, a.x)) {
    y = a.y;
  } else if (geo::Iguales(valor, b.x)) {
    y = b.y;
  } else {
    const double t = (static_cast<double>(valor) - a.x) / (static_cast<double>(b.x) - a.x);
    y = AValor<T>(a.y + t * (static_cast<double>(b.y) - a.y));
  }
  return true;
}

// ---------------------------------------------------------------- CCoor3D

template <class T>
CCoor3D<T> CCoor3D<T>::AzD(double acimut, double distancia) const {
  const CCoor2D<T> plano = CCoor2D<T>::AzD(acimut, distancia);
  return CCoor3D(plano.x, plano.y, z, 0);
}

template <class T>
CCoor3D<double> CCoor3D<T>::CosenosDirectores(const CCoor3D& q) const {
  const double dx = static_cast<double>(q.x) - this->x, dy = static_cast<double>(q.y) - this->y,
               dz = static_cast<double>(q.z) - z;
  const double largo = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (largo == 0.0) return CCoor3D<double>(0, 0, 0, 0);
  return CCoor3D<double>(dx / largo, dy / largo, dz / largo, 0);
}

template <class T>
double CCoor3D<T>::Distancia2(const CCoor3D& q, bool conZ) const {
  double d = CCoor2D<T>::Distancia2(q);
  if (conZ) d += geo::Cuadrado(static_cast<double>(q.z) - z);
  return d;
}

template <class T>
double CCoor3D<T>::Distancia(const CCoor3D& q, bool conZ) const {
  return std::sqrt(Distancia2(q, conZ));
}

template <class T>
double CCoor3D<T>::DistanciaARecta(const CCoor3D& a, const CCoor3D& b, bool conZ, double* angulo) const {
  if (!conZ) return CCoor2D<T>::DistanciaARecta(a, b, angulo);
  const CCoor3D& p = *this;
  if (geo::IgualesPlano(p, a) && geo::Iguales(z, a.z)) return 0.0;
  if (geo::IgualesPlano(p, b) && geo::Iguales(z, b.z)) return 0.0;
  if (geo::IgualesPlano(a, b)) return Distancia(a, true);
  const double alfa = geo::AnguloEntre(a.Acimut(p), a.Acimut(b));
  if (angulo) {
    if (p.Distancia(b, false) < p.Distancia(a, false))
      *angulo = alfa;
    else
      *angulo = geo::AnguloEntre(b.Acimut(a), b.Acimut(p));
  }
  const double ap = a.Distancia(p, false);
  const double h = std::fabs(ap * std::sin(alfa));
  const double s = ap * std::cos(alfa);
  const double largo = a.Distancia(b, false);
  const double zl = a.z + (static_cast<double>(b.z) - a.z) * s / largo;
  return std::sqrt(h * h + geo::Cuadrado(z - zl));
}

template <class T>
short CCoor3D<T>::CalculaLado(const CCoor3D& a, const CCoor3D& b, int plano) const {
  // The two axes (u, v) of the chosen plane.
  auto u = [plano](const CCoor3D& c) -> double { return plano == 1 ? c.z : c.x; };
  auto v = [plano](const CCoor3D& c) -> double { return plano == 2 ? c.z : c.y; };
  const double c = (u(a) - u(*this)) * (v(b) - v(a)) - (v(a) - v(*this)) * (u(b) - u(a));
  return static_cast<short>(Signo(c));
}

template <class T>
bool CCoor3D<T>::PuntoEnRecta(const CCoor3D& a, const CCoor3D& b, double distancia, bool prolonga) {
  if (geo::IgualesPlano(a, b)) {
    if (std::fabs(distancia) > kEpsilon) return false;
    this->x = a.x;
    this->y = a.y;
    z = a.z;
    return true;
  }
  const double largo = a.Distancia(b, false);
  if (!prolonga && !(distancia > kEpsilon && distancia < largo - kEpsilon)) return false;
  const double t = distancia / largo;
  this->x = AValor<T>(a.x + t * (static_cast<double>(b.x) - a.x));
  this->y = AValor<T>(a.y + t * (static_cast<double>(b.y) - a.y));
  z = AValor<T>(a.z + t * (static_cast<double>(b.z) - a.z));
  return true;
}

template <class T>
bool CCoor3D<T>::PuntoCercanoRecta(const CCoor3D& a, const CCoor3D& b, CCoor3D& r) const {
  const int s = PieDePerpendicular(*this, a, b, r);
  if (s >= 0) r.z = z;  // the foot keeps this point's height
  return s != 0;
}

template <class T>
bool CCoor3D<T>::InterpolaX(const CCoor3D& a, const CCoor3D& b, T valor, bool comprueba) {
  if (!CCoor2D<T>::InterpolaX(a, b, valor, comprueba)) return false;
  if (geo::Iguales(valor, a.y))
    z = a.z;
  else if (geo::Iguales(valor, b.y))
    z = b.z;
  else
    z = AValor<T>(a.z + (static_cast<double>(valor) - a.y) / (static_cast<double>(b.y) - a.y) *
                            (static_cast<double>(b.z) - a.z));
  return true;
}

template <class T>
bool CCoor3D<T>::InterpolaY(const CCoor3D& a, const CCoor3D& b, T valor, bool comprueba) {
  if (!CCoor2D<T>::InterpolaY(a, b, valor, comprueba)) return false;
  if (geo::Iguales(valor, a.x))
    z = a.z;
  else if (geo::Iguales(valor, b.x))
    z = b.z;
  else
    z = AValor<T>(a.z + (static_cast<double>(valor) - a.x) / (static_cast<double>(b.x) - a.x) *
                            (static_cast<double>(b.z) - a.z));
  return true;
}

template <class T>
double CCoor3D<T>::Pendiente(const CCoor3D& q) const {
  const double dz = static_cast<double>(q.z) - z;
  const double plano = this->Distancia(q, false);
  if (plano == 0.0 && dz == 0.0) return 0.0;
  return std::atan(dz / plano);
}

template <class T>
double CCoor3D<T>::AnguloVectores(const CCoor3D& v) const {
  double d;
  if constexpr (geo::kEsEntero<T>) {
    // Each product fits 64 bits, their sum may not: it is summed in double.
    d = static_cast<double>(static_cast<long long>(this->x) * v.x) +
        static_cast<double>(static_cast<long long>(this->y) * v.y) +
        static_cast<double>(static_cast<long long>(z) * v.z);
  } else {
    d = this->x * v.x + this->y * v.y + z * v.z;
  }
  if (Signo(std::fabs(d) - 1.0) == 0) {
    auto mismoSigno = [](T a, T b) {
      int sa, sb;
      if constexpr (geo::kEsEntero<T>) {
        sa = SignoEntero(a), sb = SignoEntero(b);
      } else {
        sa = Signo(a), sb = Signo(b);
      }
      return sa != 0 && sa == sb;
    };
    const bool paralelos =
        mismoSigno(this->x, v.x) || mismoSigno(this->y, v.y) || mismoSigno(z, v.z);
    return paralelos ? 0.0 : kPi;
  }
  return geo::ArcoCosenoSeguro(d);
}

template <class T>
double CCoor3D<T>::DistanciaVerticalARecta(const CCoor3D& a, const CCoor3D& b) const {
  if (geo::Iguales(a.z, b.z)) return std::fabs(static_cast<double>(z) - a.z);
  const double largo = a.Distancia(b, false);
  const double p = a.Distancia(*this, false);
  const double k = p * p + geo::Cuadrado(static_cast<double>(z) - a.z);
  const double v = geo::Cuadrado(largo - p) + geo::Cuadrado(static_cast<double>(z) - b.z);
  const double x2 = largo * largo + geo::Cuadrado(static_cast<double>(b.z) - a.z);
  if (Signo(k) == 0 || Signo(v) == 0) return 0.0;
  const double raiz = 2.0 * std::sqrt(x2);
  const double m = (v - k - x2) / raiz;
  const double n = (k - v - x2) / raiz;
  return std::sqrt(std::fabs((v + k - m * m - n * n) / 2.0));
}

template <class T>
void CCoor3D<T>::InterpolaXY(const CCoor3D& a, const CCoor3D& b) {
  if (geo::Iguales(z, a.z)) {
    this->x = a.x;
    this->y = a.y;
  } else if (geo::Iguales(z, b.z)) {
    this->x = b.x;
    this->y = b.y;
  } else {
    const double t = (static_cast<double>(z) - a.z) / (static_cast<double>(b.z) - a.z);
    this->x = AValor<T>(a.x + t * (static_cast<double>(b.x) - a.x));
    this->y = AValor<T>(a.y + t * (static_cast<double>(b.y) - a.y));
  }
}

template <class T>
T CCoor3D<T>::InterpolaZ(const CCoor3D& a, const CCoor3D& b) const {
  double t;
  if (!geo::Iguales(a.x, b.x))
    t = (static_cast<double>(this->x) - a.x) / (static_cast<double>(b.x) - a.x);
  else
    t = (static_cast<double>(this->y) - a.y) / (static_cast<double>(b.y) - a.y);
  return AValor<T>(a.z + (static_cast<double>(b.z) - a.z) * t);
}

template <class T>
CCoor3D<T> CCoor3D<T>::Rotar(double angulo, const CCoor3D& eje) const {
  const double c = std::cos(angulo), s = std::sin(angulo), k = 1.0 - c;
  const double ux = eje.x, uy = eje.y, uz = eje.z;
  const double px = this->x, py = this->y, pz = z;
  const double nx = px * (c + ux * ux * k) + py * (ux * uy * k - uz * s) + pz * (ux * uz * k + uy * s);
  const double ny = px * (ux * uy * k + uz * s) + py * (c + uy * uy * k) + pz * (uy * uz * k - ux * s);
  const double nz = px * (ux * uz * k - uy * s) + py * (uy * uz * k + ux * s) + pz * (c + uz * uz * k);
  return CCoor3D(AValor<T>(nx), AValor<T>(ny), AValor<T>(nz), 0);
}

}  // namespace Nodera
