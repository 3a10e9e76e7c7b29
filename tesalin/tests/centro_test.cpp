// The circle of the neighbour search and its in-circle test.
#include "centro.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ayuda_geometria.h"

using namespace Nodera;
using prueba::Expect3D;
using prueba::ExpectPlano;

using P = CCoor3D<int>;

TEST(Centro, CircleThroughThreePoints) {
  CCentro c;
  EXPECT_EQ(c.Radio(), 0);
  ASSERT_TRUE(c.Centro3P(P(0, 0), P(10, 0), P(0, 10)));
  ExpectPlano(c, 5, 5);
  EXPECT_DOUBLE_EQ(c.Radio2(), 50);
  EXPECT_DOUBLE_EQ(c.Radio(), std::sqrt(50.0));

  // Far from the origin the result keeps its precision.
  ASSERT_TRUE(c.Centro3P(P(400000000, 400000000), P(400000010, 400000000), P(400000000, 400000010)));
  ExpectPlano(c, 400000005, 400000005);
  EXPECT_DOUBLE_EQ(c.Radio2(), 50);

  c.z = 7;
  EXPECT_FALSE(c.Centro3P(P(0, 0), P(10, 0), P(20, 0)));
  EXPECT_EQ(c.Radio(), 0);
  EXPECT_EQ(c.Radio2(), 0);
  Expect3D(c, 400000005, 400000005, 7);  // centre left as it was
  EXPECT_FALSE(c.Centro3P(P(0, 0), P(5, 5), P(10, 10)));
}

TEST(Centro, InCircleTest) {
  const P p1(0, 0), p2(0, 10), p3(10, 10);
  struct Caso {
    const char* nombre;
    P p4;
    bool esperado;
    double cx, cy, r2;  // the circle afterwards
  } casos[] = {
      {"inside, to the right", P(6, 4), true, 1, 5, 26},
      {"to the left", P(-1, 5), false, 5, 5, 50},
      {"outside", P(20, 5), false, 5, 5, 50},
      {"on the line P1 P2", P(0, 5), false, 5, 5, 50},
      {"on the circle, tie-break keeps P3", P(10, 0), false, 5, 5, 50},
  };
  for (const Caso& c : casos) {
    CCentro centro;
    ASSERT_TRUE(centro.Centro3P(p1, p2, p3));
    EXPECT_EQ(centro.EstaDentro(p1, p2, p3, c.p4), c.esperado) << c.nombre;
    ExpectPlano(centro, c.cx, c.cy, c.nombre);
    EXPECT_NEAR(centro.Radio2(), c.r2, 1e-9) << c.nombre;
  }
}

TEST(Centro, TieBreakIsTheLiftingOfTheBuild) {
  // P1, P2, P3 and P4 on one circle about (5, 5): the lifting the build
  // takes ties by keeps the south-west to north-east diagonal of a square.
  const P p1(0, 0), p2(0, 10);
  CCentro c;
  ASSERT_TRUE(c.Centro3P(p1, p2, P(10, 0)));
  EXPECT_TRUE(c.EstaDentro(p1, p2, P(10, 0), P(10, 10)));
  ExpectPlano(c, 5, 5);
  EXPECT_NEAR(c.Radio2(), 50, 1e-9);

  // A candidate equal to the third point is on the circle and its diagonal
  // does not win: the third point stays.
  CCentro d;
  ASSERT_TRUE(d.Centro3P(p1, p2, P(10, 10)));
  EXPECT_FALSE(d.EstaDentro(p1, p2, P(10, 10), P(10, 10)));
}

TEST(Centro, SphereThroughFourPoints) {
  CCentro c;
  ASSERT_TRUE(c.Centro4P(P(0, 0, 0), P(10, 0, 0), P(0, 10, 0), P(0, 0, 10)));
  Expect3D(c, 5, 5, 5);
  EXPECT_DOUBLE_EQ(c.Radio2(), 75);
  EXPECT_FALSE(c.Centro4P(P(0, 0, 3), P(10, 0, 3), P(0, 10, 3), P(4, 4, 3)));
  EXPECT_EQ(c.Radio(), 0);
  Expect3D(c, 5, 5, 5);
}

// The in-circle and direction decisions are exact wherever the points lie:
// points on one circle tie, one unit off does not, at the origin and near
// the ends of the coordinate range alike.
TEST(Centro, DecisionsAreExactAtAnyPlace) {
  // (0,0), (1105,0)... on the circle of radius 1105 about the origin:
  // 1105^2 = 744^2 + 817^2 = 520^2 + 975^2.
  const struct {
    const char* nombre;
    P d;
    int esperado;
  } casos[] = {
      {"on the circle", P(744, 817), 0},
      {"one unit inside", P(744, 816), 1},
      {"one unit outside", P(744, 818), -1},
  };
  for (const int desplazamiento : {0, 2000000000 - 2000, -2000000000 + 2000})
    for (const auto& c : casos) {
      auto m = [&](int x, int y) { return P(x + desplazamiento, y + desplazamiento); };
      EXPECT_EQ(DentroDelCirculo(m(1105, 0).x, m(1105, 0).y, m(520, 975).x, m(520, 975).y, m(-1105, 0).x,
                                 m(-1105, 0).y, m(c.d.x, c.d.y).x, m(c.d.x, c.d.y).y),
                c.esperado)
          << c.nombre << " at " << desplazamiento;
    }
  // A thin triangle 2e9 long: the point 1 unit beside its long side lies
  // inside its huge circle; the corners of a trapezoid 2e9 by 1 tie.
  EXPECT_EQ(EnCirculo(P(-1000000000, 0), P(1000000000, 0), P(0, 1), P(0, -1)), 1);
  EXPECT_EQ(EnCirculo(P(-1000000000, 0), P(1000000000, 0), P(999999999, 1), P(-999999999, 1)), 0);
  // Ties either side of the differences (2^30) whose determinant 128 bits hold.
  for (const int s : {(1 << 29) - 1, 1 << 29, (1 << 29) + 1}) {
    EXPECT_EQ(EnCirculo(P(-s, 0), P(s, 0), P(s - 1, 1), P(1 - s, 1)), 0) << s;
    EXPECT_EQ(EnCirculo(P(-s, 0), P(s, 0), P(s - 1, 1), P(1 - s, 0)), 1) << s;
    EXPECT_EQ(EnCirculo(P(-s, 0), P(s, 0), P(s - 1, 1), P(1 - s, 2)), -1) << s;
  }
}
