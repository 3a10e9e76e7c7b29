// Circles and arcs through points, in both twins.
#include <gtest/gtest.h>

#include <cmath>

#include "ayuda_geometria.h"
#include "coor.h"

using namespace Nodera;
using prueba::Expect3D;
using prueba::ExpectPlano;

// The fixture holds no state; it exists so that each test body below is compiled and run once per
// twin. Expected values are kept as double and compared with a tolerance where a twin may round.
template <class T>
class Circulos : public ::testing::Test {};
TYPED_TEST_SUITE(Circulos, prueba::Gemelos);

TYPED_TEST(Circulos, CentreThroughTwoPoints) {
  using C2 = CCoor2D<TypeParam>;
  struct Caso {
    C2 p1, p2;
    double x, y, radio;
  } casos[] = {
      {C2(2, 0), C2(4, 0), 3, 0, 1},
      {C2(-2, 0), C2(2, 0), 0, 0, 2},  // midpoint at the origin: a circle like any other
      {C2(0, -3), C2(0, 3), 0, 0, 3},
      {C2(7, 7), C2(7, 7), 7, 7, 0},   // coincident points: radius 0
  };
  for (const Caso& c : casos) {
    // The centre starts at values no case expects, so a call that leaves it alone is noticed. The
    // number 5 must survive, since only the position is replaced.
    C2 centro(99, 99, 5);
    double radio = -1;
    EXPECT_TRUE(centro.Centro2P(c.p1, c.p2, radio));
    ExpectPlano(centro, c.x, c.y);
    EXPECT_NEAR(radio, c.radio, 1e-12);
    EXPECT_EQ(centro.Num(), 5);
  }
  CCoor3D<TypeParam> c3(0, 0, 50);
  double radio;
  // With true the height becomes the midpoint too: (1 + 4) / 2 = 2.5, which the int twin rounds to
  // 3.
  EXPECT_TRUE(c3.Centro2P(CCoor3D<TypeParam>(0, 0, 1), CCoor3D<TypeParam>(4, 0, 4), radio, true));
  Expect3D(c3, 2, 0, std::is_same_v<TypeParam, int> ? 3 : 2.5);
  EXPECT_TRUE(c3.Centro2P(CCoor3D<TypeParam>(0, 0, 1), CCoor3D<TypeParam>(4, 0, 4), radio, false));
  EXPECT_NEAR(c3.z, (std::is_same_v<TypeParam, int> ? 3 : 2.5), 1e-12);
}

TYPED_TEST(Circulos, CentreThroughThreeAndFourPoints) {
  using C2 = CCoor2D<TypeParam>;
  using C3 = CCoor3D<TypeParam>;
  C2 c(1, 1);
  double r = -1, r2 = -1;
  // The chords along the axes have the bisectors x = 5 and y = 5, and the squared radius is 25 +
  // 25 = 50.
  EXPECT_TRUE(c.Centro3P(C2(0, 0), C2(10, 0), C2(0, 10), r, r2));
  ExpectPlano(c, 5, 5);
  EXPECT_NEAR(r, std::sqrt(50.0), 1e-12);
  EXPECT_NEAR(r2, 50, 1e-9);
  EXPECT_TRUE(c.Centro3P(C2(0, 10), C2(0, 0), C2(10, 0), r));  // the second chord level
  ExpectPlano(c, 5, 5);
  // The three points all lie 5 from the origin, for example 3 * 3 + 4 * 4 = 25, and neither chord
  // is parallel to an axis.
  EXPECT_TRUE(c.Centro3P(C2(5, 0), C2(-3, 4), C2(0, -5), r));  // both chords slanted
  ExpectPlano(c, 0, 0);
  EXPECT_NEAR(r, 5, 1e-12);

  // Points on one line have no circle; the call returns false and leaves centre and radius alone.
  // CCentro differs here: its failed Centro3P sets the radius to 0.
  C2 sinCambio(1, 1);
  double rs = -1;
  EXPECT_FALSE(sinCambio.Centro3P(C2(0, 0), C2(5, 0), C2(9, 0), rs));
  EXPECT_FALSE(sinCambio.Centro3P(C2(0, 0), C2(5, 5), C2(10, 10), rs));
  ExpectPlano(sinCambio, 1, 1);
  EXPECT_EQ(rs, -1);

  C3 z(1, 1, 1);
  // The points are in line in plan, so x and y stay at 1, yet z becomes the mean height (3 + 6 +
  // 9) / 3 = 6.
  EXPECT_FALSE(z.Centro3P(C3(0, 0, 3), C3(5, 0, 6), C3(9, 0, 9), rs, true));
  Expect3D(z, 1, 1, 6);  // the height is set even when no circle results

  C3 e(0, 0, 0);
  double re = 0, re2 = 0;
  EXPECT_TRUE(e.Centro4P(C3(0, 0, 0), C3(10, 0, 0), C3(0, 10, 0), C3(0, 0, 10), re, re2));
  Expect3D(e, 5, 5, 5);
  EXPECT_NEAR(re2, 75, 1e-9);
  // Four points at one height span no sphere, and neither do four of which two coincide; both
  // calls leave the centre at (5, 5, 5).
  EXPECT_FALSE(e.Centro4P(C3(0, 0, 1), C3(10, 0, 1), C3(0, 10, 1), C3(5, 5, 1), re));
  EXPECT_FALSE(e.Centro4P(C3(0, 0, 1), C3(0, 0, 1), C3(0, 10, 1), C3(5, 5, 7), re));  // coincident
  Expect3D(e, 5, 5, 5);
}

TEST(Circulos, IntCentreIsRoundedButTheRadiusIsNot) {
  CCoor2D<int> c;
  double r = 0;
  // The true centre (0.5, 0.5) rounds to (1, 1). Measured from there the radius would be 1 or the
  // root of 2, so it has to be taken before rounding.
  EXPECT_TRUE(c.Centro3P(CCoor2D<int>(0, 0), CCoor2D<int>(1, 0), CCoor2D<int>(0, 1), r));
  ExpectPlano(c, 1, 1);
  EXPECT_NEAR(r, std::sqrt(0.5), 1e-15);
  // Centro2P takes its radius from the rounded centre.
  EXPECT_TRUE(c.Centro2P(CCoor2D<int>(0, 0), CCoor2D<int>(3, 0), r));
  ExpectPlano(c, 2, 0);
  // Half the chord of 3; the distances from the centre (2, 0) to the two ends are 2 and 1.
  EXPECT_NEAR(r, 1.5, 1e-15);
}

TYPED_TEST(Circulos, ArcsAndTheirAreas) {
  using C2 = CCoor2D<TypeParam>;
  const C2 o(0, 0);
  // The first argument is the tangent of a quarter of the arc's angle. At 1 or -1 the arc is a
  // half circle and its centre the chord's midpoint, whatever the sign.
  ExpectPlano(o.CentroArco(1, C2(10, 0)), 5, 0);
  ExpectPlano(o.CentroArco(-1, C2(10, 0)), 5, 0);
  // A quarter circle over a chord of 10 has its centre 5 away from the chord: on the left going
  // from start to end for a positive value, on the right for a negative one.
  ExpectPlano(o.CentroArco(std::tan(kPi / 8), C2(10, 0)), 5, 5);
  ExpectPlano(o.CentroArco(-std::tan(kPi / 8), C2(10, 0)), 5, -5);
  // The height is that of the start point, 9, and not the 1 of the end point.
  const CCoor3D<TypeParam> c3 = CCoor3D<TypeParam>(0, 0, 9).CentroArco(1, CCoor3D<TypeParam>(10, 0, 1));
  Expect3D(c3, 5, 0, 9);

  double area = -1, arco = -1;
  // The arc runs clockwise from the first point to the second. Here that is a quarter of radius
  // 10, so the area is the sector 25 pi less the triangle 50.
  EXPECT_TRUE(o.AreaCircular(C2(0, 10), C2(10, 0), area, arco));
  EXPECT_NEAR(arco, 5 * kPi, 1e-9);
  EXPECT_NEAR(area, 25 * kPi - 50, 1e-9);
  // With the ends swapped the arc is the other three quarters, and the triangle is added to the
  // sector instead of taken away.
  EXPECT_TRUE(o.AreaCircular(C2(10, 0), C2(0, 10), area, arco));
  EXPECT_NEAR(arco, 15 * kPi, 1e-9);
  EXPECT_NEAR(area, 75 * kPi + 50, 1e-9);
  EXPECT_TRUE(o.AreaCircular(C2(10, 0), C2(-10, 0), area, arco));  // half circle
  EXPECT_NEAR(area, 50 * kPi, 1e-9);
  area = arco = -1;
  // The ends lie 10 and 11 from the centre, so no circle passes through both, and the outputs keep
  // their -1.
  EXPECT_FALSE(o.AreaCircular(C2(10, 0), C2(0, 11), area, arco));
  EXPECT_EQ(area, -1);
  EXPECT_EQ(arco, -1);

  EXPECT_NEAR(o.DameArco(C2(10, 0), C2(-10, 0)), 10 * kPi, 1e-9);
  // AreaCircular gives 15 pi for this same pair, so the two methods cannot be swapped for one
  // another.
  EXPECT_NEAR(o.DameArco(C2(10, 0), C2(0, 10)), 5 * kPi, 1e-9);
  EXPECT_EQ(o.DameArco(C2(10, 0), C2(10, 0)), 0);
}

TEST(CirculosDouble, RoundingNeverGivesNan) {
  // A chord a hair longer than the diameter, points a hair off the circle.
  const CCoor2D<double> o(0, 0);
  // Half this chord divided by the radius is slightly above 1, where an arcsine has no value and
  // would give NaN.
  const CCoor2D<double> a(10, 0), b(-10.00000000001, 0);
  EXPECT_NEAR(o.DameArco(a, b), 10 * 3.141592653589793, 1e-6);
  double area = 0, arco = 0;
  EXPECT_TRUE(o.AreaCircular(a, b, area, arco));
  EXPECT_FALSE(std::isnan(area));
  // Circles that just touch, with rounding in their distance.
  CCoor2D<double> c1, c2;
  const CCoor2D<double> centro(0.1 + 0.2, 0);
  const short n = o.InterCirculos(0.15, centro, 0.15000000001, c1, c2);
  // The radii add up to a hair more than the distance, so one touching point or two nearly equal
  // crossings are both accepted.
  EXPECT_GE(n, 1);
  EXPECT_FALSE(std::isnan(c1.x) || std::isnan(c1.y));
}

TYPED_TEST(Circulos, LineAndCircleCrossings) {
  using C2 = CCoor2D<TypeParam>;
  const C2 o(0, 0);
  struct Caso {
    C2 a, b;
    short n;
    double x1, y1, x2, y2;
  } casos[] = {
      {C2(-10, 3), C2(10, 3), 2, 4, 3, -4, 3},
      {C2(-10, 5), C2(10, 5), 1, 0, 5, 0, 0},
      {C2(-10, 6), C2(10, 6), 0, 0, 0, 0, 0},
      {C2(3, -10), C2(3, 10), 2, 3, 4, 3, -4},
      {C2(-5, -5), C2(5, 5), 2, std::sqrt(12.5), std::sqrt(12.5), -std::sqrt(12.5), -std::sqrt(12.5)},
      {C2(5, -1), C2(5, 1), 1, 5, 0, 0, 0},
  };
  for (const Caso& c : casos) {
    C2 c1(0, 0, 7), c2(0, 0, 8);
    EXPECT_EQ(o.InterRectaCirculo(5, c.a, c.b, c1, c2), c.n) << c.a.y;
    // The int twin would round the root of 12.5, about 3.54, to 4, so for that row only the count
    // is checked.
    if (std::is_same_v<TypeParam, double> || c.x1 == std::floor(c.x1)) {
      if (c.n >= 1) ExpectPlano(c1, c.x1, c.y1);
      if (c.n == 2) ExpectPlano(c2, c.x2, c.y2);
    }
    EXPECT_EQ(c1.Num(), 7);
  }
  C2 c1, c2(1, 1);
  // The angle is not the line's own slope: 0 gives the vertical line x = 3, and pi / 2 the level
  // line y = 3.
  EXPECT_EQ(o.InterRectaCirculo(5, C2(3, 0), 0.0, c1, c2), 2);
  ExpectPlano(c1, 3, 4);
  ExpectPlano(c2, 3, -4);
  EXPECT_EQ(o.InterRectaCirculo(5, C2(0, 3), kPi / 2, c1, c2), 2);
  ExpectPlano(c1, 4, 3);
  ExpectPlano(c2, -4, 3);
  // The line y = 15 touches the circle about (10, 10) at its top, so there is one crossing.
  EXPECT_EQ(C2(10, 10).InterRectaCirculo(5, C2(0, 15), 3 * kPi / 2, c1, c2), 1);
  ExpectPlano(c1, 10, 15);
}

TYPED_TEST(Circulos, CircleCrossings) {
  using C2 = CCoor2D<TypeParam>;
  const C2 o(0, 0, 3);
  // Seen from the first centre towards the second, the crossing on the right comes first: (4, -3)
  // when looking along x, (3, 4) when looking along y. Equal concentric circles share all their
  // points but report just one, the leftmost.
  struct Caso {
    C2 centro;
    double r1, r2;
    short n;
    double x1, y1, x2, y2;
  } casos[] = {
      {C2(8, 0), 5, 5, 2, 4, -3, 4, 3},
      {C2(10, 0), 5, 5, 1, 5, 0, 0, 0},
      {C2(2, 0), 5, 3, 1, 5, 0, 0, 0},
      {C2(1, 0), 5, 2, 0, 0, 0, 0, 0},
      {C2(11, 0), 5, 5, 0, 0, 0, 0, 0},
      {C2(2, 0), 3, 5, 1, -3, 0, 0, 0},  // the first inside the second, touching
      {C2(1, 0), 2, 5, 0, 0, 0, 0, 0},
      {C2(0, 0), 4, 4, 1, -4, 0, 0, 0},  // equal concentric circles
      {C2(0, 8), 5, 5, 2, 3, 4, -3, 4},
  };
  for (const Caso& c : casos) {
    C2 c1(77, 77, 6), c2(88, 88, 6);
    EXPECT_EQ(o.InterCirculos(c.r1, c.centro, c.r2, c1, c2), c.n) << c.centro.x << "," << c.centro.y;
    if (c.n >= 1) {
      ExpectPlano(c1, c.x1, c.y1);
      // A crossing found carries number 0, neither the 6 of the output nor the 3 of the first
      // centre. InterRectaCirculo, by contrast, keeps the output's number.
      EXPECT_EQ(c1.Num(), 0);
    } else {
      // Outputs are written only as far as there are crossings; the rest keep what the caller put
      // in.
      ExpectPlano(c1, 77, 77);
    }
    if (c.n == 2)
      ExpectPlano(c2, c.x2, c.y2);
    else
      ExpectPlano(c2, 88, 88);
  }
}
