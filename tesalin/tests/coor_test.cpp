/*
 * Pins down the arithmetic of the coordinate types on small exact cases: conversion, comparison,
 * sorting, operators and vector operations. Two questions run through the tests: how a fraction
 * becomes a whole unit, and whether the point number survives. Equality ignores that number, so it
 * is checked apart with Num(). The tests share no state.
 */
#include "coor.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Nodera;

using C2i = CCoor2D<int>;
using C2d = CCoor2D<double>;
using C3i = CCoor3D<int>;
using C3d = CCoor3D<double>;

TEST(Coordenadas, ConversionBetweenTwinsRoundsAndKeepsNumber) {
  // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3. Adding 0.5 and truncating would
  // give -2 for the second.
  const C2i a(C2d(2.5, -2.5, 7));
  EXPECT_EQ(a.x, 3);
  EXPECT_EQ(a.y, -3);
  EXPECT_EQ(a.Num(), 7);

  const C3i b(C3d(0.49, -0.5, 1e-8, 4));
  EXPECT_EQ(b.x, 0);
  EXPECT_EQ(b.y, -1);
  EXPECT_EQ(b.z, 0);
  EXPECT_EQ(b.Num(), 4);

  const C3d c(C3i(1, 2, 3, 9));
  EXPECT_EQ(c.x, 1.0);
  EXPECT_EQ(c.z, 3.0);
  EXPECT_EQ(c.Num(), 9);

  // From 2-D: z = 0; assigning a 2-D coordinate keeps z.
  const C3d desde2d(C2i(5, 6, 2));
  EXPECT_EQ(desde2d.z, 0.0);
  EXPECT_EQ(desde2d.Num(), 2);
  C3i conZ(1, 1, 42, 0);
  conZ = C2d(7.6, 8.2, 3);
  EXPECT_EQ(conZ.x, 8);
  EXPECT_EQ(conZ.y, 8);
  EXPECT_EQ(conZ.z, 42);
  EXPECT_EQ(conZ.Num(), 3);

  // A coordinate beyond the int range converts to a defined value.
  EXPECT_EQ(C2i(C2d(1e12, 0)).x, INT_MIN);
}

TEST(Coordenadas, DoubleEqualityIsTolerantButInequalityExact) {
  // The tolerance lies between 9e-8, still equal below, and 2e-7, already different. Since !=
  // compares exactly, a pair can be both == and !=, so neither operator may be replaced by
  // negating the other.
  const C2d a(1.0, 2.0), casi(1.00000005, 2.0), lejos(1.0000002, 2.0);
  EXPECT_TRUE(a == casi);
  EXPECT_TRUE(a != casi);
  EXPECT_FALSE(a == lejos);
  EXPECT_TRUE(C3d(1, 2, 3) == C3d(1, 2, 3.00000009));
  EXPECT_FALSE(C3i(1, 2, 3) == C3i(1, 2, 4));
  EXPECT_FALSE(C3i(1, 2, 3, 5) != C3i(1, 2, 3, 6));  // the point number takes no part
}

TEST(Coordenadas, OrderAndItsNonStrictNegation) {
  EXPECT_TRUE(C2i(1, 5) < C2i(2, 0));
  EXPECT_TRUE(C2i(2, 0) < C2i(2, 1));
  // The > operator is the negation of <, so a point is > itself. Only < is a strict order fit for
  // sorting.
  EXPECT_TRUE(C2i(2, 1) > C2i(2, 1));
  EXPECT_FALSE(C2i(2, 1) < C2i(2, 1));
  EXPECT_FALSE(C3d(1, 2, 3) < C3d(1.00000005, 2, 3));  // equal within the tolerance
  EXPECT_TRUE(C3d(1, 2, 3) > C3d(1.00000005, 2, 3));
  EXPECT_TRUE(C3i(1, 2, 3) < C3i(1, 2, 4));
  EXPECT_TRUE(C3i(INT_MIN, 0, 0) < C3i(INT_MAX, 0, 0));
}

TEST(Coordenadas, OrdenaByAxisAndDirection) {
  // Without inverso the answer is "not less" on the chosen axis, so equal points give true; with
  // it, "less", so they give false. On axis 2, 0 against 3 inverted is true. Axis 7 does not exist
  // and still answers.
  struct Caso {
    C3i a, b;
    int eje;
    bool inverso, esperado;
  } casos[] = {
      {{5, 4, 0}, {1, 2, 3}, 0, false, true},
      {{5, 4, 0}, {1, 2, 3}, 1, true, false},
      {{5, 4, 0}, {1, 2, 3}, 2, true, true},
      {{5, 4, 0}, {5, 4, 0}, 0, false, true},
      {{5, 4, 0}, {5, 4, 0}, 1, false, true},
      {{5, 4, 0}, {5, 4, 0}, 7, false, true},
      {{5, 4, 0}, {5, 4, 0}, 0, true, false},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(c.a.Ordena(c.b, c.eje, c.inverso), c.esperado) << "eje " << c.eje;

  EXPECT_TRUE(C2i(9, 1).Ordena(C2i(0, 2), 1, true));  // y first
  EXPECT_FALSE(C2i(9, 1).Ordena(C2i(0, 2), 0, true));
}

TEST(Coordenadas, ArithmeticNumbersAndRounding) {
  const C2i suma = C2i(3, 4, 9) + C2i(1, 1, 8);
  EXPECT_EQ(suma.x, 4);
  EXPECT_EQ(suma.Num(), 0);
  const C2i doble = C2i(3, 4, 9) * 2.0;
  EXPECT_EQ(doble.y, 8);
  EXPECT_EQ(doble.Num(), 9);

  // The same halving gives different results by form: in place in 3-D, 1.5 becomes 1 and 2.5
  // becomes 2, while the copy gives 2 and 3.
  C3i enSitio(3, -3, 5);
  enSitio *= 0.5;  // truncates in place
  EXPECT_EQ(enSitio, C3i(1, -1, 2));
  EXPECT_EQ(C3i(3, -3, 5) * 0.5, C3i(2, -2, 3));  // the copy rounds
  C2i plano(3, -3);
  plano *= 0.5;  // the 2-D one rounds in place
  EXPECT_EQ(plano, C2i(2, -2));
  // Division in place does round, unlike multiplication in place: 3.5 becomes 4, -3.5 becomes -4
  // and 0.5 becomes 1.
  C3i cociente(7, -7, 1, 4);
  cociente /= 2.0;
  EXPECT_EQ(cociente, C3i(4, -4, 1));
  EXPECT_EQ(cociente.Num(), 4);

  // Sums wrap instead of overflowing.
  EXPECT_EQ((C3i(INT_MAX, 0, 0) + C3i(1, 0, 0)).x, INT_MIN);
  EXPECT_EQ((C2i(INT_MIN, 0) - C2i(1, 0)).x, INT_MAX);
  C3i acumulado(INT_MAX, INT_MIN, 0);
  acumulado += C3i(1, 0, 0);
  acumulado -= C3i(0, 1, 0);
  EXPECT_EQ(acumulado.x, INT_MIN);
  EXPECT_EQ(acumulado.y, INT_MAX);
}

TEST(Coordenadas, VectorOperations) {
  // The unit vector (0.6, 0.8) rounds to (1, 1), so a normalised int vector need not have length
  // 1.
  C2i ni(3, 4, 6);
  ni.Normaliza();
  EXPECT_EQ(ni, C2i(1, 1));
  EXPECT_EQ(ni.Num(), 6);
  C2d nd(3, 4);
  nd.Normaliza();
  EXPECT_DOUBLE_EQ(nd.x, 0.6);
  EXPECT_DOUBLE_EQ(nd.y, 0.8);
  C2d cero(0, 0);
  cero.Normaliza();
  EXPECT_EQ(cero.x, 0.0);

  C2i m;
  m.Media(C2i(1, 1), C2i(2, 2));
  EXPECT_EQ(m, C2i(2, 2));
  m.Media(C2i(-1, -1), C2i(-2, -2));
  EXPECT_EQ(m, C2i(-2, -2));
  C3i m3(0, 0, 0, 5);
  // Half of INT_MAX is 1073741823.5, which rounds up to 1073741824.
  m3.Media(C3i(0, 0, 1), C3i(INT_MAX, INT_MAX, 2));  // no overflow in the sum
  EXPECT_EQ(m3.x, 1073741824);
  EXPECT_EQ(m3.z, 2);
  EXPECT_EQ(m3.Num(), 5);

  // Between two coordinates, * is the cross product: swapping the factors reverses the sign, and
  // the result has number 0.
  EXPECT_EQ(C3i(1, 0, 0) * C3i(0, 1, 0), C3i(0, 0, 1));
  EXPECT_EQ((C3d(0, 1, 0, 3) * C3d(1, 0, 0, 4)).Num(), 0);
  EXPECT_EQ(C3d(0, 1, 0) * C3d(1, 0, 0), C3d(0, 0, -1));

  EXPECT_DOUBLE_EQ(C2i(3, 4).Modulo(), 5.0);
  EXPECT_DOUBLE_EQ(C3d(2, 3, 6).Modulo(), 7.0);
  EXPECT_FALSE(C2i().EsDouble());
  EXPECT_TRUE(C3d().EsDouble());

  C3i u(0, 0, 0, 8);
  u.Actualiza(1.5, -1.5, 2.4999);
  EXPECT_EQ(u, C3i(2, -2, 2));
  u.ActualizaZ(-0.5);
  EXPECT_EQ(u.z, -1);
  EXPECT_EQ(u.Num(), 8);
}
