// Data-model tables of the BTA translation: loaders, look-ups, stored
// queries and the preparation of attribute records with their markers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <span>

#include "bd/conexion_bd.h"
#include "bd/marcadores.h"
#include "bd/tablas_bta.h"
#include "bd_prueba.h"
#include "vexo/entidad.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

std::unique_ptr<CEntidad> linea(const char* codigo, int32_t z) {
  vexo::Header h;
  h.kind = vexo::kKindLine;
  vexo::set_code(h, codigo);
  h.point_count = 2;
  std::vector<vexo::Point> puntos = {{0, 0, z}, {10, 10, 0}};
  return std::make_unique<CEntidad>(h, puntos, std::span<const CEnlace>());
}

std::unique_ptr<CEntidad> texto(const char* codigo, int32_t z, int32_t angulo, const char* t) {
  vexo::Header h;
  h.kind = vexo::kKindText;
  vexo::set_code(h, codigo);
  h.point_count = 2;
  h.words[vexo::kWordSize] = 100;
  h.words[vexo::kWordAngle] = angulo;
  std::vector<vexo::Point> puntos = {{0, 0, z}, {0, 0, 0}};
  auto e = std::make_unique<CEntidad>(h, puntos, std::span<const CEnlace>());
  e->PonTexto(t);
  return e;
}

struct CasoComprueba {
  const char* nombre;
  CFilaCodigo fila;
  int resultado;
  const char* registro;  // the prepared record, when the result is not -1
  const char* log;
};

class TablasBTA : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(atributos_.Abre(t_.atributos.c_str(), "Admin", ""));
    ASSERT_TRUE(modelo_.Abre(t_.modelo.c_str(), "Admin", ""));
    ASSERT_TRUE(log_.open(t_.dir.file("H1001.BTA.err")));
    tablas_ = std::make_unique<CTablasBTA>(atributos_, modelo_, log_, filas_);
    tablas_->nombre_dibujo = "H1001";
  }
  std::string log() {
    log_.close();
    std::string texto = t_.lee("H1001.BTA.err");
    log_.open(t_.dir.file("H1001.BTA.err"));
    return texto;
  }
  bool carga() { return tablas_->CargaMscatalog() && tablas_->CargaCatalogo() && tablas_->CargaRecinto(); }
  // A new run's tables, loaded: a run reads the attribute database as it
  // was when it started.
  bool nueva_ejecucion() {
    filas_ = CFilasPorMslink();
    tablas_ = std::make_unique<CTablasBTA>(atributos_, modelo_, log_, filas_);
    return carga();
  }
  // The current record as "name=text" pairs.
  std::string registro() {
    std::string s;
    for (const jet::Field& f : tablas_->registro_actual.fields()) s += f.name + "=" + texto_campo(f) + " ";
    return s;
  }
  // Each case on one line entity: its result, the record it prepares and
  // what it logs.
  void comprueba(std::span<const CasoComprueba> casos) {
    log();
    auto entidad = linea("1234", 12345);
    for (const CasoComprueba& c : casos) {
      EXPECT_EQ(tablas_->CompruebaAtributos(*entidad, 3, c.fila), c.resultado) << c.nombre;
      if (c.registro != nullptr) {
        EXPECT_EQ(registro(), c.registro) << c.nombre;
      }
      EXPECT_EQ(log(), c.log) << c.nombre;
    }
  }

  bd_prueba::Trabajo t_;
  CConexionBD atributos_;
  CConexionBD modelo_;
  vfs::CrlfWriter log_;
  CFilasPorMslink filas_;
  std::unique_ptr<CTablasBTA> tablas_;
};

TEST_F(TablasBTA, LoadersKeepTheirOrderAndRules) {
  ASSERT_TRUE(carga());
  ASSERT_EQ(tablas_->mscatalog.size(), 3u);  // tables 1 and 2 are not loaded
  EXPECT_EQ(tablas_->mscatalog[0].tablename, "Edificios");
  EXPECT_EQ(tablas_->mscatalog[2].entitynum, 20);
  EXPECT_EQ(tablas_->mscatalog[1].TipoSHP, 4);

  ASSERT_EQ(tablas_->catalogo.size(), 10u);
  const CFilaCatalogo& edificio = tablas_->catalogo[0];
  EXPECT_EQ(edificio.codigo, "1234");
  EXPECT_EQ(edificio.tabla_geographics, 20);
  EXPECT_EQ(edificio.tabla_dbf, 10);
  EXPECT_EQ(edificio.RegDef, 1);
  EXPECT_EQ(edificio.TipoSHP, 3);
  std::vector<int> clases;
  for (const CFilaCatalogo& f : tablas_->catalogo) clases.push_back(f.tipo_3d);
  EXPECT_EQ(clases, (std::vector<int>{0, 0, 0, 0, 0, 1, 2, 2, 0, 0}));

  ASSERT_EQ(tablas_->recintos.size(), 2u);  // by Orden
  EXPECT_EQ(tablas_->recintos[0].id_recinto, 2);
  EXPECT_EQ(tablas_->recintos[0].centroide, 700);
  EXPECT_EQ(tablas_->recintos[1].borde, 42);

  EXPECT_EQ(log(), "Cargando la tabla catalogo del Modelo de Datos\r\nCargando la tabla Recinto del Modelo de Datos\r\n");

  EXPECT_EQ(tablas_->BuscaMscatalog(11), 1);
  EXPECT_EQ(tablas_->BuscaMscatalog(1), -1);
  EXPECT_EQ(tablas_->BuscaCatalogo(99), 5);  // the first of two
  EXPECT_EQ(tablas_->BuscaCatalogo(1234), 0);
  EXPECT_EQ(tablas_->BuscaCatalogo(77), -1);
  EXPECT_EQ(tablas_->BuscaRecinto(43), 1);
  EXPECT_EQ(tablas_->BuscaRecinto(42), -1);
}

TEST_F(TablasBTA, AFailedLoaderLogsAndKeepsWhatItHeld) {
  ASSERT_TRUE(tablas_->CargaCatalogo());
  bd_prueba::Trabajo otro;
  CConexionBD sin_tablas;
  ASSERT_TRUE(sin_tablas.Abre(otro.atributos.c_str(), "Admin", ""));
  CTablasBTA mal(sin_tablas, sin_tablas, log_, filas_);
  mal.catalogo = tablas_->catalogo;
  CaptureStdout();
  EXPECT_FALSE(mal.CargaCatalogo());
  EXPECT_FALSE(mal.CargaRecinto());
  GetCapturedStdout();
  EXPECT_EQ(mal.catalogo.size(), 10u);
  EXPECT_NE(log().find("ERROR: No se pudo cargar la tabla catalogo del Modelo de Datos\r\n"
                       "Cargando la tabla Recinto del Modelo de Datos\r\n"
                       "ERROR: No se pudo cargar la tabla Recinto del Modelo de Datos\r\n"),
            std::string::npos);
}

TEST_F(TablasBTA, ConsultaSQLFindsTheStoredTextByItsBoundId) {
  std::string texto = "previo";
  EXPECT_EQ(tablas_->ConsultaSQL("@USO", texto), 0);
  EXPECT_EQ(texto, "SELECT Uso FROM Usos WHERE mslink =");
  EXPECT_EQ(tablas_->ConsultaSQL("@uso", texto), 0);  // texts compare ignoring case
  EXPECT_EQ(tablas_->ConsultaSQL("x\" OR \"1\"=\"1", texto), 6);
  EXPECT_EQ(texto, "");
  jet_fixtures::execute(t_.atributos, {"DROP TABLE TablaSQL"});
  CaptureStdout();
  EXPECT_EQ(tablas_->ConsultaSQL("@USO", texto), 4);
  GetCapturedStdout();
  EXPECT_EQ(log(),
            "ERROR: No se encontro el Id x\" OR \"1\"=\"1 en TablaSQL\r\n"
            "ERROR: No se pudo ejecutar la consulta SQL SELECT ConsultaSQL FROM TablaSQL WHERE Id = \"@USO\"\r\n");
}

TEST_F(TablasBTA, CompruebaAtributosOfLines) {
  ASSERT_TRUE(carga());
  const CasoComprueba casos[] = {
      {"sin enlace: registro por defecto con marcadores", {"1234", 1, 0}, 0,
       "mslink=1 Altura=0.500000 Cota=123.450000 Hoja=H1001 Uso=sin uso Plantas=2 Visible= ", ""},
      {"tabla 0 como sin enlace", {"1234", 0, 0}, 0,
       "mslink=1 Altura=0.500000 Cota=123.450000 Hoja=H1001 Uso=sin uso Plantas=2 Visible= ", ""},
      {"enlace propio", {"1234", 10, 2}, 0,
       "mslink=2 Altura=9.500000 Cota=101.250000 Hoja=H1001 Uso=vivienda Plantas=3 Visible= ", ""},
      {"tabla geographics: registro por defecto; consulta con el mslink propio", {"1234", 20, 5}, 0,
       "mslink=1 Altura=0.500000 Cota=123.450000 Hoja=H1001 Uso=vivienda Plantas=2 Visible= ", ""},
      {"codigo con ceros delante: el mismo numero", {"001234", 1, 0}, 0,
       "mslink=1 Altura=0.500000 Cota=123.450000 Hoja=H1001 Uso=sin uso Plantas=2 Visible= ", ""},
      {"codigo que no esta en el catalogo", {"12340", 1, 0}, -1, nullptr,
       "ERROR:El c\xC3\xB3" "digo (12340) no est\xC3\xA1 en el catalogo \r\n"},
      {"sin tabla DBF", {"500", 1, 0}, -1, nullptr, ""},
      {"mal enlazado", {"1234", 7, 5}, -1, nullptr, "ERROR:El c\xC3\xB3" "digo (1234) Esta mal enlazado con la tabla 7 \r\n"},
      {"tabla 1 no cargada", {"600", 1, 0}, -1, nullptr,
       "ERROR: no existe la tabla de atributos n\xC2\xBA= 1 del cod=600\r\n"},
      {"registro que no existe", {"1234", 10, 55}, -1, nullptr,
       "ERROR: No existe el registro 55 en la tabla=10 en la BD de Atributos\r\n"},
      {"la consulta guardada no da fila", {"1234", 1, 9}, -1, nullptr,
       "ERROR: No se encontr\xC3\xB3 nig\xC3\xBAn registro en la consulta SQL SELECT Uso FROM Usos WHERE mslink = 9\r\n"
       "ERROR: No se encontr\xC3\xB3 nig\xC3\xBAn registro en la consulta SQL SELECT Uso FROM Usos WHERE mslink = 9\r\n"},
  };
  comprueba(casos);
}

// A code whose geographics table is also the table it is written into: a
// link with a row number is the entity's own row there, as a link to Tabla
// DBF always is; without a row of its own the default record stands in, its
// stored queries run with the link's number.
TEST_F(TablasBTA, AGeographicsTableThatIsTheDbfTableGivesTheOwnRow) {
  jet_fixtures::execute(t_.modelo, {"UPDATE Catalogo SET [Tabla Geographics] = 10 WHERE MSLINK = 1234"});
  ASSERT_TRUE(carga());
  const CasoComprueba casos[] = {
      {"su fila", {"1234", 10, 3}, 0,
       "mslink=3 Altura=12.000000 Cota= Hoja=H1001 Uso=comercio Plantas=4 Visible= ", ""},
      {"fila 0: registro por defecto", {"1234", 10, 0}, 0,
       "mslink=1 Altura=0.500000 Cota=123.450000 Hoja=H1001 Uso=sin uso Plantas=2 Visible= ", ""},
      {"sin enlace", {"1234", 1, 0}, 0,
       "mslink=1 Altura=0.500000 Cota=123.450000 Hoja=H1001 Uso=sin uso Plantas=2 Visible= ", ""},
      {"fila que no existe", {"1234", 10, 55}, -1, nullptr,
       "ERROR: No existe el registro 55 en la tabla=10 en la BD de Atributos\r\n"},
      {"otra tabla", {"1234", 20, 5}, -1, nullptr,
       "ERROR:El c\xC3\xB3" "digo (1234) Esta mal enlazado con la tabla 20 \r\n"},
  };
  comprueba(casos);
}

// An attribute table without an index on mslink is read whole once, at its
// first look-up, instead of being scanned for every entity; each look-up
// then reads its row by rowid, as the database holds it now. With an index
// (names in any case) every look-up asks the database by mslink.
TEST_F(TablasBTA, ATableWithoutAnIndexOnMslinkIsReadOnce) {
  struct Caso {
    const char* nombre;
    const char* indice;  // created before the look-ups ("" none)
    int lecturas;        // tables read whole
  };
  const Caso casos[] = {
      {"sin indice", "", 1},
      {"indice en mslink", "CREATE INDEX i ON edificios (MSLINK)", 0},
      {"indice unico en mslink", "CREATE UNIQUE INDEX i ON Edificios (mslink DESC)", 0},
      {"indice que empieza por otra columna", "CREATE INDEX i ON Edificios (Uso, mslink)", 1},
  };
  for (const Caso& c : casos) {
    if (*c.indice) bd_prueba::sqlite(t_.atributos, c.indice);
    CFilasPorMslink filas;
    CTablasBTA tablas(atributos_, modelo_, log_, filas);
    ASSERT_TRUE(tablas.CargaMscatalog() && tablas.CargaCatalogo() && tablas.CargaRecinto());
    auto entidad = linea("1234", 0);
    ASSERT_EQ(tablas.CompruebaAtributos(*entidad, 0, {"1234", 10, 2}), 0) << c.nombre;
    EXPECT_EQ(tablas.registro_actual.find("Uso")->value.to_text(), "vivienda") << c.nombre;
    bd_prueba::sqlite(t_.atributos, "UPDATE Edificios SET Uso = 'cambiado' WHERE mslink = 3");
    ASSERT_EQ(tablas.CompruebaAtributos(*entidad, 0, {"1234", 10, 3}), 0) << c.nombre;
    EXPECT_EQ(tablas.registro_actual.find("Uso")->value.to_text(), "cambiado") << c.nombre;
    EXPECT_EQ(tablas.registro_actual.find("Altura")->value.to_real(), 12.0) << c.nombre;
    // A row that is not there is reported either way.
    EXPECT_EQ(tablas.CompruebaAtributos(*entidad, 0, {"1234", 10, 55}), -1) << c.nombre;
    EXPECT_EQ(filas.Lecturas(), c.lecturas) << c.nombre;
    bd_prueba::sqlite(t_.atributos, "UPDATE Edificios SET Uso = 'comercio' WHERE mslink = 3; DROP INDEX IF EXISTS i");
  }
  EXPECT_NE(log().find("ERROR: No existe el registro 55 en la tabla=10"), std::string::npos);
}

// Rows another program changes after the table was read (here the sqlite3
// program): a row added, one deleted and added again (a new rowid) and one
// given another mslink are found as a look-up by mslink finds them.
TEST_F(TablasBTA, RowsChangedByAnotherProgramDuringTheRunAreFound) {
  ASSERT_TRUE(carga());
  auto entidad = linea("1234", 0);
  ASSERT_EQ(tablas_->CompruebaAtributos(*entidad, 0, {"1234", 10, 2}), 0);
  ASSERT_EQ(filas_.Lecturas(), 1);
  ASSERT_EQ(bd_prueba::sqlite(t_.atributos,
                              "INSERT INTO Edificios (mslink, Uso) VALUES (77, 'nueva');"
                              "DELETE FROM Edificios WHERE mslink = 3;"
                              "INSERT INTO Edificios (mslink, Uso) VALUES (3, 'otra vez');"
                              "UPDATE Edificios SET mslink = 88 WHERE mslink = 2;"
                              "SELECT mslink, Uso FROM Edificios WHERE mslink IN (2, 3, 77, 88) ORDER BY mslink"),
            "3|otra vez\n77|nueva\n88|vivienda\n");
  const struct {
    int32_t mslink;
    int resultado;
    const char* uso;
  } casos[] = {{77, 0, "nueva"}, {3, 0, "otra vez"}, {88, 0, "vivienda"}, {2, -1, nullptr}};
  for (const auto& c : casos) {
    EXPECT_EQ(tablas_->CompruebaAtributos(*entidad, 0, {"1234", 10, c.mslink}), c.resultado) << c.mslink;
    if (c.uso != nullptr) {
      EXPECT_EQ(tablas_->registro_actual.find("Uso")->value.to_text(), c.uso) << c.mslink;
    }
  }
  EXPECT_EQ(filas_.Lecturas(), 1);
}

TEST_F(TablasBTA, TextMarkersApplyToTextsOnly) {
  ASSERT_TRUE(carga());
  auto rotulo = texto("700", 250, 4500, "Calle d'Amunt \xE9");
  EXPECT_EQ(tablas_->CompruebaAtributos(*rotulo, 0, {"700", 1, 0}), 2);
  EXPECT_EQ(registro(), "mslink=1 Texto=Calle d'Amunt \xC3\xA9 Angulo=45 Hoja=H1001 Cota=2.500000 ");
  auto girado = texto("700", 0, -150, "x");
  tablas_->CompruebaAtributos(*girado, 0, {"700", 1, 0});
  EXPECT_EQ(tablas_->registro_actual.find("Angulo")->value.to_integer(), 91);
  auto recta = linea("700", -100);
  EXPECT_EQ(tablas_->CompruebaAtributos(*recta, 0, {"700", 1, 0}), 2);
  EXPECT_EQ(registro(), "mslink=1 Texto=-8888 Angulo=-6666 Hoja=H1001 Cota=-1.000000 ");
  // Nothing is written back to the database.
  EXPECT_EQ(bd_prueba::sqlite(t_.atributos, "SELECT Texto, Cota FROM Rotulos"), "-8888|-9999.0\n");
}

// A field whose text is not made because it cannot hold a marker is one
// whose text, made and read, names no marker: numbers of every numeric
// type at, beside and far from the marker values (integers also as 64-bit
// values whose 32 bits are one), and random ones, for a line and a text.
TEST(Marcadores, AFieldSkippedAsNoMarkerHasATextThatMarksNothing) {
  auto rotulo = texto("700", 0, 0, "x");
  auto recta = linea("700", 0);
  std::vector<double> reales = {0, -1, 12.5, -6000, -6000.0000001, -5999.9999999, -6666, -6666.0000004,
                                -6665.9999996, -7777, -8888, -9999, -9999.0000004, -9999.0000006, -10000,
                                -10000.0000001, 1e300, -1e300, INFINITY, -INFINITY, NAN};
  std::vector<long long> enteros = {0, -1, -6000, -6001, -5999, -6666, -7777, -8888, -9999, -10000, -10001,
                                    4294957297LL, 4294960629LL, -4294977295LL, 2147483647LL, -2147483648LL};
  std::mt19937_64 azar(20261216);
  for (int i = 0; i < 2000; ++i) {
    reales.push_back(std::uniform_real_distribution<double>(-10500, -5500)(azar));
    enteros.push_back(std::uniform_int_distribution<long long>(-10500, -5500)(azar));
    enteros.push_back(static_cast<long long>(azar()));
  }
  std::vector<jet::Field> campos;
  for (jet::Type t : {jet::Type::Byte, jet::Type::Short, jet::Type::Long, jet::Type::Counter, jet::Type::Unknown})
    for (long long v : enteros) campos.push_back({"n", t, 0, jet::Value(v)});
  for (jet::Type t : {jet::Type::Single, jet::Type::Double, jet::Type::Decimal, jet::Type::Unknown})
    for (double v : reales) campos.push_back({"r", t, 0, jet::Value(v)});
  campos.push_back({"t", jet::Type::Text, 10, jet::Value("-9999")});
  campos.push_back({"t", jet::Type::Text, 10, jet::Value("@CONSULTA")});
  campos.push_back({"nulo", jet::Type::Double, 0, jet::Value()});
  int saltados = 0;
  for (const jet::Field& c : campos) {
    if (puede_ser_marcador(c)) continue;
    ++saltados;
    for (const CEntidad* e : {rotulo.get(), recta.get()})
      ASSERT_EQ(marcador_de(texto_campo(c), *e), Marcador::Ninguno) << texto_campo(c);
  }
  EXPECT_GT(saltados, 1000);
  // The text fields and the values of the markers are always looked at.
  EXPECT_TRUE(puede_ser_marcador({"t", jet::Type::Text, 10, jet::Value("-9999")}));
  EXPECT_TRUE(puede_ser_marcador({"n", jet::Type::Long, 0, jet::Value(4294957297LL)}));
  EXPECT_TRUE(puede_ser_marcador({"r", jet::Type::Double, 0, jet::Value(-9999.0000004)}));
}

// A computed value the column cannot hold never leaves the marker code in
// the field: a text is cut to the column, a number leaves the field null;
// the log names value, field, table and row, and the walk goes on.
TEST_F(TablasBTA, AValueTheColumnCannotHoldIsCutOrLeftNull) {
  ASSERT_TRUE(carga());
  struct Caso {
    const char* nombre;
    std::vector<std::string> sql;
    bool es_texto;
    int32_t z;
    CFilaCodigo fila;
    std::string nombre_dibujo;
    const char* columna;
    std::string queda;  // the field's text afterwards; empty: null
    std::string log;
  };
  const Caso casos[] = {
      {"drawing name into SHORT", {"UPDATE Edificios SET Plantas = -7777 WHERE mslink = 3"}, false, 0,
       {"1234", 10, 3}, "H1001", "Plantas", "",
       "ERROR: No se puede asignar el valor H1001 el campo n\xC2\xBA" "6 de la tabla Edificios registro 3\r\n"},
      {"height out of SHORT's range", {"UPDATE Edificios SET Plantas = -9999 WHERE mslink = 3"}, false, 12345678,
       {"1234", 10, 3}, "H1001", "Plantas", "",
       "ERROR: No se puede asignar el valor 123456.780000 el campo n\xC2\xBA" "6 de la tabla Edificios registro 3\r\n"},
      {"text into LONG", {"UPDATE Rotulos SET Angulo = -8888"}, true, 0, {"700", 1, 0}, "H1001", "Angulo", "",
       "ERROR: No se puede asignar el valor Calle el campo n\xC2\xBA" "3 de la tabla Rotulos registro 1\r\n"},
      {"stored query's text longer than TEXT(30)",
       {"INSERT INTO TablaSQL VALUES ('@LARGO', 'SELECT ''" + std::string(31, 'x') + "'' FROM Usos WHERE mslink =')",
        "UPDATE Edificios SET Uso = '@LARGO' WHERE mslink = 1"},
       false, 0, {"1234", 1, 5}, "H1001", "Uso", std::string(30, 'x'),
       "ERROR: No se puede asignar el valor " + std::string(31, 'x') + " el campo n\xC2\xBA" "5 de la tabla Edificios "
       "registro 1\r\n"},
      {"drawing name longer than TEXT(20)", {"UPDATE Edificios SET Uso = 'x' WHERE mslink = 1"}, false, 0,
       {"1234", 1, 0}, std::string(21, 'N'), "Hoja", std::string(20, 'N'),
       "ERROR: No se puede asignar el valor NNNNNNNNNNNNNNNNNNNNN el campo n\xC2\xBA" "4 de la tabla Edificios "
       "registro 1\r\n"},
      {"accented drawing name cut by characters", {}, false, 0, {"1234", 1, 0}, "Pe\xC3\xB1" + std::string(18, 'a'),
       "Hoja", "Pe\xC3\xB1" + std::string(17, 'a'),
       "ERROR: No se puede asignar el valor Pe\xC3\xB1" + std::string(18, 'a') + " el campo n\xC2\xBA" "4 de la tabla "
       "Edificios registro 1\r\n"},
  };
  for (const Caso& c : casos) {
    jet_fixtures::execute(t_.atributos, c.sql);
    ASSERT_TRUE(nueva_ejecucion());
    log();
    tablas_->nombre_dibujo = c.nombre_dibujo;
    auto entidad = c.es_texto ? texto("700", c.z, 0, "Calle") : linea("1234", c.z);
    EXPECT_GE(tablas_->CompruebaAtributos(*entidad, 0, c.fila), 0) << c.nombre;
    const jet::Field& campo = *tablas_->registro_actual.find(c.columna);
    EXPECT_EQ(texto_campo(campo), c.queda) << c.nombre;
    EXPECT_EQ(campo.value.is_null(), c.queda.empty()) << c.nombre;
    EXPECT_EQ(log(), c.log) << c.nombre;
  }
}

TEST_F(TablasBTA, StoredQueriesThatCannotRun) {
  ASSERT_TRUE(carga());
  log();
  jet_fixtures::execute(t_.atributos, {"UPDATE Edificios SET Uso = '@NADIE', Hoja = '@MALA' WHERE mslink = 2"});
  auto entidad = linea("1234", 0);
  CaptureStdout();
  EXPECT_EQ(tablas_->CompruebaAtributos(*entidad, 0, {"1234", 10, 2}), -1);
  GetCapturedStdout();
  // Hoja comes before Uso: the failing stored query ends the walk.
  EXPECT_EQ(log(), "ERROR: en la consulta SQL SELECT Nada FROM Ninguna WHERE x = 2\r\n");
  jet_fixtures::execute(t_.atributos, {"UPDATE Edificios SET Hoja = 'H1' WHERE mslink = 2"});
  ASSERT_TRUE(nueva_ejecucion());
  log();
  EXPECT_EQ(tablas_->CompruebaAtributos(*entidad, 0, {"1234", 10, 2}), 0);
  EXPECT_EQ(tablas_->registro_actual.find("Uso")->value.to_text(), "@NADIE");
  EXPECT_EQ(log(), "ERROR: No se encontro el Id @NADIE en TablaSQL\r\n");
}

}  // namespace
