// Plane geometry of the topology builder.
#include "geometria_anillo.h"

#include <gtest/gtest.h>

#include "constructor_caras.h"

namespace {

using Anillo = std::vector<vexo::Point>;

Anillo anillo(std::initializer_list<std::pair<int32_t, int32_t>> xy, int32_t dx = 0, int32_t dy = 0) {
  Anillo a;
  for (const auto& [x, y] : xy) a.push_back({x + dx, y + dy, 0});
  return a;
}

// Clockwise square 0..1000.
const Anillo kCuadrado = anillo({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}});

TEST(AreaAnillo, SignoYMetrosCuadrados) {
  EXPECT_DOUBLE_EQ(nodalex::area_anillo(kCuadrado), 100.0);
  Anillo inverso(kCuadrado.rbegin(), kCuadrado.rend());
  EXPECT_DOUBLE_EQ(nodalex::area_anillo(inverso), -100.0);
}

TEST(AreaAnillo, SinDesbordarEnCoordenadasReales) {
  // A 100 m x 100 m parcel at 4,500 km north: (y[i+1] + y[i]) x dx passes
  // 32 bits by far.
  const Anillo a = anillo({{0, 0}, {0, 10000}, {10000, 10000}, {10000, 0}, {0, 0}}, 40000000, 450000000);
  EXPECT_DOUBLE_EQ(nodalex::area_anillo(a), 10000.0);
}

struct CasoPunto {
  int32_t x, y;
  int esperado;
};

class PuntoEnPoligono : public testing::TestWithParam<CasoPunto> {};

TEST_P(PuntoEnPoligono, ContraElCuadrado) {
  EXPECT_EQ(nodalex::punto_en_poligono(GetParam().x, GetParam().y, kCuadrado), GetParam().esperado)
      << GetParam().x << "," << GetParam().y;
}

INSTANTIATE_TEST_SUITE_P(Puntos, PuntoEnPoligono,
                         testing::Values(CasoPunto{500, 500, 1}, CasoPunto{1500, 500, 0}, CasoPunto{-1, 500, 0},
                                         CasoPunto{0, 500, 2}, CasoPunto{1000, 500, 2},
                                         // On a horizontal edge the neighbouring edges decide.
                                         CasoPunto{500, 0, 1}, CasoPunto{500, 1000, 1},
                                         // Level with a vertex, outside.
                                         CasoPunto{-10, 1000, 0}, CasoPunto{-10, 0, 0}));

TEST(PuntoEnPoligono, VerticeQueSoloTocaLaHorizontal) {
  // A diamond: the ray through its left and right vertices touches them.
  const Anillo rombo = anillo({{0, 500}, {500, 1000}, {1000, 500}, {500, 0}, {0, 500}});
  EXPECT_EQ(nodalex::punto_en_poligono(-100, 500, rombo), 0);
  EXPECT_EQ(nodalex::punto_en_poligono(100, 500, rombo), 1);
  // A notch whose bottom vertex touches y = 500 from above.
  const Anillo muesca = anillo({{0, 0}, {0, 1000}, {400, 1000}, {500, 500}, {600, 1000}, {1000, 1000}, {1000, 0}, {0, 0}});
  EXPECT_EQ(nodalex::punto_en_poligono(200, 500, muesca), 1);
  EXPECT_EQ(nodalex::punto_en_poligono(800, 500, muesca), 1);
}

TEST(PuntoEnPoligono, AnillosQueNoContienenNada) {
  EXPECT_EQ(nodalex::punto_en_poligono(1, 1, anillo({{0, 0}, {0, 10}, {0, 0}})), 0);
  EXPECT_EQ(nodalex::punto_en_poligono(500, 500, anillo({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}})), 0);
}

// Random rings on a coarse lattice, so that points fall on vertices, on
// horizontal edges and on the lines through vertices; every point of a
// window around the ring is tested.
TEST(IndiceAnillo, Responde) {
  uint64_t s = 99;
  const auto aleatorio = [&s](int32_t n) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int32_t>((s >> 33) % static_cast<uint64_t>(n));
  };
  for (int caso = 0; caso < 200; ++caso) {
    Anillo a;
    const int n = 3 + aleatorio(60);
    for (int i = 0; i < n; ++i) a.push_back({aleatorio(12) * 10, aleatorio(12) * 10, 0});
    a.push_back(a.front());
    nodalex::IndiceAnillo indice;
    ASSERT_TRUE(indice.construye(a));
    for (int32_t y = -10; y <= 120; y += 5) {
      for (int32_t x = -10; x <= 120; x += 5) {
        ASSERT_EQ(indice.punto_en_poligono(x, y, a), nodalex::punto_en_poligono(x, y, a))
            << "caso " << caso << " punto " << x << "," << y;
      }
    }
  }
  // An open ring gets no index.
  EXPECT_FALSE(nodalex::IndiceAnillo().construye(anillo({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}})));
}

struct CasoInterior {
  const char* nombre;
  Anillo anillo;
  int32_t x, y;
};

class PuntoInterior : public testing::TestWithParam<CasoInterior> {};

TEST_P(PuntoInterior, PuntoDentroDelAnillo) {
  const auto& c = GetParam();
  int32_t x = 0, y = 0;
  nodalex::punto_interior(nodalex::extension_de(c.anillo), c.anillo, x, y);
  EXPECT_EQ(x, c.x);
  EXPECT_EQ(y, c.y);
}

INSTANTIATE_TEST_SUITE_P(
    Anillos, PuntoInterior,
    testing::Values(
        CasoInterior{"convexo", kCuadrado, 500, 500},
        CasoInterior{"centro_negativo_trunca_hacia_cero",
                     anillo({{-1001, -1001}, {-1001, 0}, {0, 0}, {0, -1001}, {-1001, -1001}}), -500, -500},
        CasoInterior{"forma_u",
                     anillo({{0, 0}, {0, 3000}, {1000, 3000}, {1000, 1000}, {2000, 1000}, {2000, 3000}, {3000, 3000},
                             {3000, 0}, {0, 0}}),
                     500, 1500},
        // The two leftmost crossings enclose nothing: the next pair is taken.
        CasoInterior{"vertice_tangente",
                     anillo({{0, 1000}, {-500, 2000}, {3000, 2000}, {3000, 0}, {2000, 0}, {2000, 1500}, {500, 1500},
                             {0, 1000}}),
                     2500, 1000},
        // Centre on a vertex: the crossing at the test point itself counts.
        CasoInterior{"escalon",
                     anillo({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 2000}, {2000, 2000}, {2000, 0}, {0, 0}}), 1500,
                     1000},
        // No pair of crossings has an inside midpoint: the two leftmost.
        CasoInterior{"sin_interior", anillo({{0, 0}, {0, 2}, {1, 2}, {1, 0}, {0, 0}}), 0, 1}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(AcimutLado, DesdeElNorteEnSentidoHorario) {
  EXPECT_EQ(nodalex::acimut_lado({0, 0, 0}, {0, 1, 0}), 0);
  EXPECT_EQ(nodalex::acimut_lado({0, 0, 0}, {1, 0, 0}), 15707963);
  EXPECT_EQ(nodalex::acimut_lado({0, 0, 0}, {0, -1, 0}), 31415926);
  EXPECT_EQ(nodalex::acimut_lado({0, 0, 0}, {-1, 0, 0}), 47123889);
  EXPECT_EQ(nodalex::acimut_lado({0, 0, 0}, {-1, 1000000, 0}), 62831843);
  EXPECT_EQ(nodalex::acimut_lado({5, 5, 0}, {5, 5, 9}), 0);
}

}  // namespace
