// The plane predicates every triangulation decision is taken with, exact on
// integer coordinates: orientation and in-circle.
// Differences of 32-bit coordinates are exact in doubles, so a
// floating-point evaluation with a proven error bound answers almost every
// case and exact integers answer the rest.
#pragma once
#include <cmath>

#include "coor.h"

namespace Nodera {

namespace predicados {

// Differences below kCorta in magnitude (every difference of a sheet less
// than 2^30 across, every tie of a grid): each lift and minor below 2^61 fits
// a word, each product below 2^122, their sum 128 bits.
constexpr long long kCorta = 1ll << 30;

// The orientation u x v of two difference vectors: in one word when every
// difference lies below kCorta (each product below 2^60), the fast path;
// in 128 bits for any differences of 32-bit coordinates, the exact one.
inline long long GiroCorto(long long ux, long long uy, long long vx, long long vy) { return ux * vy - uy * vx; }
inline __int128 GiroLargo(long long ux, long long uy, long long vx, long long vy) {
  return static_cast<__int128>(ux) * vy - static_cast<__int128>(uy) * vx;
}
inline bool Corta(long long d) { return d < kCorta && d > -kCorta; }
template <class T>
int Signo(T v) {
  return (v > 0) - (v < 0);
}

}  // namespace predicados

// (b - a) x (c - a), exact: positive when c lies left of a -> b, negative
// when right, 0 on its line.
inline __int128 Cruz(long long ax, long long ay, long long bx, long long by, long long cx, long long cy) {
  return predicados::GiroLargo(bx - ax, by - ay, cx - ax, cy - ay);
}
inline __int128 Cruz(const CCoor3D<int>& a, const CCoor3D<int>& b, const CCoor3D<int>& c) {
  return Cruz(a.x, a.y, b.x, b.y, c.x, c.y);
}
// The sign of Cruz, in one word when the differences allow.
inline int Giro(long long ax, long long ay, long long bx, long long by, long long cx, long long cy) {
  const long long ux = bx - ax, uy = by - ay, vx = cx - ax, vy = cy - ay;
  using namespace predicados;
  if (Corta(ux) && Corta(uy) && Corta(vx) && Corta(vy)) return Signo(GiroCorto(ux, uy, vx, vy));
  return Signo(GiroLargo(ux, uy, vx, vy));
}
inline int Giro(const CCoor3D<int>& a, const CCoor3D<int>& b, const CCoor3D<int>& c) {
  return Giro(a.x, a.y, b.x, b.y, c.x, c.y);
}

namespace predicados {

// The in-circle determinant in exact integers: the differences to d.
int EnCirculoExacto(long long adx, long long ady, long long bdx, long long bdy, long long cdx, long long cdy);

// Differences below kCorta: in 128 bits.
inline int EnCirculoCorto(long long adx, long long ady, long long bdx, long long bdy, long long cdx, long long cdy) {
  using I = __int128;
  const long long alift = adx * adx + ady * ady, blift = bdx * bdx + bdy * bdy, clift = cdx * cdx + cdy * cdy;
  const long long bc = GiroCorto(bdx, bdy, cdx, cdy), ca = GiroCorto(cdx, cdy, adx, ady), ab = GiroCorto(adx, ady, bdx, bdy);
  const I det = static_cast<I>(alift) * bc + static_cast<I>(blift) * ca + static_cast<I>(clift) * ab;
  return (det > 0) - (det < 0);
}

// The tie of four points on one circle, d against a, b, c counter-clockwise,
// decided as though each point p were lifted by |p|^2 + e1 q1(p) + e2 q2(p),
// 1 >> e1 >> e2 > 0, q1 = -2 x y, q2 = x^2 - y^2: the sign of the in-circle
// determinant with q1's lifts, where 0 with q2's. On four points of a circle
// that lifting keeps the diagonal whose direction has the smaller value of
// the form over its length squared: -sin 2t for a direction t clockwise
// from north, then -cos 2t. So the diagonal of a rectangle or isosceles
// trapezoid with sides along the axes running south-west to north-east wins
// over its mirror image, and a north-south one over an east-west one.
// The lifting is one quadratic form for all points: a whole offset adds the
// same linear function to every lift and changes no sign, and the result is
// one triangulation whatever the order the points are entered in. Never 0
// for distinct points, a, b, c not on one line: both forms give 0 only where
// the diagonals are parallel. Differences below 2^33.
int Desempata(long long adx, long long ady, long long bdx, long long bdy, long long cdx, long long cdy);

}  // namespace predicados

// Sign of the in-circle determinant of d against a, b, c: with a, b, c
// counter-clockwise positive when d lies strictly inside their circle,
// negative outside, 0 on it (or with a, b, c on one line, d on that line).
inline int EnCirculo(long long ax, long long ay, long long bx, long long by, long long cx, long long cy,
                     long long dx, long long dy) {
  const long long iadx = ax - dx, iady = ay - dy, ibdx = bx - dx, ibdy = by - dy, icdx = cx - dx,
                  icdy = cy - dy;
  const double adx = static_cast<double>(iadx), ady = static_cast<double>(iady);
  const double bdx = static_cast<double>(ibdx), bdy = static_cast<double>(ibdy);
  const double cdx = static_cast<double>(icdx), cdy = static_cast<double>(icdy);
  const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
  const double cdxady = cdx * ady, adxcdy = adx * cdy;
  const double adxbdy = adx * bdy, bdxady = bdx * ady;
  const double alift = adx * adx + ady * ady;
  const double blift = bdx * bdx + bdy * bdy;
  const double clift = cdx * cdx + cdy * cdy;
  const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
  const double permanente = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                            (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                            (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
  // The bound of the rounding error of that evaluation when the differences
  // are exact (10 + 96 eps) eps, eps = 2^-53, taken a little larger.
  constexpr double kCota = 1.2e-15;
  const double cota = kCota * permanente;
  if (det > cota) return 1;
  if (-det > cota) return -1;
  return predicados::EnCirculoExacto(iadx, iady, ibdx, ibdy, icdx, icdy);
}

inline int EnCirculo(const CCoor3D<int>& a, const CCoor3D<int>& b, const CCoor3D<int>& c, const CCoor3D<int>& d) {
  return EnCirculo(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y);
}

// EnCirculo with its ties decided by predicados::Desempata: 1 inside, -1
// outside, never 0 for distinct points with a, b, c counter-clockwise.
inline int EnCirculoSinEmpates(long long ax, long long ay, long long bx, long long by, long long cx, long long cy,
                               long long dx, long long dy) {
  const int s = EnCirculo(ax, ay, bx, by, cx, cy, dx, dy);
  return s != 0 ? s : predicados::Desempata(ax - dx, ay - dy, bx - dx, by - dy, cx - dx, cy - dy);
}

// Where d lies against the circle through a, b, c in whichever order they
// turn: 1 strictly inside, 0 on it, -1 outside; -1 also when a, b, c lie on
// one line (no circle).
inline int DentroDelCirculo(long long ax, long long ay, long long bx, long long by, long long cx, long long cy,
                            long long dx, long long dy) {
  const int g = Giro(ax, ay, bx, by, cx, cy);
  if (g == 0) return -1;
  const int s = EnCirculo(ax, ay, bx, by, cx, cy, dx, dy);
  return g > 0 ? s : -s;
}

// DentroDelCirculo with its ties decided by predicados::Desempata: 1 when d
// takes the place of the third corner of a-b's triangle on its side, -1
// when it does not or a, b, c lie on one line. The one in-circle decision
// of every path that builds or mends a model.
inline int DentroDelCirculoSinEmpates(long long ax, long long ay, long long bx, long long by, long long cx,
                                      long long cy, long long dx, long long dy) {
  const int g = Giro(ax, ay, bx, by, cx, cy);
  if (g == 0) return -1;
  const int s = EnCirculoSinEmpates(ax, ay, bx, by, cx, cy, dx, dy);
  return g > 0 ? s : -s;
}
inline int DentroDelCirculoSinEmpates(const CCoor3D<int>& a, const CCoor3D<int>& b, const CCoor3D<int>& c,
                                      const CCoor3D<int>& d) {
  return DentroDelCirculoSinEmpates(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y);
}

// A squared plan distance, exact: num / den, den > 0, num (below 2^136 for
// 32-bit coordinates) held as alto 2^128 + bajo.
struct DistanciaCuadrada {
  unsigned __int128 alto = 0, bajo = 0, den = 1;
};

// From p to the line through a and b (to a when they coincide).
DistanciaCuadrada DistanciaCuadradaARecta(const CCoor3D<int>& p, const CCoor3D<int>& a, const CCoor3D<int>& b);
// From p to the segment a-b: to its line where p's foot falls between the
// ends, else to the nearer end.
DistanciaCuadrada DistanciaCuadradaASegmento(const CCoor3D<int>& p, const CCoor3D<int>& a, const CCoor3D<int>& b);
// Sign of u - v.
int Compara(const DistanciaCuadrada& u, const DistanciaCuadrada& v);

// A reach of enteros + mediasDiagonales sqrt(2) / 2 units (not negative):
// {1, 0} one unit, {0, 1} half a unit square's diagonal, {2, -1} two units
// less that.
struct Alcance {
  int enteros = 0, mediasDiagonales = 0;
};

// The distance whose square is d lies within the reach r (at most r).
bool DentroDelAlcance(const DistanciaCuadrada& d, const Alcance& r);

// n sees a and b at an angle above 0.9 pi. With u = a - n and v = b - n:
// cos(angle) = u.v / (|u| |v|) < cos(0.9 pi) = -sqrt((5 + sqrt 5) / 8), so
// u.v < 0 and E = 8 (u.v)^2 - 5 |u|^2 |v|^2 > 0 and E^2 > 5 |u|^4 |v|^4.
// False when n stands on a or b.
bool SeVeEntre(const CCoor3D<int>& n, const CCoor3D<int>& a, const CCoor3D<int>& b);

}  // namespace Nodera
