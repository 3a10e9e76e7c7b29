// Arcs and circles appended to a polyline as vertices spaced so that no
// chord departs from the true arc by more than one coordinate unit.
#include <cmath>

#include "geometria_interna.h"
#include "linea.h"

namespace Nodera {

namespace {

double Reduce(double a) {
  // Many turns at once first, so that a huge angle ends the loops below.
  if (std::fabs(a) > 1.0e6) a = std::fmod(a, kDosPi);
  while (a > kDosPi) a -= kDosPi;
  while (a < 0.0) a += kDosPi;
  return a;
}

// Angle of p about c, from +x anticlockwise, in [0, 2pi): the azimuth rule
// with the axes exchanged.
template <class T>
double Angulo(const CPunto<T>& c, const CPunto<T>& p) {
  return geo::Azimut(static_cast<double>(p.y) - c.y, static_cast<double>(p.x) - c.x);
}

}  // namespace

template <class T>
void CLinea<T>::Arco(const CPunto<T>& inicio, const CPunto<T>& centro, const CPunto<T>& fin, bool horario) {
  Arco(centro, geo::DistanciaPlano(centro, fin), Angulo(centro, inicio), Angulo(centro, fin), horario);
}

template <class T>
void CLinea<T>::Arco(const CPunto<T>& centro, double radio, double a0, double a1, bool horario) {
  if (!std::isfinite(a0) || !std::isfinite(a1)) return;
  a0 = Reduce(a0);
  a1 = Reduce(a1);
  double barrido = a1 - a0;
  if (barrido < 0.0) barrido += kDosPi;
  if (horario) barrido -= kDosPi;
  if (!(radio >= 0.5) || Signo(barrido) == 0) return;
  // The step whose chord departs from the arc by one unit in its middle.
  const double paso = 2.0 * std::acos(1.0 - 1.0 / radio) * Signo(barrido);
  auto anade = [&](double angulo) {
    const CPunto<T> p(AValor<T>(centro.x + radio * std::cos(angulo)),
                      AValor<T>(centro.y + radio * std::sin(angulo)), centro.z, 0);
    if (!puntos_.empty() && puntos_.back().x == p.x && puntos_.back().y == p.y) return;
    *this << p;
  };
  // The count is checked before it becomes an int: a step of 0 or a huge
  // radius gives only the end point.
  const double pasos = barrido / paso;
  if (pasos >= 0.0 && pasos < 2147483647.0) {
    const int n = static_cast<int>(pasos);
    for (int i = 0; i <= n; ++i) anade(a0 + i * paso);
  }
  anade(a1);
}

template <class T>
void CLinea<T>::Circulo(const CPunto<T>& centro, double radio) {
  const unsigned int k = NPuntos();
  Arco(centro, radio, 0.0, kDosPi, false);
  if (NPuntos() > k) {
    const CPunto<T> primero = Punto(static_cast<int>(k));
    *this << primero;
  }
}

template class CLinea<int>;
template class CLinea<double>;

}  // namespace Nodera
