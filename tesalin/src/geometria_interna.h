// Small geometric helpers shared by the coordinate and circle classes
// (internal to the library).
#pragma once
#include <algorithm>
#include <climits>
#include <cmath>
#include <type_traits>
#include <vector>

#include "lista_corta.h"
#include "numerico.h"

namespace Nodera::geo {

template <class T>
constexpr bool kEsEntero = std::is_same_v<T, int>;

// Azimuth of the direction (dx, dy): from +y clockwise, in [0, 2pi). A dy of
// exactly 0 gives pi/2 for dx > 0 and 3pi/2 otherwise (coincident points too).
inline double Azimut(double dx, double dy) {
  if (dy == 0.0) return dx > 0.0 ? kPiMedios : kTresPiMedios;
  double a = std::atan(dx / dy);
  if (dy < 0.0)
    a += kPi;
  else if (dx < 0.0)
    a += kDosPi;
  return a;
}

// Angle between two azimuths, in [0, pi].
inline double AnguloEntre(double a1, double a2) {
  const double e = std::fabs(a2 - a1);
  return e >= kPi ? kDosPi - e : e;
}

// Two values equal: exactly for int, within 1e-7 for double.
template <class T>
inline bool Iguales(T a, T b) {
  if constexpr (kEsEntero<T>)
    return a == b;
  else
    return Signo(a - b) == 0;
}

// n / d rounded to the nearest whole number, halves upwards (the same way
// on both sides of zero), for d > 0: whole offsets move the result by as
// much.
inline __int128 DivideRedondeando(__int128 n, __int128 d) {
  const __int128 m = 2 * n + d, dd = 2 * d;
  __int128 q = m / dd;
  if (m % dd != 0 && m < 0) --q;
  return q;
}

// floor(x) and ceil(x) as whole numbers, false past 2^53 (or for NaN),
// where no corner can be a 32-bit coordinate. On long doubles std::floor
// and the cast each change the x87 rounding mode, which the crossing search
// paid for millions of times: the double nearest x is truncated instead
// (every whole number below 2^53 is a double, so the truncation lies at most
// two above floor(x), never below) and brought down by exact comparisons.
template <class F>
bool PisoYTecho(F x, long long& piso, long long& techo) {
  if (!(std::fabs(x) < static_cast<F>(0x1p53))) return false;
  if constexpr (std::is_same_v<F, long double>) {
    piso = static_cast<long long>(static_cast<double>(x));
    while (static_cast<long double>(piso) > x) --piso;
  } else {
    piso = static_cast<long long>(std::floor(x));
  }
  techo = static_cast<F>(piso) < x ? piso + 1 : piso;
  return true;
}

// The whole points at the corners of the unit square around o + (x, y),
// each once, nearest first, at height z: only those a 32-bit coordinate
// holds. The lines of nearly parallel segments meet far off, past any
// integer's range: such a place has no corner.
template <class P, class F>
CListaCorta<P, 4> EnterosCercanos(const P& o, F x, F y, int z) {
  CListaCorta<P, 4> cerca;
  long long x0, x1, y0, y1;
  if (!PisoYTecho(x, x0, x1) || !PisoYTecho(y, y0, y1)) return cerca;
  auto cabe = [](long long v) { return v >= INT_MIN && v <= INT_MAX; };
  for (const long long cx : {x0, x1})
    for (const long long cy : {y0, y1}) {
      const long long ex = o.x + cx, ey = o.y + cy;
      if (!cabe(ex) || !cabe(ey)) continue;
      const P e(static_cast<int>(ex), static_cast<int>(ey), z);
      if (std::find(cerca.begin(), cerca.end(), e) == cerca.end()) cerca.push_back(e);
    }
  auto d2 = [&](const P& e) {
    const F ex = static_cast<F>(static_cast<long long>(e.x) - o.x) - x, ey = static_cast<F>(static_cast<long long>(e.y) - o.y) - y;
    return ex * ex + ey * ey;
  };
  // In order by insertion, stable: std::stable_sort asks the heap for a
  // buffer even for four items.
  F clave[4];
  for (std::size_t i = 0; i < cerca.size(); ++i) {
    clave[i] = d2(cerca[i]);
    for (std::size_t j = i; j > 0 && clave[j] < clave[j - 1]; --j) {
      std::swap(clave[j], clave[j - 1]);
      std::swap(cerca[j], cerca[j - 1]);
    }
  }
  return cerca;
}

// Sign of (b - a) x (c - a): exact for int, 0 within 1e-7 for double.
template <class P>
inline int GiroPlano(const P& a, const P& b, const P& c) {
  if constexpr (kEsEntero<std::remove_cv_t<decltype(a.x)>>) {
    // The differences of two ints fit in 64 bits and their products in
    // 128: each product is one widening multiplication.
    using L = long long;
    const __int128 u = static_cast<__int128>(static_cast<L>(b.x) - a.x) * (static_cast<L>(c.y) - a.y);
    const __int128 v = static_cast<__int128>(static_cast<L>(b.y) - a.y) * (static_cast<L>(c.x) - a.x);
    return (u > v) - (u < v);
  } else {
    return Signo((static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
                 (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x));
  }
}

// Two points equal in plan.
template <class P>
inline bool IgualesPlano(const P& a, const P& b) {
  return Iguales(a.x, b.x) && Iguales(a.y, b.y);
}

inline double Cuadrado(double v) { return v * v; }

// Plan distance between two coordinates of either class.
template <class P>
inline double DistanciaPlano(const P& a, const P& b) {
  return std::sqrt(Cuadrado(static_cast<double>(b.x) - a.x) + Cuadrado(static_cast<double>(b.y) - a.y));
}

// sqrt and acos of arguments that rounding pushed just outside their domain.
inline double RaizSegura(double v) { return std::sqrt(std::max(v, 0.0)); }
inline double ArcoCosenoSeguro(double v) { return std::acos(std::clamp(v, -1.0, 1.0)); }

// The centre of the sphere through four points: the crossing of the three
// bisector planes of (p0, p1), (p1, p2), (p2, p3), by Cramer's rule. False
// when two consecutive points coincide or the determinant is exactly 0.
// r2: the mean of the four squared distances from the solution.
inline bool EsferaCuatroPuntos(const double p[4][3], double solucion[3], double& r2) {
  double n[3][3], d[3];
  for (int i = 0; i < 3; ++i) {
    double v[3], m[3];
    for (int k = 0; k < 3; ++k) {
      v[k] = p[i + 1][k] - p[i][k];
      m[k] = (p[i][k] + p[i + 1][k]) / 2;
    }
    const double largo = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (largo == 0.0) return false;
    for (int k = 0; k < 3; ++k) n[i][k] = v[k] / largo;
    d[i] = n[i][0] * m[0] + n[i][1] * m[1] + n[i][2] * m[2];
  }
  auto det3 = [](const double a[3], const double b[3], const double c[3]) {
    return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
           a[2] * (b[0] * c[1] - b[1] * c[0]);
  };
  const double det = det3(n[0], n[1], n[2]);
  if (det == 0.0) return false;
  for (int k = 0; k < 3; ++k) {
    // Replace column k of the normals by the right-hand sides.
    double f[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) f[i][j] = j == k ? d[i] : n[i][j];
    solucion[k] = det3(f[0], f[1], f[2]) / det;
  }
  double suma = 0.0;
  for (int i = 0; i < 4; ++i)
    suma += Cuadrado(solucion[0] - p[i][0]) + Cuadrado(solucion[1] - p[i][1]) +
            Cuadrado(solucion[2] - p[i][2]);
  r2 = suma / 4;
  return true;
}

}  // namespace Nodera::geo
