/*
 * Tests an axis-aligned 3D box kept as a Min and a Max corner, over int and double coordinates. A
 * box starts empty, with its corners inverted, and takes shape as points or other boxes are fed to
 * it; measuring, overlap, ordering, scaling and writing are then checked on that state. Every test
 * relies on one helper that grows an empty box by two corners, so a fault in growing shows up far
 * from its cause.
 */
#include "maximas.h"

#include <gtest/gtest.h>

#include <climits>

#include "ayuda_ficheros.h"

using namespace Nodera;
using prueba::I32;

namespace {

template <class T>
CMaximas<T> Caja(T x0, T y0, T z0, T x1, T y1, T z1) {
  CMaximas<T> c;
  c.Nuevo(CCoor3D<T>(x0, y0, z0));
  c.Nuevo(CCoor3D<T>(x1, y1, z1));
  return c;
}

}  // namespace

TEST(Maximas, EmptyBoxGrowsAndResets) {
  CMaximas<int> c;
  EXPECT_TRUE(c.EstanVacias());
  // Inverted limits let the first point lower Min and raise Max at once, so both corners land on
  // it.
  EXPECT_EQ(c.Max, CCoor3D<int>(INT_MIN, INT_MIN, INT_MIN));
  EXPECT_EQ(c.Min, CCoor3D<int>(INT_MAX, INT_MAX, INT_MAX));
  c.Nuevo(CCoor3D<int>(4, -5, 6));
  EXPECT_FALSE(c.EstanVacias());
  EXPECT_EQ(c.Max, CCoor3D<int>(4, -5, 6));
  EXPECT_EQ(c.Min, CCoor3D<int>(4, -5, 6));
  const CMaximas<int> antes = Caja(0, 0, 0, 10, 10, 10);
  CMaximas<int> otra = antes;
  otra.Nuevo(CMaximas<int>());
  EXPECT_TRUE(otra == antes);
  c.Borra();
  EXPECT_TRUE(c.EstanVacias());

  CMaximas<double> d;
  d.Min.x = 2147483647.4;  // truncates to the empty value
  EXPECT_TRUE(d.EstanVacias());
  // Empty boxes convert to empty boxes both ways.
  EXPECT_TRUE(CMaximas<int>(CMaximas<double>()).EstanVacias());
  EXPECT_TRUE(CMaximas<double>(CMaximas<int>()).EstanVacias());
}

TEST(Maximas, RangesCentreAndTheirLimits) {
  const CMaximas<int> c = Caja(-3, 0, 5, 0, 3, 9);
  EXPECT_EQ(c.RangoX(), 3);
  EXPECT_EQ(c.RangoZ(), 4);
  // The ranges are 3, 3 and 4, yet the result is 3: only x and y count, and the larger wins.
  EXPECT_EQ(c.Marco(), 3);
  EXPECT_EQ(c.Incrementos(), CCoor3D<int>(3, 3, 4));
  EXPECT_EQ(c.Centro(), CCoor3D<int>(-2, 2, 7));  // halves away from zero

  const CMaximas<int> vacia;
  EXPECT_EQ(vacia.RangoX(), 0);
  EXPECT_EQ(vacia.Marco(), 0);
  EXPECT_EQ(vacia.Incrementos(), CCoor3D<int>(0, 0, 0));
  EXPECT_EQ(CMaximas<double>().RangoY(), 0.0);

  // The true x width is 4294967294, more than an int holds. The z centre is 2147483646.5, which
  // rounds up to INT_MAX.
  const CMaximas<int> enorme = Caja(INT_MIN + 1, -10, INT_MAX - 1, INT_MAX, 10, INT_MAX);
  EXPECT_EQ(enorme.RangoX(), INT_MAX);  // saturates
  EXPECT_EQ(enorme.Marco(), INT_MAX);
  EXPECT_EQ(enorme.Centro(), CCoor3D<int>(0, 0, INT_MAX));  // 64-bit sums

  const CMaximas<double> d = Caja(0.0, 0.0, 0.0, 3.0, 1.0, 2.0);
  EXPECT_EQ(d.Centro(), CCoor3D<double>(1.5, 0.5, 1.0));
  EXPECT_EQ(d.Marco(), 3.0);
}

TEST(Maximas, ContainmentAndOverlap) {
  const CMaximas<int> c = Caja(0, 0, 0, 10, 10, 10);
  // The flag says whether z counts: z = 11 lies outside 0..10 with true and is ignored with false.
  EXPECT_TRUE(c.Dentro(CCoor3D<int>(10, 0, 5), true));  // on the edge
  EXPECT_FALSE(c.Dentro(CCoor3D<int>(5, 5, 11), true));
  EXPECT_TRUE(c.Dentro(CCoor3D<int>(5, 5, 11), false));
  EXPECT_TRUE(c.Dentro(Caja(1, 1, 1, 10, 10, 10), true));
  EXPECT_FALSE(c.Dentro(Caja(1, 1, 1, 11, 10, 10), true));

  const CMaximas<int> vecina = Caja(10, 0, 0, 20, 10, 10);
  EXPECT_TRUE(c.InterMax(vecina, true));
  CMaximas<int> r;
  ASSERT_TRUE(r.Interseccion(c, vecina));
  EXPECT_EQ(r.RangoX(), 0);
  EXPECT_EQ(r.Min, CCoor3D<int>(10, 0, 0));

  const CMaximas<int> lejos = Caja(11, 0, 0, 20, 10, 10);
  EXPECT_FALSE(c.InterMax(lejos, false));
  CMaximas<int> sinCambio = Caja(1, 2, 3, 4, 5, 6);
  // A failed intersection must leave the target's earlier corners as they were.
  EXPECT_FALSE(sinCambio.Interseccion(c, lejos));
  EXPECT_TRUE(sinCambio == Caja(1, 2, 3, 4, 5, 6));

  // Apart only in z: overlap without z, and an inverted z range.
  const CMaximas<int> arriba = Caja(0, 0, 20, 10, 10, 30);
  EXPECT_FALSE(c.InterMax(arriba, true));
  EXPECT_TRUE(c.InterMax(arriba, false));
  ASSERT_TRUE(r.Interseccion(c, arriba));
  EXPECT_GT(r.Min.z, r.Max.z);
}

TEST(Maximas, OrderAndEquality) {
  // Min decides before Max, so the larger box comes first here; with equal Min corners, the next
  // line falls through to Max.z, 5 against 6.
  EXPECT_TRUE(Caja(0, 0, 0, 5, 5, 5) < Caja(1, 0, 0, 2, 2, 2));
  EXPECT_TRUE(Caja(0, 0, 0, 5, 5, 5) < Caja(0, 0, 0, 5, 5, 6));
  EXPECT_FALSE(Caja(0, 0, 0, 5, 5, 5) < Caja(0, 0, 0, 5, 5, 5));
  const CMaximas<double> a = Caja(0.0, 0.0, 0.0, 1.0, 1.0, 1.0);
  EXPECT_TRUE(a == Caja(0.0, 0.0, 1e-7, 1.0, 1.0, 1.0));
  EXPECT_FALSE(a == Caja(0.0, 0.0, 2e-7, 1.0, 1.0, 1.0));
}

TEST(Maximas, ScalingInPlaceAndAsCopy) {
  CMaximas<int> c = Caja(1, 1, 1, 3, 3, 3);
  // The copy is taken before c changes, as the two forms differ: 0.5 and 1.5 become 1 and 2 here,
  // but 0 and 1 in place.
  const CMaximas<int> copia = c * 0.5;
  c *= 0.5;
  EXPECT_EQ(c.Min.x, 0);  // truncated
  EXPECT_EQ(c.Max.x, 1);
  EXPECT_EQ(copia.Min.x, 1);  // rounded
  EXPECT_EQ(copia.Max.x, 2);
  CMaximas<int> d = Caja(1, 1, 1, 3, 3, 3);
  d /= 2;
  EXPECT_EQ(d.Min.x, 1);
  EXPECT_EQ(d.Max.x, 2);

  CMaximas<int> negada = Caja(1, 1, 1, 3, 3, 3);
  // Scaling in place leaves Min at -1 and Max at -3, an inverted box, while the copying form below
  // puts its corners back in order.
  negada *= -1;
  EXPECT_GT(negada.Min.x, negada.Max.x);
  const CMaximas<int> propia = Caja(1, 1, 1, 3, 3, 3) * -1;
  EXPECT_EQ(propia.Min, CCoor3D<int>(-3, -3, -3));
  EXPECT_EQ(propia.Max, CCoor3D<int>(-1, -1, -1));
}

TEST(Maximas, WriteGivesMinimumThenMaximum) {
  const CMaximas<int> c = Caja(1, 2, 3, 4, 5, 6);
  EXPECT_EQ(prueba::Bytes([&](CFile* f) { c.Write(f, 100, 0, BinarioEntero); }), I32({1, 2, 3, 4, 5, 6}));
}
