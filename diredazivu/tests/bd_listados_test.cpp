// The code listing (BinInfo) and the link listing (ListaAtributos).
#include <gtest/gtest.h>

#include <filesystem>

#include "bd/listados.h"
#include "bd_prueba.h"

namespace {

using bd_prueba::Trabajo;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Main codes, a secondary code, a code with leading zeros, a code only in a
// deleted record, codes listed twice in the catalogue and one without
// description, one not in the catalogue.
const char kDibujo[] = R"(
record code="1234"
  point 0 0 0
end
record code="001234"
  point 1 1 0
end
record code="77"
  point 2 2 0
  link 1 0 "700"
end
record status=" " code="500"
  point 3 3 0
end
record code="99"
  point 4 4 0
end
record kind=T code="8"
  point 5 5 0
  text "ocho"
end
record code="77"
  point 6 6 0
  link 20 5 ""
end
)";

TEST(BinInfo, ListsTheCataloguesCodesFoundInLiveEntities) {
  Trabajo t;
  t.dibuja(kDibujo);
  EXPECT_EQ(BinInfo(t.dibujo.c_str(), t.modelo.c_str()), 0);
  EXPECT_EQ(t.lee("H1001.inf"),
            "1234   Edificio\r\n"
            "700   R\xC3\xB3tulo de calle\r\n"
            "99   Repetido uno\r\n"
            "99   Repetido dos\r\n"
            "8   \r\n");
}

// Two listings at once, each of a job of its own with a catalogue of
// thousands of codes, write what each writes alone: every field's text
// belongs to the call that reads it.
TEST(BinInfoHilos, TwoListingsAtOnceEachWriteWhatTheyWriteAlone) {
  Trabajo trabajos[2];
  std::string solo[2];
  int32_t estados[2] = {-1, -1};
  for (int k = 0; k < 2; ++k) {
    std::string dibujo, filas = "INSERT INTO Catalogo (MSLINK, Descripcion) VALUES ";
    for (int c = 0; c < 3000; ++c) {
      const int codigo = 100000 * (k + 1) + c;
      dibujo += "record code=\"" + std::to_string(codigo) + "\"\n  point " + std::to_string(c) + " 0 0\nend\n";
      filas += (c == 0 ? "(" : ", (") + std::to_string(codigo) + ", 'Codigo " + std::to_string(codigo) + "')";
    }
    trabajos[k].dibuja(dibujo);
    jet_fixtures::execute(trabajos[k].modelo, {filas});
    ASSERT_EQ(BinInfo(trabajos[k].dibujo.c_str(), trabajos[k].modelo.c_str()), 0);
    solo[k] = trabajos[k].lee("H1001.inf");
  }
  for (int vuelta = 0; vuelta < 20 && !HasFailure(); ++vuelta) {
    SCOPED_TRACE(vuelta);
    testsupport::run_at_once({[&] { estados[0] = BinInfo(trabajos[0].dibujo.c_str(), trabajos[0].modelo.c_str()); },
                              [&] { estados[1] = BinInfo(trabajos[1].dibujo.c_str(), trabajos[1].modelo.c_str()); }});
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(estados[k], 0);
      EXPECT_TRUE(trabajos[k].lee("H1001.inf") == solo[k]) << k;
    }
  }
}

TEST(BinInfo, ADrawingWithoutCatalogueCodesGivesAnEmptyListing) {
  Trabajo t;
  t.dibuja("record code=\"77\"\n point 0 0 0\nend\n");
  testsupport::write_file(t.dir.file("H1001.inf"), "viejo\n");
  EXPECT_EQ(BinInfo(t.dibujo.c_str(), t.modelo.c_str()), 0);
  EXPECT_EQ(t.lee("H1001.inf"), "");
}

TEST(BinInfo, FailuresLeaveTheirLineAlone) {
  Trabajo t;
  t.dibuja(kDibujo);
  const std::string falta = t.dir.file("falta.bin");
  const std::string sin_bd = t.dir.file("falta.mdb");
  struct Caso {
    std::string dibujo;
    std::string modelo;
    int resultado;
    std::string listado;  // name of the listing
    std::string linea;
  };
  const Caso casos[] = {
      {falta, t.modelo, 1, "falta.inf", "ERRO: No se puede abrir el archivo... " + falta + "\r\n"},
      {t.dibujo, sin_bd, 3, "H1001.inf", "ERRO: No se pudo abrir la Base de Datos=" + sin_bd + "\r\n"},
      {t.dibujo, t.atributos, 4, "H1001.inf",
       "ERROR: No se pudo ejecutar la consulta SQL SELECT MSLINK,Descripcion FROM Catalogo\r\n"},
  };
  for (const Caso& c : casos) {
    CaptureStdout();
    EXPECT_EQ(BinInfo(c.dibujo.c_str(), c.modelo.c_str()), c.resultado) << c.linea;
    GetCapturedStdout();
    EXPECT_EQ(t.lee(c.listado), c.linea);
  }
  // The listing cannot be made next to the drawing: a status of its own.
  const std::string sin_carpeta = t.dir.file("no/existe/H1.bin");
  EXPECT_EQ(BinInfo(sin_carpeta.c_str(), t.modelo.c_str()), 2);
  EXPECT_EQ(BinInfo(nullptr, t.modelo.c_str()), 2);

  // A drawing named with the listing's own extension, or a model database
  // that is the listing: refused, both inputs untouched.
  const std::string dibujo = testsupport::read_file(t.dibujo);
  const std::string como_inf = t.dir.file("H2.inf");
  testsupport::write_file(como_inf, dibujo);
  EXPECT_EQ(BinInfo(como_inf.c_str(), t.modelo.c_str()), 2);
  EXPECT_EQ(testsupport::read_file(como_inf), dibujo);
  const std::string modelo = testsupport::read_file(t.modelo);
  const std::string modelo_inf = t.dir.file("H3.inf");
  std::filesystem::copy_file(t.modelo, modelo_inf);
  EXPECT_EQ(BinInfo(t.dir.file("H3.bin").c_str(), modelo_inf.c_str()), 2);
  EXPECT_EQ(testsupport::read_file(modelo_inf), modelo);
}

TEST(ListaAtributos, DistinctPairsOfAllListedDrawingsInOrder) {
  testsupport::TempDir dir;
  vexotext::build_file(R"(
record code="1"
  point 0 0 0
  link 12 3 ""
  link 5 100 ""
  link 2 7 ""
  link 1 0 "44"
end
record status=" " code="1"
  point 0 0 0
  link 9 9 ""
end
record code="1"
  point 0 0 0
  link -3 8 ""
  link 5 -1 "12"
end
)",
                       dir.file("a.bin"));
  vexotext::build_file("record code=\"2\"\n point 0 0 0\n link 5 100 \"\"\n link 3 2147483647 \"\"\nend\n",
                       dir.file("B.BIN"));
  const std::string falta = dir.file("falta.bin");
  testsupport::write_file(dir.file("lista.txt"),
                          dir.file("a.bin") + "\r\n" + falta + "\n" + dir.file("b.bin"));  // last line without end
  const std::string salida = dir.file("H1001.bin.ATR");
  EXPECT_EQ(ListaAtributos(dir.file("lista.txt").c_str(), salida.c_str()), 0);
  EXPECT_EQ(testsupport::read_file(salida), dir.file("a.bin") + "\r\n" +
                                                "ERROR no se pudo abrir:" + falta + "\r\n" +
                                                dir.file("b.bin") + "\r\n"
                                                "TABLA    MSLINK \r\n"
                                                "        3   2147483647\r\n"
                                                "        5           -1\r\n"
                                                "        5          100\r\n"
                                                "       12            3\r\n");
}

TEST(ListaAtributos, EmptyListAndFailures) {
  testsupport::TempDir dir;
  testsupport::write_file(dir.file("vacia.txt"), "");
  EXPECT_EQ(ListaAtributos(dir.file("vacia.txt").c_str(), dir.file("s.ATR").c_str()), 0);
  EXPECT_EQ(testsupport::read_file(dir.file("s.ATR")), "TABLA    MSLINK \r\n");
  EXPECT_EQ(ListaAtributos(dir.file("falta.txt").c_str(), dir.file("t.ATR").c_str()), 5);
  EXPECT_EQ(ListaAtributos(dir.file("vacia.txt").c_str(), dir.file("no/hay/t.ATR").c_str()), 4);
  EXPECT_EQ(ListaAtributos(nullptr, dir.file("u.ATR").c_str()), 5);
  EXPECT_EQ(ListaAtributos(dir.file("vacia.txt").c_str(), nullptr), 4);
}

// An output that is the list, or a drawing the list names (under another
// letter case), is refused before it is opened: both keep their bytes.
TEST(ListaAtributos, SalidaSobreUnaEntradaSeRechaza) {
  testsupport::TempDir dir;
  vexotext::build_file("record code=\"2\"\n point 0 0 0\n link 5 100 \"\"\nend\n", dir.file("a.bin"));
  const std::string lista = dir.file("lista.txt");
  testsupport::write_file(lista, dir.file("a.bin") + "\r\n");
  const std::string dibujo = testsupport::read_file(dir.file("a.bin"));
  for (const std::string& salida : {lista, dir.file("A.BIN")}) {
    EXPECT_EQ(ListaAtributos(lista.c_str(), salida.c_str()), 4) << salida;
    EXPECT_EQ(testsupport::read_file(lista), dir.file("a.bin") + "\r\n");
    EXPECT_EQ(testsupport::read_file(dir.file("a.bin")), dibujo);
  }
}

}  // namespace
