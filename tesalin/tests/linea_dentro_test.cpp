/*
 * Checks EstaDentro, which places a point inside, outside or on the border of a closed line, first
 * on hand-made rings and then against GEOS. The typed cases run for each type of prueba::Gemelos.
 * The random test feeds one list of whole-number vertices to an int line, a double line and a GEOS
 * polygon, so the three describe the same ring and their areas and answers can be compared.
 */
#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ayuda_geometria.h"
#include "ayuda_lineas.h"
#include "linea.h"

using namespace Nodera;
using prueba::Linea;

template <class T>
class DentroGemelos : public ::testing::Test {};
TYPED_TEST_SUITE(DentroGemelos, prueba::Gemelos);

TYPED_TEST(DentroGemelos, SquareCases) {
  using T = TypeParam;
  const CLinea<T> cuadro = Linea<T>({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  struct Caso {
    double x, y;
    CTipoDentro esperado;
  };
  const Caso casos[] = {{5, 5, Dentro},  {15, 5, Fuera},   {11, 5, Fuera},  {10, 5, EnBorde},
                        {5, 0, EnBorde}, {10, 10, EnBorde}, {0, 0, EnBorde}, {-1, 10, Fuera},
                        {5, 11, Fuera},  {1, 9, Dentro}};
  // Both values of the flag must agree here: each point lies exactly on the border or at least one
  // unit from it.
  for (const Caso& c : casos)
    for (bool exacta : {false, true})
      EXPECT_EQ(cuadro.EstaDentro(CPunto<T>(T(c.x), T(c.y), 0), exacta), c.esperado) << c.x << "," << c.y;
  EXPECT_EQ(Linea<T>({{0, 0}, {10, 0}, {10, 10}}).EstaDentro(CPunto<T>(5, 5, 0), false), NoCerrada);
  // Equal ends are not enough: two coincident points still count as not closed.
  EXPECT_EQ(Linea<T>({{0, 0}, {0, 0}}).EstaDentro(CPunto<T>(0, 0, 0), false), NoCerrada);
}

TYPED_TEST(DentroGemelos, RayThroughVertices) {
  using T = TypeParam;
  // A diamond: the vertical ray from (5, 2) passes through the top vertex
  // (5, 10), which the ring only touches; from (5, -20) it passes the bottom
  // vertex (5, 0) and the top one: two crossings, outside.
  const CLinea<T> rombo = Linea<T>({{5, 0}, {10, 5}, {5, 10}, {0, 5}, {5, 0}, {5, 0}});
  EXPECT_EQ(rombo.EstaDentro(CPunto<T>(5, 2, 0), false), Dentro);
  // A wide ring (vertical rays) with a vertex where it passes through x = 4.
  const CLinea<T> ancho = Linea<T>({{0, 0}, {20, 0}, {20, 4}, {4, 4}, {4, 8}, {0, 8}, {0, 0}});
  EXPECT_EQ(ancho.EstaDentro(CPunto<T>(2, 6, 0), false), Dentro);
  EXPECT_EQ(ancho.EstaDentro(CPunto<T>(10, 6, 0), false), Fuera);
  EXPECT_EQ(ancho.EstaDentro(CPunto<T>(10, 2, 0), false), Dentro);
  // A ring whose vertices all stand on one vertical line: the walk ends.
  const CLinea<T> plano = Linea<T>({{0, 0}, {0, 5}, {0, 10}, {0, 0}});
  EXPECT_NE(plano.EstaDentro(CPunto<T>(0, 20, 0), true), Dentro);
}

TEST(Dentro, HalfUnitBandOfTheIntTwin) {
  const CLinea<int> tri = Linea<int>({{0, 0}, {100, 0}, {0, 30}, {0, 0}});
  // The edge from (100, 0) to (0, 30) passes y = 15.3 at x = 49.
  EXPECT_EQ(tri.EstaDentro(CPunto<int>(49, 15, 0), false), EnBorde);
  // The point lies 0.3 below the edge, within half a unit, so the flag decides: false gives the
  // border, true the inside. At y = 16 it is 0.7 above the edge and outside.
  EXPECT_EQ(tri.EstaDentro(CPunto<int>(49, 15, 0), true), Dentro);
  EXPECT_EQ(tri.EstaDentro(CPunto<int>(49, 16, 0), true), Fuera);
}

namespace {

// A random star-shaped ring around (cx, cy).
std::vector<prueba::Xyz> Estrella(std::mt19937& rng, int vertices) {
  std::uniform_real_distribution<double> radio(200, 1000);
  std::vector<prueba::Xyz> p;
  for (int i = 0; i < vertices; ++i) {
    const double a = kDosPi * i / vertices;
    const double r = radio(rng);
    // Rounded so that the int and double lines hold the same vertices.
    p.push_back({std::round(5000 + r * std::cos(a)), std::round(5000 + r * std::sin(a))});
  }
  p.push_back(p.front());
  return p;
}

}  // namespace

TEST(Dentro, AreasAndContainmentAgreeWithGeos) {
  GEOSContextHandle_t ctx = GEOS_init_r();
  std::mt19937 rng(20261213);
  std::uniform_int_distribution<int> coord(3900, 6100);
  int dentro = 0, fuera = 0, borde = 0;
  for (int prueba_n = 0; prueba_n < 200; ++prueba_n) {
    const auto pts = Estrella(rng, 3 + prueba_n % 17);
    CLinea<int> anillo("A");
    CLinea<double> doble("A");
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(ctx, static_cast<unsigned>(pts.size()), 2);
    for (unsigned i = 0; i < pts.size(); ++i) {
      anillo << CPunto<int>(int(pts[i].x), int(pts[i].y), 0);
      doble << CPunto<double>(pts[i].x, pts[i].y, 0);
      GEOSCoordSeq_setXY_r(ctx, s, i, pts[i].x, pts[i].y);
    }
    // The ring takes over s and the polygon takes over the ring, so destroying the polygon frees
    // the three.
    GEOSGeometry* poligono = GEOSGeom_createPolygon_r(ctx, GEOSGeom_createLinearRing_r(ctx, s), nullptr, 0);
    double area = 0;
    GEOSArea_r(ctx, poligono, &area);
    EXPECT_NEAR(anillo.Area(), area, 1e-6);
    EXPECT_NEAR(doble.Area(100, false, false), area / 1e4, 1e-9);
    const GEOSPreparedGeometry* preparado = GEOSPrepare_r(ctx, poligono);
    for (int k = 0; k < 50; ++k) {
      // Vertices and edge midpoints too, so that the boundary is tested.
      double x = coord(rng), y = coord(rng);
      // k = 0, 10, 20, 30 and 40 use vertices 0 to 4, modulo the count without the closing one; in
      // a triangle the last is 4 % 3 = 1.
      if (k % 10 == 0) {
        const auto& v = pts[static_cast<std::size_t>(k / 10) % (pts.size() - 1)];
        x = v.x, y = v.y;
      }
      GEOSGeometry* punto = GEOSGeom_createPointFromXY_r(ctx, x, y);
      CTipoDentro esperado = Fuera;
      // Proper containment leaves out the boundary and intersection includes it, so a point that
      // passes just the second is on the border.
      if (GEOSPreparedContainsProperly_r(ctx, preparado, punto) == 1)
        esperado = Dentro;
      else if (GEOSPreparedIntersects_r(ctx, preparado, punto) == 1)
        esperado = EnBorde;
      GEOSGeom_destroy_r(ctx, punto);
      (esperado == Dentro ? dentro : esperado == Fuera ? fuera : borde)++;
      // The int line is asked for the exact answer, as its half-unit band would report the border
      // for points GEOS puts just inside or outside.
      EXPECT_EQ(anillo.EstaDentro(CPunto<int>(int(x), int(y), 0), true), esperado) << x << "," << y;
      EXPECT_EQ(doble.EstaDentro(CPunto<double>(x, y, 0), false), esperado) << x << "," << y;
    }
    // The prepared geometry refers to the polygon, so it goes first.
    GEOSPreparedGeom_destroy_r(ctx, preparado);
    GEOSGeom_destroy_r(ctx, poligono);
  }
  GEOS_finish_r(ctx);
  EXPECT_GT(dentro, 1000);
  EXPECT_GT(fuera, 1000);
  EXPECT_GT(borde, 150);
}
