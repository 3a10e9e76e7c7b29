#include "predicados.h"

#include <boost/multiprecision/cpp_int.hpp>

#include "numerico.h"

namespace Nodera {

namespace predicados {

int EnCirculoExacto(long long adx, long long ady, long long bdx, long long bdy, long long cdx, long long cdy) {
  // Differences below 2^33: each minor and each lift stays below 2^68, and
  // their products below 2^136.
  using I = __int128;
  using G = boost::multiprecision::int256_t;
  const I alift = static_cast<I>(adx) * adx + static_cast<I>(ady) * ady;
  const I blift = static_cast<I>(bdx) * bdx + static_cast<I>(bdy) * bdy;
  const I clift = static_cast<I>(cdx) * cdx + static_cast<I>(cdy) * cdy;
  const I bc = static_cast<I>(bdx) * cdy - static_cast<I>(cdx) * bdy;
  const I ca = static_cast<I>(cdx) * ady - static_cast<I>(adx) * cdy;
  const I ab = static_cast<I>(adx) * bdy - static_cast<I>(bdx) * ady;
  auto grande = [](I v) {
    const bool negativo = v < 0;
    const unsigned __int128 m = negativo ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
    G g = G(static_cast<unsigned long long>(m >> 64));
    g <<= 64;
    g += G(static_cast<unsigned long long>(m));
    return negativo ? G(-g) : g;
  };
  const G det = grande(alift) * grande(bc) + grande(blift) * grande(ca) + grande(clift) * grande(ab);
  return det.sign();
}

}  // namespace predicados

int ComparaDirecciones(const CCoor3D<int>& u1, const CCoor3D<int>& u2, const CCoor3D<int>& v1,
                       const CCoor3D<int>& v2) {
  auto vector = [](const CCoor3D<int>& a, const CCoor3D<int>& b, long long& dx, long long& dy) {
    const bool aMenor =
        a.x < b.x || (a.x == b.x && (a.y < b.y || (a.y == b.y && ComparaEnteros(a.z, b.z) < 0)));
    const CCoor3D<int>& desde = aMenor ? a : b;
    const CCoor3D<int>& hasta = aMenor ? b : a;
    dx = static_cast<long long>(hasta.x) - desde.x;
    dy = static_cast<long long>(hasta.y) - desde.y;
    return dx != 0 || dy != 0;
  };
  long long ux = 0, uy = 0, vx = 0, vy = 0;
  const bool u = vector(u1, u2, ux, uy), v = vector(v1, v2, vx, vy);
  if (!u || !v) return u == v ? 0 : u ? -1 : 1;
  // Clockwise from u to v: direction(u) < direction(v), u x v < 0.
  const __int128 c = static_cast<__int128>(ux) * vy - static_cast<__int128>(uy) * vx;
  return (c > 0) - (c < 0);
}

}  // namespace Nodera
