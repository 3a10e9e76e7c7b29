/*
 * Checks the crossings between two lines and the splitting of a line that crosses itself.
 * DameIntersecciones fills three parallel vectors, the points and the segment index on either
 * line, which are compared with hand-made cases and then with GEOS on random lines.
 * AutoIntersecciones works on a whole drawing: it shortens the lines that cross themselves and
 * adds their loops as new entities.
 */
#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ayuda_geometria.h"
#include "ayuda_lineas.h"
#include "dibujo.h"

using namespace Nodera;
using prueba::Linea;
using prueba::Texto;

template <class T>
class InterseccionesGemelos : public ::testing::Test {};
TYPED_TEST_SUITE(InterseccionesGemelos, prueba::Gemelos);

TYPED_TEST(InterseccionesGemelos, SegmentIndexes) {
  using T = TypeParam;
  const CLinea<T> este = Linea<T>({{0, 0}, {10, 0}, {20, 0}, {30, 0}});
  struct Caso {
    const char* que;
    CLinea<T> otra;
    const char* puntos;
    std::vector<unsigned> mios, suyos;
  };
  // Segment i of este runs from x = 10 * i to 10 * i + 10. A crossing at vertex 1 touches segments
  // 0 and 1 but is listed once, under the segment that starts there.
  const Caso casos[] = {
      {"inside segment 2", Linea<T>({{25, -5}, {25, 5}}), "(25,0,0)", {2}, {0}},
      {"at vertex 1", Linea<T>({{10, -5}, {10, 5}}), "(10,0,0)", {1}, {0}},
      {"twice, the other's segments 0 and 2", Linea<T>({{5, -5}, {5, 5}, {15, 5}, {15, -5}}),
       "(5,0,0) (15,0,0)", {0, 1}, {0, 2}},
      {"apart", Linea<T>({{5, 5}, {15, 5}}), "", {}, {}},
  };
  for (const Caso& c : casos) {
    // The vectors are appended to: an earlier element stays as it is.
    std::vector<CPunto<T>> puntos{CPunto<T>(25, 0, 0)};
    // Each vector starts with one entry, so the results begin at index 1 in the three and stay
    // aligned.
    std::vector<unsigned> mios{99}, suyos{99};
    const CLinea<T> copia = c.otra;
    este.DameIntersecciones(c.otra, puntos, mios, suyos);
    CLinea<T> lista;
    for (std::size_t i = 1; i < puntos.size(); ++i) lista << puntos[i];
    EXPECT_EQ(Texto(lista), c.puntos) << c.que;
    EXPECT_EQ(std::vector<unsigned>(mios.begin() + 1, mios.end()), c.mios) << c.que;
    EXPECT_EQ(std::vector<unsigned>(suyos.begin() + 1, suyos.end()), c.suyos) << c.que;
    EXPECT_EQ(mios[0], 99u);
    EXPECT_EQ(suyos[0], 99u);
    EXPECT_TRUE(c.otra == copia);
    EXPECT_EQ(este.NPuntos(), 4u);
  }
}

// Random lines: the crossings listed are GEOS's, each on the segments named.
TEST(Intersecciones, AgreeWithGeos) {
  GEOSContextHandle_t ctx = GEOS_init_r();
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> coord(0, 1000);
  auto linea = [&](CLinea<double>& l, GEOSGeometry*& g) {
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(ctx, 8, 2);
    for (unsigned i = 0; i < 8; ++i) {
      // The order in which the two draws are evaluated is unspecified, so both copies of the line
      // take their coordinates from p.
      const CPunto<double> p(coord(rng), coord(rng), 0);
      l << p;
      GEOSCoordSeq_setXY_r(ctx, s, i, p.x, p.y);
    }
    // The line string takes over s; the caller must destroy g.
    g = GEOSGeom_createLineString_r(ctx, s);
  };
  auto enSegmento = [](const CLinea<double>& l, unsigned i, const CPunto<double>& p) {
    // The last vertex starts no segment: with 8 points the valid indexes are 0 to 6.
    if (i + 1 >= l.NPuntos()) return false;
    const auto& a = l.Punto(int(i));
    const auto& b = l.Punto(int(i + 1));
    // The cross product divided by the segment's length is the distance to its endless line.
    // Whether the point lies between the ends is left to the distance from GEOS's result.
    const double cruz = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    return std::fabs(cruz) / std::hypot(b.x - a.x, b.y - a.y) < 1e-6;
  };
  int total = 0;
  for (int n = 0; n < 60; ++n) {
    CLinea<double> a, b;
    GEOSGeometry *ga, *gb;
    linea(a, ga);
    linea(b, gb);
    GEOSGeometry* corte = GEOSIntersection_r(ctx, ga, gb);
    const int esperados = GEOSGetNumGeometries_r(ctx, corte);
    std::vector<CPunto<double>> puntos;
    std::vector<unsigned> mios, suyos;
    a.DameIntersecciones(b, puntos, mios, suyos);
    // An empty result counts as no crossing, whatever number of geometries GEOS gives for it.
    ASSERT_EQ(int(puntos.size()), GEOSisEmpty_r(ctx, corte) ? 0 : esperados) << n;
    for (std::size_t k = 0; k < puntos.size(); ++k) {
      EXPECT_TRUE(enSegmento(a, mios[k], puntos[k])) << n << " " << k;
      EXPECT_TRUE(enSegmento(b, suyos[k], puntos[k])) << n << " " << k;
      GEOSGeometry* p = GEOSGeom_createPointFromXY_r(ctx, puntos[k].x, puntos[k].y);
      double d = 0;
      GEOSDistance_r(ctx, p, corte, &d);
      EXPECT_LT(d, 1e-6);
      GEOSGeom_destroy_r(ctx, p);
    }
    total += int(puntos.size());
    for (GEOSGeometry* g : {ga, gb, corte}) GEOSGeom_destroy_r(ctx, g);
  }
  GEOS_finish_r(ctx);
  EXPECT_GT(total, 200);
}

template <class T>
class LazosGemelos : public ::testing::Test {};
TYPED_TEST_SUITE(LazosGemelos, prueba::Gemelos);

TYPED_TEST(LazosGemelos, SplitsOffLoops) {
  using T = TypeParam;
  CDibujo<T> d;
  // The last segment goes down x = 5 and cuts the first at (5, 0), so the loop is a 5 by 10
  // rectangle, hence the area of 50 below.
  CLinea<T> ocho = Linea<T>({{0, 0, 2}, {10, 0, 2}, {10, 10, 2}, {5, 10, 2}, {5, -5, 2}}, "L");
  ocho.InsertaAtr(CAtrVexo(4, 8, "a"));
  d.Inserta(ocho);
  d.Inserta(ocho);
  d[1]->SetEstado(' ');
  d.Inserta(Linea<T>({{0, 0}, {10, 0}, {10, 10}, {20, 10}}));  // no crossing
  d.Inserta(Linea<T>({{0, 0}, {10, 0}, {0, 0}}));              // three points
  EXPECT_TRUE(d.AutoIntersecciones(0));
  // Four lines went in and two were split; the loops are added at the end in the order of their
  // lines, so line i has its loop at i + 4.
  ASSERT_EQ(d.CantidadTotal(), 6u);
  for (unsigned i : {0u, 1u}) {
    // The loop runs from the crossing back to it; the line keeps the crossing.
    EXPECT_EQ(Texto(static_cast<const CLinea<T>&>(*d[i])), "(0,0,2) (5,0,2) (5,-5,2)");
    const auto& lazo = static_cast<const CLinea<T>&>(*d[i + 4]);
    EXPECT_EQ(Texto(lazo), "(5,0,2) (10,0,2) (10,10,2) (5,10,2) (5,0,2)");
    EXPECT_DOUBLE_EQ(lazo.Area(), 50.0);
    EXPECT_EQ(lazo.GetCodigo(), "L");
    EXPECT_EQ(lazo.NAtr(), 1u);
    EXPECT_EQ(lazo.GetEstado(), d[i]->GetEstado());  // the deleted line's loop is deleted
  }
  EXPECT_EQ(d[2]->NPuntos(), 4u);
  EXPECT_EQ(d[3]->NPuntos(), 3u);
  CDibujo<T> limpio;
  limpio.Inserta(Linea<T>({{0, 0}, {10, 0}, {10, 10}, {20, 10}}));
  EXPECT_FALSE(limpio.AutoIntersecciones(0));
  CDibujo<T> vacio;
  EXPECT_FALSE(vacio.AutoIntersecciones(0));
}
