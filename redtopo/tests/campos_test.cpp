/*
 * Tests the field splitter on single lines, at its limit of 127 fields, and through
 * lee_lineas_con_campos on a file. The short single-line cases sit in a table run by one
 * parameterised test; the others build their input in code.
 */
#include "redtopo/campos.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using Campos = std::vector<std::string>;

struct CasoCampos {
  const char* nombre;
  std::string linea;
  Campos esperados;
};

class SeparaCampos : public testing::TestWithParam<CasoCampos> {};

TEST_P(SeparaCampos, DaLosCamposDeLaLinea) {
  EXPECT_EQ(redtopo::separa_campos(GetParam().linea), GetParam().esperados);
}

// The tab case shows that the default rules leave tabs inside a field, and the carriage return
// case that separa_campos itself does not strip one.
INSTANTIATE_TEST_SUITE_P(
    Lineas, SeparaCampos,
    testing::Values(
        CasoCampos{"separadores", "10 20,30\n", {"10", "20", "30"}},
        CasoCampos{"tabulador_no_separa", "10\t20 30", {"10\t20", "30"}},
        CasoCampos{"rachas_sin_campos_vacios", ",,  10,,20  ", {"10", "20"}},
        CasoCampos{"comillas_guardan_separadores", "\"a b,c\" 7", {"a b,c", "7"}},
        CasoCampos{"comillas_vacias", "\"\" 7", {"", "7"}},
        CasoCampos{"comilla_parte_palabra", "ab\"cd\"ef", {"ab", "cd", "ef"}},
        CasoCampos{"comilla_sin_cerrar", "1 \"a, b", {"1", "a, b"}},
        CasoCampos{"linea_en_blanco", "   ", {}},
        CasoCampos{"retorno_de_carro_es_caracter", "12\r", {"12\r"}}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(SeparaCampos, ElCampo127LlegaAlFinDeLaLinea) {
  std::string linea;
  // Numbers 1 to 130 with a space after each, so field 127 takes the last four together with the
  // trailing space.
  for (int i = 1; i <= 130; ++i) linea += std::to_string(i) + " ";
  const Campos campos = redtopo::separa_campos(linea);
  ASSERT_EQ(campos.size(), 127u);
  EXPECT_EQ(campos[125], "126");
  EXPECT_EQ(campos[126], "127 128 129 130 ");
}

TEST(SeparaCampos, ElCampo127EntreComillasTerminaEnSuComilla) {
  std::string linea;
  for (int i = 1; i <= 126; ++i) linea += "x ";
  linea += "\"a b\" c d";
  const Campos campos = redtopo::separa_campos(linea);
  ASSERT_EQ(campos.size(), 127u);
  EXPECT_EQ(campos[126], "a b");
}

TEST(LeeLineasConCampos, LeeLfYCrLfYLaUltimaLineaSinFin) {
  testsupport::TempDir dir;
  testsupport::write_file(dir.file("l.txt"), "1 a\r\n\r\n2\tb\n3");
  std::vector<Campos> lineas;
  // The name is given in capitals though the file was written in small letters: opening must find
  // it anyway.
  ASSERT_TRUE(redtopo::lee_lineas_con_campos(dir.file("L.TXT"),
                                             [&](const Campos& c) { lineas.push_back(c); }));
  // The carriage returns are gone here, so the line reader removed them before the split.
  EXPECT_EQ(lineas, (std::vector<Campos>{{"1", "a"}, {}, {"2\tb"}, {"3"}}));
  EXPECT_FALSE(redtopo::lee_lineas_con_campos(dir.file("no.txt"), [](const Campos&) {}));
}

}  // namespace
