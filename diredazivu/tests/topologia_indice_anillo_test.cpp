// CIndiceAnillo: the banded edge walk gives the answer of the plain walk of
// punto_en_anillo, on rings made to hit its special cases (points on
// vertices and edges, horizontal edges, rays through vertices).
#include <gtest/gtest.h>

#include <random>

#include "topologia/geometria_plana.h"

namespace {

// A closed ring of n random points on a small grid, so that many queries
// meet vertices, edges and horizontal runs.
std::vector<vexo::Point> anillo_al_azar(std::mt19937& azar, int n, int lado) {
  std::uniform_int_distribution<int32_t> coord(0, lado);
  std::vector<vexo::Point> anillo;
  for (int i = 0; i < n; ++i) anillo.push_back({coord(azar), coord(azar), 0});
  anillo.push_back(anillo.front());
  return anillo;
}

TEST(IndiceAnillo, MismaRespuestaQueElRecorrido) {
  std::mt19937 azar(12345);
  for (int caso = 0; caso < 300; ++caso) {
    const int n = 3 + caso % 60;
    const int lado = caso % 3 == 0 ? 8 : 40;
    const auto anillo = anillo_al_azar(azar, n, lado);
    CIndiceAnillo indice;
    indice.Construye(anillo);
    ASSERT_TRUE(indice.Sirve(anillo));
    for (int32_t x = -2; x <= lado + 2; ++x) {
      for (int32_t y = -2; y <= lado + 2; ++y) {
        const vexo::Point p{x, y, 0};
        ASSERT_EQ(indice.Posicion(p, anillo), punto_en_anillo(p, anillo)) << "caso " << caso << " en " << x << " " << y;
      }
    }
  }
}

TEST(IndiceAnillo, AristasLargasYAnillosSinIndice) {
  // One tall edge and many short ones: the bands are widened to keep the
  // index small, and the answers stay those of the walk.
  std::vector<vexo::Point> peine{{0, 0, 0}, {0, 100000, 0}};
  for (int32_t i = 0; i < 200; ++i) peine.push_back({10 + 10 * i, 100000 - (i % 2) * 50000, 0});
  peine.push_back({2100, 0, 0});
  peine.push_back({0, 0, 0});
  CIndiceAnillo indice;
  indice.Construye(peine);
  for (int32_t y = -10; y <= 100010; y += 997) {
    for (int32_t x = -10; x <= 2110; x += 37) {
      const vexo::Point p{x, y, 0};
      ASSERT_EQ(indice.Posicion(p, peine), punto_en_anillo(p, peine)) << x << " " << y;
    }
  }
  // An open ring and one of three points have no index and are outside.
  const std::vector<vexo::Point> abierto{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  CIndiceAnillo sin;
  sin.Construye(abierto);
  EXPECT_FALSE(sin.Sirve(abierto));
  EXPECT_EQ(sin.Posicion({5, 5, 0}, abierto), kFueraDeAnillo);
  // An index is not used for another ring.
  EXPECT_FALSE(indice.Sirve(abierto));
}

}  // namespace
