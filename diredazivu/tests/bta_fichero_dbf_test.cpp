// The dBASE writer of the BTA translation on attribute tables of a small
// database, checked byte by byte and with dbfdump.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ayuda_locale.h"
#include "bd/conexion_bd.h"
#include "bta/fichero_dbf.h"
#include "jet/jet.h"
#include "test_support.h"
#include "vfs/numbers.h"

namespace {

using jet::Type;
using testsupport::run_command;

uint32_t u16(const std::string& b, std::size_t i) {
  return static_cast<unsigned char>(b[i]) | (static_cast<unsigned char>(b[i + 1]) << 8);
}
uint32_t u32(const std::string& b, std::size_t i) { return u16(b, i) | (u16(b, i + 2) << 16); }

class FicheroDbf : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testsupport::have_program("dbfdump")); }

  // A database holding one table, its rows inserted with bound values.
  void base(const jet::TableDef& tabla, const std::vector<std::vector<jet::Value>>& filas) {
    std::string error;
    ASSERT_TRUE(jet::create_database(bd_ruta_, {tabla}, error)) << error;
    ASSERT_TRUE(bd_.Abre(bd_ruta_.c_str(), "", ""));
    std::string marcas;
    for (std::size_t i = 0; i < tabla.columns.size(); ++i) marcas += i ? ",?" : "?";
    for (const auto& fila : filas) {
      ASSERT_TRUE(bd_.Conexion().execute("INSERT INTO " + jet::quote_identifier(tabla.name) + " VALUES (" + marcas + ")",
                                         fila));
    }
  }

  // Writes every row of the table, each with an element whose first point
  // has height z; the file's bytes.
  std::string escribe(const std::string& tabla, double z) {
    jet::Recordset rs;
    EXPECT_TRUE(bd_.AbreConsulta(("SELECT * FROM " + jet::quote_identifier(tabla) + " ORDER BY 1").c_str(), rs));
    CFicheroDBF dbf;
    EXPECT_TRUE(dbf.Crea(ruta(), tabla, bd_, rs));
    CElementoVexo elemento;
    elemento.puntos = {{1.0, 2.0, z}, {3.0, 4.0, 99.0}};
    for (; !rs.eof(); rs.move_next()) EXPECT_TRUE(dbf.EscribeRegistro(false, rs, elemento));
    EXPECT_TRUE(dbf.Confirma());
    return testsupport::read_file(ruta());
  }

  std::string ruta() const { return dir_.file("tabla.dbf"); }
  std::string dbfdump(const std::string& opcion) {
    const auto r = run_command({"dbfdump", opcion, ruta()});
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output;
  }

  // ogrinfo reads the table's values in this order.
  void ogrinfo_lee(std::initializer_list<const char*> valores) {
    ASSERT_TRUE(testsupport::have_program("ogrinfo"));
    const auto o = run_command({"ogrinfo", "-ro", "-al", "-q", ruta()});
    ASSERT_EQ(o.status, 0) << o.output;
    std::size_t p = 0;
    for (const char* valor : valores) {
      p = o.output.find(valor, p);
      EXPECT_NE(p, std::string::npos) << valor << "\n" << o.output;
    }
  }

  testsupport::TempDir dir_;
  std::string bd_ruta_ = dir_.file("atributos.mdb");
  CConexionBD bd_;
};

TEST_F(FicheroDbf, LinkColumnsLeftOutLengthsRowsAndPlaceholders) {
  base({"Edificios",
        {{"mslink", Type::Long},
         {"NOMBRE", Type::Text, 20},
         {"PLANTAS", Type::Long},
         {"Tabla Geographics", Type::Long},
         {"MSLINK GEOGRAPHICS", Type::Long}}},
       {{1, "Pe\xC3\xB1" "a", 42, 7, 8},
        {2, "%entity_first_vertex_z%", -3, 7, 8},
        {3, "un texto mucho mas largo que veinte", nullptr, 7, 8},
        {4, "%ENTITY_FIRST_VERTEX_Z_INT%", 0, 7, 8}});
  const std::string b = escribe("Edificios", -12.5);
  ASSERT_GE(b.size(), 32u);
  EXPECT_EQ(b[0], 3);
  EXPECT_EQ(u32(b, 4), 4u);
  EXPECT_EQ(u16(b, 8), 97u);
  EXPECT_EQ(u16(b, 10), 32u);
  ASSERT_EQ(b.size(), 97u + 4 * 32 + 1);
  EXPECT_EQ(b[96], '\x0D');
  EXPECT_EQ(b.back(), '\x1A');
  const auto fila = [&](int i) { return b.substr(97 + 32 * i, 32); };
  EXPECT_EQ(fila(0), " Pe\xF1" "a                42         ");
  EXPECT_EQ(fila(1), " -12.50              -3         ");
  EXPECT_EQ(fila(2), " un texto mucho mas l           ");  // a null number is blank
  EXPECT_EQ(fila(3), " -12                 0          ");

  const std::string h = dbfdump("-h");
  EXPECT_NE(h.find("Field 0: Type=C/String, Title=`NOMBRE', Width=20, Decimals=0"), std::string::npos) << h;
  EXPECT_NE(h.find("Field 1: Type=N/Double, Title=`PLANTAS', Width=11, Decimals=0"), std::string::npos) << h;
  EXPECT_EQ(h.find("Field 2"), std::string::npos) << h;
  const std::string m = dbfdump("-m");
  EXPECT_NE(m.find("Record: 3"), std::string::npos) << m;
  EXPECT_NE(m.find("PLANTAS:          42"), std::string::npos) << m;
}

// Every column type as its dBASE field, the description's "@length decimals",
// and dates and yes/no values kept (as YYYYMMDD text and T/F/blank).
TEST_F(FicheroDbf, TypesDescriptionsDatesAndYesNo) {
  base({"Tipos",
        {{"mslink", Type::Long},
         {"CORTO", Type::Short},
         {"REAL", Type::Double},
         {"FECHA", Type::DateTime},
         {"SINO", Type::Boolean},
         {"NOTAS", Type::Memo},
         {"MEDIDA", Type::Double, 0, "@12 2 metros"},
         {"LARGO", Type::Text, 255},
         {"NOMBRE_MUY_LARGO_DE_COLUMNA", Type::Text, 5},
         {"DINERO", Type::Currency}}},
       {{1, 12, 3.25, "2026-03-07 10:11:12", -1, "nota", 1.5, "x", "abc", 5},
        {2, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
        {3, -7, -0.5, nullptr, nullptr, "", 2.0, "", "", 1}});
  const std::string b = escribe("Tipos", 0.0);
  // Fields: N6, F15.3, C8, L1, C254, F12.2, C254, C5, N20.4.
  const uint32_t largo_fila = 1 + 6 + 15 + 8 + 1 + 254 + 12 + 254 + 5 + 20;
  EXPECT_EQ(u16(b, 8), 33u + 32u * 9);
  EXPECT_EQ(u16(b, 10), largo_fila);
  ASSERT_EQ(b.size(), 33u + 32u * 9 + 3 * largo_fila + 1);

  const std::string h = dbfdump("-h");
  for (const char* campo : {"Field 0: Type=N/Integer, Title=`CORTO', Width=6, Decimals=0",
                            "Field 1: Type=F/Double, Title=`REAL', Width=15, Decimals=3",
                            "Field 2: Type=C/String, Title=`FECHA', Width=8, Decimals=0",
                            "Field 3: Type=L/String, Title=`SINO', Width=1, Decimals=0",
                            "Field 4: Type=C/String, Title=`NOTAS', Width=254, Decimals=0",
                            "Field 5: Type=F/Double, Title=`MEDIDA', Width=12, Decimals=2",
                            "Field 6: Type=C/String, Title=`LARGO', Width=254, Decimals=0",
                            "Field 7: Type=C/String, Title=`NOMBRE_MUY_', Width=5, Decimals=0",
                            "Field 8: Type=N/Double, Title=`DINERO', Width=20, Decimals=4"}) {
    EXPECT_NE(h.find(campo), std::string::npos) << campo << "\n" << h;
  }
  const std::size_t datos = 33 + 32 * 9;
  const auto valor = [&](int fila, std::size_t desde, std::size_t largo) {
    return b.substr(datos + fila * largo_fila + 1 + desde, largo);
  };
  EXPECT_EQ(b[32 + 32 * 1 + 11], 'F');
  EXPECT_EQ(b[32 + 32 * 8 + 11], 'N');
  // Numbers with their field's decimals; null ones blank.
  EXPECT_EQ(valor(0, 555, 20), "5.0000              ");
  EXPECT_EQ(valor(0, 0, 6), "12    ");
  EXPECT_EQ(valor(0, 6, 15), "3.250          ");
  EXPECT_EQ(valor(0, 21, 8), "20260307");
  EXPECT_EQ(valor(0, 29, 1), "T");
  EXPECT_EQ(valor(1, 29, 1), "F");
  EXPECT_EQ(valor(2, 29, 1), " ");
  EXPECT_EQ(valor(1, 21, 8), "        ");
  EXPECT_EQ(valor(0, 30, 4), "nota");
  EXPECT_EQ(valor(0, 284, 12), "1.50        ");
  EXPECT_EQ(valor(2, 284, 12), "2.00        ");
  EXPECT_EQ(valor(1, 0, 6), "      ");
  EXPECT_EQ(valor(1, 6, 15), std::string(15, ' '));
  EXPECT_EQ(valor(1, 555, 20), std::string(20, ' '));
  EXPECT_EQ(valor(2, 0, 6), "-7    ");
  const std::string m = dbfdump("-m");
  EXPECT_NE(m.find("FECHA: 20260307"), std::string::npos) << m;
  EXPECT_NE(m.find("DINERO:               5.0000"), std::string::npos) << m;
  // dbfdump prints no logical values: ogrinfo reads them.
  ogrinfo_lee({"SINO (String) = T", "CORTO (Integer) = (null)", "REAL (Real) = (null)", "SINO (String) = F",
               "DINERO (Real) = (null)", "SINO (String) = (null)"});
}

// A number wider than its field loses decimals, never its integer part; one
// whose integer part cannot fit is written null (a blank field), the row
// kept, and the value and field named.
TEST_F(FicheroDbf, NumbersTooWideLoseDecimalsOrAreWrittenNull) {
  base({"Cifras", {{"mslink", Type::Long}, {"IMPORTE", Type::Double}, {"CUENTA", Type::Long, 0, "@3 0"}}},
       {{1, -1234567890123.5, 12}, {2, 1e15, 5}, {3, 3.25, 1234}, {4, 99999999999999.0, 999}});
  jet::Recordset rs;
  ASSERT_TRUE(bd_.AbreConsulta("SELECT * FROM Cifras ORDER BY 1", rs));
  CFicheroDBF dbf;
  ASSERT_TRUE(dbf.Crea(ruta(), "Cifras", bd_, rs));
  CElementoVexo elemento;
  struct Caso {
    const char* escrito;  // IMPORTE and CUENTA
    const char* nulo;     // the value written null, "" when none
  };
  const Caso casos[] = {{"-1234567890124 12 ", ""},
                        {"               5  ", "El valor 1000000000000000.000000 no cabe en el campo IMPORTE de 15 caracteres"},
                        {"3.250             ", "El valor 1234 no cabe en el campo CUENTA de 3 caracteres"},
                        {"99999999999999 999", ""}};
  for (const Caso& c : casos) {
    ASSERT_FALSE(rs.eof());
    const std::string fila = dbf.Registro(false, rs, elemento);
    EXPECT_EQ(fila.substr(1), c.escrito);
    EXPECT_EQ(dbf.Nulos(), std::string(c.nulo).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.nulo});
    EXPECT_TRUE(dbf.Escribe(fila));
    rs.move_next();
  }
  ASSERT_TRUE(dbf.Confirma());
  const std::string m = dbfdump("-m");
  EXPECT_NE(m.find("-1234567890124.000"), std::string::npos) << m;
  EXPECT_NE(m.find("99999999999999.000"), std::string::npos) << m;
  EXPECT_NE(m.find("Record: 3"), std::string::npos) << m;
  ogrinfo_lee({"IMPORTE (Real) = (null)", "CUENTA (Integer) = 5", "IMPORTE (Real) = 3.25",
               "CUENTA (Integer) = (null)"});
}

// Under a locale whose decimal separator is a comma, numbers and the first
// vertex's height still reach the table with a full stop.
TEST_F(FicheroDbf, NumbersKeepTheFullStopUnderACommaLocale) {
  base({"Cotas", {{"mslink", Type::Long}, {"NOMBRE", Type::Text, 20}, {"IMPORTE", Type::Double}}},
       {{1, "%ENTITY_FIRST_VERTEX_Z%", 3.25}});
  std::string b;
  {
    const prueba::ConComaDecimal coma;
    ASSERT_TRUE(coma.puesta) << "the es_ES.UTF-8 locale is missing (locales-all)";
    b = escribe("Cotas", -12.5);
  }
  ASSERT_GE(b.size(), 32u);
  const std::string fila = b.substr(u16(b, 8), u16(b, 10));
  EXPECT_EQ(fila.find(','), std::string::npos) << fila;
  EXPECT_NE(fila.find("-12.50"), std::string::npos) << fila;
  EXPECT_NE(fila.find("3.25"), std::string::npos) << fila;
  ogrinfo_lee({"NOMBRE (String) = -12.50", "IMPORTE (Real) = 3.25"});
}

// The first vertex's height as a text, whole or with two decimals, for
// heights beyond an int's range too.
TEST_F(FicheroDbf, FirstVertexHeightPlaceholders) {
  base({"Alturas", {{"mslink", Type::Long}, {"REAL", Type::Text, 20}, {"ENTERA", Type::Text, 20}}},
       {{1, "%ENTITY_FIRST_VERTEX_Z%", "%ENTITY_FIRST_VERTEX_Z_INT%"}});
  struct Caso {
    double z;
    const char* real;
    const char* entera;
  };
  const Caso casos[] = {{-12.5, "-12.50", "-12"},
                        {-0.5, "-0.50", "0"},
                        {7.999, "8.00", "7"},
                        {1e10, "10000000000.00", "10000000000"},
                        {-3e12, "-3000000000000.00", "-3000000000000"}};
  for (const Caso& c : casos) {
    const std::string b = escribe("Alturas", c.z);
    ASSERT_GE(b.size(), 32u);
    const std::string fila = b.substr(u16(b, 8), u16(b, 10));
    EXPECT_EQ(fila, " " + (c.real + std::string(20, ' ')).substr(0, 20) + (c.entera + std::string(20, ' ')).substr(0, 20))
        << c.z;
  }
}

// Names alike in their first 11 characters (ignoring case) are numbered; the
// ".cpg" beside the table names the code page of its texts, so that a peer
// tool reads them right.
TEST_F(FicheroDbf, FieldNamesAreUniqueAndTheCodePageIsWrittenBeside) {
  base({"Nombres",
        {{"mslink", Type::Long},
         {"NOMBRE_MUY_LARGO_A", Type::Text, 20},
         {"NOMBRE_MUY_LARGO_B", Type::Text, 5},
         {"nombre_muy_", Type::Text, 5}}},
       {{1, "Paseo del R\xC3\xADo", "b", "c"}});
  escribe("Nombres", 0.0);
  const std::string h = dbfdump("-h");
  for (const char* campo : {"Title=`NOMBRE_MUY_'", "Title=`NOMBRE_MU_1'", "Title=`nombre_mu_2'"})
    EXPECT_NE(h.find(campo), std::string::npos) << campo << "\n" << h;
  EXPECT_EQ(testsupport::read_file(dir_.file("tabla.cpg")), "1252");
  // The format's language byte stays 0.
  EXPECT_EQ(testsupport::read_file(ruta())[29], '\0');
  ASSERT_TRUE(testsupport::have_program("ogrinfo"));
  const auto o = run_command({"ogrinfo", "-ro", "-al", "-q", ruta()});
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_NE(o.output.find("NOMBRE_MUY_ (String) = Paseo del R\xC3\xADo"), std::string::npos) << o.output;
  EXPECT_NE(o.output.find("NOMBRE_MU_1 (String) = b"), std::string::npos) << o.output;
  EXPECT_NE(o.output.find("nombre_mu_2 (String) = c"), std::string::npos) << o.output;
}

// A row longer than the header's 16 bits can hold refuses the table: no
// file, and the length reported.
TEST_F(FicheroDbf, ARowOverTheFormatsLimitRefusesTheTable) {
  jet::TableDef tabla{"Ancha", {{"mslink", Type::Long}}};
  for (int i = 0; i < 300; ++i) tabla.columns.push_back({"C" + std::to_string(i), Type::Text, 255});
  base(tabla, {});
  jet::Recordset rs;
  ASSERT_TRUE(bd_.AbreConsulta("SELECT * FROM Ancha", rs));
  CFicheroDBF dbf;
  EXPECT_FALSE(dbf.Crea(ruta(), "Ancha", bd_, rs));
  EXPECT_EQ(dbf.LargoFilaRechazado(), 1u + 300u * 254u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), std::filesystem::directory_iterator()), 1)
      << "only the database";
}

// Rows are written a block at a time: a table of many blocks taken back to
// a mark (as a map that fails is taken out of a shared set) holds each row
// before the mark and after it once, in order, followed by one end-of-file
// mark; what was dropped is gone, whether it had been written or was held.
TEST_F(FicheroDbf, ManyBlocksTakenBackToAMarkKeepEachRowOnceAndTheEndMark) {
  base({"Filas", {{"mslink", Type::Long}, {"NOMBRE", Type::Text, 20}}}, {{1, "x"}});
  struct Caso {
    const char* nombre;
    int antes, quitadas, despues;
  };
  // Rows of 21 bytes: 7,000 of them fill two blocks and part of a third.
  const Caso casos[] = {{"back into a written block", 7000, 4000, 100},
                        {"back inside the block held", 7000, 10, 0},
                        {"back to the start", 0, 5000, 5}};
  auto fila = [](int i, char serie) { return vfs::cformat(" %c%019d", serie, i); };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    jet::Recordset rs;
    ASSERT_TRUE(bd_.AbreConsulta("SELECT * FROM Filas", rs));
    CFicheroDBF dbf;
    ASSERT_TRUE(dbf.Crea(ruta(), "Filas", bd_, rs));
    auto escribe = [&](int desde, int hasta, char serie) {
      for (int i = desde; i < hasta; ++i) ASSERT_TRUE(dbf.Escribe(fila(i, serie)));
    };
    escribe(0, c.antes, 'a');
    const uint32_t marca = dbf.DameMarca();
    escribe(c.antes, c.antes + c.quitadas, 'b');
    ASSERT_TRUE(dbf.VuelveA(marca));
    escribe(c.antes, c.antes + c.despues, 'c');
    ASSERT_TRUE(dbf.Confirma());
    const std::string b = testsupport::read_file(ruta());
    const uint32_t cabecera = u16(b, 8), total = static_cast<uint32_t>(c.antes + c.despues);
    EXPECT_EQ(u32(b, 4), total);
    ASSERT_EQ(b.size(), cabecera + total * 21 + 1);
    EXPECT_EQ(b.back(), '\x1A');
    for (uint32_t i = 0; i < total; ++i) {
      const int n = static_cast<int>(i);
      ASSERT_EQ(b.substr(cabecera + 21 * i, 21), fila(n, n < c.antes ? 'a' : 'c')) << i;
    }
    const std::string m = dbfdump("-m");
    EXPECT_NE(m.find("Record: " + std::to_string(total - 1)), std::string::npos);
    EXPECT_EQ(m.find("Record: " + std::to_string(total)), std::string::npos);
  }
}

TEST_F(FicheroDbf, NothingCreatedWithoutFieldsOrWithAFolderThatIsMissing) {
  base({"Vacia", {{"mslink", Type::Long}}}, {});
  jet::Recordset vacio;
  CFicheroDBF dbf;
  EXPECT_FALSE(dbf.Crea(ruta(), "Vacia", bd_, vacio));
  EXPECT_FALSE(std::filesystem::exists(ruta()));
  jet::Recordset rs;
  ASSERT_TRUE(bd_.AbreConsulta("SELECT * FROM Vacia", rs));
  EXPECT_FALSE(dbf.Crea(dir_.file("no/existe.dbf"), "Vacia", bd_, rs));
}

}  // namespace
