// PoneRegistroPorDefecto: default attribute records and the links to them.
#include <gtest/gtest.h>

#include "bd/registro_por_defecto.h"
#include "bd_prueba.h"
#include "vexo/fichero_vexo.h"

namespace {

using bd_prueba::sqlite;
using bd_prueba::Trabajo;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// The entities as "status code link link ..." for a compact check.
std::vector<std::string> entidades(const std::string& ruta) {
  CFicheroVexo f;
  EXPECT_TRUE(f.Abre(ruta));
  std::vector<std::string> salida;
  for (const auto& e : f.entidades) {
    std::string s = std::string(1, e->Estado()) + e->Codigo();
    for (const CEnlace& l : e->Enlaces()) {
      s += " {" + std::to_string(l.table) + "," + std::to_string(l.mslink) + "," + vexo::code_text(l) + "}";
    }
    salida.push_back(s);
  }
  return salida;
}

int32_t pon(const Trabajo& t, int32_t codigo) {
  return PoneRegistroPorDefecto(t.dibujo.c_str(), &codigo, t.modelo.c_str(), t.atributos.c_str());
}

class PoneRegistro : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::have_program("sqlite3")) FAIL() << "sqlite3 not installed (scripts/install-deps.sh installs it)";
  }
  Trabajo t_;
};

TEST_F(PoneRegistro, NewRowsFromTheDefaultRecordInFileOrder) {
  t_.dibuja(R"(
record code="1234"
  point 0 0 12345
  point 10 0 0
end
record status=" " code="1234"
  point 0 0 0
end
record code="001234"
  point 0 0 100
end
record code="1234"
  point 0 0 0
  link 10 2 ""
end
record code="1234"
  point 0 0 0
  link 7 5 ""
end
record code="500"
  point 0 0 -250
  link 20 0 "1234"
end
record code="1234"
  point 0 0 0
  link 20 9 ""
end
record kind=T code="700"
  point 0 0 0
  text "x"
end
)");
  EXPECT_EQ(pon(t_, 1234), 0);
  EXPECT_EQ(t_.lee("H1001.err"), "ERROR: La entidad 4 tiene un enlace para el codigo 1234 erroneo con la tabla 7\r\n");
  EXPECT_EQ(sqlite(t_.atributos, "SELECT mslink, Altura, Cota, Hoja, Uso, Plantas, Visible FROM Edificios "
                                 "WHERE mslink > 3 ORDER BY mslink"),
            "4|0.5|123.45|H1001|sin uso|2|-1\n"
            "5|0.5|1.0|H1001|sin uso|2|-1\n"
            "6|0.5|-2.5|H1001|sin uso|2|-1\n");
  const std::vector<std::string> esperado = {
      " 1234",          " 1234",         " 001234",      "=1234 {10,2,}",       "=1234 {7,5,}",
      " 500 {20,0,1234}", "=1234 {20,9,}", "=700",
      "=1234 {10,4,}",  "=001234 {10,5,}", "=500 {10,6,1234}",
  };
  EXPECT_EQ(entidades(t_.dibujo), esperado);
  // Run again: every entity has its row now.
  EXPECT_EQ(pon(t_, 1234), 0);
  EXPECT_EQ(sqlite(t_.atributos, "SELECT count(*) FROM Edificios"), "6\n");
}

TEST_F(PoneRegistro, StatusesBeforeAnythingChanges) {
  t_.dibuja("record code=\"1234\"\n point 0 0 0\nend\n");
  const std::string dibujo = testsupport::read_file(t_.dibujo);
  const std::string falta_bd = t_.dir.file("falta.mdb");
  struct Caso {
    const char* nombre;
    std::vector<std::string> preparacion;  // on the attribute database
    int32_t codigo;
    std::string modelo;
    std::string atributos;
    int32_t resultado;
    std::string log;
  };
  const Caso casos[] = {
      {"sin tabla DBF", {}, 500, t_.modelo, t_.atributos, 99, ""},
      {"codigo que no esta", {}, 777, t_.modelo, t_.atributos, 5,
       "ERROR: No se encontro el codigo 777 en la tabla catalogo\r\n"},
      {"tabla que no esta en mscatalog", {}, 601, t_.modelo, t_.atributos, 6,
       "ERROR: No se encontro la tabla 12 en mscatalog\r\n"},
      {"sin registro por defecto", {"DELETE FROM Edificios WHERE mslink = 1"}, 1234, t_.modelo, t_.atributos, 6,
       "ERROR: No se encontro el mslink 1 en la tabla Edificios\r\n"},
      {"sin tabla geographics", {"DELETE FROM mscatalog WHERE entitynum = 20"}, 1234, t_.modelo, t_.atributos, 6,
       "ERROR: No se encontro la tabla 20 en mscatalog\r\n"},
      {"sin base de atributos", {}, 1234, t_.modelo, falta_bd, 2,
       "ERROR: No se pudo abrir la Base de Datos=" + falta_bd + "\r\n"},
      {"sin base de modelo", {}, 1234, falta_bd, t_.atributos, 3,
       "ERRO: No se pudo abrir la Base de Datos=" + falta_bd + "\r\n"},
  };
  for (const Caso& c : casos) {
    Trabajo t;
    testsupport::write_file(t.dibujo, dibujo);
    jet_fixtures::execute(t.atributos, c.preparacion);
    const std::string modelo = c.modelo == t_.modelo ? t.modelo : c.modelo;
    const std::string atributos = c.atributos == t_.atributos ? t.atributos : c.atributos;
    CaptureStdout();
    EXPECT_EQ(PoneRegistroPorDefecto(t.dibujo.c_str(), &c.codigo, modelo.c_str(), atributos.c_str()), c.resultado)
        << c.nombre;
    GetCapturedStdout();
    EXPECT_EQ(t.lee("H1001.err"), c.log) << c.nombre;
    EXPECT_EQ(testsupport::read_file(t.dibujo), dibujo) << c.nombre;
  }
}

TEST_F(PoneRegistro, DrawingThatCannotBeWrittenOrLogged) {
  const int32_t codigo = 1234;
  const std::string falta = t_.dir.file("falta.bin");
  EXPECT_EQ(PoneRegistroPorDefecto(falta.c_str(), &codigo, t_.modelo.c_str(), t_.atributos.c_str()), 1);
  EXPECT_EQ(t_.lee("falta.err"), "ERRO: No se puede abrir el archivo... " + falta + "\r\n");

  // A cut record: nothing may be appended after it.
  t_.dibuja("record code=\"1234\"\n point 0 0 0\nend\nrecord code=\"1234\"\n point 1 1 1\n point 2 2 2\n cut 60\nend\n");
  const std::string cortado = testsupport::read_file(t_.dibujo);
  EXPECT_EQ(pon(t_, 1234), 1);
  EXPECT_EQ(testsupport::read_file(t_.dibujo), cortado);
  EXPECT_EQ(sqlite(t_.atributos, "SELECT count(*) FROM Edificios"), "3\n");

  // The log cannot be created: status 7, nothing changed.
  t_.dibuja("record code=\"1234\"\n point 0 0 0\nend\n");
  const std::string bytes = testsupport::read_file(t_.dibujo);
  ASSERT_EQ(testsupport::run_command({"mkdir", t_.dir.file("H1001.err.d")}).status, 0);
  ASSERT_EQ(testsupport::run_command({"rm", "-f", t_.dir.file("H1001.err")}).status, 0);
  ASSERT_EQ(testsupport::run_command({"mv", t_.dir.file("H1001.err.d"), t_.dir.file("H1001.err")}).status, 0);
  EXPECT_EQ(pon(t_, 1234), 7);
  EXPECT_EQ(testsupport::read_file(t_.dibujo), bytes);
  EXPECT_EQ(sqlite(t_.atributos, "SELECT count(*) FROM Edificios"), "3\n");
  EXPECT_EQ(PoneRegistroPorDefecto(nullptr, &codigo, t_.modelo.c_str(), t_.atributos.c_str()), 7);

  // A drawing or a database whose name gives the log's own path: 7, the
  // input keeps its bytes.
  const std::string dibujo_err = t_.dir.file("D.err");
  testsupport::write_file(dibujo_err, bytes);
  EXPECT_EQ(PoneRegistroPorDefecto(dibujo_err.c_str(), &codigo, t_.modelo.c_str(), t_.atributos.c_str()), 7);
  EXPECT_EQ(testsupport::read_file(dibujo_err), bytes);
  const std::string atributos = testsupport::read_file(t_.atributos);
  const std::string atributos_err = t_.dir.file("A.err");
  testsupport::write_file(atributos_err, atributos);
  EXPECT_EQ(PoneRegistroPorDefecto(t_.dir.file("A.bin").c_str(), &codigo, t_.modelo.c_str(), atributos_err.c_str()),
            7);
  EXPECT_EQ(testsupport::read_file(atributos_err), atributos);
}

TEST_F(PoneRegistro, AStatusMidwayKeepsTheRowsAndLinksMadeSoFar) {
  t_.dibuja(R"(
record code="1234"
  point 0 0 0
end
record code="500"
  point 0 0 0
  link 1 9 "1234"
end
record code="1234"
  point 0 0 0
end
)");
  EXPECT_EQ(pon(t_, 1234), 6);
  EXPECT_EQ(t_.lee("H1001.err"), "ERROR: en la consulta SQL SELECT Uso FROM Usos WHERE mslink = 9\r\n");
  EXPECT_EQ(sqlite(t_.atributos, "SELECT mslink, Uso FROM Edificios WHERE mslink > 3"), "4|sin uso\n");
  const std::vector<std::string> esperado = {" 1234", "=500 {1,9,1234}", "=1234", "=1234 {10,4,}"};
  EXPECT_EQ(entidades(t_.dibujo), esperado);
}

TEST_F(PoneRegistro, ARefusedRowLeavesItsEntityUnchanged) {
  t_.dibuja("record code=\"1234\"\n point 0 0 0\nend\nrecord code=\"1234\"\n point 1 1 1\nend\n");
  const std::string bytes = testsupport::read_file(t_.dibujo);
  jet_fixtures::execute(t_.atributos,
                        {"CREATE TRIGGER no_alta BEFORE INSERT ON Edificios BEGIN SELECT RAISE(ABORT, 'rechazada'); END"});
  CaptureStdout();
  EXPECT_EQ(pon(t_, 1234), 0);
  EXPECT_EQ(GetCapturedStdout(), "rechazadarechazada");
  EXPECT_EQ(testsupport::read_file(t_.dibujo), bytes);
  EXPECT_EQ(sqlite(t_.atributos, "SELECT count(*) FROM Edificios"), "3\n");
}

TEST_F(PoneRegistro, TextMarkersAndAnMslinkColumnInCapitals) {
  jet_fixtures::execute(t_.atributos, {"UPDATE Rotulos SET mslink = 0", "ALTER TABLE Rotulos RENAME COLUMN mslink TO MSLINK"});
  jet_fixtures::execute(t_.modelo, {"UPDATE Catalogo SET RegDef = 0 WHERE MSLINK = 700"});
  t_.dibuja(R"(
record kind=T code="700"
  words 100 0 4500
  point 0 0 250
  text "Calle d'Amunt"
end
record code="700"
  point 0 0 -100
end
)");
  EXPECT_EQ(pon(t_, 700), 0) << t_.lee("H1001.err");
  EXPECT_EQ(sqlite(t_.atributos, "SELECT MSLINK, Texto, Angulo, Hoja, Cota FROM Rotulos ORDER BY MSLINK"),
            "0|-8888|-6666|-7777|-9999.0\n"
            "1|Calle d'Amunt|45|H1001|2.5\n"
            "2|-8888|-6666|H1001|-1.0\n");
}

}  // namespace
