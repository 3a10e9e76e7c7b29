// The parallel line at a distance: one mitred offset point per vertex.
#include <cmath>

#include "geometria_interna.h"
#include "linea.h"

namespace Nodera {

namespace {

template <class T>
double AzimutDe(const CCoor2D<T>& p, const CCoor2D<T>& q) {
  return geo::Azimut(static_cast<double>(q.x) - p.x, static_cast<double>(q.y) - p.y);
}

double MasPiMedios(double a) {
  a += kPiMedios;
  return a >= kDosPi ? a - kDosPi : a;
}

// Offset point at a corner V between R (before) and N (after): on the
// bisector at the mitre distance; where the line turns straight back, on the
// normal of the incoming segment R->V at the distance.
struct Direccion {
  double acimut, distancia;
};

template <class T>
Direccion Esquina(const CCoor3D<T>& r, const CCoor3D<T>& v, const CCoor3D<T>& n, double d) {
  const double t = AzimutDe(v, r), u = AzimutDe(v, n);
  const int c = (t < kPiMedios) + (u < kPiMedios);
  const int e = (t > kTresPiMedios) + (u > kTresPiMedios);
  double s = t + u;
  if (c > 0 && e > 0) s += c * kDosPi;
  double l = s / 2;
  while (l >= kDosPi) l -= kDosPi;
  const double g = l - (t + kPiMedios);
  const double coseno = std::cos(g);
  if (std::fabs(coseno) < 1e-9) return {MasPiMedios(AzimutDe(r, v)), d};
  return {l, g == kPiMedios ? d : std::fabs(d / coseno)};
}

}  // namespace

template <class T>
bool CLinea<T>::Paralela(CLinea& salida, T distancia, bool izquierda) const {
  if (puntos_.size() < 2) return false;
  CLinea copia(*this);
  copia.BorraPuntosDobles(false);
  const std::vector<CPunto<T>>& p = copia.puntos_;
  const std::size_t n = p.size();
  // A line whose points all coincide has no direction to offset along.
  if (n < 2) return false;
  const double d = std::fabs(static_cast<double>(distancia));
  const bool anillo = n > 2 && copia.EsCerrada();
  const bool cerrada = EsCerrada();
  CPunto<T> primero;
  for (std::size_t i = 0; i < n; ++i) {
    Direccion dir;
    CCoor3D<T> a, b;
    if (i == 0 && anillo) {
      dir = Esquina<T>(p[n - 2], p[0], p[1], d);
      a = p[n - 2], b = p[0];
    } else if (i == 0) {
      dir = {MasPiMedios(AzimutDe(p[0], p[1])), d};
      a = p[0], b = p[1];
    } else if (i + 1 < n) {
      dir = Esquina<T>(p[i - 1], p[i], p[i + 1], d);
      a = p[i - 1], b = p[i];
    } else {
      if (cerrada) {
        salida << primero;
        break;
      }
      dir = {MasPiMedios(AzimutDe(p[n - 2], p[n - 1])), d};
      a = p[n - 2], b = p[n - 1];
    }
    CCoor3D<T> candidato = p[i].AzD(dir.acimut, dir.distancia);
    const int lado = Signo((static_cast<double>(b.x) - a.x) * (static_cast<double>(candidato.y) - a.y) -
                           (static_cast<double>(b.y) - a.y) * (static_cast<double>(candidato.x) - a.x));
    if (!(izquierda ? lado > 0 : lado < 0)) {
      const double opuesto = dir.acimut + kPi;
      candidato = p[i].AzD(opuesto >= kDosPi ? opuesto - kDosPi : opuesto, dir.distancia);
    }
    CPunto<T> punto(candidato.x, candidato.y, p[i].z, 0);
    if (i == 0) primero = punto;
    salida << punto;
  }
  return true;
}

template class CLinea<int>;
template class CLinea<double>;

}  // namespace Nodera
