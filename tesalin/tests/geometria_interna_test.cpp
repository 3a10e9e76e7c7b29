#include "geometria_interna.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "coor.h"

using namespace Nodera;

namespace {

using P = CCoor3D<int>;

// Where the lines through a-b and c-d cross, as an offset from o, in long
// doubles from the exact products (as the break-line pass finds crossings).
void Cruce(const P& a, const P& b, const P& c, const P& d, const P& o, long double& x, long double& y) {
  using I = __int128;
  const I abx = I(b.x) - a.x, aby = I(b.y) - a.y, cdx = I(d.x) - c.x, cdy = I(d.y) - c.y;
  const I den = abx * cdy - aby * cdx;
  const I num = (I(c.x) - a.x) * cdy - (I(c.y) - a.y) * cdx;
  const long double t = static_cast<long double>(num) / static_cast<long double>(den);
  x = (static_cast<long double>(a.x) - o.x) + t * static_cast<long double>(abx);
  y = (static_cast<long double>(a.y) - o.y) + t * static_cast<long double>(aby);
}

}  // namespace

// The whole points around a place, nearest first: only those a 32-bit
// coordinate holds. Two nearly parallel segments across a sheet of 2^31
// units, 3 units apart, meet as lines some 1.4e19 units away, past any
// 64-bit integer; a place just past the range's end keeps the points within
// it (not points wrapped round to the other end).
TEST(EnterosCercanos, OnlyPlacesA32BitCoordinateHolds) {
  const int h = (1 << 30) - 1;
  const P o(0, 2, 0);
  long double lx = 0, ly = 0;
  Cruce(P(-h, 0, 0), P(h, 1, 0), P(-h, 3, 0), P(h + 1, 4, 0), o, lx, ly);
  ASSERT_GT(lx, 1e19L);
  const struct {
    const char* caso;
    P o;
    long double x, y;
    std::vector<P> esperados;
  } casos[] = {
      {"beside the place", P(10, 20, 0), 0.25L, -0.5L, {P(10, 19, 7), P(10, 20, 7), P(11, 19, 7), P(11, 20, 7)}},
      {"on a whole point", P(10, 20, 0), 3, 4, {P(13, 24, 7)}},
      {"nearly parallel lines meeting far away", o, lx, ly, {}},
      {"past the range's end", P(INT_MAX - 1, INT_MIN + 1, 0), 1.5L, -1.75L, {P(INT_MAX, INT_MIN, 7)}},
      {"at the range's ends", P(INT_MAX - 1, INT_MIN + 1, 0), 0.75L, -0.75L,
       {P(INT_MAX, INT_MIN, 7), P(INT_MAX - 1, INT_MIN, 7), P(INT_MAX, INT_MIN + 1, 7), P(INT_MAX - 1, INT_MIN + 1, 7)}},
  };
  for (const auto& c : casos) {
    const auto lista = geo::EnterosCercanos<P>(c.o, c.x, c.y, 7);
    const std::vector<P> cerca(lista.begin(), lista.end());
    EXPECT_EQ(cerca, c.esperados) << c.caso;
  }
}
