/*
 * Checks what a line measures about a point, namely distance, nearest vertex, side and projection,
 * and the line's own middle point. The typed cases run for each type of prueba::Gemelos on short
 * lines whose results can be worked out by hand, and also cover empty lines.
 */
#include <gtest/gtest.h>

#include "ayuda_geometria.h"
#include "ayuda_lineas.h"
#include "linea.h"

using namespace Nodera;
using prueba::Linea;

template <class T>
class MedidasGemelos : public ::testing::Test {};
TYPED_TEST_SUITE(MedidasGemelos, prueba::Gemelos);

TYPED_TEST(MedidasGemelos, DistancesAndNearest) {
  using T = TypeParam;
  const CLinea<T> l = Linea<T>({{0, 0}, {10, 0}, {10, 10}});
  struct Caso {
    double x, y, distancia;
    unsigned cercano;
    short lado;
  };
  // lado is 1 to the left of the line's direction, -1 to the right and 0 on it. (13, 14) is 3 and
  // 4 away from the end (10, 10), hence 5; (10, 5) lies midway between vertices 1 and 2, so the
  // lower index wins.
  const Caso casos[] = {
      {5, 3, 3, 0, 1}, {5, -4, 4, 0, -1}, {13, 14, 5, 2, -1},  // beyond the last vertex
      {-3, -4, 5, 0, -1}, {10, 5, 0, 1, 0}, {12, 5, 2, 1, -1},
  };
  for (const Caso& c : casos) {
    const CPunto<T> p(T(c.x), T(c.y), 0);
    EXPECT_NEAR(l.DistanciaaPunto(p), c.distancia, 1e-9) << c.x << "," << c.y;
    EXPECT_EQ(l.DamePuntoCercano(p), c.cercano) << c.x << "," << c.y;
    EXPECT_EQ(l.CalculaLado(p), c.lado) << c.x << "," << c.y;
  }
  EXPECT_EQ(CLinea<T>().DistanciaaPunto(CPunto<T>(1, 1, 1)), 2147483647.0);
  EXPECT_NEAR(Linea<T>({{1, 1}}).DistanciaaPunto(CPunto<T>(4, 5, 0)), 5, 1e-12);
  // Two vertices at the same distance: the lower index.
  EXPECT_EQ(Linea<T>({{0, 0}, {10, 0}}).DamePuntoCercano(CPunto<T>(5, 1, 0)), 0u);
}

TYPED_TEST(MedidasGemelos, Projection) {
  using T = TypeParam;
  const CLinea<T> l = Linea<T>({{0, 0, 1}, {10, 0, 2}, {10, 10, 3}});
  CPunto<T> r;
  unsigned seg = 99;
  CPunto<T> p(4, 3, 7, 5);
  p.Tipo(0x2345);
  EXPECT_TRUE(l.PuntoProyectado(p, r, false, &seg));
  // The foot keeps the height 7 of p, not the line's own height between 1 and 2.
  prueba::Expect3D(r, 4, 0, 7);
  EXPECT_EQ(seg, 0u);
  EXPECT_EQ(r.Num(), 5);
  EXPECT_EQ(r.Tipo(), 0x2345);
  EXPECT_TRUE(l.PuntoProyectado(CPunto<T>(10, 0, 9), r, false, nullptr));
  prueba::Expect3D(r, 10, 0, 2);  // a vertex gives its own height
  // The foot beyond the end of the nearest segment: false, still written.
  EXPECT_FALSE(l.PuntoProyectado(CPunto<T>(12, 14, 0), r, false, &seg));
  prueba::Expect3D(r, 10, 14, 0);
  EXPECT_EQ(seg, 1u);
  EXPECT_FALSE(CLinea<T>().PuntoProyectado(p, r, false, nullptr));
}

TYPED_TEST(MedidasGemelos, MiddlePoint) {
  using T = TypeParam;
  CLinea<T> dos = Linea<T>({{0, 0, 0}, {10, 0, 4}});
  int seg = -1;
  CPunto<T> m = dos.PuntoMedio(&seg);
  // The height is halved too: midway between 0 and 4 is 2.
  prueba::Expect3D(m, 5, 0, 2);
  EXPECT_EQ(seg, 0);
  EXPECT_EQ(m.Tipo(), 0x1000);
  CLinea<T> tres = Linea<T>({{0, 0}, {5, 0, 3}, {10, 0}});
  m = tres.PuntoMedio(&seg);
  prueba::Expect3D(m, 5, 0, 3);  // on a vertex: the end of the earlier segment
  EXPECT_EQ(seg, 0);
  CLinea<T> vacia;
  seg = 7;
  EXPECT_EQ(vacia.PuntoMedio(&seg).Tipo(), 0x1000);
  // Without points the segment index stays as the caller set it.
  EXPECT_EQ(seg, 7);
}
