/*
 * Checks how CLinea turns circles and arcs into points: how many, where they fall and how far the
 * chords stray from the curve. Expected counts follow from the angular step: one point per step
 * from the start angle, then the exact end point. Circles and three-point arcs both reach the
 * angle form of Arco, so what holds for that form carries over to them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ayuda_geometria.h"
#include "ayuda_lineas.h"
#include "linea.h"

using namespace Nodera;
using prueba::Linea;

namespace {

const double kDelta100 = 2 * std::acos(0.99);  // the step of radius 100

}  // namespace

TEST(Arcos, CircleOfRadius100) {
  CLinea<int> l;
  l.Circulo(CPunto<int>(0, 0, 7), 100);
  // A turn holds 22.2 steps, giving points 0 to 22, then the end point, then the closing point on
  // the same place.
  ASSERT_EQ(l.NPuntos(), 25u);
  prueba::Expect3D(l.Punto(0), 100, 0, 7);
  prueba::Expect3D(l.Punto(23), 100, 0, 7);
  prueba::Expect3D(l.Punto(24), 100, 0, 7);
  for (const auto& p : l.Puntos()) {
    EXPECT_EQ(p.z, 7);
    EXPECT_FALSE(p.EsBorrado());
    // Rounding to whole coordinates shifts each axis by up to 0.5, so a point by up to 0.7071.
    EXPECT_NEAR(std::hypot(p.x, p.y), 100, 0.71);
  }
  CLinea<int> pequeno;
  pequeno.Circulo(CPunto<int>(0, 0, 0), 0.4);
  EXPECT_EQ(pequeno.NPuntos(), 0u);
}

// Arguments that give no step count: nothing, or only the end point, and
// every call returns.
TEST(Arcos, DegenerateArguments) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Caso {
    const char* que;
    double radio, a0, a1;
    unsigned puntos;
  };
  // At 1e300, 1 - 1/r rounds to 1 and the step to zero, which must not loop forever.
  const Caso casos[] = {
      {"a radius that is not a number", nan, 0, 1, 0},
      {"an infinite start angle", 100, inf, 1, 0},
      {"an end angle that is not a number", 100, 0, nan, 0},
      {"a radius too big for a step: the end point only", 1e300, 0, 1, 1},
      {"many turns reduced at once", 100, 1e12 * kDosPi, 1e12 * kDosPi + kPiMedios, 7},
  };
  for (const Caso& c : casos) {
    CLinea<double> l;
    l.Arco(CPunto<double>(0, 0, 0), c.radio, c.a0, c.a1, false);
    EXPECT_EQ(l.NPuntos(), c.puntos) << c.que;
  }
}

TEST(Arcos, QuarterByAngles) {
  struct Caso {
    double a0, a1;
    bool horario;
    unsigned puntos;  // loop points, then the end point
    double paso;      // angle of the second point
  };
  // A quarter is 5.5 steps, so 6 points plus the end; clockwise, three quarters are 16.7 steps, so
  // 17 plus the end.
  const Caso casos[] = {
      {0, kPiMedios, false, 7, kDelta100},
      {0, kPiMedios, true, 18, -kDelta100},
      {-kPiMedios, 5 * kPiMedios, false, 13, 3 * kPiMedios + kDelta100},  // reduced to 3pi/2 .. pi/2
  };
  for (const Caso& c : casos) {
    CLinea<double> l;
    l.Arco(CPunto<double>(0, 0, 0), 100, c.a0, c.a1, c.horario);
    ASSERT_EQ(l.NPuntos(), c.puntos) << c.a0 << " " << c.horario;
    prueba::ExpectPlano(l.Punto(1), 100 * std::cos(c.paso), 100 * std::sin(c.paso));
    prueba::ExpectPlano(l.end(), 0, 100);
    for (const auto& p : l.Puntos()) EXPECT_NEAR(std::hypot(p.x, p.y), 100, 1e-9);
  }
  CLinea<double> nada;
  nada.Arco(CPunto<double>(0, 0, 0), 100, 1, 1, false);
  EXPECT_EQ(nada.NPuntos(), 0u);
  nada.Arco(CPunto<double>(0, 0, 0), 100, 1, 1, true);  // a whole clockwise turn
  EXPECT_EQ(nada.NPuntos(), 24u);
}

TEST(Arcos, ChordsStayWithinOneUnit) {
  for (double r : {0.5, 1.0, 3.7, 1000.0, 123456.0}) {
    CLinea<double> l;
    l.Circulo(CPunto<double>(5, 5, 0), r);
    ASSERT_GE(l.NPuntos(), 2u) << r;
    for (unsigned i = 0; i + 1 < l.NPuntos(); ++i) {
      const auto& a = l.Punto(int(i));
      const auto& b = l.Punto(int(i + 1));
      // A chord's middle is its farthest point from the circle, measured here from the centre (5,
      // 5).
      const double medio = std::hypot((a.x + b.x) / 2 - 5, (a.y + b.y) / 2 - 5);
      EXPECT_LE(r - medio, 1.0 + 1e-9) << r << " " << i;
    }
  }
}

TEST(Arcos, ThreePointsAndJoins) {
  CLinea<double> l;
  l << CPunto<double>(20, 0, 0);
  // The first point gives only the start direction: it lies at radius 10, while the end point sets
  // the radius to 20.
  l.Arco(CPunto<double>(10, 0, 0), CPunto<double>(0, 0, 0), CPunto<double>(0, 20, 0), false);
  // Starts on the circle of |CE| (at (20, 0), not repeated), ends at E.
  EXPECT_NE(l.Punto(1).x, 20.0);
  prueba::ExpectPlano(l.end(), 0, 20);
  for (const auto& p : l.Puntos()) EXPECT_NEAR(std::hypot(p.x, p.y), 20, 1e-9);
}

namespace {

// A line class that draws its arcs itself: the circle reaches it.
struct ArcosPropios : CLinea<double> {
  int llamadas = 0;
  // Adds no points, so any found later would come from a caller bypassing this override.
  void Arco(const CPunto<double>&, double, double, double, bool) override { ++llamadas; }
  using CLinea<double>::Arco;
};

}  // namespace

TEST(Arcos, DerivedClassesDrawTheArcs) {
  ArcosPropios l;
  l.Circulo(CPunto<double>(0, 0, 0), 100);
  l.Arco(CPunto<double>(1, 0, 0), CPunto<double>(0, 0, 0), CPunto<double>(0, 1, 0), false);
  EXPECT_EQ(l.llamadas, 2);
  EXPECT_EQ(l.NPuntos(), 0u);
}
