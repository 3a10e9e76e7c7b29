// Segments and polylines over a built model: the triangles a segment passes
// through against a clipping of the segment by every triangle, and draped
// polylines against the model's own heights and an independent count of
// the sides they cross.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "ayuda_mdt.h"
#include "triangulacion.h"

using namespace Nodera;
using prueba::Modelo;
using prueba::Pt;

namespace {

std::vector<Pt> Rejilla(int n, int paso) {
  std::vector<Pt> v;
  std::mt19937 g(4);
  std::uniform_int_distribution<int> mueve(-paso / 4, paso / 4);
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      const bool borde = i == 0 || j == 0 || i == n || j == n;
      const int x = i * paso + (borde ? 0 : mueve(g)), y = j * paso + (borde ? 0 : mueve(g));
      v.push_back({x, y, 1000 + x / 10 + y / 20});
    }
  return v;
}

double Orienta(double ax, double ay, double bx, double by, double cx, double cy) {
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// The part of segment a-b inside the triangle, by clipping with its three
// half-planes: true when that part has a length.
bool PasaPorDentro(const CTriangulo& t, const CCoor3D<int>& a, const CCoor3D<int>& b) {
  const CCoor3D<int>* v[3] = {t.P1(), t.P2(), t.P3()};
  const double giro = Orienta(v[0]->x, v[0]->y, v[1]->x, v[1]->y, v[2]->x, v[2]->y) > 0 ? 1 : -1;
  double t0 = 0, t1 = 1;
  for (int k = 0; k < 3; ++k) {
    const CCoor3D<int>&p = *v[k], &q = *v[(k + 1) % 3];
    const double fa = giro * Orienta(p.x, p.y, q.x, q.y, a.x, a.y);
    const double fb = giro * Orienta(p.x, p.y, q.x, q.y, b.x, b.y);
    if (fa < 0 && fb < 0) return false;
    if (fa < 0) t0 = std::max(t0, fa / (fa - fb));
    if (fb < 0) t1 = std::min(t1, fa / (fa - fb));
  }
  return t1 - t0 > 1e-9;
}

// Distinct model sides that segment a-b crosses strictly inside both.
int LadosCruzados(const CTriangulacion& m, const CCoor3D<int>& a, const CCoor3D<int>& b) {
  std::set<std::pair<int, int>> lados;
  const CSetTriangulos& set = m.GetTriangulos();
  for (unsigned int i = 0; i < set.size(); ++i) {
    const CTriangulo& t = *set.at(i);
    const CCoor3D<int>* v[3] = {t.P1(), t.P2(), t.P3()};
    for (int k = 0; k < 3; ++k) {
      const CCoor3D<int>&p = *v[k], &q = *v[(k + 1) % 3];
      const double d1 = Orienta(a.x, a.y, b.x, b.y, p.x, p.y), d2 = Orienta(a.x, a.y, b.x, b.y, q.x, q.y);
      const double d3 = Orienta(p.x, p.y, q.x, q.y, a.x, a.y), d4 = Orienta(p.x, p.y, q.x, q.y, b.x, b.y);
      if (d1 * d2 < 0 && d3 * d4 < 0) lados.insert(std::minmax(p.Num(), q.Num()));
    }
  }
  return static_cast<int>(lados.size());
}

}  // namespace

TEST(TriangulacionSegmento, FindsTheTrianglesTheSegmentPassesThrough) {
  Modelo m;
  ASSERT_EQ(m.Run(Rejilla(12, 1000)), 1);
  std::mt19937 g(8);
  std::uniform_int_distribution<int> c(1, 11999);
  const CSetTriangulos& set = m.mdt.GetTriangulos();
  for (int k = 0; k < 200; ++k) {
    const CCoor3D<int> a(c(g), c(g), 0), b(c(g), c(g), 0);
    std::vector<unsigned int> hallados;
    int ta = -2, tb = -2;
    m.mdt.BuscaTriangulo(a, b, hallados, ta, tb, true);
    std::set<unsigned int> esperados;
    for (unsigned int i = 0; i < set.size(); ++i)
      if (PasaPorDentro(*set.at(i), a, b)) esperados.insert(i);
    EXPECT_EQ(std::set<unsigned int>(hallados.begin(), hallados.end()), esperados) << k;
    // Both ends in one triangle: it stands once for each end.
    if (ta != tb) {
      EXPECT_EQ(std::set<unsigned int>(hallados.begin(), hallados.end()).size(), hallados.size());
    }
    EXPECT_EQ(ta, m.mdt.BuscaTriangulo(a));
    EXPECT_EQ(tb, m.mdt.BuscaTriangulo(b));
  }
}

TEST(TriangulacionSegmento, EndsInOneTriangleOrBeyondTheModel) {
  Modelo m;
  ASSERT_EQ(m.Run({{0, 0, 100}, {1000, 0, 100}, {0, 1000, 100}}), 1);
  std::vector<unsigned int> hallados{7};
  int ta = -2, tb = -2;
  m.mdt.BuscaTriangulo(CCoor3D<int>(100, 100, 0), CCoor3D<int>(200, 300, 0), hallados, ta, tb, false);
  EXPECT_EQ(hallados, (std::vector<unsigned int>{7, 0, 0}));
  EXPECT_EQ(ta, 0);
  // With de-duplication the whole list loses its later repeats.
  ta = tb = -2;
  m.mdt.BuscaTriangulo(CCoor3D<int>(100, 100, 0), CCoor3D<int>(200, 300, 0), hallados, ta, tb, false);
  ta = -1;
  tb = -1;
  m.mdt.BuscaTriangulo(CCoor3D<int>(100, 100, 0), CCoor3D<int>(-200, 300, 0), hallados, ta, tb, true);
  EXPECT_EQ(hallados, (std::vector<unsigned int>{7, 0}));
  // Known end triangles are not searched again.
  std::vector<unsigned int> sinBuscar;
  ta = tb = 0;
  m.mdt.BuscaTriangulo(CCoor3D<int>(100, 100, 0), CCoor3D<int>(200, 300, 0), sinBuscar, ta, tb, false);
  EXPECT_TRUE(sinBuscar.empty());
  // Wholly beyond the extents.
  std::vector<unsigned int> nada;
  ta = tb = -2;
  m.mdt.BuscaTriangulo(CCoor3D<int>(5000, 100, 0), CCoor3D<int>(6000, 300, 0), nada, ta, tb, false);
  EXPECT_TRUE(nada.empty());
  EXPECT_EQ(ta, -2);
}

TEST(TriangulacionDrapeado, OnePoint) {
  Modelo m;
  ASSERT_EQ(m.Run({{0, 0, 100}, {1000, 0, 300}, {0, 1000, 500}}), 1);
  struct Caso {
    int x, y, z;
    bool diferencias;
    int resultado, zFinal, nombre;
  };
  const Caso casos[] = {
      {100, 100, 900, false, 1, 160, 0},    // terrain 100 + 0.2 x + 0.4 y
      {100, 100, 900, true, 1, 740, 0},     // given minus terrain
      {5000, 100, 900, false, 23006, 900, 41},
      {5000, 100, 900, true, 23006, 0, 41},
  };
  for (const Caso& c : casos) {
    CLinea<int> l("X");
    l << CPunto<int>(c.x, c.y, c.z);
    EXPECT_EQ(m.mdt.Proyecta(l, true, false, c.diferencias), c.resultado);
    EXPECT_EQ(l.Punto(0).z, c.zFinal);
    EXPECT_EQ(l.Punto(0).GetNombre(), c.nombre);
    EXPECT_EQ(l.Punto(0).x, c.x);
  }
}

TEST(TriangulacionDrapeado, AllEdgesPutAVertexOnEveryCrossedSide) {
  Modelo m;
  ASSERT_EQ(m.Run(Rejilla(6, 1000)), 1);
  std::mt19937 g(2);
  std::uniform_int_distribution<int> c(1, 5999);
  for (int k = 0; k < 40; ++k) {
    const CCoor3D<int> a(c(g), c(g), 0), b(c(g), c(g), 0);
    CLinea<int> l("L");
    l << CPunto<int>(a.x, a.y, 7) << CPunto<int>(b.x, b.y, 9);
    ASSERT_EQ(m.mdt.Proyecta(l, true, false, false), 1);
    EXPECT_EQ(static_cast<int>(l.NPuntos()), 2 + LadosCruzados(m.mdt, a, b)) << k;
    EXPECT_EQ(l.Punto(0).x, a.x);
    EXPECT_EQ(l.end().y, b.y);
    for (const CPunto<int>& p : l.Puntos()) {
      // On the terrain (a crossing's height is interpolated along the side's
      // x, so within the rounding of that x), with no mark left.
      CCoor3D<int> q(p.x, p.y, 0);
      ASSERT_TRUE(m.mdt.Proyecta(q, false));
      EXPECT_NEAR(p.z, q.z, 3.0) << k;
      EXPECT_EQ(p.GetTipo(), 0);
      EXPECT_FALSE(p.EsBorrado());
      // On the segment in plan.
      const double largo = std::hypot(b.x - a.x, b.y - a.y);
      EXPECT_LE(std::fabs(Orienta(a.x, a.y, b.x, b.y, p.x, p.y)) / largo, 1.0) << k;
    }
    // With the heights of the line given, the differences: given minus terrain.
    CLinea<int> d("L");
    d << CPunto<int>(a.x, a.y, 5000) << CPunto<int>(b.x, b.y, 5000);
    ASSERT_EQ(m.mdt.Proyecta(d, true, false, true), 1);
    ASSERT_EQ(d.NPuntos(), l.NPuntos());
    for (unsigned int i = 0; i < d.NPuntos(); ++i)
      EXPECT_NEAR(d.Punto(static_cast<int>(i)).z, 5000 - l.Punto(static_cast<int>(i)).z, 1.0) << k;
  }
}

TEST(TriangulacionDrapeado, BreakLinesOnlyAndHeightsBetweenCrossings) {
  Modelo m(true);
  std::vector<Pt> esquinas{{0, 0, 10}, {3000, 0, 300}, {0, 3000, 10}, {3000, 3000, 300}};
  ASSERT_EQ(m.Run(esquinas, {{{1000, 0, 100}, {1000, 3000, 100}}, {{2000, 0, 200}, {2000, 3000, 200}}}), 1);

  // Crossing both break lines: a vertex at each, coded, and the vertex
  // between them at the inverse-distance mean of their heights.
  CLinea<int> l("L");
  l << CPunto<int>(500, 1500, 0) << CPunto<int>(1400, 1500, 0) << CPunto<int>(2500, 1500, 0);
  ASSERT_EQ(m.mdt.Proyecta(l, false, true, false), 1);
  ASSERT_EQ(l.NPuntos(), 5u);
  EXPECT_EQ(l.Punto(1).x, 1000);
  EXPECT_EQ(l.Punto(1).z, 100);
  EXPECT_GT(l.Punto(1).GetCodigo(), 0);
  EXPECT_EQ(l.Punto(3).GetCodigo(), l.Punto(1).GetCodigo());
  EXPECT_EQ(l.Punto(3).x, 2000);
  EXPECT_EQ(l.Punto(3).z, 200);
  EXPECT_EQ(l.Punto(2).x, 1400);
  EXPECT_EQ(l.Punto(2).z, static_cast<int>(std::lround((100.0 / 400 + 200.0 / 600) / (1.0 / 400 + 1.0 / 600))));
  for (const CPunto<int>& p : l.Puntos()) EXPECT_EQ(p.GetTipo(), 0);

  // No break line crossed: the two vertices with their terrain heights.
  CLinea<int> corta("L");
  corta << CPunto<int>(1200, 500, 0) << CPunto<int>(1800, 2500, 0);
  ASSERT_EQ(m.mdt.Proyecta(corta, false, true, false), 1);
  ASSERT_EQ(corta.NPuntos(), 2u);
  CCoor3D<int> q(1200, 500, 0);
  m.mdt.Proyecta(q, false);
  EXPECT_EQ(corta.Punto(0).z, q.z);
}

TEST(TriangulacionDrapeado, WithoutEdgeOptionsOnlyTheBoundaryCutsTheLine) {
  Modelo m;
  ASSERT_EQ(m.Run(Rejilla(4, 1000)), 1);
  CLinea<int> l("L");
  l << CPunto<int>(-500, 1500, 77) << CPunto<int>(2500, 2500, 0);
  EXPECT_EQ(m.mdt.Proyecta(l, false, false, false), 23006);
  ASSERT_EQ(l.NPuntos(), 3u);  // the hull crossing at x = 0
  EXPECT_EQ(l.Punto(0).GetNombre(), 41);
  EXPECT_EQ(l.Punto(0).z, 77);
  EXPECT_EQ(l.Punto(1).x, 0);
  for (int i = 1; i < 3; ++i) {
    CCoor3D<int> q(l.Punto(i).x, l.Punto(i).y, 0);
    ASSERT_TRUE(m.mdt.Proyecta(q, false));
    EXPECT_EQ(l.Punto(i).z, q.z);
  }
  // Inside the model: only the heights change.
  CLinea<int> d("L");
  d << CPunto<int>(500, 1500, 0) << CPunto<int>(2500, 2500, 0);
  EXPECT_EQ(m.mdt.Proyecta(d, false, false, false), 1);
  EXPECT_EQ(d.NPuntos(), 2u);
}

TEST(TriangulacionDrapeado, MapUnitsKeepTheGivenVerticesExactly) {
  Modelo m;
  ASSERT_EQ(m.Run(Rejilla(4, 1000)), 1);
  CLinea<double> l("RIO");
  l << CPunto<double>(1.234, 5.0, 0.0) << CPunto<double>(15.011, 22.5, 0.0) << CPunto<double>(33.3, 7.7, 0.0);
  ASSERT_EQ(m.mdt.Proyecta(l, true, false, false), 1);
  EXPECT_EQ(l.GetCodigo(), "RIO");
  ASSERT_GT(l.NPuntos(), 3u);
  EXPECT_DOUBLE_EQ(l.Punto(0).x, 1.234);
  EXPECT_DOUBLE_EQ(l.Punto(0).y, 5.0);
  EXPECT_DOUBLE_EQ(l.end().x, 33.3);
  int dadas = 0;
  for (const CPunto<double>& p : l.Puntos()) {
    CCoor3D<double> q(p.x, p.y, 0.0);
    ASSERT_TRUE(m.mdt.Proyecta(q, false));
    // A crossing takes the side's height interpolated along the side's x,
    // so a side almost parallel to y carries the rounding of that x.
    EXPECT_NEAR(p.z, q.z, 0.03) << p.x << " " << p.y;
    dadas += (p.x == 15.011 && p.y == 22.5);
  }
  EXPECT_EQ(dadas, 1);
  CLinea<double> vacia("X");
  EXPECT_EQ(m.mdt.Proyecta(vacia, true, false, false), 1);
}
