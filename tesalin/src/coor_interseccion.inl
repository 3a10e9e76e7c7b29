// Plan crossings of segments and lines given by a point and an azimuth, with
// the height of the crossing in 3-D. Included by coor.cpp. No allocation, and
// no trigonometry in the segment forms.

namespace Nodera {

namespace {

// A crossing found in plan, and where its height comes from.
template <class T>
struct Cruce {
  enum Origen { Calculado, FinCD, FinAB, Comun };
  short codigo = 0;
  bool escribe = false;  // the point is written (also for some code-0 results)
  T x{}, y{};
  Origen origen = Calculado;
  const CCoor2D<T>* puntoAB = nullptr;  // FinAB, Comun: the point of the first piece
  const CCoor2D<T>* puntoCD = nullptr;  // FinCD, Comun: the point of the second piece

  void En(const CCoor2D<T>& p, short c) {
    x = p.x;
    y = p.y;
    codigo = c;
    escribe = true;
  }
};

struct Caja {
  double x0, x1, y0, y1;
};

template <class T>
Caja CajaDe(const CCoor2D<T>& u, const CCoor2D<T>& v) {
  return {static_cast<double>(std::min(u.x, v.x)), static_cast<double>(std::max(u.x, v.x)),
          static_cast<double>(std::min(u.y, v.y)), static_cast<double>(std::max(u.y, v.y))};
}

inline bool EnCaja(const Caja& c, double px, double py) {
  return c.x0 <= px && px <= c.x1 && c.y0 <= py && py <= c.y1;
}

// Strictly inside the box, for a point on the line the box spans: an axis on
// which the box is flat (a level or a vertical segment) takes no part, so
// collinear pieces get the same answer whatever their direction. (Taken over
// all four sides, a flat box would hold no point and a level overlap would
// not be found.)
inline bool DentroEstricto(const Caja& c, double px, double py) {
  const bool planaX = Signo(c.x1 - c.x0) == 0, planaY = Signo(c.y1 - c.y0) == 0;
  return (planaX || (Signo(px - c.x0) > 0 && Signo(px - c.x1) < 0)) &&
         (planaY || (Signo(py - c.y0) > 0 && Signo(py - c.y1) < 0));
}

inline bool FueraDeCaja(const Caja& c, double px, double py) {
  return px - c.x0 < -kEpsilon || px - c.x1 > kEpsilon || py - c.y0 < -kEpsilon || py - c.y1 > kEpsilon;
}

inline bool Separadas(const Caja& a, const Caja& b) {
  return a.x1 < b.x0 - kEpsilon || a.x0 > b.x1 + kEpsilon || a.y1 < b.y0 - kEpsilon ||
         a.y0 > b.y1 + kEpsilon;
}

// p lies on the line through u and v (exactly on whole coordinates).
template <class T>
bool EnRecta(const CCoor2D<T>& u, const CCoor2D<T>& v, const CCoor2D<T>& p) {
  return geo::GiroPlano(u, v, p) == 0;
}

// C does not lie on the line through A and B (parallel pieces apart).
template <class T>
bool FueraDeLaRecta(const CCoor2D<T>& a, const CCoor2D<T>& b, const CCoor2D<T>& c) {
  return !EnRecta(a, b, c);
}

// Where the lines through a-b and c-d, not parallel, cross, rounded to whole
// units halves upwards, exactly: a sheet moved by whole units gives the
// point moved. INT_MIN for a coordinate beyond the int range.
inline CCoor2D<int> CruceRedondeado(const CCoor2D<int>& a, const CCoor2D<int>& b, const CCoor2D<int>& c,
                                    const CCoor2D<int>& d) {
  using I = __int128;
  I den = (static_cast<I>(a.x) - b.x) * (static_cast<I>(c.y) - d.y) - (static_cast<I>(c.x) - d.x) * (static_cast<I>(a.y) - b.y);
  I num = (static_cast<I>(c.x) - a.x) * (static_cast<I>(c.y) - d.y) - (static_cast<I>(c.y) - a.y) * (static_cast<I>(c.x) - d.x);
  if (den < 0) den = -den, num = -num;
  auto eje = [&](int u, int v) {
    const I q = u + geo::DivideRedondeando(num * (static_cast<I>(u) - v), den);
    return q < INT_MIN || q > INT_MAX ? INT_MIN : static_cast<int>(q);
  };
  return CCoor2D<int>(eje(a.x, b.x), eje(a.y, b.y));
}

// The direction test of the azimuth forms: fails only for azimuths outside [0, 2pi).
inline bool PasaDireccion(double g, double a) {
  const double h = std::fabs(g - a);
  return !(h > kPi && std::fabs(h - kDosPi) > kPi);
}

template <class T>
Cruce<T> CruceSegmentos(const CCoor2D<T>& a, const CCoor2D<T>& b, const CCoor2D<T>& c,
                        const CCoor2D<T>& d, bool solo) {
  using geo::IgualesPlano;
  Cruce<T> r;
  if (IgualesPlano(a, b) || IgualesPlano(c, d)) return r;

  // Shared end points: s of the first segment, sc the one of the second
  // segment that coincides with it; f1 and f2 the other ends.
  const CCoor2D<T> *s = nullptr, *sc = nullptr, *f1 = nullptr, *f2 = nullptr;
  if (IgualesPlano(a, c))
    s = &a, sc = &c, f1 = &b, f2 = &d;
  else if (IgualesPlano(a, d))
    s = &a, sc = &d, f1 = &b, f2 = &c;
  else if (IgualesPlano(c, b))
    s = &b, sc = &c, f1 = &a, f2 = &d;
  else if (IgualesPlano(b, d))
    s = &b, sc = &d, f1 = &a, f2 = &c;
  if (s) {
    if (!IgualesPlano(*f1, *f2) && EnRecta(a, b, *f2) &&
        EnCaja(CajaDe(a, b), static_cast<double>(f2->x), static_cast<double>(f2->y))) {
      r.En(*f2, 2);
      r.origen = Cruce<T>::FinCD;
      r.puntoCD = f2;
    } else if (!IgualesPlano(*f1, *f2) && EnRecta(c, d, *f1) &&
               EnCaja(CajaDe(c, d), static_cast<double>(f1->x), static_cast<double>(f1->y))) {
      r.En(*f1, 2);
      r.origen = Cruce<T>::FinAB;
      r.puntoAB = f1;
    } else {
      // The shared point (A itself when both are the same segment).
      r.En(*s, 2);
      r.origen = Cruce<T>::Comun;
      r.puntoAB = s;
      r.puntoCD = sc;
    }
    return r;
  }

  const Caja cajaAB = CajaDe(a, b), cajaCD = CajaDe(c, d);
  short codigo = 1;
  if (Separadas(cajaAB, cajaCD)) {
    if (solo) return r;
    codigo = 3;
  }
  const double ax = a.x, ay = a.y, bx = b.x, by = b.y, cx = c.x, cy = c.y, dx = d.x, dy = d.y;
  const double den = (ax - bx) * (cy - dy) - (cx - dx) * (ay - by);
  double px, py;
  // Parallel: exactly on whole coordinates.
  bool paralelas = !(std::fabs(den) > kEpsilon);
  if constexpr (geo::kEsEntero<T>)
    paralelas = (static_cast<__int128>(a.x) - b.x) * (static_cast<__int128>(c.y) - d.y) ==
                (static_cast<__int128>(c.x) - d.x) * (static_cast<__int128>(a.y) - b.y);
  if (!paralelas) {
    const double t = (cx - ax) * ((cy - dy) / den) - (cy - ay) * ((cx - dx) / den);
    px = ax + t * (ax - bx);
    py = ay + t * (ay - by);
  } else {
    if (FueraDeLaRecta(a, b, c)) return r;
    if (DentroEstricto(cajaAB, cx, cy)) {
      px = cx, py = cy;
    } else if (DentroEstricto(cajaAB, dx, dy)) {
      px = dx, py = dy;
    } else {
      if (solo) return r;
      px = (ax + bx + cx + dx) / 4;
      py = (ay + by + cy + dy) / 4;
    }
  }
  // Where the lines cross lies on both segments: on whole coordinates, each
  // segment's ends are not both strictly on one side of the other's line.
  bool fuera = FueraDeCaja(cajaAB, px, py) || FueraDeCaja(cajaCD, px, py);
  if constexpr (geo::kEsEntero<T>)
    if (!paralelas)
      fuera = geo::GiroPlano(a, b, c) * geo::GiroPlano(a, b, d) > 0 || geo::GiroPlano(c, d, a) * geo::GiroPlano(c, d, b) > 0;
  if (fuera) {
    if (solo) return r;
    codigo = 3;
  }
  CCoor2D<T> p(AValor<T>(px), AValor<T>(py));
  if constexpr (geo::kEsEntero<T>)
    if (!paralelas) p = CruceRedondeado(a, b, c, d);
  if (IgualesPlano(p, a) || IgualesPlano(p, b) || IgualesPlano(p, c) || IgualesPlano(p, d)) codigo = 2;
  r.En(p, codigo);
  return r;
}

template <class T>
Cruce<T> CruceSegmentoAcimut(const CCoor2D<T>& a, const CCoor2D<T>& b, const CCoor2D<T>& c, double acimut,
                             bool solo) {
  using geo::IgualesPlano;
  Cruce<T> r;
  if (IgualesPlano(a, b)) return r;
  if (IgualesPlano(a, c) || IgualesPlano(c, b)) {
    const CCoor2D<T>& extremo = IgualesPlano(a, c) ? a : b;
    r.En(extremo, 2);
    r.origen = Cruce<T>::Comun;
    r.puntoAB = &extremo;
    r.puntoCD = &c;
    return r;
  }
  const Caja cajaAB = CajaDe(a, b);
  const double ax = a.x, ay = a.y, bx = b.x, by = b.y, cx = c.x, cy = c.y;
  const double sen = std::sin(acimut), cs = std::cos(acimut);
  const double den = cs * (ax - bx) - sen * (ay - by);
  double px, py;
  if (std::fabs(den) > kEpsilon) {
    const double t = (cx - ax) * (cs / den) - (cy - ay) * (sen / den);
    px = ax + t * (ax - bx);
    py = ay + t * (ay - by);
  } else {
    if (FueraDeLaRecta(a, b, c)) return r;
    if (DentroEstricto(cajaAB, cx, cy)) {
      px = cx, py = cy;
    } else {
      px = (ax + bx + cx) / 3;
      py = (ay + by + cy) / 3;
    }
  }
  short codigo = 1;
  if (FueraDeCaja(cajaAB, px, py)) {
    if (solo) return r;
    codigo = 3;
  }
  const CCoor2D<T> p(AValor<T>(px), AValor<T>(py));
  r.En(p, codigo);
  if (IgualesPlano(p, a) || IgualesPlano(p, b) || IgualesPlano(p, c)) {
    r.codigo = 2;
  } else if (!PasaDireccion(p.Acimut(c), acimut)) {
    r.codigo = solo ? 0 : 3;  // the point stays written
  }
  return r;
}

template <class T>
Cruce<T> CruceRectas(const CCoor2D<T>& a, double acimutA, const CCoor2D<T>& c, double acimutC, bool solo) {
  using geo::IgualesPlano;
  Cruce<T> r;
  if (IgualesPlano(a, c)) {
    r.En(a, 2);
    return r;
  }
  const double sa = std::sin(acimutA), ca = std::cos(acimutA);
  const double sc = std::sin(acimutC), cc = std::cos(acimutC);
  const double ax = a.x, ay = a.y, cx = c.x, cy = c.y;
  const double f = sa * cc - ca * sc;
  double px, py;
  if (std::fabs(f) > kEpsilon) {
    const double e = (cx - ax) * (cc / f) - (cy - ay) * (sc / f);
    px = ax + sa * e;
    py = ay + ca * e;
  } else {
    if (std::fabs(ca * (cx - ax) - sa * (cy - ay)) > kEpsilon) return r;
    px = (ax + cx) / 2;
    py = (ay + cy) / 2;
  }
  const CCoor2D<T> p(AValor<T>(px), AValor<T>(py));
  r.En(p, 1);
  if (IgualesPlano(p, a) || IgualesPlano(p, c)) {
    r.codigo = 2;
  } else if (!(PasaDireccion(p.Acimut(a), acimutA) && PasaDireccion(p.Acimut(c), acimutC))) {
    r.codigo = solo ? 0 : 3;  // the point stays written
  }
  return r;
}

// Height of the segment UV at the plan position (px, py), extrapolated
// outside the segment.
template <class T>
T ZEnSegmento(const CCoor3D<T>& u, const CCoor3D<T>& v, T px, T py) {
  double t;
  if (!geo::Iguales(u.x, v.x))
    t = (static_cast<double>(px) - u.x) / (static_cast<double>(v.x) - u.x);
  else
    t = (static_cast<double>(py) - u.y) / (static_cast<double>(v.y) - u.y);
  return AValor<T>(u.z + (static_cast<double>(v.z) - u.z) * t);
}

template <class T>
T EligeZ(T z1, T z2, ZCorteLineas modo) {
  switch (modo) {
    case ZSegunda:
      return z2;
    case ZMedia:
      return AValor<T>((static_cast<double>(z1) + z2) * 0.5);
    case ZMayor:
      return z1 > z2 ? z1 : z2;
    case ZMenor:
      return z1 < z2 ? z1 : z2;
    default:
      return z1;
  }
}

template <class T>
const CCoor3D<T>& Como3D(const CCoor2D<T>* p) {
  return *static_cast<const CCoor3D<T>*>(p);
}

}  // namespace

// ---------------------------------------------------------------- CCoor2D

template <class T>
short CCoor2D<T>::InterSegmentoXY(const CCoor2D& a, const CCoor2D& b, const CCoor2D& c, const CCoor2D& d,
                                  bool soloDentro) {
  const Cruce<T> r = CruceSegmentos(a, b, c, d, soloDentro);
  if (r.escribe) x = r.x, y = r.y;
  return r.codigo;
}

template <class T>
short CCoor2D<T>::InterSegmentoXY(const CCoor2D& a, const CCoor2D& b, const CCoor2D& c, double acimutC,
                                  bool soloDentro) {
  const Cruce<T> r = CruceSegmentoAcimut(a, b, c, acimutC, soloDentro);
  if (r.escribe) x = r.x, y = r.y;
  return r.codigo;
}

template <class T>
short CCoor2D<T>::InterSegmentoXY(const CCoor2D& a, double acimutA, const CCoor2D& c, double acimutC,
                                  bool soloDentro) {
  const Cruce<T> r = CruceRectas(a, acimutA, c, acimutC, soloDentro);
  if (r.escribe) x = r.x, y = r.y;
  return r.codigo;
}

// ---------------------------------------------------------------- CCoor3D

template <class T>
short CCoor3D<T>::InterSegmentoXY(const CCoor3D& a, const CCoor3D& b, const CCoor3D& c, const CCoor3D& d,
                                  ZCorteLineas modo, bool soloDentro) {
  const Cruce<T> r = CruceSegmentos<T>(a, b, c, d, soloDentro);
  if (!r.escribe) return r.codigo;
  T z1, z2;
  switch (r.origen) {
    case Cruce<T>::FinCD:
      z2 = Como3D(r.puntoCD).z;
      z1 = ZEnSegmento(a, b, r.x, r.y);
      break;
    case Cruce<T>::FinAB:
      z1 = Como3D(r.puntoAB).z;
      z2 = ZEnSegmento(c, d, r.x, r.y);
      break;
    case Cruce<T>::Comun:
      z1 = Como3D(r.puntoAB).z;
      z2 = Como3D(r.puntoCD).z;
      break;
    default:
      z1 = ZEnSegmento(a, b, r.x, r.y);
      z2 = ZEnSegmento(c, d, r.x, r.y);
      break;
  }
  this->x = r.x;
  this->y = r.y;
  z = EligeZ(z1, z2, modo);
  return r.codigo;
}

template <class T>
short CCoor3D<T>::InterSegmentoXY(const CCoor3D& a, const CCoor3D& b, const CCoor3D& c, double acimutC,
                                  ZCorteLineas modo, bool soloDentro) {
  const Cruce<T> r = CruceSegmentoAcimut<T>(a, b, c, acimutC, soloDentro);
  if (!r.escribe) return r.codigo;
  // The line through C keeps C's height everywhere.
  const T z1 = r.origen == Cruce<T>::Comun ? Como3D(r.puntoAB).z : ZEnSegmento(a, b, r.x, r.y);
  this->x = r.x;
  this->y = r.y;
  z = EligeZ(z1, c.z, modo);
  return r.codigo;
}

template <class T>
short CCoor3D<T>::InterSegmentoXY(const CCoor3D& a, double acimutA, const CCoor3D& c, double acimutC,
                                  ZCorteLineas modo, bool soloDentro) {
  const Cruce<T> r = CruceRectas<T>(a, acimutA, c, acimutC, soloDentro);
  if (!r.escribe) return r.codigo;
  this->x = r.x;
  this->y = r.y;
  z = EligeZ(a.z, c.z, modo);
  return r.codigo;
}

template <class T>
short CCoor3D<T>::InterSegmentoXZ(const CCoor3D& a, const CCoor3D& b, const CCoor3D& c, const CCoor3D& d) {
  // The x-z plane as the plan: y and z exchanged, and back.
  auto gira = [](const CCoor3D& p) { return CCoor3D(p.x, p.z, p.y, 0); };
  CCoor3D r(this->x, z, this->y, 0);
  const short codigo = r.InterSegmentoXY(gira(a), gira(b), gira(c), gira(d), ZMedia, true);
  if (codigo != 0) {
    this->x = r.x;
    this->y = r.z;
    z = r.y;
  }
  return codigo;
}

template <class T>
short CCoor3D<T>::InterSegmentoYZ(const CCoor3D& a, const CCoor3D& b, const CCoor3D& c, const CCoor3D& d) {
  // The z-y plane as the plan: x and z exchanged, and back.
  auto gira = [](const CCoor3D& p) { return CCoor3D(p.z, p.y, p.x, 0); };
  CCoor3D r(z, this->y, this->x, 0);
  const short codigo = r.InterSegmentoXY(gira(a), gira(b), gira(c), gira(d), ZMedia, true);
  if (codigo != 0) {
    this->x = r.z;
    this->y = r.y;
    z = r.x;
  }
  return codigo;
}

}  // namespace Nodera
