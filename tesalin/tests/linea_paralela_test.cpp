#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ayuda_geometria.h"
#include "ayuda_lineas.h"
#include "linea.h"

using namespace Nodera;
using prueba::Linea;
using prueba::Texto;

TEST(Paralela, Cases) {
  struct Caso {
    std::initializer_list<prueba::Xyz> linea;
    double distancia;
    bool izquierda;
    const char* queda;
  };
  const Caso casos[] = {
      {{{0, 0}, {10, 0}}, 2, true, "(0,2,0) (10,2,0)"},
      {{{0, 0}, {10, 0}}, 2, false, "(0,-2,0) (10,-2,0)"},
      {{{0, 0}, {10, 0}}, -2, true, "(0,2,0) (10,2,0)"},
      {{{0, 0}, {10, 0}, {10, 10}}, 1, true, "(0,1,0) (9,1,0) (9,10,0)"},
      {{{0, 0}, {0, 0}, {10, 0, 4}, {10, 0, 4}}, 1, true, "(0,1,0) (10,1,4)"},
      {{{0, 0, 3}, {10, 0, 5}}, 0, true, "(0,0,3) (10,0,5)"},
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 1, true,
       "(1,1,0) (9,1,0) (9,9,0) (1,9,0) (1,1,0)"},
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 1, false,
       "(-1,-1,0) (11,-1,0) (11,11,0) (-1,11,0) (-1,-1,0)"},
      // Straight back at (10, 0): the corner point stands on the incoming
      // segment's normal at the distance, not far away on a spike.
      {{{0, 0}, {10, 0}, {5, 0}}, 1, true, "(0,1,0) (10,1,0) (5,-1,0)"},
  };
  for (const Caso& c : casos) {
    const CLinea<double> l = Linea<double>(c.linea);
    CLinea<double> d;
    EXPECT_TRUE(l.Paralela(d, c.distancia, c.izquierda));
    EXPECT_EQ(Texto(d), c.queda) << Texto(l);
    for (const auto& p : d.Puntos()) EXPECT_EQ(p.Tipo(), 0x1000);
    const CLinea<int> li = Linea<int>(c.linea);
    CLinea<int> di;
    EXPECT_TRUE(li.Paralela(di, static_cast<int>(c.distancia), c.izquierda));
    EXPECT_EQ(Texto(di), c.queda) << Texto(li);
  }
  CLinea<double> nada;
  EXPECT_FALSE(Linea<double>({{1, 1}}).Paralela(nada, 1.0, true));
  EXPECT_FALSE(Linea<double>({{1, 1}, {1, 1}}).Paralela(nada, 1.0, true));
  EXPECT_EQ(nada.NPuntos(), 0u);
}

// Random convex rings: every offset edge lies at the distance from its
// source edge (a mitred offset of a convex ring has no loops), and the outer
// offset's area is the ring's area plus perimeter x d plus the mitre corners.
TEST(Paralela, ConvexRingsKeepTheDistance) {
  std::mt19937 rng(31);
  std::uniform_real_distribution<double> salto(0.2, 1.0);
  for (int caso = 0; caso < 100; ++caso) {
    CLinea<double> anillo("A");
    const int n = 3 + caso % 10;
    double a = 0;
    std::vector<double> angulos;
    for (int i = 0; i < n; ++i) angulos.push_back(a += salto(rng));
    const double vuelta = a + salto(rng);
    for (double& v : angulos) v *= kDosPi / vuelta;
    for (double v : angulos) anillo << CPunto<double>(100 * std::cos(v), 100 * std::sin(v), 0);
    anillo.Cierra();
    const double d = 3.0;
    CLinea<double> izq, der;
    ASSERT_TRUE(anillo.Paralela(izq, d, true));
    ASSERT_TRUE(anillo.Paralela(der, d, false));
    ASSERT_EQ(izq.NPuntos(), anillo.NPuntos());
    for (const CLinea<double>* o : {&izq, &der})
      for (unsigned i = 0; i + 1 < anillo.NPuntos(); ++i) {
        const auto& p = anillo.Punto(int(i));
        const auto& q = anillo.Punto(int(i) + 1);
        for (int k : {0, 1}) {
          const auto& r = o->Punto(int(i) + k);
          const double dist = std::fabs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) /
                              std::hypot(q.x - p.x, q.y - p.y);
          EXPECT_NEAR(dist, d, 1e-9) << caso << " " << i;
        }
      }
    const double grande = std::max(izq.Area(), der.Area());
    // Outwards: area + perimeter x d + d^2 x sum of tan(turn / 2).
    double esquinas = 0;
    for (unsigned i = 0; i + 1 < anillo.NPuntos(); ++i) {
      const auto& r = anillo.Punto(i == 0 ? int(anillo.NPuntos()) - 2 : int(i) - 1);
      const auto& v = anillo.Punto(int(i));
      const auto& s = anillo.Punto(int(i) + 1);
      const double giro = std::fabs(std::remainder(std::atan2(s.y - v.y, s.x - v.x) - std::atan2(v.y - r.y, v.x - r.x), kDosPi));
      esquinas += std::tan(giro / 2);
    }
    EXPECT_NEAR(grande, anillo.Area() + anillo.Distancia() * d + d * d * esquinas, 1e-6) << caso;
  }
}
