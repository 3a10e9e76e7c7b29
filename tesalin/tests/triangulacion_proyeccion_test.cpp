// Heights from a built model: the triangle search against a scan of every
// triangle, heights against an independent barycentric interpolation, the
// boundary flag, map units and a model edited after a search.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "ayuda_mdt.h"
#include "triangulacion.h"

using namespace Nodera;
using prueba::Modelo;
using prueba::Pt;

namespace {

std::vector<Pt> Aleatorios(int n, int lado, unsigned semilla) {
  std::mt19937 g(semilla);
  std::uniform_int_distribution<int> c(0, lado), z(1000, 9000);
  std::set<std::pair<int, int>> vistos;
  std::vector<Pt> v;
  while (static_cast<int>(v.size()) < n) {
    const int x = c(g), y = c(g);
    if (vistos.insert({x, y}).second) v.push_back({x, y, z(g)});
  }
  return v;
}

// The search rule applied to every triangle of the set, highest index first:
// the first holding the point wins, else the lowest within the tolerance.
int Recorrido(const CTriangulacion& m, CCoor3D<int>& p) {
  const CSetTriangulos& set = m.GetTriangulos();
  int cerca = -1, zCerca = 0;
  for (int i = static_cast<int>(set.size()) - 1; i >= 0; --i) {
    const CTriangulo& t = *set.at(static_cast<unsigned int>(i));
    if (t.Borrado()) continue;
    CCoor3D<int> q = p;
    const int r = t.Proyecta(q, true);
    if (r == 2) {
      p.z = q.z;
      return i;
    }
    if (r == 1) {
      cerca = i;
      zCerca = q.z;
    }
  }
  if (cerca >= 0) p.z = zCerca;
  return cerca;
}

// Height by barycentric weights of the triangle that strictly holds (x, y),
// found by orientation tests alone; false when none does.
bool Baricentrica(const CTriangulacion& m, double x, double y, double& z) {
  const CSetTriangulos& set = m.GetTriangulos();
  for (unsigned int i = 0; i < set.size(); ++i) {
    const CTriangulo& t = *set.at(i);
    const CCoor3D<int>&a = *t.P1(), &b = *t.P2(), &c = *t.P3();
    const double d = (static_cast<double>(b.x) - a.x) * (c.y - a.y) - (static_cast<double>(b.y) - a.y) * (c.x - a.x);
    const double wa = ((b.x - x) * (c.y - y) - (b.y - y) * (c.x - x)) / d;
    const double wb = ((c.x - x) * (a.y - y) - (c.y - y) * (a.x - x)) / d;
    const double wc = 1.0 - wa - wb;
    if (wa > 1e-9 && wb > 1e-9 && wc > 1e-9) {
      z = wa * a.z + wb * b.z + wc * c.z;
      return true;
    }
  }
  return false;
}

}  // namespace

TEST(TriangulacionProyecta, HeightsAgreeWithBarycentricInterpolation) {
  Modelo m;
  ASSERT_EQ(m.Run(Aleatorios(300, 100000, 5)), 1);
  std::mt19937 g(11);
  std::uniform_real_distribution<double> c(0, 100000);
  int comprobados = 0;
  for (int k = 0; k < 3000; ++k) {
    const double x = std::round(c(g)), y = std::round(c(g));
    double esperado;
    if (!Baricentrica(m.mdt, x, y, esperado)) continue;
    CCoor3D<int> p(static_cast<int>(x), static_cast<int>(y), -5);
    ASSERT_TRUE(m.mdt.Proyecta(p, false)) << x << " " << y;
    EXPECT_LE(std::fabs(p.z - esperado), 0.5 + 1e-6) << x << " " << y;
    EXPECT_EQ(p.x, static_cast<int>(x));
    ++comprobados;
  }
  EXPECT_GT(comprobados, 2000);
}

TEST(TriangulacionProyecta, SearchFindsWhatAScanOfEveryTriangleFinds) {
  Modelo m;
  ASSERT_EQ(m.Run(Aleatorios(500, 20000, 9)), 1);
  std::vector<CCoor3D<int>> sondas;
  // Random points, every vertex, side midpoints and points one unit off them.
  std::mt19937 g(3);
  std::uniform_int_distribution<int> c(-50, 20050);
  for (int k = 0; k < 4000; ++k) sondas.emplace_back(c(g), c(g), 0);
  const CSetTriangulos& set = m.mdt.GetTriangulos();
  for (unsigned int i = 0; i < set.size(); ++i) {
    const CTriangulo& t = *set.at(i);
    const CCoor3D<int>* v[3] = {t.P1(), t.P2(), t.P3()};
    for (int k = 0; k < 3; ++k) {
      const CCoor3D<int>&a = *v[k], &b = *v[(k + 1) % 3];
      sondas.emplace_back(a.x, a.y, 0);
      const int mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
      for (int dx = -1; dx <= 1; ++dx) sondas.emplace_back(mx + dx, my + dx, 0);
    }
  }
  for (const CCoor3D<int>& s : sondas) {
    CCoor3D<int> esperado = s, p = s;
    const int i = Recorrido(m.mdt, esperado);
    const bool hallado = m.mdt.Proyecta(p, false);
    ASSERT_EQ(hallado, i >= 0) << s.x << " " << s.y;
    EXPECT_EQ(p.z, esperado.z) << s.x << " " << s.y;
    if (hallado) {
      EXPECT_EQ(set.GetUltimo(), i) << s.x << " " << s.y;
    }
  }
}

TEST(TriangulacionProyecta, VerticesSharedSidesAndTheBoundaryFlag) {
  Modelo m;
  ASSERT_EQ(m.Run({{0, 0, 100}, {1000, 0, 300}, {1000, 1000, 500}, {0, 1000, 700}}), 1);
  ASSERT_EQ(m.mdt.CantidadTriangulos(), 2u);
  // (0,0)-(1000,1000) rather than (1000,0)-(0,1000): a triangle holds both.
  bool diagonalPrincipal = false;
  for (unsigned int i = 0; i < 2; ++i) {
    const CTriangulo t = m.mdt.Triangulo(i);
    int esquinas = 0;
    for (const CCoor3D<int>* v : {t.P1(), t.P2(), t.P3()}) esquinas += v->x == v->y;
    diagonalPrincipal = diagonalPrincipal || esquinas == 2;
  }

  CCoor3D<int> v(1000, 0, 0);
  EXPECT_TRUE(m.mdt.Proyecta(v, true));
  EXPECT_EQ(v.z, 300);
  const CTriangulo alrededor = m.mdt.Triangulo(static_cast<unsigned int>(m.mdt.GetTriangulos().GetUltimo()));
  int tocan = 0;
  for (const CCoor3D<int>* w : {alrededor.P1(), alrededor.P2(), alrededor.P3()}) tocan += w->x == 1000 && w->y == 0;
  EXPECT_EQ(tocan, 1);

  // On the shared side both planes give 260 (main diagonal) or 460.
  CCoor3D<int> d = diagonalPrincipal ? CCoor3D<int>(400, 400, 0) : CCoor3D<int>(600, 400, 0);
  EXPECT_TRUE(m.mdt.Proyecta(d, true));
  EXPECT_EQ(d.z, diagonalPrincipal ? 260 : 460);

  // One unit outside the hull: the hull triangle's extrapolated height
  // without the flag (z = 100 + 0.2 x + 0.2 y or 100 + 0.2 x + 0.6 y at
  // (500, -1)), nothing with it.
  CCoor3D<int> fuera(500, -1, 77);
  EXPECT_FALSE(m.mdt.Proyecta(fuera, true));
  EXPECT_EQ(fuera.z, 77);
  EXPECT_TRUE(m.mdt.Proyecta(fuera, false));
  EXPECT_EQ(fuera.z, diagonalPrincipal ? 200 : 199);
  EXPECT_EQ(m.mdt.BuscaTriangulo(CCoor3D<int>(500, -1, 0)), -1);
  // 1.5 units outside: no triangle at all.
  CCoor3D<int> masFuera(500, -2, 77);
  EXPECT_FALSE(m.mdt.Proyecta(masFuera, false));

  CCoor3D<int> lejos(5000, 5000, 9);
  EXPECT_FALSE(m.mdt.Proyecta(lejos, false));
  EXPECT_EQ(lejos.z, 9);

  // Without boundary lines the flag changes nothing.
  m.mdt.Limites().Clear();
  CCoor3D<int> sinLimite(500, -1, 0);
  EXPECT_TRUE(m.mdt.Proyecta(sinLimite, true));
}

TEST(TriangulacionProyecta, MapUnitsScaleByThePrecision) {
  Modelo m;
  ASSERT_EQ(m.Run({{10000, 5000, 1000}, {20000, 5000, 1000}, {10000, 15000, 2000}}), 1);
  // (123.456, 78.9) at two decimals is the model point (12346, 7890).
  CCoor3D<double> p(123.456, 78.9, 0.0);
  CCoor3D<int> q(12346, 7890, 0);
  ASSERT_TRUE(m.mdt.Proyecta(q, false));
  ASSERT_TRUE(m.mdt.Proyecta(p, false));
  EXPECT_DOUBLE_EQ(p.z, q.z / 100.0);
  EXPECT_DOUBLE_EQ(p.x, 123.456);
  EXPECT_DOUBLE_EQ(p.y, 78.9);
  EXPECT_EQ(m.mdt.BuscaTriangulo(CCoor3D<double>(123.456, 78.9, 0.0)), 0);
  EXPECT_EQ(m.mdt.BuscaTriangulo(CCoor3D<double>(300.0, 300.0, 0.0)), -1);
}

TEST(TriangulacionProyecta, AModelEditedAfterASearchIsSearchedAsItIsNow) {
  Modelo m;
  ASSERT_EQ(m.Run({{0, 0, 100}, {1000, 0, 100}, {0, 1000, 100}}), 1);
  // A triangle added after a search is found by the next one.
  CCoor3D<int> q(-3000, -3000, 0);
  EXPECT_FALSE(m.mdt.Proyecta(q, false));
  CCoor3D<int> a(0, 0, 0), b(-5000, -1000, 10), c(-1000, -5000, 20);
  m.mdt.Inserta(CTriangulo(&a, &b, &c), true, false, false);
  EXPECT_TRUE(m.mdt.Proyecta(q, false));
}
