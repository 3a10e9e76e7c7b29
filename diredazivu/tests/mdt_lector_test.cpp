#include <gtest/gtest.h>

#include <random>

#include "mdt/lector_mdt.h"
#include "mdt/mdt.h"
#include "mdt_prueba.h"

namespace {

using mdt_prueba::Tri;

// Two cells of a plane z = y / 20 (x 0..1000, y -1000..1000), then a
// degenerate triangle on the line y = 0 from x 2000 to 3000.
mdt::Model plano() {
  return mdt_prueba::modelo(
      {{0, -1000, -50}, {1000, -1000, -50}, {0, 0, 0}, {1000, 0, 0}, {0, 1000, 50}, {1000, 1000, 50},
       {2000, 0, 7}, {3000, 0, 8}, {2500, 0, 9}},
      {{1, 2, 4}, {1, 4, 3}, {3, 4, 6}, {3, 6, 5}, {7, 8, 9}});
}

class LectorMdt : public ::testing::Test {
 protected:
  void TearDown() override { libera_mdt(m); }
  std::string ruta(const std::string& nombre) const { return dir.file(nombre); }
  testsupport::TempDir dir;
  ModeloMdt m;
};

TEST_F(LectorMdt, HeightsAndTrianglesUnderPoints) {
  mdt_prueba::escribe(ruta("m.mdt"), plano());
  ASSERT_TRUE(lee_mdt(m, ruta("m.mdt")));
  struct Caso {
    int32_t x, y;
    int triangulo;  // -1: none, the point untouched
    int32_t z;
  } casos[] = {
      {0, -1000, 0, -50},  // a vertex gets its own height: the plane would give -49
      {0, 259, 3, 13},     // plane 12.95
      {0, 257, 3, 12},     // plane 12.85
      {0, -79, 1, -3},     // plane -3.95
      {600, 400, 2, 20},   // inside
      {2500, 0, 4, 9},     // a vertex of the degenerate triangle
      {2200, 0, -1, 777},  // on the degenerate triangle's line
      {1500, 500, -1, 777},   // inside the extents, in no triangle
      {5000, 0, -1, 777},     // outside the extents
      {500, -1001, -1, 777},  // just below
  };
  for (const Caso& c : casos) {
    vexo::Point p{c.x, c.y, 777};
    m.ultimo_acierto = 0;
    EXPECT_EQ(busca_triangulo(m, p, 0), c.triangulo) << c.x << " " << c.y;
    EXPECT_EQ(p.z, c.z) << c.x << " " << c.y;
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
  int32_t xyz[9] = {};
  ASSERT_TRUE(dame_triangulo(m, 4, xyz));
  EXPECT_EQ(std::vector<int32_t>(xyz, xyz + 9), (std::vector<int32_t>{2000, 0, 7, 3000, 0, 8, 2500, 0, 9}));
  EXPECT_FALSE(dame_triangulo(m, 5, xyz));
  EXPECT_FALSE(dame_triangulo(m, -1, xyz));
}

TEST_F(LectorMdt, SharedEdgeAnswersInTheWalksOrder) {
  mdt_prueba::escribe(ruta("m.mdt"), plano());
  ASSERT_TRUE(lee_mdt(m, ruta("m.mdt")));
  // (500, -500) lies on the edge that triangles 0 and 1 share, (1000, 0) is
  // a vertex of 0, 1 and 2: the first the walk from the last hit tests wins.
  struct Caso {
    int desde;
    int32_t x, y;
    int triangulo;
  } casos[] = {{0, 500, -500, 0}, {1, 500, -500, 1}, {3, 500, -500, 1}, {4, 500, -500, 1},
               {0, 1000, 0, 0},   {2, 1000, 0, 2},   {3, 1000, 0, 2},   {-7, 1000, 0, 0}, {99, 1000, 0, 2}};
  for (const Caso& c : casos) {
    vexo::Point p{c.x, c.y, 0};
    m.ultimo_acierto = c.desde;
    EXPECT_EQ(busca_triangulo(m, p, 0), c.triangulo) << c.desde << ": " << c.x << " " << c.y;
    EXPECT_EQ(m.ultimo_acierto, c.triangulo);
  }
  // A miss keeps the clamped start.
  vexo::Point fuera{1500, 500, 0};
  m.ultimo_acierto = 99;
  EXPECT_EQ(busca_triangulo(m, fuera, 0), -1);
  EXPECT_EQ(m.ultimo_acierto, 4);
}

TEST_F(LectorMdt, IndexAnswersAsTheWalk) {
  // A grid whose heights are not on one plane, probed at vertices, on edges
  // and inside cells, from starting triangles all over the model.
  mdt_prueba::escribe(ruta("m.mdt"), mdt_prueba::rejilla(30, 100, -1500, 200, [](int32_t x, int32_t y) {
                        return (x * 7 + y * 13) % 97 - (x / 100) * (y / 100) % 11;
                      }));
  ASSERT_TRUE(lee_mdt(m, ruta("m.mdt")));
  ASSERT_TRUE(m.ordenado);
  std::mt19937 azar(3);
  std::uniform_int_distribution<int32_t> x(-1600, 1600), y(100, 3300), paso(0, 32), t(-5, 1805);
  for (int i = 0; i < 20000; ++i) {
    vexo::Point p{x(azar), y(azar), 5};
    if (i % 3 == 0) p.x = -1500 + paso(azar) * 100;  // on the grid's lines
    if (i % 5 == 0) p.y = 200 + paso(azar) * 100;
    if (i % 7 == 0) p.y = p.x + 1700;  // on the cells' diagonals
    const int desde = t(azar);
    vexo::Point q = p;
    m.ultimo_acierto = desde;
    const int por_indice = busca_triangulo(m, p, 0);
    m.ultimo_acierto = desde;
    const int recorriendo = busca_triangulo_recorriendo(m, q, 0);
    ASSERT_EQ(por_indice, recorriendo) << q.x << " " << q.y << " from " << desde;
    ASSERT_EQ(p.z, q.z);
  }
}

TEST_F(LectorMdt, LoadFailsAndLeavesNoModel) {
  const mdt::Model bien = plano();
  const std::string entero = mdt_prueba::bytes(bien);
  auto con_vertice = [&](int32_t k) {
    mdt::Model otro = bien;
    otro.triangles[2].vertex[1] = k;
    return mdt_prueba::bytes(otro);
  };
  const std::size_t triangulos = entero.size() - 5 * mdt::kTriangleSize;
  struct Caso {
    const char* que;
    std::string contenido;
  } casos[] = {
      {"vertex 0", con_vertice(0)},
      {"vertex N + 1", con_vertice(10)},
      {"negative vertex", con_vertice(-1)},
      {"cut inside the last triangle", entero.substr(0, entero.size() - 1)},
      {"cut before the triangle count", entero.substr(0, triangulos - 4)},
      {"cut inside the vertices", entero.substr(0, mdt::kHeaderSize + 4 + 20)},
      {"cut inside the header", entero.substr(0, 30)},
      {"empty file", ""},
  };
  for (const Caso& c : casos) {
    ASSERT_TRUE(lee_mdt_de(m, {reinterpret_cast<const unsigned char*>(entero.data()), entero.size()}));
    testsupport::write_file(ruta("x.mdt"), c.contenido);
    EXPECT_FALSE(lee_mdt(m, ruta("x.mdt"))) << c.que;
    EXPECT_TRUE(m.triangulos.empty()) << c.que;
    vexo::Point p{600, 400, 1};
    EXPECT_EQ(busca_triangulo(m, p, 0), -1) << c.que;
    EXPECT_EQ(p.z, 1);
  }
  EXPECT_FALSE(lee_mdt(m, ruta("no-existe.mdt")));
  EXPECT_FALSE(lee_mdt(m, dir.path()));
  // Trailing bytes (the boundary lines) are not read.
  testsupport::write_file(ruta("y.mdt"), entero + "LIMITE and whatever follows");
  EXPECT_TRUE(lee_mdt(m, ruta("y.mdt")));
}

TEST_F(LectorMdt, EmptyModelLoadsAndFindsNothing) {
  mdt::Model vacio;
  vacio.header.max_x = vacio.header.max_y = 100;
  mdt_prueba::escribe(ruta("v.mdt"), vacio);
  ASSERT_TRUE(lee_mdt(m, ruta("v.mdt")));
  vexo::Point p{50, 50, 3};
  EXPECT_EQ(busca_triangulo(m, p, 0), -1);
  EXPECT_EQ(p.z, 3);
  int32_t xyz[9];
  EXPECT_FALSE(dame_triangulo(m, 0, xyz));
}

TEST_F(LectorMdt, ModelFoundInAnotherCase) {
  mdt_prueba::escribe(ruta("Hoja.MDT"), plano());
  EXPECT_TRUE(lee_mdt(m, ruta("hoja.mdt")));
}

TEST_F(LectorMdt, DameMaxMinMdt) {
  mdt_prueba::escribe(ruta("m.mdt"), plano());
  int32_t v[4] = {1, 2, 3, 4};
  EXPECT_EQ(DameMaxMinMdt(ruta("falta.mdt").c_str(), &v[0], &v[1], &v[2], &v[3]), 1);
  EXPECT_EQ(std::vector<int32_t>(v, v + 4), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(DameMaxMinMdt(nullptr, &v[0], &v[1], &v[2], &v[3]), 1);
  EXPECT_EQ(DameMaxMinMdt(ruta("m.mdt").c_str(), &v[0], &v[1], &v[2], &v[3]), 0);
  EXPECT_EQ(std::vector<int32_t>(v, v + 4), (std::vector<int32_t>{0, -1000, 3000, 1000}));
}

}  // namespace
