// BandasDeAristas: every edge whose y range holds a height is among the
// edges of that height, in ascending order, on rings with long and short
// edges, horizontal runs and extreme coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "geored/bandas.h"

namespace {

void comprueba(const std::vector<vexo::Point>& puntos, int64_t y0, int64_t y1, int64_t paso) {
  geored::BandasDeAristas bandas;
  bandas.construye(puntos);
  ASSERT_EQ(bandas.puntos(), puntos.size());
  for (int64_t y = y0; y <= y1; y += paso) {
    const auto aristas = bandas.aristas_en(static_cast<int32_t>(y));
    ASSERT_TRUE(std::is_sorted(aristas.begin(), aristas.end()));
    for (std::size_t j = 0; j + 1 < puntos.size(); ++j) {
      const auto [a, b] = std::minmax(puntos[j].y, puntos[j + 1].y);
      if (y < a || y > b) continue;
      ASSERT_TRUE(std::binary_search(aristas.begin(), aristas.end(), static_cast<uint32_t>(j)))
          << "arista " << j << " en y " << y;
    }
  }
}

TEST(BandasDeAristas, CadaAristaEstaEnSusAlturas) {
  std::mt19937 azar(7);
  for (int caso = 0; caso < 100; ++caso) {
    std::uniform_int_distribution<int32_t> coord(0, caso % 2 == 0 ? 10 : 1000);
    std::vector<vexo::Point> anillo;
    for (int i = 0, n = 2 + caso % 50; i < n; ++i) anillo.push_back({coord(azar), coord(azar), 0});
    anillo.push_back(anillo.front());
    comprueba(anillo, -2, caso % 2 == 0 ? 12 : 1002, 1);
  }
}

TEST(BandasDeAristas, AristasLargasYExtremos) {
  // One tall edge beside many short ones: the bands widen, and the tall
  // edge is still found at every height.
  std::vector<vexo::Point> peine{{0, 0, 0}, {0, 100000, 0}};
  for (int32_t i = 0; i < 200; ++i) peine.push_back({10 + 10 * i, 100000 - (i % 2) * 50000, 0});
  peine.push_back({2100, 0, 0});
  peine.push_back({0, 0, 0});
  comprueba(peine, -10, 100010, 97);

  const int32_t lo = INT32_MIN;
  const int32_t hi = INT32_MAX;
  const std::vector<vexo::Point> enorme{{0, lo, 0}, {5, hi, 0}, {9, 0, 0}, {0, lo, 0}};
  comprueba(enorme, lo, hi, (int64_t{hi} - lo) / 1000);

  geored::BandasDeAristas vacia;
  vacia.construye(std::vector<vexo::Point>{{1, 1, 0}});
  EXPECT_EQ(vacia.puntos(), 0u);
  EXPECT_TRUE(vacia.aristas_en(1).empty());
}

}  // namespace
