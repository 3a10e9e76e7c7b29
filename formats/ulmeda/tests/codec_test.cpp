// The Ulmeda.TAB codec: rows, the header, the first row of a code, files.
#include "ulmeda/codec.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

TEST(Ulmeda, RowsByTheirFields) {
  // Goes between the code and field 11: it fills fields 1 to 10, and its last tab opens field 11.
  const std::string doce = "\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t";
  struct Caso {
    std::string linea;
    std::optional<std::string> codigo;  // nothing: the row is skipped
    std::optional<int32_t> tipo;
  };
  // A blank field 11 gives 0, while a missing one gives nothing. 99999999999 needs a 64-bit long
  // to wrap to 1215752191; a 32-bit one would stop at its limit first.
  const Caso casos[] = {
      {" 020102 " + doce + "4\t3-D\tNulo\tCasa", "020102", 4},
      {"5" + doce + "-7x", "5", -7},
      {"5" + doce + " ", "5", 0},
      {"5" + doce + "99999999999", "5", static_cast<int32_t>(int64_t{99999999999} & 0xFFFFFFFF)},
      {"5\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10", "5", std::nullopt},  // 11 fields
      {"5 6\t", "5 6", std::nullopt},
      {"   " + doce + "4", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const Caso& c : casos) {
    const auto fila = ulmeda::decode_row(c.linea);
    ASSERT_EQ(fila.has_value(), c.codigo.has_value()) << c.linea;
    if (!fila) continue;
    EXPECT_EQ(fila->codigo, *c.codigo) << c.linea;
    EXPECT_EQ(fila->tipo_grafico, c.tipo) << c.linea;
  }
}

TEST(Ulmeda, AFileSkipsItsHeaderAndKeepsTheFirstRowOfACode) {
  testsupport::TempDir dir;
  const std::string f = "\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t";
  // 020102 and 20102 are one code number, so the 3 must outlast the 4. The empty line is skipped
  // for its blank code, not listed as malformed.
  testsupport::write_file(dir.file("Ulmeda.TAB"), "1" + f + "9\r\n020102" + f + "3\r\n20102" + f + "4\r\n7\tcorta\r\n"
                                                  "\r\n8" + f + "2");
  ulmeda::Tabla tabla;
  ASSERT_TRUE(tabla.carga(dir.file("Ulmeda.TAB")));
  // This line has all 12 fields, so it would be found if it were read as a row.
  EXPECT_FALSE(tabla.tiene("1"));  // the header line
  EXPECT_EQ(tabla.tipo_grafico("20102"), 3);
  EXPECT_EQ(tabla.tipo_grafico("0020102"), 3);
  EXPECT_TRUE(tabla.tiene("7"));
  EXPECT_EQ(tabla.tipo_grafico("7"), std::nullopt);
  EXPECT_EQ(tabla.tipo_grafico("8"), 2);  // a last line without its end
  // The expected text has no CR: the line end is gone before the row is kept.
  EXPECT_EQ(tabla.malformadas(), std::vector<std::string>{"7\tcorta"});
  EXPECT_FALSE(ulmeda::Tabla().carga(dir.file("falta.TAB")));
}

}  // namespace
