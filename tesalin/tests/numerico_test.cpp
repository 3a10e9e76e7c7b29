/*
 * Tests the numeric helpers that turn doubles into ints, take signs within a tolerance and do
 * wrapping integer arithmetic, then the class that pairs a count of decimals with its power of
 * ten. The cases sit on both sides of each limit, so a changed tolerance or comparison fails here
 * first.
 */
#include "numerico.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "data_semilla.h"

using namespace Nodera;

TEST(Redondeo, HalfAwayFromZeroWithDeadZone) {
  struct Caso {
    double v;
    int esperado;
  } casos[] = {
      {0.5, 1},      {-0.5, -1},        {1e-8, 0},        {-1e-8, 0},      {-7.5, -8},
      {2.4999999, 2}, {12.5, 13},       {2.5, 3},         {-2.5, -3},      {1e-7, 0},
      {2147483647.0, INT_MAX},          {2147483647.4, INT_MAX},          {-2147483648.0, INT_MIN},
      {-2147483648.4, INT_MIN},
  };
  for (const Caso& c : casos) EXPECT_EQ(Redondea(c.v), c.esperado) << c.v;
}

TEST(Redondeo, NanAndOutOfRangeGiveIntMin) {
  // INT_MIN is also the proper result for -2147483648.0, so a caller can't tell failure from that
  // value by the result alone.
  const double malos[] = {std::nan(""), 2147483647.5, 3e9, -2147483648.5, -1e300,
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
  for (double v : malos) {
    EXPECT_EQ(Redondea(v), INT_MIN) << v;
    EXPECT_EQ(Trunca(v * 2), INT_MIN) << v;  // doubled: beyond the range also when truncated
  }
  // Truncating accepts fractions that rounding refuses: 2147483647.5 already rounds out of range.
  EXPECT_EQ(Trunca(2147483647.9), INT_MAX);
  EXPECT_EQ(Trunca(-2.9), -2);
  EXPECT_EQ(Trunca(std::nan("")), INT_MIN);
}

TEST(Signos, ToleranceBoundsAreExclusive) {
  struct Caso {
    double x;
    int esperado;
  } casos[] = {{1e-7, 0}, {-1e-7, 0}, {1.0000001e-7, 1}, {-2e-7, -1}, {std::nan(""), 0}, {5.0, 1}};
  for (const Caso& c : casos) EXPECT_EQ(Signo(c.x), c.esperado) << c.x;

  struct CasoCuadrado {
    double a, r;
    // The tolerance grows with r, in line with 2 * r * 1e-7 + 1e-14: about 2e-6 at r = 10, so
    // 1.5e-6 counts as zero and 2.1e-6 does not.
    int esperado;
  } cuadrados[] = {{1.5e-14, 0, 1}, {0.5e-14, 0, 0}, {1.5e-6, 10, 0}, {-3e-6, 10, -1},
                   {2.1e-6, 10, 1}, {std::nan(""), 1, 0}};
  for (const CasoCuadrado& c : cuadrados)
    EXPECT_EQ(SignoCuadrado(c.a, c.r), c.esperado) << c.a << " r=" << c.r;

  EXPECT_EQ(SignoEntero(-5), -1);
  EXPECT_EQ(SignoEntero(0), 0);
  EXPECT_EQ(SignoEntero(7), 1);
  EXPECT_EQ(SignoEntero(INT_MIN), -1);
}

TEST(Signos, WrappingSumsAreDefined) {
  // Plain signed overflow is undefined in C++, so these sums have to wrap modulo 2^32 by other
  // means.
  EXPECT_EQ(SumaEnvuelta(INT_MAX, 1), INT_MIN);
  EXPECT_EQ(RestaEnvuelta(INT_MIN, 1), INT_MAX);
  EXPECT_EQ(SumaEnvuelta(-3, 5), 2);
  EXPECT_EQ(ComparaEnteros(INT_MIN, INT_MAX), -1);  // the difference would overflow
}

TEST(DataSemilla, PrecisionIsTenToTheDecimals) {
  struct Caso {
    signed char d;
    double escala;
  } casos[] = {{-2, 0.01}, {-1, 0.1}, {0, 1.0}, {1, 10.0}, {2, 100.0}, {3, 1000.0}, {9, 1e9}};
  for (const Caso& c : casos) {
    CDataSemilla s(c.d);
    EXPECT_EQ(s.Decimales(), c.d);
    EXPECT_DOUBLE_EQ(s.Precision(), c.escala) << int(c.d);
  }
  CDataSemilla porDefecto;
  EXPECT_EQ(porDefecto.Decimales(), 2);
  // Given an argument, Precision takes the number of decimals, not the scale: 3 makes it return
  // 1000.
  porDefecto.Precision(static_cast<signed char>(3));
  EXPECT_EQ(porDefecto.Precision(), 1000.0);
  CDataSemilla copia(1);
  copia = porDefecto;
  EXPECT_EQ(copia.Decimales(), 3);
}
