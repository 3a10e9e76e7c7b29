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
class CentroideGemelos : public ::testing::Test {};
TYPED_TEST_SUITE(CentroideGemelos, prueba::Gemelos);

TYPED_TEST(CentroideGemelos, LabelPoints) {
  using T = TypeParam;
  const CLinea<T> cuadro = Linea<T>({{0, 0, 4}, {10, 0, 4}, {10, 10, 4}, {0, 10, 4}, {0, 0, 4}});
  CPunto<T> r(-1, -1, -1, 77);
  EXPECT_FALSE(Linea<T>({{0, 0}, {10, 0}, {10, 10}}).Centroide(r, nullptr));
  prueba::Expect3D(r, -1, -1, -1, "an open line leaves the result");
  EXPECT_TRUE(cuadro.Centroide(r, nullptr));
  prueba::Expect3D(r, 5, 5, 4);
  EXPECT_EQ(r.Num(), 77);

  // A U whose averaged point falls in the notch: the middle of the two
  // lowest crossings of the vertical through it.
  const CLinea<T> u = Linea<T>({{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}, {0, 0}});
  EXPECT_TRUE(u.Centroide(r, nullptr));
  prueba::ExpectPlano(r, 15, 5);

  // A hole holding the averaged point: 2 units above the hole's top.
  const CLinea<T> grande = Linea<T>({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
  const CLinea<T> hueco = Linea<T>({{40, 40}, {60, 40}, {60, 60}, {40, 60}, {40, 40}});
  EXPECT_TRUE(grande.Centroide(r, &hueco));
  prueba::ExpectPlano(r, 50, 62);
  EXPECT_EQ(hueco.NPuntos(), 5u);
  // A hole reaching close to the top: the moved point would be outside, so
  // the answer is false and the point stays where it was before the move.
  const CLinea<T> alto = Linea<T>({{20, 10}, {80, 10}, {80, 99}, {20, 99}, {20, 10}});
  EXPECT_FALSE(grande.Centroide(r, &alto));
  prueba::ExpectPlano(r, 50, 50);
  // A hole that is not inside the ring is not avoided.
  const CLinea<T> fuera = Linea<T>({{40, 40}, {160, 40}, {160, 60}, {40, 60}, {40, 40}});
  EXPECT_TRUE(grande.Centroide(r, &fuera));
  prueba::ExpectPlano(r, 50, 50);
}

// Random star-shaped rings: every label point given is inside by GEOS.
TEST(Centroide, InsideByGeos) {
  GEOSContextHandle_t ctx = GEOS_init_r();
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> radio(50, 1000);
  int dados = 0;
  for (int n = 0; n < 300; ++n) {
    const int vertices = 3 + n % 20;
    CLinea<double> anillo;
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(ctx, vertices + 1, 2);
    for (int i = 0; i <= vertices; ++i) {
      const double a = kDosPi * (i % vertices) / vertices;
      const double rr = radio(rng);
      const CPunto<double> p = i < vertices ? CPunto<double>(rr * std::cos(a), rr * std::sin(a), 0) : anillo.Punto(0);
      anillo << p;
      GEOSCoordSeq_setXY_r(ctx, s, i, p.x, p.y);
    }
    GEOSGeometry* poligono = GEOSGeom_createPolygon_r(ctx, GEOSGeom_createLinearRing_r(ctx, s), nullptr, 0);
    CPunto<double> r;
    if (anillo.Centroide(r, nullptr)) {
      ++dados;
      GEOSGeometry* punto = GEOSGeom_createPointFromXY_r(ctx, r.x, r.y);
      EXPECT_EQ(GEOSContains_r(ctx, poligono, punto), 1) << n << ": " << r.x << "," << r.y;
      GEOSGeom_destroy_r(ctx, punto);
    }
    GEOSGeom_destroy_r(ctx, poligono);
  }
  GEOS_finish_r(ctx);
  EXPECT_GT(dados, 290);
}

// Random C shapes (annular sectors of 200 to 340 degrees, turned at random):
// the averaged point mostly falls in the opening, so the probes move it;
// every label point given is inside by GEOS.
TEST(Centroide, MovedPointsInsideByGeos) {
  GEOSContextHandle_t ctx = GEOS_init_r();
  std::mt19937 rng(23);
  std::uniform_real_distribution<double> u(0, 1);
  int dados = 0, movidos = 0;
  for (int n = 0; n < 300; ++n) {
    const double giro = kDosPi * u(rng), barrido = (200 + 140 * u(rng)) * kPi / 180;
    const double fuera = 100 + 900 * u(rng), dentro = fuera * (0.3 + 0.6 * u(rng));
    const int lados = 8 + n % 24;
    CLinea<double> anillo;
    for (int i = 0; i <= lados; ++i) {
      const double a = giro + barrido * i / lados;
      anillo << CPunto<double>(fuera * std::cos(a), fuera * std::sin(a), 0);
    }
    for (int i = lados; i >= 0; --i) {
      const double a = giro + barrido * i / lados;
      anillo << CPunto<double>(dentro * std::cos(a), dentro * std::sin(a), 0);
    }
    anillo << CPunto<double>(anillo.Punto(0));
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(ctx, anillo.NPuntos(), 2);
    double sx = 0, sy = 0;
    for (unsigned i = 0; i < anillo.NPuntos(); ++i) {
      GEOSCoordSeq_setXY_r(ctx, s, i, anillo.Punto(int(i)).x, anillo.Punto(int(i)).y);
      if (i + 1 < anillo.NPuntos()) sx += anillo.Punto(int(i)).x, sy += anillo.Punto(int(i)).y;
    }
    GEOSGeometry* poligono = GEOSGeom_createPolygon_r(ctx, GEOSGeom_createLinearRing_r(ctx, s), nullptr, 0);
    // The point before any move: half the box centre plus half the vertex mean.
    const double m = anillo.NPuntos() - 1.0;
    GEOSGeometry* inicial = GEOSGeom_createPointFromXY_r(
        ctx, 0.5 * (0.5 * anillo.Max.x + 0.5 * anillo.Min.x) + 0.5 * sx / m,
        0.5 * (0.5 * anillo.Max.y + 0.5 * anillo.Min.y) + 0.5 * sy / m);
    const bool movido = GEOSContains_r(ctx, poligono, inicial) == 0;
    CPunto<double> r;
    if (anillo.Centroide(r, nullptr)) {
      ++dados;
      movidos += movido;
      GEOSGeometry* punto = GEOSGeom_createPointFromXY_r(ctx, r.x, r.y);
      EXPECT_EQ(GEOSContains_r(ctx, poligono, punto), 1) << n << ": " << r.x << "," << r.y;
      GEOSGeom_destroy_r(ctx, punto);
    }
    for (GEOSGeometry* g : {poligono, inicial}) GEOSGeom_destroy_r(ctx, g);
  }
  GEOS_finish_r(ctx);
  EXPECT_GT(movidos, 100);
  EXPECT_GT(dados, 250);
}
