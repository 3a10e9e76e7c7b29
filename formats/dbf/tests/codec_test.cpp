// dBASE codec: header and descriptor layout, descriptor blocks as readers
// meet them, field texts, and a table built with the codec as dbfdump reads it.
#include "dbf/codec.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "test_support.h"

namespace {

using testsupport::run_command;

// Encoding starts from bytes set to 0xEE, so a byte that encode_header leaves unwritten shows up
// in the zero check from byte 12 to the end. The record count 0x01020304 has four different bytes,
// which pins the little-endian order 4, 3, 2, 1.
TEST(DbfCodec, HeaderBytesAndRoundTrip) {
  const dbf::Header h{3, 126, 12, 13, 0x01020304, 97, 32};
  std::array<unsigned char, dbf::kHeaderSize> b;
  b.fill(0xEE);
  dbf::encode_header(h, b);
  // 97 and 32 are the header and record lengths, each a 16-bit word with its low byte first, hence
  // 97, 0, 32, 0.
  const std::array<unsigned char, 12> esperado{3, 126, 12, 13, 4, 3, 2, 1, 97, 0, 32, 0};
  EXPECT_TRUE(std::equal(esperado.begin(), esperado.end(), b.begin()));
  for (std::size_t i = 12; i < b.size(); ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(dbf::decode_header(b), h);
}

// Each case is encoded over 0xEE bytes, checked at its fixed offsets and decoded again. The
// expected name is kept apart from the input because names longer than 11 bytes do not survive the
// round trip.
TEST(DbfCodec, DescriptorBytesAndRoundTrip) {
  struct Caso {
    dbf::Field campo;
    std::string nombre_leido;
  };
  const Caso casos[] = {
      {{"NOMBRE", 'C', 20, 0}, "NOMBRE"},
      {{"IMPORTE", 'F', 15, 3}, "IMPORTE"},
      // A name of 11 bytes fills the field with no zero; a longer one is cut.
      {{"ABCDEFGHIJK", 'N', 11, 0}, "ABCDEFGHIJK"},
      {{"ABCDEFGHIJKLMN", 'L', 1, 0}, "ABCDEFGHIJK"},
  };
  for (const Caso& c : casos) {
    std::array<unsigned char, dbf::kDescriptorSize> b;
    b.fill(0xEE);
    dbf::encode_field(c.campo, b);
    EXPECT_EQ(b[11], static_cast<unsigned char>(c.campo.type));
    EXPECT_EQ(b[16], c.campo.length);
    EXPECT_EQ(b[17], c.campo.decimals);
    // Bytes 12 to 15 lie between the type and the length and must be cleared, not left as they
    // were.
    for (std::size_t i : {12u, 13u, 14u, 15u}) EXPECT_EQ(b[i], 0);
    for (std::size_t i = 18; i < b.size(); ++i) EXPECT_EQ(b[i], 0);
    const dbf::Field leido = dbf::decode_field(b);
    EXPECT_EQ(leido.name, c.nombre_leido);
    EXPECT_EQ(leido.type, c.campo.type);
    EXPECT_EQ(leido.length, c.campo.length);
    EXPECT_EQ(leido.decimals, c.campo.decimals);
  }
}

TEST(DbfCodec, DescriptorBlockEndsAtTerminatorOrAtLastWholeDescriptor) {
  // Room for two whole descriptors and the terminator byte after them.
  std::vector<unsigned char> bloque(2 * dbf::kDescriptorSize + 1, 0);
  dbf::encode_field({"A", 'C', 5, 0}, std::span(bloque).first<dbf::kDescriptorSize>());
  dbf::encode_field({"B", 'N', 6, 0}, std::span(bloque).subspan(dbf::kDescriptorSize).first<dbf::kDescriptorSize>());
  bloque.back() = dbf::kTerminator;
  EXPECT_EQ(dbf::decode_fields(bloque).size(), 2u);
  // A terminator in place of the second descriptor ends the list there.
  auto corto = bloque;
  // This overwrites the first byte of the name "B", the place where a reader decides whether
  // another descriptor follows.
  corto[dbf::kDescriptorSize] = dbf::kTerminator;
  EXPECT_EQ(dbf::decode_fields(corto).size(), 1u);
  // A block cut inside a descriptor keeps only the whole ones.
  EXPECT_EQ(dbf::decode_fields(std::span(bloque).first(dbf::kDescriptorSize + 10)).size(), 1u);
  EXPECT_TRUE(dbf::decode_fields({}).empty());
}

TEST(DbfCodec, LengthsAndFieldTexts) {
  const dbf::Field campos[] = {{"NOMBRE", 'C', 20, 0}, {"CUENTA", 'N', 11, 0}};
  EXPECT_EQ(dbf::header_length(2), 97u);
  // One flag byte plus the field widths: 1 + 20 + 11 = 32.
  EXPECT_EQ(dbf::record_length(campos), 32u);
  EXPECT_EQ(dbf::fit_value("42", 11), "42         ");
  EXPECT_EQ(dbf::fit_value("demasiado largo", 9), "demasiado");
  EXPECT_EQ(dbf::fit_value("", 3), "   ");
}

// A table of two fields and three rows put together from the codec's pieces,
// as an independent reader sees it.
TEST(DbfCodec, TableReadByDbfdump) {
  // Without dbfdump the test fails here; it is not skipped.
  ASSERT_TRUE(testsupport::have_program("dbfdump"));
  const std::vector<dbf::Field> campos{{"NOMBRE", 'C', 20, 0}, {"CUENTA", 'N', 11, 0}};
  // The record count of 3 has to match the rows in filas below.
  const dbf::Header h{3, 126, 12, 13, 3, static_cast<uint16_t>(dbf::header_length(campos.size())),
                      static_cast<uint16_t>(dbf::record_length(campos))};
  std::string bytes(dbf::kHeaderSize, '\0');
  // first<>() turns the run-time sized span into the fixed-size one that the encoder takes.
  dbf::encode_header(h, std::span(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size())
                            .first<dbf::kHeaderSize>());
  for (const dbf::Field& f : campos) {
    std::string d(dbf::kDescriptorSize, '\0');
    dbf::encode_field(f, std::span(reinterpret_cast<unsigned char*>(d.data()), d.size())
                             .first<dbf::kDescriptorSize>());
    bytes += d;
  }
  bytes += static_cast<char>(dbf::kTerminator);
  ASSERT_EQ(bytes.size(), 97u);
  // The literal is split after \xF1 because the following "a" is a hex digit and would be read as
  // part of the escape. The second name has more than 20 characters, to show the cut.
  const char* filas[3][2] = {{"Pe\xF1" "a", "42"}, {"un texto mas largo que veinte", "-7"}, {"", "0"}};
  for (const auto& fila : filas) {
    std::string registro(1, dbf::kFlagLive);
    registro += dbf::fit_value(fila[0], 20);
    registro += dbf::fit_value(fila[1], 11);
    // A record of another size would shift each later one, since readers find records by
    // multiplying the record length.
    ASSERT_EQ(registro.size(), 32u);
    bytes += registro;
  }
  bytes += static_cast<char>(dbf::kEndOfFile);
  testsupport::TempDir dir;
  const std::string ruta = dir.file("tabla.dbf");
  testsupport::write_file(ruta, bytes);

  const auto cab = run_command({"dbfdump", "-h", ruta});
  ASSERT_EQ(cab.status, 0) << cab.output;
  EXPECT_NE(cab.output.find("Field 0: Type=C/String, Title=`NOMBRE', Width=20, Decimals=0"), std::string::npos)
      << cab.output;
  EXPECT_NE(cab.output.find("Field 1: Type=N/Double, Title=`CUENTA', Width=11, Decimals=0"), std::string::npos)
      << cab.output;
  const auto r = run_command({"dbfdump", "-m", ruta});
  ASSERT_EQ(r.status, 0) << r.output;
  // dbfdump counts records from 0, so three rows end at "Record: 2", and a "Record: 3" would mean
  // that the end was missed.
  EXPECT_NE(r.output.find("Record: 2"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("Record: 3"), std::string::npos) << r.output;
  // Four bytes and sixteen spaces fill the width of 20, and the byte 0xF1 comes through unchanged.
  EXPECT_NE(r.output.find("NOMBRE: Pe\xF1" "a                \n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("NOMBRE: un texto mas largo q\n"), std::string::npos) << r.output;
  // fit_value stores the number at the left of its field; dbfdump parses it and prints it aligned
  // to the right.
  EXPECT_NE(r.output.find("CUENTA:          42"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("CUENTA:          -7"), std::string::npos) << r.output;
}

}  // namespace
