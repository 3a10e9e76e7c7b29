// Point in polygon: crossing counts along a ray parallel to an axis.
#include <cstdlib>

#include "geometria_interna.h"
#include "linea.h"

namespace Nodera {

namespace {

// The coordinates of a point seen along the ray: u across it, v along it.
template <class T>
struct Ejes {
  bool porX;  // ray towards +y: u = x, v = y; otherwise ray towards +x: u = y, v = x
  T U(const CCoor2D<T>& p) const { return porX ? p.x : p.y; }
  T V(const CCoor2D<T>& p) const { return porX ? p.y : p.x; }
};

template <class T>
int SignoDiferencia(T a, T b) {
  if constexpr (geo::kEsEntero<T>)
    return ComparaEnteros(a, b);
  else
    return Signo(a - b);
}

// a lies in the closed interval between b and c (1e-7 of slack for double).
template <class T>
bool Entre(T a, T b, T c) {
  if (b > c) std::swap(b, c);
  return SignoDiferencia(a, b) >= 0 && SignoDiferencia(a, c) <= 0;
}

template <class T>
CTipoDentro Cuenta(const std::vector<CPunto<T>>& pts, const CPunto<T>& p, bool exacta, bool porX) {
  const Ejes<T> e{porX};
  const T pu = e.U(p), pv = e.V(p);
  const std::size_t n = pts.size();
  int cortes = 0;
  for (std::size_t j = 0; j + 1 < n; ++j) {
    const CPunto<T>& a = pts[j];
    const CPunto<T>& b = pts[j + 1];
    const T au = e.U(a), bu = e.U(b), av = e.V(a), bv = e.V(b);
    if (geo::Iguales(au, bu)) {
      if (geo::Iguales(pu, au) && Entre(pv, av, bv)) return EnBorde;
      continue;
    }
    if (!Entre(pu, au, bu)) continue;
    const long double m = (static_cast<long double>(bv) - av) / (static_cast<long double>(bu) - au);
    const long double u = static_cast<long double>(pu) - au;
    const long double y = av + m * u;
    bool encima;
    if (geo::kEsEntero<T> && !exacta) {
      const int ia = Redondea(static_cast<double>(av + m * (u - 0.5L)));
      const int ib = Redondea(static_cast<double>(av + m * (u + 0.5L)));
      if (Entre<int>(static_cast<int>(pv), ia, ib)) return EnBorde;
      const int iy = Redondea(static_cast<double>(y));
      if (iy == static_cast<int>(pv)) return EnBorde;
      encima = iy > static_cast<int>(pv);
    } else {
      const long double d = y - pv;
      if (d <= kEpsilon && d >= -kEpsilon) return EnBorde;
      encima = d > kEpsilon;
    }
    if (!encima) continue;
    if (geo::Iguales(pu, au)) {
      // The ray passes through vertex A: find the last vertex before it that
      // is off the ray's line; one crossing when the ring passes through.
      std::size_t k = j == 0 ? n - 2 : j - 1;
      std::size_t pasos = 0;
      while (geo::Iguales(e.U(pts[k]), pu) && ++pasos < n) k = k == 0 ? n - 2 : k - 1;
      if (pasos >= n) continue;
      const int antes = SignoDiferencia(pu, e.U(pts[k]));
      const int despues = SignoDiferencia(bu, pu);
      if (antes != 0 && antes == despues) ++cortes;
    } else if (!geo::Iguales(pu, bu)) {
      ++cortes;
    }
  }
  return (cortes % 2) != 0 ? Dentro : Fuera;
}

}  // namespace

template <class T>
CTipoDentro CLinea<T>::EstaDentroX(const CPunto<T>& p, bool exacta) const {
  return Cuenta(puntos_, p, exacta, true);
}

template <class T>
CTipoDentro CLinea<T>::EstaDentroY(const CPunto<T>& p, bool exacta) const {
  return Cuenta(puntos_, p, exacta, false);
}

template <class T>
CTipoDentro CLinea<T>::EstaDentro(const CPunto<T>& p, bool exacta) const {
  if (!EsCerrada()) return NoCerrada;
  // Box test with a margin of one unit (in double: no int overflow).
  const double x = p.x, y = p.y;
  if (x < this->Min.x - 1.0 || y < this->Min.y - 1.0 || x > this->Max.x + 1.0 ||
      y > this->Max.y + 1.0)
    return Fuera;
  const double ancho = static_cast<double>(this->Max.x) - this->Min.x;
  const double alto = static_cast<double>(this->Max.y) - this->Min.y;
  return ancho > alto ? EstaDentroX(p, exacta) : EstaDentroY(p, exacta);
}

template class CLinea<int>;
template class CLinea<double>;

}  // namespace Nodera
