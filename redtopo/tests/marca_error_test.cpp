/*
 * Tests the error mark first as a record built by registro_marca, once per type, and then as bytes
 * that escribe_marca appends to a file and read_records reads back.
 */
#include "redtopo/marca_error.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using vexo::Point;

struct CasoMarca {
  int tipo;
  const char* codigo;
  std::vector<Point> puntos;
};

class RegistroMarca : public testing::TestWithParam<CasoMarca> {};

TEST_P(RegistroMarca, CuadradoDeSuTipoConUnEnlace) {
  const CasoMarca& c = GetParam();
  vexo::Record r;
  // The fields are x, y, the z of the centre, the z of the corners, table, mslink and type; with a
  // half side of 10 the square runs from 90 to 110.
  ASSERT_TRUE(redtopo::registro_marca({100, 100, 7, 3, 12, 4096, c.tipo}, 10, r));
  EXPECT_EQ(r.header.kind, 'C');
  EXPECT_EQ(r.header.status, '=');
  EXPECT_EQ(vexo::code_text(r.header), c.codigo);
  EXPECT_EQ(r.header.point_count, 6);
  EXPECT_EQ(r.points, c.puntos);
  EXPECT_EQ(r.header.extents, (vexo::Extents{90, 90, 3, 110, 110, 7}));
  // Unlike a line from escribe_entidad, a mark gets no date: the three words stay at zero.
  EXPECT_EQ(r.header.words[0], 0);
  EXPECT_EQ(r.header.words[1], 0);
  EXPECT_EQ(r.header.words[2], 0);
  ASSERT_EQ(r.header.link_count, 1);
  ASSERT_EQ(r.links.size(), 1u);
  EXPECT_EQ(r.links[0].table, 12);
  EXPECT_EQ(r.links[0].mslink, 4096);
  EXPECT_TRUE(vexo::link_code_empty(r.links[0]));
}

// Centre at z 7, corners at z 3, clockwise from the top-left, top-right or
// bottom-right corner.
INSTANTIATE_TEST_SUITE_P(
    Tipos, RegistroMarca,
    testing::Values(
        CasoMarca{0, "ERROR1",
                  {{100, 100, 7}, {90, 110, 3}, {110, 110, 3}, {110, 90, 3}, {90, 90, 3}, {100, 100, 7}}},
        CasoMarca{1, "ERROR2",
                  {{100, 100, 7}, {110, 110, 3}, {110, 90, 3}, {90, 90, 3}, {90, 110, 3}, {100, 100, 7}}},
        CasoMarca{2, "ERROR3",
                  {{100, 100, 7}, {110, 90, 3}, {90, 90, 3}, {90, 110, 3}, {110, 110, 3}, {100, 100, 7}}}));

TEST(EscribeMarca, AnadeAlFinalYRechazaTiposDesconocidos) {
  testsupport::TempDir dir;
  const std::string ruta = dir.file("err.bin");
  const int fd = ::open(ruta.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(redtopo::escribe_marca(fd, {1, 2, 3, 3, 0, 0, 0}, 5));
  EXPECT_TRUE(redtopo::escribe_marca(fd, {4, 5, 6, 6, 0, 9, 2}, 5));
  // Type 3 is one past the last row of corners, so nothing may be written.
  EXPECT_FALSE(redtopo::escribe_marca(fd, {4, 5, 6, 6, 0, 9, 3}, 5));
  ::close(fd);
  const std::string datos = testsupport::read_file(ruta);
  vexo::LoadEnd fin;
  const auto r = vexo::read_records({reinterpret_cast<const unsigned char*>(datos.data()), datos.size()}, &fin);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_FALSE(fin.damaged());
  EXPECT_EQ(vexo::code_text(r[0].header), "ERROR1");
  EXPECT_EQ(vexo::code_text(r[1].header), "ERROR3");
  EXPECT_EQ(r[1].links[0].mslink, 9);
  // Two records of header 48, six points of 12 and one link of 12 make 264 bytes; a third record
  // would show here.
  EXPECT_EQ(datos.size(), 2 * (48 + 6 * 12 + 12));
}

}  // namespace
