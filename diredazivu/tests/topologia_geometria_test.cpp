// The plane geometry of the polygon operations and the node numbering.
#include <gtest/gtest.h>

#include "topologia/arbol_nodos.h"
#include "topologia/geometria_plana.h"

namespace {

using Anillo = std::vector<vexo::Point>;

// Does not close the ring: callers repeat the first point at the end where they need it closed.
Anillo anillo(std::initializer_list<std::pair<int32_t, int32_t>> xy) {
  Anillo a;
  for (const auto& [x, y] : xy) a.push_back({x, y, 0});
  return a;
}

const Anillo kCuadrado = anillo({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}});

// esperado is 0 outside, 1 inside, 2 on an edge and 3 on a vertex.
struct CasoPunto {
  int32_t x, y;
  int esperado;
};

class PuntoEnAnillo : public testing::TestWithParam<CasoPunto> {};

TEST_P(PuntoEnAnillo, ContraElCuadrado) {
  EXPECT_EQ(punto_en_anillo({GetParam().x, GetParam().y, 0}, kCuadrado), GetParam().esperado)
      << GetParam().x << "," << GetParam().y;
}

INSTANTIATE_TEST_SUITE_P(
    Puntos, PuntoEnAnillo,
    testing::Values(CasoPunto{500, 500, 1}, CasoPunto{1500, 500, 0}, CasoPunto{-1, 500, 0},
                    CasoPunto{0, 500, 2}, CasoPunto{1000, 500, 2},
                    // Within one unit of a slanted or vertical edge's line.
                    CasoPunto{1, 500, 1}, CasoPunto{999, 500, 1},
                    CasoPunto{0, 0, 3}, CasoPunto{1000, 1000, 3},
                    // On a horizontal edge: the neighbouring edges decide.
                    CasoPunto{500, 0, 1}, CasoPunto{500, 1000, 1},
                    CasoPunto{-10, 1000, 0}, CasoPunto{-10, 0, 0}));

TEST(PuntoEnAnillo, VerticesYAnillosDegenerados) {
  const Anillo rombo = anillo({{0, 500}, {500, 1000}, {1000, 500}, {500, 0}, {0, 500}});
  // The ray runs towards greater x. From -100,500 it meets the vertices at x 0 and 1000, from
  // 100,500 just the one at 1000. Two edges share that vertex, and counting it for both would make
  // the second point come out as outside.
  EXPECT_EQ(punto_en_anillo({-100, 500, 0}, rombo), 0);
  EXPECT_EQ(punto_en_anillo({100, 500, 0}, rombo), 1);
  EXPECT_EQ(punto_en_anillo({1, 1, 0}, anillo({{0, 0}, {0, 10}, {0, 0}})), 0);
  // The centre of the square is outside here because the first point is not repeated: a ring must
  // be closed to enclose anything.
  EXPECT_EQ(punto_en_anillo({500, 500, 0}, anillo({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}})), 0);
  // Slanted edge: 1.6 units off its line is not on it.
  const Anillo triangulo = anillo({{0, 0}, {0, 1000}, {1000, 0}, {0, 0}});
  // The slanted edge is x + y = 1000. 499,499 sums to 998 and 502,500 to 1002, each about 1.41
  // units from the line, so they count as inside and outside, not as on the edge.
  EXPECT_EQ(punto_en_anillo({500, 500, 0}, triangulo), 2);
  EXPECT_EQ(punto_en_anillo({499, 499, 0}, triangulo), 1);
  EXPECT_EQ(punto_en_anillo({502, 500, 0}, triangulo), 0);
}

// 1 is a crossing between the ends, 2 and 3 a ray through the first or second end, -1 a point on
// the edge itself, and 0 no crossing. A horizontal edge gives 0 even at the point's own height.
TEST(CruceArista, Resultados) {
  const vexo::Point a{0, 0, 0}, b{0, 100, 0};
  EXPECT_EQ(cruce_arista(a, b, {-10, 50, 0}), 1);
  EXPECT_EQ(cruce_arista(a, b, {-10, 0, 0}), 2);
  EXPECT_EQ(cruce_arista(a, b, {-10, 100, 0}), 3);
  EXPECT_EQ(cruce_arista(a, b, {10, 50, 0}), 0);
  EXPECT_EQ(cruce_arista(a, b, {-10, 101, 0}), 0);
  EXPECT_EQ(cruce_arista(a, b, {0, 50, 0}), -1);
  EXPECT_EQ(cruce_arista({0, 5, 0}, {100, 5, 0}, {-10, 5, 0}), 0);
}

// Same codes as cruce_arista, with the x of the crossing as well. When the result is 0, x keeps
// its earlier value, so callers must look at the result first.
TEST(CorteHorizontal, Resultados) {
  int32_t x = -1;
  EXPECT_EQ(corte_horizontal({0, 0, 0}, {100, 100, 0}, {10, 50, 0}, &x), 1);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(corte_horizontal({0, 0, 0}, {100, 100, 0}, {50, 50, 0}, &x), -1);
  EXPECT_EQ(corte_horizontal({0, 0, 0}, {100, 100, 0}, {0, 100, 0}, &x), 3);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(corte_horizontal({0, 0, 0}, {3, -3, 0}, {0, -1, 0}, &x), 1);
  EXPECT_EQ(x, 1);
  x = -1;
  EXPECT_EQ(corte_horizontal({0, 0, 0}, {100, 0, 0}, {0, 0, 0}, &x), 0);
  EXPECT_EQ(corte_horizontal({0, 0, 0}, {100, 100, 0}, {0, 101, 0}, &x), 0);
  EXPECT_EQ(x, -1);
}

struct CasoInterior {
  const char* nombre;
  Anillo anillo;
  vexo::Point esperado;
};

class PuntoInterior : public testing::TestWithParam<CasoInterior> {};

TEST_P(PuntoInterior, DentroYConLaAlturaMedia) {
  // Starts away from zero so that the empty ring shows that punto_interior writes 0,0,0 and does
  // not just leave the point alone.
  vexo::Point q{9, 9, 9};
  punto_interior(&q, GetParam().anillo);
  EXPECT_EQ(q, GetParam().esperado);
}

// Takes the ring by value, so kCuadrado stays flat. The list must not be longer than the ring,
// since the index is not checked.
Anillo con_alturas(Anillo a, std::initializer_list<int32_t> z) {
  std::size_t i = 0;
  for (const int32_t v : z) a[i++].z = v;
  return a;
}

// The point lies at mid height, halfway between a pair of crossings. forma_u at y 1500 is crossed
// at 0, 1000, 2000 and 3000, so x is 500. vertice_tangente at y 1000 meets 0 twice, then 2000 and
// 3000, so x is 2500. Heights truncate towards zero: 7 / 5 gives 1 and -3 / 5 gives 0, not -1.
INSTANTIATE_TEST_SUITE_P(
    Anillos, PuntoInterior,
    testing::Values(
        // Mean height over all points, the closing one included, truncated.
        CasoInterior{"convexo", con_alturas(kCuadrado, {1, 2, 3, 4, -3}), {500, 500, 1}},
        CasoInterior{"alturas_negativas", con_alturas(kCuadrado, {-1, -2, 0, 0, 0}), {500, 500, 0}},
        CasoInterior{"forma_u",
                     anillo({{0, 0}, {0, 3000}, {1000, 3000}, {1000, 1000}, {2000, 1000}, {2000, 3000},
                             {3000, 3000}, {3000, 0}, {0, 0}}),
                     {500, 1500, 0}},
        // The two leftmost crossings enclose nothing: the next pair.
        CasoInterior{"vertice_tangente",
                     anillo({{0, 1000}, {-500, 2000}, {3000, 2000}, {3000, 0}, {2000, 0}, {2000, 1500},
                             {500, 1500}, {0, 1000}}),
                     {2500, 1000, 0}},
        CasoInterior{"vacio", {}, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(NumeraNodo, NumerosEnOrdenDePrimeraVisitaPorXY) {
  ArbolNodos arbol;
  EXPECT_EQ(arbol.Numera({5, 5, 1}), 1);
  EXPECT_EQ(arbol.Numera({5, 6, 1}), 2);
  EXPECT_EQ(arbol.Numera({5, 5, 99}), 1);  // z plays no part
  EXPECT_EQ(arbol.Numera({-5, 5, 0}), 3);
  EXPECT_EQ(arbol.Ultimo(), 3);
  ArbolNodos otro;  // each analysis numbers from 1
  EXPECT_EQ(otro.Numera({5, 6, 1}), 1);
  EXPECT_EQ(arbol.Ultimo(), 3);
}

// Radians times ten million, truncated: pi gives 31415926.5 and so 31415926, where rounding would
// give 31415927.
TEST(AcimutEntero, DesdeElNorteEnSentidoHorario) {
  ArbolNodos arbol;
  EXPECT_EQ(arbol.Acimut({0, 0, 0}, {0, 1, 0}), 0);
  EXPECT_EQ(acimut_entero({0, 0, 0}, {1, 0, 0}), 15707963);
  EXPECT_EQ(arbol.Acimut({0, 0, 0}, {0, -1, 0}), 31415926);
  EXPECT_EQ(acimut_entero({0, 0, 0}, {-1, 0, 0}), 47123889);
  EXPECT_EQ(arbol.Coincidentes(), 0);
  // Two points with the same x and y have no direction and give 0, the same value as due north.
  // Only the Coincidentes count tells them apart.
  EXPECT_EQ(arbol.Acimut({3, 3, 0}, {3, 3, 5}), 0);
  EXPECT_EQ(arbol.Coincidentes(), 1);
}

}  // namespace
