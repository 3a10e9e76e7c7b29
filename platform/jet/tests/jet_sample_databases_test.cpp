// The sample databases and the system's schemas, read back with the sqlite3
// program.
#include <gtest/gtest.h>

#include "jet/jet.h"
#include "jet/schemas.h"
#include "jet_fixtures/sample_databases.h"
#include "test_support.h"

namespace {

using testsupport::TempDir;

// Builds databases with the jet library and the fixtures inside a temporary folder, then has the
// separate sqlite3 process query them and compares its whole printed output, final line feed
// included. A non-zero exit is recorded with the SQL and the output but does not end the test, so
// later queries still run.
std::string sqlite(const std::string& path, const std::string& sql) {
  auto r = testsupport::run_command({"sqlite3", path, sql});
  EXPECT_EQ(r.status, 0) << sql << "\n" << r.output;
  return r.output;
}

class SampleDatabases : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so a machine without sqlite3
  // gives one clear failure.
  void SetUp() override {
    if (!testsupport::have_program("sqlite3")) FAIL() << "sqlite3 not installed (scripts/install-deps.sh installs it)";
  }
  TempDir dir_;
};

TEST_F(SampleDatabases, NewModelDatabaseHoldsTheLookupRowsAndEmptyTables) {
  const std::string path = dir_.file("Modelo.mdb");
  std::string error;
  ASSERT_TRUE(jet::create_database(path, jet::model_database_tables(), error)) << error;
  {
    // The inner scope destroys the connection before the other process reads the file.
    jet::Connection c;
    ASSERT_TRUE(c.open_file(path));
    ASSERT_TRUE(jet::write_model_lookup_rows(c)) << c.error();
  }
  EXPECT_EQ(sqlite(path,
                   "SELECT (SELECT count(*) FROM TiposGraficos) || ' ' || (SELECT count(*) FROM Tipos3D) || ' ' ||"
                   " (SELECT count(*) FROM TiposSHP) || ' ' || (SELECT count(*) FROM Catalogo) || ' ' ||"
                   " (SELECT count(*) FROM Recinto) || ' ' || (SELECT count(*) FROM [Lineas Recinto])"),
            "7 4 5 0 0 0\n");
  // No ORDER BY is given, so the expected string also depends on the order in which SQLite visits
  // the rows.
  EXPECT_EQ(sqlite(path, "SELECT group_concat([Tipo grafico], ',') FROM TiposGraficos"), "0,1,2,4,6,14,17\n");
  EXPECT_EQ(sqlite(path, "SELECT Descripcion FROM Tipos3D WHERE [Tipo 3-D] = '3d'"),
            "Su Z est\xC3\xA1 elevada sobre el terreno Ej.Edificio\n");
  EXPECT_EQ(sqlite(path, "SELECT type FROM pragma_table_info('Catalogo') WHERE name = 'Tabla DBF'"), "LONG\n");
  EXPECT_EQ(sqlite(path, "SELECT type FROM pragma_table_info('Catalogo') WHERE name = 'Tama\xC3\xB1o alto'"),
            "SINGLE\n");
  EXPECT_EQ(sqlite(path, "SELECT group_concat(name, ',') FROM sqlite_master WHERE type = 'table'"),
            "Catalogo,Lineas Recinto,Recinto,Tipos3D,TiposSHP,TiposGraficos\n");
}

TEST_F(SampleDatabases, SampleModelAttributeAndMapDatabases) {
  const std::string modelo = dir_.file("Modelo.mdb");
  const std::string atributos = dir_.file("H1001.mdb");
  const std::string mapas = dir_.file("Mapas.mdb");
  jet_fixtures::make_model_database(modelo);
  jet_fixtures::make_attribute_database(atributos);
  jet_fixtures::JobSettings s;
  s.model_database = modelo;
  // The first map has an empty last field and reads back as -1 and NULL; the second gives 0 and
  // its path.
  jet_fixtures::make_map_database(mapas, {{true, "/j/H1001.bin", ""}, {false, "/j/H1002.bin", "/j/c.bin"}}, s);

  EXPECT_EQ(sqlite(modelo, "SELECT count(*) FROM Catalogo WHERE [Tabla DBF] > 0"), "4\n");
  EXPECT_EQ(sqlite(atributos, "SELECT Uso FROM Edificios WHERE mslink = 1"), "@USO\n");
  // typeof shows the storage class of the value in the row, which the declared column type alone
  // would not prove.
  EXPECT_EQ(sqlite(atributos, "SELECT typeof(Altura), typeof(Plantas), Visible FROM Edificios WHERE mslink = 3"),
            "real|integer|0\n");
  EXPECT_EQ(sqlite(mapas, "SELECT Estado, FicheroVexo, ifnull(Corona, 'null') FROM Mapas"),
            "-1|/j/H1001.bin|null\n0|/j/H1002.bin|/j/c.bin\n");
  EXPECT_EQ(sqlite(mapas, "SELECT nDigitos, UnidadesVEXO, BaseDatosModelo FROM Config999"),
            "6|100|" + modelo + "\n");
  EXPECT_EQ(sqlite(atributos, "PRAGMA integrity_check"), "ok\n");
  // A second creation over the existing file must throw.
  EXPECT_THROW(jet_fixtures::make_model_database(modelo), std::runtime_error);
}

}  // namespace
