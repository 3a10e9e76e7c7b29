// Connection holder, field texts, the drawing name and the load-time objects.
#include <gtest/gtest.h>

#include "bd/conexion_bd.h"
#include "bd/conexion_bd.h"
#include "bd/registro_por_defecto.h"
#include "bd_prueba.h"

namespace {

using bd_prueba::Trabajo;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// A refused open is told apart by its output: the empty path returns false and prints nothing,
// while the missing file also returns false but prints a line containing its path. Each
// CaptureStdout must be closed by GetCapturedStdout before the next one, since gtest allows one
// stdout capture at a time.
TEST(CConexionBD, AbreRefusesAnEmptyPathSilentlyAndAMissingFileWithAMessage) {
  testsupport::TempDir dir;
  CConexionBD bd;
  CaptureStdout();
  EXPECT_FALSE(bd.Abre("", "Admin", ""));
  EXPECT_EQ(GetCapturedStdout(), "");
  CaptureStdout();
  EXPECT_FALSE(bd.Abre(dir.file("falta.mdb").c_str(), "Admin", ""));
  std::string salida = GetCapturedStdout();
  EXPECT_NE(salida.find("falta.mdb"), std::string::npos) << salida;
  EXPECT_EQ(salida.back(), '\n');
  EXPECT_FALSE(bd.EstaAbierta());
}

// Abre has to reject an empty or null path before it touches the current connection. If it closed
// first, the final query would have no database to run on.
TEST(CConexionBD, AnEmptyPathLeavesAnOpenDatabaseOpen) {
  Trabajo t;
  CConexionBD bd;
  ASSERT_TRUE(bd.Abre(t.modelo.c_str(), "Admin", ""));
  EXPECT_FALSE(bd.Abre("", "Admin", ""));
  EXPECT_FALSE(bd.Abre(nullptr, "Admin", ""));
  EXPECT_TRUE(bd.EstaAbierta());
  jet::Recordset rs;
  EXPECT_TRUE(bd.AbreConsulta("SELECT 1", rs, 8));
}

TEST(CConexionBD, AFailedQueryPrintsItsText) {
  Trabajo t;
  CConexionBD bd;
  ASSERT_TRUE(bd.Abre(t.modelo.c_str(), "Admin", ""));
  jet::Recordset rs;
  CaptureStdout();
  EXPECT_FALSE(bd.AbreConsulta("SELECT * FROM Nada", rs, 8));
  // The exact match fixes both lines and their order: the engine's error first, then the SQL after
  // "Consulta=".
  EXPECT_EQ(GetCapturedStdout(), "no such table: Nada\nConsulta=SELECT * FROM Nada\n");
  EXPECT_FALSE(rs.is_open());
}

// texto_campo by declared type, each value read back from a real column.
TEST(ValorCampo, FormatsByTheColumnsDeclaredType) {
  testsupport::TempDir dir;
  const std::string ruta = dir.file("tipos.mdb");
  std::string error;
  ASSERT_TRUE(jet::create_database(ruta,
                                   {{"T",
                                     {{"l", jet::Type::Long},
                                      {"s", jet::Type::Short},
                                      {"b", jet::Type::Byte},
                                      {"d", jet::Type::Double},
                                      {"f", jet::Type::Single},
                                      {"t", jet::Type::Text, 10},
                                      {"m", jet::Type::Memo},
                                      {"y", jet::Type::Boolean},
                                      {"fe", jet::Type::DateTime},
                                      {"c", jet::Type::Currency},
                                      {"n", jet::Type::Counter}}}},
                                   error));
  CConexionBD bd;
  ASSERT_TRUE(bd.Abre(ruta.c_str(), "Admin", ""));
  // Column n is left out so that the counter supplies 1. Only l is NULL; y, fe and c hold real
  // values, so their empty texts below come from the column type and not from missing data.
  ASSERT_TRUE(bd.Conexion().execute(
      "INSERT INTO T (l, s, b, d, f, t, m, y, fe, c) VALUES (NULL, -3, 7, 0.5, 12.5, 'texto', '0123', -1, "
      "'2010-03-15 14:05:09', 3.25)"));
  jet::Recordset rs;
  // The last three columns are expressions with no declared column type, so their text has to
  // follow the computed value: MAX(b) gives 7, and 2.5 * 2 gives 5.000000.
  ASSERT_TRUE(bd.AbreConsulta("SELECT *, MAX(b), 2.5 * 2, 'x' || t FROM T", rs, 8));
  // Entries follow the select order, table columns first and then expressions, because the loop
  // pairs them with fields by index.
  const std::vector<std::pair<const char*, const char*>> esperado = {
      {"l", ""},           {"s", "-3"},        {"b", "7"},  {"d", "0.500000"}, {"f", "12.500000"},
      {"t", "texto"},      {"m", "0123"},      {"y", ""},   {"fe", ""},        {"c", ""},
      {"n", "1"},          {"MAX(b)", "7"},    {"2.5 * 2", "5.000000"},        {"'x' || t", "xtexto"},
  };
  // This must be an ASSERT: with more fields than entries, the loop would read past the end of
  // esperado.
  ASSERT_EQ(rs.field_count(), static_cast<int>(esperado.size()));
  for (int i = 0; i < rs.field_count(); ++i) {
    EXPECT_EQ(nombre_campo(rs.field(i)), esperado[i].first);
    EXPECT_EQ(texto_campo(rs.field(i)), esperado[i].second) << esperado[i].first;
  }
}

TEST(CConexionBD, VuelcaEsquemaComparesNamesExactly) {
  testsupport::TempDir dir;
  const std::string ruta = dir.file("a.mdb");
  std::string error;
  ASSERT_TRUE(jet::create_database(
      ruta, {{"Edificios", {{"mslink", jet::Type::Long}, {"Nombre", jet::Type::Text, 20, "C,20"}}}}, error));
  CConexionBD bd;
  ASSERT_TRUE(bd.Abre(ruta.c_str(), "Admin", ""));
  struct Caso {
    const char* tabla;
    const char* columna;
    const char* descripcion;
  };
  // Only the first pair matches in exact case and has a description. The others, including mslink,
  // which exists without one, still return true but yield empty text.
  const Caso casos[] = {
      {"Edificios", "Nombre", "C,20"},
      {"EDIFICIOS", "Nombre", ""},
      {"Edificios", "nombre", ""},
      {"Edificios", "mslink", ""},
      {"Nada", "Nombre", ""},
  };
  for (const Caso& c : casos) {
    // Starting from "previo" shows that the output is replaced even when nothing matches; an empty
    // start would hide a call that left it untouched.
    std::string salida = "previo";
    EXPECT_TRUE(bd.VuelcaEsquema(salida, c.tabla, c.columna));
    EXPECT_EQ(salida, c.descripcion) << c.tabla << "." << c.columna;
  }
  // A closed holder cannot read the schema: a status, not the end of the process.
  bd.Cierra();
  std::string salida;
  CaptureStdout();
  EXPECT_FALSE(bd.VuelcaEsquema(salida, "Edificios", "Nombre"));
  EXPECT_EQ(GetCapturedStdout(), "ERROR: No se pudo abrir el esquema de la Base de Datos\n");
}

TEST(CRegistroPorDefecto, PonNombreFichero) {
  const std::string largo(600, 'h');
  // Both slash styles end the directory part, and a dot inside a directory is ignored:
  // "a/b.c/H2.BIN" gives "H2". A name without a dot, such as "bin", gives an empty result.
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"C:\\map\\H1001.bin", "H1001"},
      {"/trabajos/j1/H1001.bin", "H1001"},
      {"H1001.bin", "H1001"},
      {"a/b.c/H2.BIN", "H2"},
      {"dir/.bin", ""},
      {".bin", ""},
      {"bin", ""},
      {"", ""},
      {"/x/" + largo + ".bin", largo},
  };
  for (const auto& [ruta, nombre] : casos) {
    CRegistroPorDefecto job;
    job.PonNombreFichero(ruta.c_str());
    EXPECT_EQ(job.nombre_dibujo, nombre) << ruta;
  }
  CRegistroPorDefecto job;
  job.PonNombreFichero(nullptr);
  EXPECT_EQ(job.nombre_dibujo, "");
}

TEST(CRegistroPorDefecto, AbreBasesDeDatosLogsWhichDatabaseFailed) {
  Trabajo t;
  struct Caso {
    std::string modelo;
    std::string atributos;
    int resultado;
    std::string linea;
  };
  const std::string falta = t.dir.file("falta.mdb");
  const Caso casos[] = {
      {t.modelo, t.atributos, 0, ""},
      {t.modelo, falta, 2, "ERROR: No se pudo abrir la Base de Datos=" + falta + "\r\n"},
      {falta, t.atributos, 3, "ERRO: No se pudo abrir la Base de Datos=" + falta + "\r\n"},
  };
  for (const Caso& c : casos) {
    // All cases reuse this path and expect only their own text, so opening the log has to discard
    // what the previous case wrote.
    const std::string log = t.dir.file("log.err");
    {
      // The inner block destroys job, and its log with it, before the file is read back.
      CRegistroPorDefecto job;
      ASSERT_TRUE(job.log.open(log));
      CaptureStdout();
      EXPECT_EQ(job.AbreBasesDeDatos(t.dibujo.c_str(), c.modelo.c_str(), c.atributos.c_str()), c.resultado);
      GetCapturedStdout();
      // The drawing name is expected even when a database fails to open, so it cannot depend on
      // success.
      EXPECT_EQ(job.nombre_dibujo, "H1001");
    }
    EXPECT_EQ(testsupport::read_file(log), c.linea);
  }
}

}  // namespace
