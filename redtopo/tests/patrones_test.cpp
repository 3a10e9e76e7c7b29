/*
 * Tests the pattern grammar of compara_codigo through a table of pairs, then the search of
 * ListaPatrones over an entity's code and links, and last the loading of a list from a file. The
 * helpers cabecera, enlace and lista build the inputs of the search.
 */
#include "redtopo/patrones.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using redtopo::EnlacesQueCuentan;

struct CasoPatron {
  const char* codigo;
  const char* patron;
  int esperado;
};

class ComparaCodigo : public testing::TestWithParam<CasoPatron> {};

TEST_P(ComparaCodigo, SigueLaGramatica) {
  EXPECT_EQ(redtopo::compara_codigo(GetParam().codigo, GetParam().patron), GetParam().esperado)
      << GetParam().codigo << " ~ " << GetParam().patron;
}

// A star works on both sides: code 12* fits pattern 129 because the star is met at the third
// character. It does not stand for an empty rest, so 12 fails against 12*. After $ the text may
// lie anywhere but in one piece: 1234 holds 23, 243 does not.
INSTANTIATE_TEST_SUITE_P(
    Patrones, ComparaCodigo,
    testing::Values(CasoPatron{"123", "12*", 1}, CasoPatron{"12345", "12*", 1}, CasoPatron{"12", "12*", 0},
                    CasoPatron{"123", "1?3", 1}, CasoPatron{"1X3", "1?3", 1}, CasoPatron{"13", "1?3", 0},
                    CasoPatron{"1", "*", 1}, CasoPatron{"", "*", 0}, CasoPatron{"", "", 1},
                    CasoPatron{"1", "", 0}, CasoPatron{"1234", "$23", 1}, CasoPatron{"23", "$23", 1},
                    CasoPatron{"243", "$23", 0}, CasoPatron{"", "$", 1}, CasoPatron{"12*", "129", 1},
                    CasoPatron{"1234", "123", 0}, CasoPatron{"123", "1234", 0},
                    CasoPatron{"123", "1234567890", 0}));

vexo::Header cabecera(const char* codigo) {
  vexo::Header h;
  vexo::set_code(h, codigo);
  return h;
}

vexo::Link enlace(int16_t tabla, int32_t mslink, const char* codigo) {
  vexo::Link l;
  l.table = tabla;
  l.mslink = mslink;
  vexo::set_code(l, codigo);
  return l;
}

redtopo::ListaPatrones lista(std::initializer_list<const char*> entradas) {
  redtopo::ListaPatrones l;
  for (const char* e : entradas) l.anade(e);
  return l;
}

TEST(ListaPatrones, PrimeraEntradaQueCoincideConCodigoOEnlace) {
  // With kTablaPositiva, entry 500 fits the table 2 link, and being first it wins over ~12*, which
  // fits the entity's own code. With kTablaUno that link is left out and ~12* is the first to fit,
  // whose tilde turns clase to -1.
  const auto l = lista({"500", "~12*", "7"});
  const std::vector<vexo::Link> enlaces = {enlace(1, 0, "7"), enlace(2, 0, "500")};
  // The entry order decides, not the order of codes in the entity.
  const auto c = l.busca(cabecera("123"), enlaces, EnlacesQueCuentan::kTablaPositiva);
  EXPECT_EQ(c.posicion, 1);
  EXPECT_FALSE(c.tilde);
  EXPECT_EQ(c.clase(), 1);
  // Only table 1 links count for the line-network tool.
  const auto d = l.busca(cabecera("123"), enlaces, EnlacesQueCuentan::kTablaUno);
  EXPECT_EQ(d.posicion, 2);
  EXPECT_TRUE(d.tilde);
  EXPECT_EQ(d.clase(), -1);
}

TEST(ListaPatrones, EnlacesQueNoCuentan) {
  const auto l = lista({"500"});
  // Tables 0 and -3 are not positive, so these links are ignored although their code fits.
  const std::vector<vexo::Link> enlaces = {enlace(0, 0, "500"), enlace(-3, 0, "500")};
  EXPECT_FALSE(l.busca(cabecera("1"), enlaces, EnlacesQueCuentan::kTablaPositiva));
  const std::vector<vexo::Link> tabla_dos = {enlace(2, 9, "500")};
  EXPECT_TRUE(l.busca(cabecera("1"), tabla_dos, EnlacesQueCuentan::kTablaPositiva));
  EXPECT_FALSE(l.busca(cabecera("1"), tabla_dos, EnlacesQueCuentan::kTablaUno));
}

TEST(ListaPatrones, CodigoDeSeisCifrasEnEnlace) {
  // A full 6-character link code has no terminating zero in the record.
  const auto l = lista({"123456"});
  const std::vector<vexo::Link> enlaces = {enlace(1, 0, "123456")};
  EXPECT_EQ(l.busca(cabecera("9"), enlaces, EnlacesQueCuentan::kTablaUno).posicion, 1);
}

TEST(ListaPatrones, SinCoincidenciaLaMarcaEsLaDeLaUltimaEntrada) {
  // Neither entry fits 3, and busca overwrites the mark at each entry, so the result shows the
  // last one looked at.
  EXPECT_TRUE(lista({"1", "~2"}).busca(cabecera("3"), {}, EnlacesQueCuentan::kTablaUno).tilde);
  EXPECT_FALSE(lista({"~2", "1"}).busca(cabecera("3"), {}, EnlacesQueCuentan::kTablaUno).tilde);
}

TEST(ListaPatrones, LeeElPrimerCampoDeCadaLinea) {
  testsupport::TempDir dir;
  std::string texto = "100 borde\r\n\r\n   \r\n\"2 0\",x\r\n\t300\r\n12345678901 largo\r\n~$7";
  for (int i = 0; i < 600; ++i) texto += "\n" + std::to_string(i);
  testsupport::write_file(dir.file("lista.tab"), texto);
  redtopo::ListaPatrones l;
  // Five entries come from the first text, as blank lines give none, and 600 from the numbers:
  // 605.
  ASSERT_EQ(l.lee(dir.file("LISTA.TAB")), 605);
  EXPECT_EQ(l.entradas()[0], "100");
  EXPECT_EQ(l.entradas()[1], "2 0");
  EXPECT_EQ(l.entradas()[2], "\t300");  // the tab is part of the field
  EXPECT_EQ(l.entradas()[3], "12345678901");
  EXPECT_EQ(l.entradas()[4], "~$7");
  EXPECT_EQ(l.entradas().back(), "599");
}

TEST(ListaPatrones, ListaSinEntradasOIlegible) {
  testsupport::TempDir dir;
  testsupport::write_file(dir.file("blancos.tab"), "   \r\n , \r\n");
  redtopo::ListaPatrones l;
  // This entry must be gone after lee, which starts by emptying the list.
  l.anade("9");
  EXPECT_EQ(l.lee(dir.file("blancos.tab")), 0);
  EXPECT_TRUE(l.vacia());
  EXPECT_EQ(l.lee(dir.file("no_esta.tab")), 0);
}

}  // namespace
