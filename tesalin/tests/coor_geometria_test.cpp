// Azimuths, angles, distances, the relation to a line, interpolation,
// slope and rotation, in both twins.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "ayuda_geometria.h"
#include "coor.h"

using namespace Nodera;
using prueba::Expect3D;
using prueba::ExpectPlano;

// Empty fixture that only carries the coordinate type: each body runs once for every type in
// prueba::Gemelos. Expected values must therefore hold on whole coordinates too, or branch on
// is_same_v<TypeParam, int>.
template <class T>
class Geometria : public ::testing::Test {};
TYPED_TEST_SUITE(Geometria, prueba::Gemelos);

TYPED_TEST(Geometria, AzimuthsAndAngles) {
  using C2 = CCoor2D<TypeParam>;
  const C2 o(0, 0);
  // Azimuths run clockwise from +y, angles counter-clockwise from +x, so the two add up to kPi / 2
  // plus whole turns: (-10, 10) has 7/4 pi and 3/4 pi, together 5/2 pi. The last row is the
  // exception: coincident points have no direction, and both methods give 3/2 pi.
  struct Caso {
    C2 q;
    double acimut, angulo;
  } casos[] = {
      {C2(0, 10), 0, kPi / 2},          {C2(10, 0), kPi / 2, 0},
      {C2(0, -10), kPi, 3 * kPi / 2},   {C2(-10, 0), 3 * kPi / 2, kPi},
      {C2(10, 10), kPi / 4, kPi / 4},   {C2(-10, 10), 7 * kPi / 4, 3 * kPi / 4},
      {C2(5, -5), 3 * kPi / 4, 7 * kPi / 4}, {C2(0, 0), 3 * kPi / 2, 3 * kPi / 2},
  };
  for (const Caso& c : casos) {
    EXPECT_NEAR(o.Acimut(c.q), c.acimut, 1e-12) << c.q.x << "," << c.q.y;
    EXPECT_NEAR(o.Angulo(c.q), c.angulo, 1e-12) << c.q.x << "," << c.q.y;
  }
  EXPECT_NEAR(o.Angulo(C2(10, 0), C2(0, 10)), kPi / 2, 1e-12);
  EXPECT_NEAR(o.Angulo(C2(10, 0), C2(-10, 0)), kPi, 1e-12);
  // The two directions lie either side of +x, where the angle jumps from 2 pi to 0. The result
  // must be the small opening, not the plain difference of almost a full turn.
  EXPECT_NEAR(o.Angulo(C2(10, 1), C2(10, -1)), 2 * std::atan(0.1), 1e-12);

  ExpectPlano(o.AzD(kPi / 2, 10), 10, 0);
  ExpectPlano(o.AzD(0, 10), 0, 10);
  // Each offset is 10 * sin(pi / 4) = 7.07, which the int twin stores as 7. The result is a new
  // point, so the number 8 is not carried over.
  const C2 diagonal = C2(0, 0, 8).AzD(kPi / 4, 10);
  EXPECT_EQ(diagonal.Num(), 0);
  if constexpr (std::is_same_v<TypeParam, int>) ExpectPlano(diagonal, 7, 7);

  const CCoor3D<TypeParam> alto(1, 2, 30, 4);
  const CCoor3D<TypeParam> movido = alto.AzD(0, 5);
  Expect3D(movido, 1, 7, 30);
  EXPECT_EQ(movido.Num(), 0);

  EXPECT_NEAR(C2(500000, 0).Coeficiente(), 0.9996, 1e-15);
  EXPECT_NEAR(C2(600000, 0).Coeficiente(), 0.9996 * 1.00012325, 1e-15);
}

TYPED_TEST(Geometria, DistanceToALine) {
  using C2 = CCoor2D<TypeParam>;
  using C3 = CCoor3D<TypeParam>;
  const C2 a(0, 0), b(10, 0);
  // The angle is the one at a, between the line and the point: atan2(5, 8) for (8, 5). It is left
  // alone when the point is an end of the line or the line has no length; in that last case the
  // distance is the one to a, here 5 from 3 and 4.
  struct Caso {
    C2 p, a, b;
    double distancia;
    double angulo;  // -1: not written
  } casos[] = {
      {C2(5, 5), a, b, 5, kPi / 4},
      {C2(8, 5), a, b, 5, std::atan2(5.0, 8.0)},
      {C2(0, 0), a, b, 0, -1},
      {C2(10, 0), a, b, 0, -1},
      {C2(3, 4), a, a, 5, -1},
  };
  for (const Caso& c : casos) {
    // Starts at a value no angle takes, so that a row expecting -1 proves the output was not
    // written.
    double angulo = -1;
    EXPECT_NEAR(c.p.DistanciaARecta(c.a, c.b, &angulo), c.distancia, 1e-12);
    EXPECT_NEAR(angulo, c.angulo, 1e-12);
    EXPECT_NEAR(c.p.DistanciaARecta(c.a, c.b, nullptr), c.distancia, 1e-12);
  }
  const C3 a3(0, 0, 0), b3(10, 0, 10);
  EXPECT_NEAR(C3(5, 0, 5).DistanciaARecta(a3, b3, true, nullptr), 0, 1e-12);
  // The foot in plan is (5, 0), where the line is at height 5. With true, the plan distance 3 and
  // the height difference 4 combine to 5; with false, only the 3 counts.
  EXPECT_NEAR(C3(5, 3, 9).DistanciaARecta(a3, b3, true, nullptr), 5, 1e-12);
  EXPECT_NEAR(C3(5, 3, 9).DistanciaARecta(a3, b3, false, nullptr), 3, 1e-12);
  EXPECT_NEAR(C3(0, 0, 4).DistanciaARecta(a3, b3, true, nullptr), 4, 1e-12);  // A in plan only
  // A vertical line has no length in plan, so the distance is taken to its first point: sqrt(9 +
  // 16 + 144) = 13, not the 5 that separates the point from the vertical.
  EXPECT_NEAR(C3(3, 4, 12).DistanciaARecta(a3, C3(0, 0, 9), true, nullptr), 13, 1e-12);

  EXPECT_NEAR(C3(5, 0, 10).DistanciaVerticalARecta(C3(0, 0, 0), C3(10, 0, 0)), 10, 1e-12);
  // Measured square to the line within the vertical plane, not along the plumb line: the point is
  // 5 above a line rising at 45 degrees, which gives 5 * sqrt(2) / 2, about 3.54.
  EXPECT_NEAR(C3(5, 0, 10).DistanciaVerticalARecta(C3(0, 0, 0), C3(10, 0, 10)), 5 * std::sqrt(2) / 2,
              1e-9);

  EXPECT_EQ(C2(0, 1).CalculaLado(a, C2(1, 0)), 1);
  EXPECT_EQ(C2(0, -1).CalculaLado(a, C2(1, 0)), -1);
  EXPECT_EQ(C2(5, 0).CalculaLado(a, C2(1, 0)), 0);
  // The last argument picks the plane. With 2, x and z count and the point is on the positive
  // side; with 0, x and y count and the point falls on the line. With 1, z acts as first axis and
  // y as second, so y = 1 gives 1.
  EXPECT_EQ(C3(0, 0, 1).CalculaLado(C3(0, 0, 0), C3(1, 0, 0), 2), 1);
  EXPECT_EQ(C3(0, 0, 1).CalculaLado(C3(0, 0, 0), C3(1, 0, 0), 0), 0);
  EXPECT_EQ(C3(0, 1, 5).CalculaLado(C3(0, 0, 0), C3(0, 0, 1), 1), 1);
  EXPECT_EQ(C3(0, -1, 5).CalculaLado(C3(0, 0, 0), C3(0, 0, 1), 1), -1);
}

TYPED_TEST(Geometria, PointsAlongAndNearALine) {
  using C2 = CCoor2D<TypeParam>;
  using C3 = CCoor3D<TypeParam>;
  const C2 a(0, 0, 3), b(10, 0, 4);
  C2 p(1, 1, 9);
  EXPECT_TRUE(p.PuntoEnRecta(a, b, 15));
  ExpectPlano(p, 15, 0);
  EXPECT_EQ(p.Num(), 9);
  // On a line of no length only distance 0 has an answer, the point itself; another distance
  // returns false and leaves the object as it was.
  EXPECT_TRUE(p.PuntoEnRecta(a, a, 0));
  ExpectPlano(p, 0, 0);
  p = C2(1, 1, 9);
  EXPECT_FALSE(p.PuntoEnRecta(a, a, 1));
  ExpectPlano(p, 1, 1);

  const C3 a3(0, 0, 0), b3(10, 0, 20);
  // The distance is measured in plan, where this line is 10 long. With false it must lie strictly
  // between the ends, so 0 and 10 are refused as well as 15; with true the line is extended, and
  // 15 reaches height 20 * 15 / 10 = 30.
  for (double d : {0.0, 10.0, 15.0}) {
    C3 q(1, 1, 1);
    EXPECT_FALSE(q.PuntoEnRecta(a3, b3, d, false)) << d;
    Expect3D(q, 1, 1, 1);
  }
  C3 q(1, 1, 1);
  EXPECT_TRUE(q.PuntoEnRecta(a3, b3, 5, false));
  Expect3D(q, 5, 0, 10);
  EXPECT_TRUE(q.PuntoEnRecta(a3, b3, 15, true));
  Expect3D(q, 15, 0, 30);

  struct Caso {
    C2 p;
    double x, y;
    bool sobre;
  } casos[] = {{C2(5, 5), 5, 0, true}, {C2(15, 5), 15, 0, false}, {C2(-3, 5), -3, 0, false},
               {C2(7, -2), 7, 0, true}};
  for (const Caso& c : casos) {
    // The foot is written even when it falls outside the segment, and the result only tells which
    // case it was. A computed foot gets number 0, replacing the 7 set here.
    C2 r(99, 99, 7);
    EXPECT_EQ(c.p.PuntoCercanoRecta(a, b, r), c.sobre) << c.p.x;
    ExpectPlano(r, c.x, c.y);
    EXPECT_EQ(r.Num(), 0);
  }
  C2 r;
  EXPECT_TRUE(C2(0, 0).PuntoCercanoRecta(a, b, r));
  EXPECT_EQ(r.Num(), 3);  // A itself, with its point number

  // A segment of no length: its only point, and true; in 3-D with A's height,
  // not this point's.
  C2 r2(9, 9, 9);
  EXPECT_TRUE(C2(4, 4).PuntoCercanoRecta(C2(1, 2, 5), C2(1, 2, 6), r2));
  ExpectPlano(r2, 1, 2);
  EXPECT_EQ(r2.Num(), 5);
  C3 r3(9, 9, 9, 9);
  EXPECT_TRUE(C3(4, 4, 7).PuntoCercanoRecta(C3(1, 2, 3, 5), C3(1, 2, 8, 6), r3));
  Expect3D(r3, 1, 2, 3);
  EXPECT_EQ(r3.Num(), 5);
  // In 3-D the foot takes this point's height.
  EXPECT_TRUE(C3(5, 5, 42).PuntoCercanoRecta(C3(0, 0, 1), C3(10, 0, 2), r3));
  Expect3D(r3, 5, 0, 42);
}

TYPED_TEST(Geometria, Interpolation) {
  using C2 = CCoor2D<TypeParam>;
  using C3 = CCoor3D<TypeParam>;
  C2 p;
  EXPECT_TRUE(p.InterpolaX(C2(0, 0), C2(10, 10), 5, true));
  ExpectPlano(p, 5, 5);
  // A refused value leaves the point from the call before, so the expected (5, 5) is the earlier
  // answer.
  EXPECT_FALSE(p.InterpolaX(C2(0, 0), C2(10, 10), 12, true));
  ExpectPlano(p, 5, 5);
  EXPECT_TRUE(p.InterpolaX(C2(0, 0), C2(10, 10), 12, false));
  ExpectPlano(p, 12, 12);
  EXPECT_FALSE(p.InterpolaX(C2(10, 10), C2(0, 0), -1, true));  // below the lower end
  // The value given is the x, and the y is what is found: 5 on a line climbing 20 in 10 gives 10.
  EXPECT_TRUE(p.InterpolaY(C2(0, 0), C2(10, 20), 5, true));
  ExpectPlano(p, 5, 10);
  EXPECT_TRUE(p.InterpolaY(C2(0, 0), C2(10, 20), 10, true));  // an end point
  ExpectPlano(p, 10, 20);

  C3 q;
  EXPECT_TRUE(q.InterpolaX(C3(0, 0, 0), C3(10, 10, 100), 3, true));
  Expect3D(q, 3, 3, 30);
  EXPECT_TRUE(q.InterpolaY(C3(0, 0, 0), C3(10, 10, 100), 10, true));
  Expect3D(q, 10, 10, 100);

  // This line has no extent in x, so the fraction comes from y: 7 / 10 of 100. On the slanted line
  // below x decides, 4 / 10 giving 40, although y = 1 alone would give 10.
  EXPECT_NEAR(C3(2, 7, 0).InterpolaZ(C3(0, 0, 0), C3(0, 10, 100)), 70, 1e-9);
  EXPECT_NEAR(C3(4, 1, 0).InterpolaZ(C3(0, 0, 0), C3(10, 10, 100)), 40, 1e-9);

  // Here the object's own z is the input: 25 of 100 is a quarter of the way, so x is 2.5 and y is
  // 5. The int twin rounds the 2.5 up to 3.
  C3 h(0, 0, 25);
  h.InterpolaXY(C3(0, 0, 0), C3(10, 20, 100));
  Expect3D(h, 2.5 + (std::is_same_v<TypeParam, int> ? 0.5 : 0), 5, 25);
  h.z = 100;
  h.InterpolaXY(C3(0, 0, 0), C3(10, 20, 100));
  Expect3D(h, 10, 20, 100);

  EXPECT_NEAR(C3(0, 0, 0).Pendiente(C3(10, 0, 10)), kPi / 4, 1e-12);
  // A vertical line has no plan length to divide by; the slope is then a right angle with the sign
  // of the height difference.
  EXPECT_NEAR(C3(0, 0, 0).Pendiente(C3(0, 0, 5)), kPi / 2, 1e-12);
  EXPECT_NEAR(C3(0, 0, 0).Pendiente(C3(0, 0, -5)), -kPi / 2, 1e-12);
}

TYPED_TEST(Geometria, VectorsAndRotation) {
  using C3 = CCoor3D<TypeParam>;
  const C3 x(1, 0, 0);
  EXPECT_NEAR(x.AnguloVectores(C3(0, 1, 0)), kPi / 2, 1e-12);
  EXPECT_NEAR(x.AnguloVectores(C3(1, 0, 0)), 0, 1e-12);
  EXPECT_NEAR(x.AnguloVectores(C3(-1, 0, 0)), kPi, 1e-12);

  // Positive angles turn counter-clockwise seen from the tip of the axis: a quarter turn about +z
  // takes +x to +y. The result loses the point number.
  const C3 r = C3(1, 0, 0, 5).Rotar(kPi / 2, C3(0, 0, 1));
  Expect3D(r, 0, 1, 0);
  EXPECT_EQ(r.Num(), 0);
  Expect3D(C3(0, 3, 0).Rotar(kPi, C3(1, 0, 0)), 0, -3, 0);

  // The cosines are doubles for the int twin too, since 0.6 and 0.8 would not survive rounding.
  const CCoor3D<double> u = C3(0, 0, 0).CosenosDirectores(C3(3, 0, 4));
  Expect3D(u, 0.6, 0, 0.8);
  const CCoor2D<double> v = CCoor2D<TypeParam>(1, 1).CosenosDirectores(CCoor2D<TypeParam>(1, -4));
  ExpectPlano(v, 0, -1);
  EXPECT_NEAR(C3(0, 0, 0).Distancia(C3(3, 4, 12), true), 13, 1e-12);
  EXPECT_NEAR(C3(0, 0, 0).Distancia(C3(3, 4, 12), false), 5, 1e-12);
}

TEST(GeometriaDouble, AnguloVectoresNeverGivesNan) {
  // Rounding can push a dot product of unit vectors just beyond 1.
  const CCoor3D<double> a(0.6, 0.8, 0.0), b(0.6000001, 0.8000001, 0.0);
  EXPECT_FALSE(std::isnan(a.AnguloVectores(b)));
  EXPECT_FALSE(std::isnan(a.AnguloVectores(CCoor3D<double>(2, 2, 0))));
}

TEST(GeometriaInt, AnguloVectoresOfHugeVectorsDoesNotOverflow) {
  // The three products fit 64 bits but their sum does not: a vector with
  // itself must not come out as pointing the opposite way.
  const CCoor3D<int> g(INT_MIN, INT_MIN, INT_MIN);
  // Each product is 2^62, so the sum 3 * 2^62 would wrap in 64 bits to -2^62 and give pi. The
  // comparison has no tolerance: the angle must be exactly 0.
  EXPECT_EQ(g.AnguloVectores(g), 0.0);
}
