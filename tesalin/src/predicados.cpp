#include "predicados.h"

#include <boost/multiprecision/cpp_int.hpp>


namespace Nodera {

namespace predicados {

namespace {

using G256 = boost::multiprecision::int256_t;

G256 grande(__int128 v) {
  const bool negativo = v < 0;
  const unsigned __int128 m = negativo ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
  G256 g = G256(static_cast<unsigned long long>(m >> 64));
  g <<= 64;
  g += G256(static_cast<unsigned long long>(m));
  return negativo ? G256(-g) : g;
}

}  // namespace

int EnCirculoExacto(long long adx, long long ady, long long bdx, long long bdy, long long cdx, long long cdy) {
  using I = __int128;
  if (Corta(adx) && Corta(ady) && Corta(bdx) && Corta(bdy) && Corta(cdx) && Corta(cdy))
    return EnCirculoCorto(adx, ady, bdx, bdy, cdx, cdy);
  // Differences below 2^33: each minor and each lift stays below 2^68, and
  // their products below 2^136.
  using G = G256;
  const I alift = static_cast<I>(adx) * adx + static_cast<I>(ady) * ady;
  const I blift = static_cast<I>(bdx) * bdx + static_cast<I>(bdy) * bdy;
  const I clift = static_cast<I>(cdx) * cdx + static_cast<I>(cdy) * cdy;
  const I bc = GiroLargo(bdx, bdy, cdx, cdy), ca = GiroLargo(cdx, cdy, adx, ady), ab = GiroLargo(adx, ady, bdx, bdy);
  const G det = grande(alift) * grande(bc) + grande(blift) * grande(ca) + grande(clift) * grande(ab);
  return det.sign();
}

int Desempata(long long adx, long long ady, long long bdx, long long bdy, long long cdx, long long cdy) {
  using I = __int128;
  const I bc = GiroLargo(bdx, bdy, cdx, cdy), ca = GiroLargo(cdx, cdy, adx, ady), ab = GiroLargo(adx, ady, bdx, bdy);
  // q1 / -2 and q2 of each difference; the determinant is linear in the lifts.
  auto xy = [](long long x, long long y) { return static_cast<I>(x) * y; };
  auto xx = [](long long x, long long y) { return static_cast<I>(x) * x - static_cast<I>(y) * y; };
  if (Corta(adx) && Corta(ady) && Corta(bdx) && Corta(bdy) && Corta(cdx) && Corta(cdy)) {
    // Each lift and minor below 2^61, each sum of three products below 2^124.
    const I d1 = xy(adx, ady) * bc + xy(bdx, bdy) * ca + xy(cdx, cdy) * ab;
    if (d1 != 0) return d1 > 0 ? -1 : 1;
    const I d2 = xx(adx, ady) * bc + xx(bdx, bdy) * ca + xx(cdx, cdy) * ab;
    return (d2 > 0) - (d2 < 0);
  }
  // Differences below 2^33: lifts and minors below 2^67, products below 2^136.
  using G = G256;
  const G gbc = grande(bc), gca = grande(ca), gab = grande(ab);
  const G d1 = grande(xy(adx, ady)) * gbc + grande(xy(bdx, bdy)) * gca + grande(xy(cdx, cdy)) * gab;
  if (d1 != 0) return -d1.sign();
  const G d2 = grande(xx(adx, ady)) * gbc + grande(xx(bdx, bdy)) * gca + grande(xx(cdx, cdy)) * gab;
  return d2.sign();
}

}  // namespace predicados

namespace {

using G = boost::multiprecision::int512_t;

G Grande(unsigned __int128 v) {
  G g = G(static_cast<unsigned long long>(v >> 64));
  g <<= 64;
  return g + G(static_cast<unsigned long long>(v));
}

G Numerador(const DistanciaCuadrada& d) { return (Grande(d.alto) << 128) + Grande(d.bajo); }

double Aproxima(const DistanciaCuadrada& d) {
  constexpr double k2a64 = 18446744073709551616.0;
  auto doble = [](unsigned __int128 v) {
    return static_cast<double>(static_cast<unsigned long long>(v >> 64)) * k2a64 +
           static_cast<double>(static_cast<unsigned long long>(v));
  };
  return (doble(d.alto) * k2a64 * k2a64 + doble(d.bajo)) / doble(d.den);
}

unsigned __int128 Absoluto(__int128 v) { return v < 0 ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v); }

// The square of a value below 2^128, in two words.
DistanciaCuadrada Cuadrado(unsigned __int128 m, unsigned __int128 den) {
  const unsigned __int128 mascara = ~static_cast<unsigned __int128>(0) >> 64;
  const unsigned __int128 h = m >> 64, l = m & mascara;
  const unsigned __int128 ll = l * l, hl = h * l;
  DistanciaCuadrada d;
  d.bajo = ll + (hl << 65);
  d.alto = h * h + (hl >> 63) + (d.bajo < ll ? 1 : 0);
  d.den = den;
  return d;
}

unsigned __int128 Distancia2(const CCoor3D<int>& a, const CCoor3D<int>& b) {
  const __int128 dx = static_cast<__int128>(b.x) - a.x, dy = static_cast<__int128>(b.y) - a.y;
  return static_cast<unsigned __int128>(dx * dx + dy * dy);
}

DistanciaCuadrada Entera(unsigned __int128 v) {
  DistanciaCuadrada d;
  d.bajo = v;
  return d;
}

}  // namespace

DistanciaCuadrada DistanciaCuadradaARecta(const CCoor3D<int>& p, const CCoor3D<int>& a, const CCoor3D<int>& b) {
  if (a.x == b.x && a.y == b.y) return Entera(Distancia2(p, a));
  return Cuadrado(Absoluto(Cruz(a, b, p)), Distancia2(a, b));
}

DistanciaCuadrada DistanciaCuadradaASegmento(const CCoor3D<int>& p, const CCoor3D<int>& a, const CCoor3D<int>& b) {
  const __int128 dx = static_cast<__int128>(b.x) - a.x, dy = static_cast<__int128>(b.y) - a.y;
  const __int128 t = (static_cast<__int128>(p.x) - a.x) * dx + (static_cast<__int128>(p.y) - a.y) * dy;
  if (t <= 0) return Entera(Distancia2(p, a));
  if (t >= dx * dx + dy * dy) return Entera(Distancia2(p, b));
  return DistanciaCuadradaARecta(p, a, b);
}

int Compara(const DistanciaCuadrada& u, const DistanciaCuadrada& v) {
  // The quotients in doubles are off by a few units of 2^-53: apart by far
  // more, they decide; near each other, the products do.
  const double au = Aproxima(u), av = Aproxima(v);
  if (au < av * (1 - 1e-12)) return -1;
  if (au > av * (1 + 1e-12)) return 1;
  const G a = Numerador(u) * Grande(v.den), b = Numerador(v) * Grande(u.den);
  return (a > b) - (a < b);
}

bool DentroDelAlcance(const DistanciaCuadrada& d, const Alcance& r) {
  // r^2 = n^2 + k^2 / 2 + n k sqrt 2: num / den <= r^2 when
  // R + S sqrt 2 >= 0, R = (2 n^2 + k^2) den - 2 num, S = 2 n k den.
  const long long n = r.enteros, k = r.mediasDiagonales;
  const double radio = static_cast<double>(n) + static_cast<double>(k) * 0.70710678118654752;
  const double aprox = Aproxima(d), r2 = radio * radio;
  // Far enough from the bound that the rounding of both sides cannot matter.
  if (aprox < r2 * (1 - 1e-9) - 1e-300) return true;
  if (aprox > r2 * (1 + 1e-9) + 1e-300) return false;
  const G den = Grande(d.den);
  const G R = G(2 * n * n + k * k) * den - 2 * Numerador(d);
  const G S = G(2 * n * k) * den;
  if (R >= 0 && S >= 0) return true;
  if (R <= 0 && S <= 0) return R == 0 && S == 0;
  return R > 0 ? R * R >= 2 * S * S : 2 * S * S >= R * R;
}

bool SeVeEntre(const CCoor3D<int>& n, const CCoor3D<int>& a, const CCoor3D<int>& b) {
  using I = __int128;
  const I ux = static_cast<I>(a.x) - n.x, uy = static_cast<I>(a.y) - n.y;
  const I vx = static_cast<I>(b.x) - n.x, vy = static_cast<I>(b.y) - n.y;
  const I punto = ux * vx + uy * vy;
  const I uu = ux * ux + uy * uy, vv = vx * vx + vy * vy;
  if (punto >= 0 || uu == 0 || vv == 0) return false;
  // cos(0.9 pi)^2 = (5 + sqrt 5) / 8; the quotient in doubles is off by a
  // few units of 2^-53.
  constexpr double kCos2 = 0.90450849718747371;
  const double p = static_cast<double>(punto);
  const double q = p * p / (static_cast<double>(uu) * static_cast<double>(vv));
  if (q > kCos2 * (1 + 1e-12)) return true;
  if (q < kCos2 * (1 - 1e-12)) return false;
  const G P = Grande(static_cast<unsigned __int128>(uu)) * Grande(static_cast<unsigned __int128>(vv));
  const G d2 = Grande(Absoluto(punto)) * Grande(Absoluto(punto));
  const G e = 8 * d2 - 5 * P;
  return e > 0 && e * e > 5 * P * P;
}

}  // namespace Nodera
