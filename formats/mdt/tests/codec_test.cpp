/*
 * Checks the terrain-model codec against bytes laid out by hand and against its own decoder.
 * un_triangulo and un_triangulo_a_mano describe one model twice, as structs and as raw bytes, so a
 * change to one needs the same change in the other. Several tests then cut or patch encoded bytes
 * to see how Reader and the decoders respond. The vexo codec supplies a boundary line, to show
 * that Reader stops where such lines start.
 */
#include "mdt/codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "vexo/codec.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Written with its own shifts and not with the helpers in mdt::detail, so a byte-order mistake
// there cannot also slip into the expected bytes.
void push_i32(Bytes& b, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(u >> (8 * i)));
}

// A freshly built model of one triangle over three vertices, no break line.
mdt::Model un_triangulo() {
  mdt::Model m;
  m.header.min_x = 1000;
  m.header.min_y = 2000;
  m.header.min_z = -50;
  m.header.max_x = 1400;
  m.header.max_y = 2300;
  m.header.max_z = 75;
  // The x extent of the only triangle, 1400 - 1000; its y extent of 300 plays no part.
  m.header.max_distancia = 400;
  mdt::set_code(m.header.code, "TRIANG");
  m.vertices = {{1000, 2000, -50}, {1400, 2000, 10}, {1000, 2300, 75}};
  mdt::Triangle t;
  // Vertex numbers start at 1. The order 1, 3, 2 runs clockwise with y upwards, and the codec
  // stores it as given.
  t.vertex[0] = 1;
  t.vertex[1] = 3;
  t.vertex[2] = 2;
  m.triangles = {t};
  return m;
}

// The same file written out by hand, field by field.
Bytes un_triangulo_a_mano() {
  Bytes b = {'R', 'E', 'L', 'V', 'O', '0', '0', '3', 0};
  // The six bounds, then the largest x extent 400, kind 0 and no new points.
  for (int32_t v : {1000, 2000, -50, 1400, 2300, 75, 400, 0, 0}) push_i32(b, v);
  for (unsigned char c : {'T', 'R', 'I', 'A', 'N', 'G', '\0'}) b.push_back(c);
  push_i32(b, 3);
  for (int32_t v : {1000, 2000, -50, 1400, 2000, 10, 1000, 2300, 75}) push_i32(b, v);
  // With no code records that section is just its zero count; the next word is the count of
  // triangles.
  push_i32(b, 0);
  push_i32(b, 1);
  for (int32_t v : {1, 3, 2, -1, -1, -1}) push_i32(b, v);
  return b;
}

TEST(CodecMdt, UnTrianguloByteAByteConSuLimite) {
  Bytes b;
  mdt::encode_model(un_triangulo(), b);
  const Bytes esperado = un_triangulo_a_mano();
  // 124 bytes in all. Checked first, so that a slip in the handwritten bytes shows up as a wrong
  // size before the contents are compared.
  ASSERT_EQ(esperado.size(), 52u + 4 + 36 + 4 + 4 + 24);
  EXPECT_EQ(b, esperado);

  // The boundary line follows as a drawing-file record; the reader stops
  // where it starts.
  vexo::Record limite;
  vexo::set_code(limite.header, "LIMITE");
  limite.points = {{1000, 2000, -50}, {1400, 2000, 10}, {1000, 2300, 75}, {1000, 2000, -50}};
  limite.header.point_count = 4;
  limite.header.extents = vexo::point_extents(limite.points);
  vexo::encode_record(limite, b);

  // The reader keeps a view of b, so b must not grow from here on.
  mdt::Reader r(b);
  mdt::Model leido;
  ASSERT_EQ(r.model(leido), mdt::Reader::Result::kRead);
  EXPECT_EQ(r.position(), esperado.size());
  EXPECT_TRUE(mdt::has_magic(b));
  const mdt::Model m = un_triangulo();
  EXPECT_EQ(leido.header, m.header);
  EXPECT_EQ(leido.vertices, m.vertices);
  EXPECT_TRUE(leido.codes.empty());
  EXPECT_EQ(leido.triangles, m.triangles);

  // position() is 124 here, so the rest begins with the first byte of the boundary line.
  const auto resto = std::span<const unsigned char>(b).subspan(r.position());
  const auto lineas = vexo::read_records(resto);
  ASSERT_EQ(lineas.size(), 1u);
  EXPECT_EQ(vexo::code_text(lineas[0].header), "LIMITE");
  EXPECT_EQ(lineas[0].points, limite.points);
}

TEST(CodecMdt, CamposDeCodigoCortadosYRellenosDeCeros) {
  struct Caso {
    const char* codigo;
    const char bytes[7];
  };
  const Caso casos[] = {
      {"TRIANG", {'T', 'R', 'I', 'A', 'N', 'G', 0}},
      {"CURVAMAESTRA", {'C', 'U', 'R', 'V', 'A', 'M', 0}},
      {"ABCDEFG", {'A', 'B', 'C', 'D', 'E', 'F', 0}},
      {"AB", {'A', 'B', 0, 0, 0, 0, 0}},
      {"", {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.codigo);
    mdt::Model m;
    mdt::set_code(m.header.code, c.codigo);
    mdt::CodeRecord registro;
    mdt::set_code(registro.code, c.codigo);
    m.codes = {registro};
    Bytes b;
    mdt::encode_model(m, b);
    // 76 bytes: the vertex and triangle sections are bare counts, and the single code record takes
    // 12.
    ASSERT_EQ(b.size(), 52u + 4 + 4 + 12 + 4);
    EXPECT_EQ(0, std::memcmp(b.data() + 45, c.bytes, 7));
    // Skips the header, the zero vertex count and the count of code records, which puts the record
    // at byte 60.
    const unsigned char* r = b.data() + 52 + 4 + 4;
    EXPECT_EQ(r[0], 'C');
    EXPECT_EQ(r[1], '=');
    EXPECT_EQ(0, std::memcmp(r + 2, c.bytes, 7));
    EXPECT_EQ(r[9], 0);
    EXPECT_EQ(r[10], 0);
    EXPECT_EQ(r[11], 0);

    mdt::Model leido;
    mdt::Reader lector(b);
    ASSERT_EQ(lector.model(leido), mdt::Reader::Result::kRead);
    // substr returns the whole string when it has fewer than six characters, so the short and
    // empty codes need no case of their own.
    EXPECT_EQ(mdt::code_text(leido.header.code), std::string(c.codigo).substr(0, 6));
    ASSERT_EQ(leido.codes.size(), 1u);
    EXPECT_EQ(mdt::code_text(leido.codes[0].code), std::string(c.codigo).substr(0, 6));
  }
}

// A field filled to its seventh byte, or junk after the zero, reads as at
// most the six characters before the first zero.
TEST(CodecMdt, CodigoLeidoHastaSuCeroYSeisCaracteres) {
  Bytes b = un_triangulo_a_mano();
  const char lleno[7] = {'A', 'B', 'C', 'D', 'E', 'F', 'G'};
  std::memcpy(b.data() + 45, lleno, 7);
  mdt::Header h;
  mdt::decode_header(b.data(), h);
  EXPECT_EQ(mdt::code_text(h.code), "ABCDEF");
  // Y and Z stand behind the first zero, so they must be lost on decoding.
  const char basura[7] = {'X', 0, 'Y', 'Z', 0, 0, 0};
  std::memcpy(b.data() + 45, basura, 7);
  mdt::decode_header(b.data(), h);
  EXPECT_EQ(mdt::code_text(h.code), "X");
  Bytes de_nuevo(mdt::kHeaderSize);
  // Writing the decoded header again must give X and six zeros, which shows that the junk is not
  // carried into a new file.
  mdt::encode_header(h, de_nuevo.data());
  EXPECT_EQ(0, std::memcmp(de_nuevo.data() + 45, "X\0\0\0\0\0\0", 7));
}

TEST(CodecMdt, ValoresExtremosYCodigosDeRuptura) {
  mdt::Model m;
  // The values follow the order of the members: minima, maxima, largest x extent, kind, new points
  // and an empty code.
  m.header = {INT32_MIN, -1, INT32_MIN, INT32_MAX, 0, INT32_MAX, INT32_MAX, mdt::kKindVolume, 7, {}};
  m.vertices = {{INT32_MIN, INT32_MAX, -1}, {0, 0, 0}, {-5, 6, -7}};
  mdt::CodeRecord c;
  mdt::set_code(c.code, "CURVA");
  // Enough records for index 299 to exist. It does not fit in one byte, and 254 does not fit in a
  // signed one, so break codes narrowed to 8 bits would not come back equal.
  for (int i = 0; i < 300; ++i) m.codes.push_back(c);
  mdt::Triangle t;
  t.vertex[0] = 3;
  t.vertex[1] = 1;
  t.vertex[2] = 2;
  t.code[0] = 299;
  t.code[1] = -1;
  t.code[2] = 254;
  m.triangles = {t, t};
  Bytes b;
  mdt::encode_model(m, b);
  mdt::Model leido;
  mdt::Reader r(b);
  ASSERT_EQ(r.model(leido), mdt::Reader::Result::kRead);
  EXPECT_EQ(r.position(), b.size());
  EXPECT_EQ(leido.header, m.header);
  EXPECT_EQ(leido.vertices, m.vertices);
  EXPECT_EQ(leido.codes, m.codes);
  EXPECT_EQ(leido.triangles, m.triangles);
}

// Every prefix of a file cut inside a section is a short read.
TEST(CodecMdt, CualquierLecturaCortadaFalla) {
  mdt::Model m = un_triangulo();
  mdt::CodeRecord c;
  mdt::set_code(c.code, "RIO");
  // Two code records and two triangles make some cuts fall between the items of a section and not
  // only inside one.
  m.codes = {c, c};
  m.triangles.push_back(m.triangles[0]);
  Bytes b;
  mdt::encode_model(m, b);
  // The lengths run from 0 to one byte short of the whole model, which alone would be read in
  // full.
  for (std::size_t n = 0; n < b.size(); ++n) {
    SCOPED_TRACE(n);
    mdt::Reader r(std::span<const unsigned char>(b.data(), n));
    mdt::Model leido;
    EXPECT_EQ(r.model(leido), mdt::Reader::Result::kShort);
    // A short read leaves the position at the end of the data it was given, wherever in the item
    // the cut fell.
    EXPECT_EQ(r.position(), n);
  }
}

// The triangles one at a time are those of the section; a reader stops
// them where it asks, and a file cut inside the section passes none.
TEST(CodecMdt, TriangulosUnoAUnoComoLaSeccion) {
  mdt::Model m = un_triangulo();
  // Each copy gets a different first vertex and break code, so the four triangles are all distinct
  // and a repeated or misplaced one would be noticed.
  for (int32_t k = 0; k < 3; ++k) {
    mdt::Triangle t = m.triangles[0];
    t.vertex[0] = 3 - k;
    t.code[k] = k;
    m.triangles.push_back(t);
  }
  Bytes b;
  mdt::encode_model(m, b);
  // Offset of the triangle count. The cuts start here, so the header, vertices and codes before it
  // are whole and can be asserted as read.
  const std::size_t seccion = b.size() - 4 - m.triangles.size() * mdt::kTriangleSize;
  for (const std::size_t parar : {std::size_t{0}, std::size_t{2}, m.triangles.size()}) {
    for (std::size_t n = seccion; n <= b.size(); ++n) {
      SCOPED_TRACE(std::to_string(parar) + " " + std::to_string(n));
      mdt::Reader r(std::span<const unsigned char>(b.data(), n));
      mdt::Header h;
      std::vector<mdt::Vertex> v;
      std::vector<mdt::CodeRecord> c;
      ASSERT_EQ(r.header(h), mdt::Reader::Result::kRead);
      ASSERT_EQ(r.vertices(v), mdt::Reader::Result::kRead);
      ASSERT_EQ(r.codes(c), mdt::Reader::Result::kRead);
      // A count the file does not hold: if it is still there afterwards, start was not called.
      uint32_t cuenta = UINT32_MAX;
      std::vector<mdt::Triangle> pasados;
      const auto leido = r.triangles([&](uint32_t t) { cuenta = t; },
                                     [&](const mdt::Triangle& t) {
                                       pasados.push_back(t);
                                       // Turns false once `parar` triangles have been taken, which
                                       // ends the loop in Reader::triangles.
                                       return pasados.size() < parar;
                                     });
      if (n < b.size()) {
        EXPECT_EQ(leido, mdt::Reader::Result::kShort);
        EXPECT_EQ(cuenta, UINT32_MAX);
        EXPECT_TRUE(pasados.empty());
        continue;
      }
      // Stopping early is still a full read, because the whole section was found to be present
      // before the first triangle was passed.
      EXPECT_EQ(leido, mdt::Reader::Result::kRead);
      EXPECT_EQ(cuenta, m.triangles.size());
      // take sees a triangle before it can refuse more, so even `parar` 0 receives one.
      const std::size_t esperados = std::max<std::size_t>(1, parar);
      EXPECT_EQ(pasados, std::vector<mdt::Triangle>(m.triangles.begin(), m.triangles.begin() + esperados));
    }
  }
}

// A count far beyond the data is refused before anything is allocated.
TEST(CodecMdt, CuentasEnormesNoReservanMemoria) {
  for (std::size_t seccion = 0; seccion < 3; ++seccion) {
    SCOPED_TRACE(seccion);
    Bytes b(mdt::kHeaderSize);
    mdt::encode_header(mdt::Header{}, b.data());
    // -1 is stored as FF FF FF FF and read as a count of 4294967295. The counts before it are 0,
    // so the refusal comes in the section under test.
    for (std::size_t s = 0; s < 3; ++s) push_i32(b, s == seccion ? -1 : 0);
    mdt::Reader r(b);
    mdt::Model leido;
    EXPECT_EQ(r.model(leido), mdt::Reader::Result::kShort);
    EXPECT_TRUE(leido.vertices.empty() && leido.codes.empty() && leido.triangles.empty());
  }
}

TEST(CodecMdt, NumerosDeVerticeDentroDeUnoAN) {
  struct Caso {
    int32_t a, b, c;
    bool valido;
  };
  // With three vertices, 1 and 3 are the limits and 0 and 4 fall just outside. Repeated numbers
  // pass, since only the range is checked, and the negative ones would look huge if compared as
  // unsigned.
  const Caso casos[] = {
      {1, 2, 3, true}, {3, 3, 3, true}, {0, 1, 2, false},
      {1, 2, 4, false}, {-1, 2, 3, false}, {1, INT32_MIN, 3, false},
  };
  for (const Caso& c : casos) {
    mdt::Triangle t;
    t.vertex[0] = c.a;
    t.vertex[1] = c.b;
    t.vertex[2] = c.c;
    EXPECT_EQ(mdt::vertices_in_range(t, 3), c.valido) << c.a << " " << c.b << " " << c.c;
  }
}

// The magic is reported, not required, by the header decode.
TEST(CodecMdt, LaMagiaSeInformaSinExigirse) {
  Bytes b = un_triangulo_a_mano();
  // Byte 7 is the last digit of the magic, so RELVO003 becomes RELVO004.
  b[7] = '4';
  EXPECT_FALSE(mdt::has_magic(b));
  // Eight bytes are one fewer than kMagicSize, so the length alone is enough to refuse them.
  EXPECT_FALSE(mdt::has_magic(std::span<const unsigned char>(b.data(), 8)));
  mdt::Reader r(b);
  mdt::Model leido;
  EXPECT_EQ(r.model(leido), mdt::Reader::Result::kRead);
  EXPECT_EQ(leido.header, un_triangulo().header);
}

}  // namespace
