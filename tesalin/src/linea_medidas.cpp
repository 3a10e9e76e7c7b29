// Distances, projections and the middle point of a polyline.
#include <cmath>

#include "geometria_interna.h"
#include "linea.h"

namespace Nodera {

namespace {

// Starting bound of the nearest searches below, and the distance reported for an empty line.
constexpr double kLejos = 2147483647.0;

template <class T>
double Plano(const CCoor2D<T>& a, const CCoor2D<T>& b) {
  // Each difference is taken in double, since two int coordinates can lie further apart than an
  // int holds: -2000000000 and 2000000000 differ by 4000000000.
  return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
}

template <class T>
double AzimutDe(const CCoor2D<T>& p, const CCoor2D<T>& q) {
  return geo::Azimut(static_cast<double>(q.x) - p.x, static_cast<double>(q.y) - p.y);
}

// Angle at a between the directions to b and to c, in [0, pi].
template <class T>
double AnguloEn(const CCoor2D<T>& a, const CCoor2D<T>& b, const CCoor2D<T>& c) {
  return geo::AnguloEntre(AzimutDe(a, b), AzimutDe(a, c));
}

// Distance from q to the segment a-b.
template <class T>
double DistanciaSegmento(const CCoor2D<T>& q, const CCoor2D<T>& a, const CCoor2D<T>& b) {
  // An obtuse angle at an end means the foot of the perpendicular falls beyond that end, so the
  // end itself is nearest. With a=(0,0), b=(10,0), q=(-3,4) the angle at a is obtuse and the
  // answer is 5.
  const double alfa = AnguloEn(a, b, q);
  if (alfa > kPiMedios) return Plano(q, a);
  if (AnguloEn(b, a, q) > kPiMedios) return Plano(q, b);
  if (CLinea<T>::IgualesXY(q, a) || CLinea<T>::IgualesXY(q, b)) return 0.0;
  if (CLinea<T>::IgualesXY(a, b)) return Plano(q, a);
  // Height of the right triangle with hypotenuse a-q: for a=(0,0), b=(10,0), q=(3,4) it is 5 * 0.8
  // = 4.
  return std::fabs(Plano(a, q) * std::sin(alfa));
}

// Index of the nearest segment (the first of equals; 0 when none is nearer
// than 2147483647).
template <class T>
std::size_t SegmentoCercano(const std::vector<CPunto<T>>& p, const CCoor2D<T>& q) {
  double mejor = kLejos;
  std::size_t indice = 0;
  // Fewer than two points also give 0, so callers check the size before they read p[i + 1].
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    const double d = DistanciaSegmento<T>(q, p[i], p[i + 1]);
    if (d < mejor) {
      mejor = d;
      indice = i;
    }
  }
  return indice;
}

}  // namespace

template <class T>
double CLinea<T>::DistanciaaPunto(const CPunto<T>& p) const {
  if (puntos_.empty()) return kLejos;
  if (puntos_.size() == 1) return Plano<T>(p, puntos_[0]);
  double mejor = kLejos;
  for (std::size_t i = 0; i + 1 < puntos_.size(); ++i)
    mejor = std::min(mejor, DistanciaSegmento<T>(p, puntos_[i], puntos_[i + 1]));
  return mejor;
}

// Drops p onto the line through the nearest segment. False with a non-empty line means the foot
// lies beyond the segment's ends, yet resultado is still filled; an empty line leaves it
// untouched. With fewer than two points segmento is not written.
template <class T>
bool CLinea<T>::PuntoProyectado(const CPunto<T>& p, CPunto<T>& resultado, bool,
                                unsigned int* segmento) const {
  if (puntos_.empty()) return false;
  if (puntos_.size() == 1) {
    resultado = puntos_[0];
    return true;
  }
  const std::size_t i = SegmentoCercano<T>(puntos_, p);
  const CPunto<T>& a = puntos_[i];
  const CPunto<T>& b = puntos_[i + 1];
  bool sobre;
  // On a vertex the height comes from the line; a computed foot keeps the height of p instead.
  if (IgualesXY(p, a) || IgualesXY(p, b)) {
    const CPunto<T>& v = IgualesXY(p, a) ? a : b;
    resultado.x = v.x, resultado.y = v.y, resultado.z = v.z;
    sobre = true;
  } else {
    const double alfa = AnguloEn<T>(a, b, p);
    // The absolute value loses the side of a on which the foot lies, so an obtuse angle turns the
    // azimuth round. With a=(0,0), b=(10,0), p=(-3,4), d is 3 and the foot is (-3,0), off the
    // segment.
    const double d = std::fabs(Plano<T>(a, p) * std::cos(alfa));
    const double acimut = alfa > kPiMedios ? AzimutDe<T>(b, a) : AzimutDe<T>(a, b);
    const CCoor2D<T> pie = a.CCoor2D<T>::AzD(acimut, d);
    resultado.x = pie.x, resultado.y = pie.y, resultado.z = p.z;
    sobre = !(alfa > kPiMedios) && Plano<T>(a, b) >= d;
  }
  resultado.Num(p.Num());
  resultado.Tipo(p.Tipo());
  if (segmento != nullptr) *segmento = static_cast<unsigned int>(i);
  return sobre;
}

// Compares vertices, not segments. An empty line answers 0 as well, which is then no valid index.
template <class T>
unsigned int CLinea<T>::DamePuntoCercano(const CPunto<T>& p) const {
  double mejor = kLejos;
  unsigned int indice = 0;
  for (std::size_t i = 0; i < puntos_.size(); ++i) {
    const double d = Plano<T>(p, puntos_[i]);
    if (d < mejor) {
      mejor = d;
      indice = static_cast<unsigned int>(i);
    }
  }
  return indice;
}

template <class T>
short CLinea<T>::CalculaLado(const CPunto<T>& q) const {
  // A single point has no direction: 0.
  if (puntos_.size() < 2) return 0;
  // Where two segments are equally near, as around a shared corner, the first one alone decides
  // the side.
  const std::size_t i = SegmentoCercano<T>(puntos_, q);
  const CPunto<T>& a = puntos_[i];
  const CPunto<T>& b = puntos_[i + 1];
  // Positive when q is left of a->b with y upwards: a=(0,0), b=(10,0), q=(0,5) gives 0 * 0 - (-5)
  // * 10 = 50.
  const double d = (static_cast<double>(a.x) - q.x) * (static_cast<double>(b.y) - a.y) -
                   (static_cast<double>(a.y) - q.y) * (static_cast<double>(b.x) - a.x);
  return static_cast<short>(Signo(d));
}

// Walks half the plan length; heights are interpolated but do not count towards it. For (0,0),
// (4,0), (4,6) the half is 5, so the point lies 1 into the second segment, at (4,1), and segmento
// gets 1.
template <class T>
CPunto<T> CLinea<T>::PuntoMedio(int* segmento) {
  if (puntos_.empty()) return CPunto<T>();
  if (puntos_.size() == 1) return puntos_[0];
  double total = 0;
  for (std::size_t i = 1; i < puntos_.size(); ++i) total += Plano<T>(puntos_[i - 1], puntos_[i]);
  const double mitad = total * 0.5;
  double suma = 0;
  std::size_t i = 1;
  double largo = 0;
  for (; i < puntos_.size(); ++i) {
    largo = Plano<T>(puntos_[i - 1], puntos_[i]);
    if (mitad <= suma + largo) break;
    suma += largo;
  }
  if (i == puntos_.size()) i = puntos_.size() - 1;  // rounding left half beyond the sum
  const CPunto<T>& a = puntos_[i - 1];
  const CPunto<T>& b = puntos_[i];
  CPunto<T> r;
  // Coinciding ends can make largo zero, so this case must stay ahead of the division.
  if (IgualesXY(a, b)) {
    r.x = a.x, r.y = a.y, r.z = a.z;
  } else {
    const double t = (mitad - suma) / largo;
    r.x = AValor<T>(a.x + t * (static_cast<double>(b.x) - a.x));
    r.y = AValor<T>(a.y + t * (static_cast<double>(b.y) - a.y));
    r.z = AValor<T>(a.z + t * (static_cast<double>(b.z) - a.z));
  }
  if (segmento != nullptr) *segmento = static_cast<int>(i) - 1;
  return r;
}

namespace {

template <class T>
T Mitad(double a, double b) {
  return AValor<T>(0.5 * a + 0.5 * b);
}

// Cuts a two-point probe line from a to b with the ring; true when at least
// two crossings were inserted (then in order along the probe).
template <class T>
bool Sonda(CLinea<T>& sonda, const CLinea<T>& anillo, const CPunto<T>& a, const CPunto<T>& b) {
  sonda.Clear();
  sonda << a;
  sonda << b;
  sonda.Intersecta(anillo, ZMedia, -1);
  // Four points are the two ends plus two crossings, which makes Punto(1) and Punto(2) the first
  // two crossings.
  return sonda.NPuntos() >= 4;
}

}  // namespace

// Blends the box centre with the mean of the vertices, then moves the point if it falls outside
// the ring or in the hole. It is not the centre of area: the triangle (0,0), (12,0), (0,12) has
// centre 6,6 and mean 4,4, giving (5,5).
template <class T>
bool CLinea<T>::Centroide(CPunto<T>& resultado, const CLinea* hueco) const {
  if (!EsCerrada()) return false;
  // The closing point repeats the first and would otherwise weigh twice in the mean.
  const std::size_t n = puntos_.size() - 1;
  double sx = 0, sy = 0, sz = 0;
  for (std::size_t i = 0; i < n; ++i) sx += puntos_[i].x, sy += puntos_[i].y, sz += puntos_[i].z;
  const T cx = Mitad<T>(this->Max.x, this->Min.x), cy = Mitad<T>(this->Max.y, this->Min.y);
  const T cz = Mitad<T>(this->Max.z, this->Min.z);
  const T mx = AValor<T>(sx / n), my = AValor<T>(sy / n), mz = AValor<T>(sz / n);
  resultado.x = Mitad<T>(cx, mx);
  resultado.y = Mitad<T>(cy, my);
  resultado.z = Mitad<T>(cz, mz);
  const T uno = 1;
  CLinea sonda("nuevo");
  bool movido = false;
  // The position before the last move, where a false answer leaves the point.
  CCoor3D<T> previo = resultado;
  // A point on the border is not moved here; once moved, a point must test as Dentro at the end.
  if (EstaDentro(resultado, false) == Fuera) {
    movido = true;
    // The probe starts and ends one unit beyond the box, so its first two crossings bound a
    // stretch of the ring's inside, whose middle is taken.
    if (Sonda(sonda, *this, CPunto<T>(resultado.x, this->Min.y - uno, 0),
              CPunto<T>(resultado.x, this->Max.y + uno, 0)))
      resultado.y = Mitad<T>(sonda.Punto(1).y, sonda.Punto(2).y);
    else if (Sonda(sonda, *this, CPunto<T>(this->Min.x - uno, resultado.y, 0),
                   CPunto<T>(this->Max.x + uno, resultado.y, 0)))
      resultado.x = Mitad<T>(sonda.Punto(1).x, sonda.Punto(2).x);
    else
      return false;
  }
  if (hueco != nullptr && EstaDentro(*hueco) == Dentro && hueco->EstaDentro(resultado, false) != Fuera) {
    movido = true;
    previo = resultado;
    // Here the probe just confirms that the vertical meets the hole. The point then goes two units
    // above the hole's box: a top of 8 gives y = 10.
    if (Sonda(sonda, *hueco, CPunto<T>(resultado.x, hueco->Min.y - uno, 0),
              CPunto<T>(resultado.x, hueco->Max.y + uno, 0)))
      resultado.y = hueco->Max.y + uno + uno;
    else if (Sonda(sonda, *hueco, CPunto<T>(hueco->Min.x - uno, resultado.y, 0),
                   CPunto<T>(hueco->Max.x + uno, resultado.y, 0)))
      resultado.x = hueco->Max.x + uno + uno;
    else
      return false;
  }
  // A moved point can land outside the ring (beyond a hole near its edge).
  if (!movido || EstaDentro(resultado, false) == Dentro) return true;
  resultado.x = previo.x;
  resultado.y = previo.y;
  resultado.z = previo.z;
  return false;
}

// The member bodies live in this source file, so each coordinate type in use needs its
// instantiation here.
template class CLinea<int>;
template class CLinea<double>;

}  // namespace Nodera
