// The dBASE reader and runDBF2MDB, on tables written by shapelib's dbfcreate
// and dbfadd; the reader is compared with dbfdump.
#include <gtest/gtest.h>

#include <sstream>

#include "bd/dbf2mdb.h"
#include "bd/lector_dbf.h"
#include "bd_prueba.h"
#include "texto/texto_entrada.h"

namespace {

using bd_prueba::sqlite;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Record bytes of a dBASE file: header size and record size from the header.
struct Disposicion {
  std::size_t cabecera;
  std::size_t registro;
};
// Reads two little-endian 16-bit numbers at offsets 8 and 10. The casts to unsigned char keep a
// byte of 0x80 or more from being sign-extended. The string must hold at least 12 bytes; nothing
// here checks it.
Disposicion disposicion(const std::string& bytes) {
  auto u16 = [&](std::size_t i) {
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes[i]) |
                                    (static_cast<unsigned char>(bytes[i + 1]) << 8));
  };
  return {u16(8), u16(10)};
}

// Each test gets a fresh fixture, so a test may overwrite the dBASE file, the fields file or the
// table without touching the others. Tests that do so rely on the contents SetUp writes first.
class Dbf : public ::testing::Test {
 protected:
  void SetUp() override {
    // FAIL returns from SetUp, and gtest then skips the test body, so a missing program shows as
    // one clear failure.
    for (const char* p : {"dbfcreate", "dbfadd", "dbfdump", "sqlite3"}) {
      if (!testsupport::have_program(p)) FAIL() << p << " not installed";
    }
    dbf_ = t_.dir.file("calles.dbf");
    const std::string base = t_.dir.file("calles");
    // The widths fix the byte offsets used further down: a record is 1 flag byte + 200 + 8 + 6 +
    // 20 = 235 bytes. A change of width or order here must be carried over to ReaderFieldRules.
    ASSERT_EQ(testsupport::run_command({"dbfcreate", base, "-s", "NOMBRE", "200", "-n", "ALTURA", "8", "2", "-s",
                                        "COD", "6", "-s", "NOMVIA", "20"})
                  .status,
              0);
    const std::vector<std::vector<std::string>> filas = {
        {"  L'Hospitalet  ", "12.5", "001", "Mayor"},
        {"Borrado", "1", "x", "y"},
        {"Sant Adri\xE0", "-3", "", "Nou"},  // Windows-1252 bytes
    };
    for (const auto& f : filas) {
      std::vector<std::string> argv = {"dbfadd", dbf_};
      argv.insert(argv.end(), f.begin(), f.end());
      ASSERT_EQ(testsupport::run_command(argv).status, 0);
    }
    // dbfadd cannot delete: mark the second record as dBASE does.
    std::string bytes = testsupport::read_file(dbf_);
    Disposicion d = disposicion(bytes);
    // The first byte of a record is its deletion flag, and records count from 0, so header size
    // plus one record size lands on the flag of "Borrado".
    bytes[d.cabecera + d.registro] = '*';
    testsupport::write_file(dbf_, bytes);

    // The space and the apostrophe in the table name make the import fail unless it quotes the
    // name in its SQL.
    jet_fixtures::execute(t_.atributos, {"CREATE TABLE [Calles d'Abans] (mslink LONG, Nombre TEXT(200) COLLATE NOCASE, "
                                         "Altura DOUBLE, Codigo TEXT(6) COLLATE NOCASE, Via TEXT(20) COLLATE NOCASE)"});
    campos_ = t_.dir.file("campos.txt");
    // Each line tries another form: a space, a comma or quotes around the names, CRLF or LF ends,
    // and a wildcard. The line of four words and the empty one must add no column.
    testsupport::write_file(campos_,
                            "NOMBRE Nombre\r\n"
                            "ALTURA,Altura\n"
                            "\"COD\" \"Codigo\"\n"
                            "NOMV* Via\n"
                            "una linea de cuatro\n"
                            "\n");
  }
  // The counter goes in and comes back through siguiente, while salida_ keeps what this one call
  // printed, replacing the text of the call before.
  int32_t importa(int32_t& siguiente, const std::string& tabla = "Calles d'Abans") {
    CaptureStdout();
    int32_t r = runDBF2MDB(dbf_.c_str(), &siguiente, t_.atributos.c_str(), tabla.c_str(), campos_.c_str());
    salida_ = GetCapturedStdout();
    return r;
  }
  std::string filas() { return sqlite(t_.atributos, "SELECT * FROM [Calles d'Abans] ORDER BY mslink"); }

  bd_prueba::Trabajo t_;
  std::string dbf_;
  std::string campos_;
  std::string salida_;
};

TEST_F(Dbf, ReaderAgreesWithDbfdump) {
  auto volcado = testsupport::run_command({"dbfdump", "-m", "-r", dbf_});
  ASSERT_EQ(volcado.status, 0);
  CLectorDBF lector;
  lector.PonRuta(dbf_);
  ASSERT_EQ(lector.Abre(), 0);
  ASSERT_EQ(lector.NumRegistros(), 3u);
  ASSERT_EQ(lector.Descriptores().size(), 4u);
  EXPECT_EQ(lector.Descriptores()[0].longitud, 200u);  // read unsigned

  std::istringstream lineas(volcado.output);
  std::string linea;
  int registro = -1;
  int comparados = 0;
  // The dump is walked as a small state machine: a "Record: " line loads that record into the
  // reader, and the "name: value" lines after it are compared with it. Lines before the first
  // record are skipped because registro is still -1.
  while (std::getline(lineas, linea)) {
    if (linea.rfind("Record: ", 0) == 0) {
      registro = std::stoi(linea.substr(8));
      ASSERT_EQ(lector.LeeRegistro(registro), 0);
      EXPECT_EQ(lector.Borrado(), registro == 1);
      continue;
    }
    std::size_t dos_puntos = linea.find(": ");
    if (registro < 0 || dos_puntos == std::string::npos) continue;
    // Only the first ": " splits the line, so a value that holds one itself stays whole. The raw
    // dump keeps the padding, which the reader strips.
    std::string esperado = linea.substr(dos_puntos + 2);
    quita_blancos(esperado);
    std::string valor;
    ASSERT_EQ(lector.ValorCampo(linea.substr(0, dos_puntos).c_str(), valor), 0) << linea;
    EXPECT_EQ(valor, esperado) << linea;
    ++comparados;
  }
  // 3 records of 4 fields, the deleted one included. Without this count, a dump in an unexpected
  // format would pass with nothing compared.
  EXPECT_EQ(comparados, 12);
  EXPECT_EQ(lector.LeeRegistro(3), 1);
}

TEST_F(Dbf, ReaderFieldRules) {
  CLectorDBF lector;
  lector.PonRuta(dbf_);
  ASSERT_EQ(lector.Abre(), 0);
  ASSERT_EQ(lector.LeeRegistro(0), 0);
  struct Caso {
    const char* patron;
    int resultado;
    const char* valor;
  };
  // NOM* fits both NOMBRE and NOMVIA, and the first in file order wins; NOMV* is needed to reach
  // the second. Names are case-sensitive, so "nombre" finds nothing. ALTURA reads "12.50" because
  // the field stores two decimals.
  const Caso casos[] = {
      {"NOMBRE", 0, "L'Hospitalet"}, {"NOM*", 0, "L'Hospitalet"}, {"NOMV*", 0, "Mayor"},
      {"$VIA", 0, "Mayor"},          {"?LTURA", 0, "12.50"},      {"nombre", -1, ""},
      {"NADA", -1, ""},
  };
  for (const Caso& c : casos) {
    // The starting text shows that a failed lookup empties the value instead of leaving the old
    // one.
    std::string valor = "previo";
    EXPECT_EQ(lector.ValorCampo(c.patron, valor), c.resultado) << c.patron;
    EXPECT_EQ(valor, c.valor) << c.patron;
  }
  lector.Cierra();

  // A zero byte at a field's first byte empties that field; one before a
  // field empties every field after it.
  std::string bytes = testsupport::read_file(dbf_);
  Disposicion d = disposicion(bytes);
  // Skips the flag byte, the 200 bytes of NOMBRE and the 8 of ALTURA. NOMVIA, which comes after
  // COD, must read empty too, while ALTURA before it keeps its value.
  bytes[d.cabecera + 1 + 200 + 8] = '\0';                 // first byte of COD, record 0
  // Offset 5 in "Sant Adri..." is the "A", so what remains is "Sant " and, once trimmed, "Sant".
  bytes[d.cabecera + 2 * d.registro + 1 + 5] = '\0';      // inside NOMBRE, record 2
  testsupport::write_file(dbf_, bytes);
  ASSERT_EQ(lector.Abre(), 0);
  std::string valor;
  ASSERT_EQ(lector.LeeRegistro(0), 0);
  lector.ValorCampo("COD", valor);
  EXPECT_EQ(valor, "");
  lector.ValorCampo("NOMVIA", valor);
  EXPECT_EQ(valor, "");
  lector.ValorCampo("ALTURA", valor);
  EXPECT_EQ(valor, "12.50");
  ASSERT_EQ(lector.LeeRegistro(2), 0);
  lector.ValorCampo("NOMBRE", valor);
  EXPECT_EQ(valor, "Sant");
  lector.ValorCampo("COD", valor);
  EXPECT_EQ(valor, "");
}

TEST_F(Dbf, ImportsLiveRecordsWithBoundValuesIntoAQuotedTable) {
  int32_t siguiente = 100;
  EXPECT_EQ(importa(siguiente), 0) << salida_;
  // The deleted record takes no number: the two live ones get 100 and 101, and the counter is left
  // at the next free one.
  EXPECT_EQ(siguiente, 102);
  // COD keeps its leading zeros in a text column, 12.50 becomes the number 12.5, and the
  // Windows-1252 byte E0 arrives as UTF-8 C3 A0.
  EXPECT_EQ(filas(),
            "100|L'Hospitalet|12.5|001|Mayor\n"
            "101|Sant Adri\xC3\xA0|-3.0||Nou\n");
  EXPECT_EQ(salida_, "");
}

TEST_F(Dbf, FieldsFileWithoutTwoFieldLinesImportsOnlyMslink) {
  // Three words are not a pair, so no column is mapped, yet both live records still get a row
  // whose other columns are null.
  testsupport::write_file(campos_, "NOMBRE Nombre otra\n");
  int32_t siguiente = 7;
  EXPECT_EQ(importa(siguiente), 0);
  EXPECT_EQ(siguiente, 9);
  EXPECT_EQ(filas(), "7||||\n8||||\n");
}

TEST_F(Dbf, StopsAndStatuses) {
  int32_t siguiente = 1;
  // A field that the dBASE file lacks: the counter is used once, nothing stored.
  testsupport::write_file(campos_, "NOMBRE Nombre\nFALTA Via\n");
  EXPECT_EQ(importa(siguiente), 4);
  EXPECT_EQ(salida_, "No se encontr\xC3\xB3 el campo FALTA\n");
  EXPECT_EQ(siguiente, 2);
  EXPECT_EQ(filas(), "");

  // Rows the table refuses (a number column given a text; an unknown table).
  testsupport::write_file(campos_, "NOMVIA Altura\n");
  siguiente = 10;
  EXPECT_EQ(importa(siguiente), 5);
  // A refused row does not stop the import: both live records are tried and each uses up a number,
  // though nothing is stored.
  EXPECT_EQ(siguiente, 12);
  EXPECT_EQ(filas(), "");
  EXPECT_NE(salida_.find("Consulta=INSERT INTO Calles d'Abans (mslink ,Altura) values ('10' ,'Mayor')\nError en el alta\n"),
            std::string::npos)
      << salida_;
  // A number text goes into a number column; an empty one is a null there.
  testsupport::write_file(campos_, "COD Altura\n");
  // The counter carries on from 12, left by the refused import. "001" is stored as 1.0 in row 12,
  // and the empty code gives a null in row 13.
  EXPECT_EQ(importa(siguiente), 0);
  EXPECT_EQ(filas(), "12||1.0||\n13||||\n");
  siguiente = 20;
  testsupport::write_file(campos_, "NOMBRE Nombre\n");
  EXPECT_EQ(importa(siguiente, "Nada"), 5);
  EXPECT_EQ(siguiente, 22);

  const std::string falta = t_.dir.file("falta.txt");
  siguiente = 1;
  EXPECT_EQ(runDBF2MDB(dbf_.c_str(), &siguiente, t_.atributos.c_str(), "T", falta.c_str()), 1);
  EXPECT_EQ(runDBF2MDB(t_.dir.file("falta.dbf").c_str(), &siguiente, t_.atributos.c_str(), "T", campos_.c_str()), 2);
  CaptureStdout();
  EXPECT_EQ(runDBF2MDB(dbf_.c_str(), &siguiente, t_.dir.file("falta.mdb").c_str(), "T", campos_.c_str()), 3);
  GetCapturedStdout();
  // A null counter shares status 2 with a dBASE file that cannot be opened. The check after it
  // shows that none of these early failures moved the counter.
  EXPECT_EQ(runDBF2MDB(dbf_.c_str(), nullptr, t_.atributos.c_str(), "T", campos_.c_str()), 2);
  EXPECT_EQ(siguiente, 1);
}

TEST_F(Dbf, ADamagedFileIsRefusedOrStopsAtItsShortRecord) {
  const std::string bytes = testsupport::read_file(dbf_);
  Disposicion d = disposicion(bytes);
  struct Caso {
    const char* nombre;
    std::string contenido;
  };
  std::string sin_descriptores = bytes.substr(0, 32);
  // The header size is set to 33, 32 bytes plus the terminator, so the header agrees with itself
  // and the lack of fields is the only thing left to refuse.
  sin_descriptores[8] = 33;
  sin_descriptores[9] = 0;
  sin_descriptores += '\r';
  std::string registro_corto = bytes;
  registro_corto[10] = 20;  // record size smaller than its fields
  registro_corto[11] = 0;
  const Caso refusados[] = {
      {"vacio", ""},
      {"cabecera corta", bytes.substr(0, 20)},
      {"sin descriptores", sin_descriptores},
      {"campos mayores que el registro", registro_corto},
  };
  for (const Caso& c : refusados) {
    testsupport::write_file(dbf_, c.contenido);
    int32_t siguiente = 5;
    EXPECT_EQ(importa(siguiente), 2) << c.nombre;
    // The refusal comes before any number is taken. The cut file below also returns 2, so only the
    // counter and the rows tell the two apart.
    EXPECT_EQ(siguiente, 5) << c.nombre;
  }
  // The file ends inside the third record: the first is imported.
  testsupport::write_file(dbf_, bytes.substr(0, d.cabecera + 2 * d.registro + 10));
  int32_t siguiente = 5;
  EXPECT_EQ(importa(siguiente), 2);
  EXPECT_EQ(siguiente, 6);
  EXPECT_EQ(filas(), "5|L'Hospitalet|12.5|001|Mayor\n");
}

// The two live records take two mslinks: from 2147483646 they fit (the last
// is 2147483647); from 2147483647 they would wrap to negative numbers, so
// nothing is imported and the counter stays.
TEST_F(Dbf, MslinksNeverPassTheLargestNumber) {
  const struct {
    int32_t desde;
    int32_t resultado;
    int32_t siguiente;
    const char* filas;
  } casos[] = {
      {2147483646, 0, 2147483647,
       "2147483646|L'Hospitalet|12.5|001|Mayor\n2147483647|Sant Adri\xC3\xA0|-3.0||Nou\n"},
      {2147483647, 6, 2147483647, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.desde);
    // The cases share one table, so the rows of the case before must go or they would show up in
    // filas().
    jet_fixtures::execute(t_.atributos, {"DELETE FROM [Calles d'Abans]"});
    int32_t siguiente = c.desde;
    EXPECT_EQ(importa(siguiente), c.resultado);
    // In the first case the counter ends on the last number used, not one past it as in the other
    // imports, because 2147483648 does not fit in an int32_t.
    EXPECT_EQ(siguiente, c.siguiente);
    EXPECT_EQ(filas(), c.filas);
  }
}

}  // namespace
