// BinBCN on a small sheet: the four BCN files and the log byte for byte,
// the sheet-name checks and the results of every input that cannot be
// opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bcn/bcn.h"
#include "bd/objetos_carga.h"
#include "dibujo_prueba.h"
#include "jet/jet.h"
#include "test_support.h"
#include "texto/texto_entrada.h"
#include "vfs/paths.h"
#include "topologia_prueba.h"

namespace {

using topologia_prueba::Hoja;
using topologia_prueba::extension;
using topologia_prueba::hueco;
using topologia_prueba::poligono;

// Frame, three lines of two polygons (100104 as main and as secondary
// code), a point, a symbol, texts, a deleted line, a code missing from the
// table, three centroids and a 110503 label.
const char* kDibujo = R"(
record code="900000"
  point 1000 5000 0
  point 2000 5000 0
  point 2000 4000 0
  point 1000 4000 0
  point 1000 5000 0
end
record code="100104"
  point 1100 4100 1
  point 1900 4100 2
  point 1900 4900 3
end
record code="100200"
  point 1900 4900 3
  point 1100 4900 4
  point 1100 4100 1
  link 1 0 "100104"
  link 3 7 ""
end
record code="100200"
  point 1400 4400 0
  point 1600 4400 0
  point 1600 4600 0
  point 1400 4600 0
  point 1400 4400 0
end
record code="300000"
  point 1200 4200 55
  link 3 8 ""
end
record kind=T code="400000"
  words 0 0 9000
  point 1300 4300 7
  text "@SIM"
end
record kind=T code="500000"
  words 0 0 4550
  point 1700 4200 0
  text "ABCDEFGHIJKLMNOPQRSTUVWXY"
end
record kind=T code="500000"
  point 1700 4300 0
end
record status=" " code="100200"
  point 0 0 0
  point 1 1 0
end
record code="777777"
  point 1 1 0
  point 2 2 0
end
record kind=T code="600000"
  point 1200 4800 9
  text "C1"
  link 3 7 ""
end
record kind=T code="110503"
  point 1250 4750 0
  text "NOMBRE"
end
record kind=T code="600000"
  point 1500 4500 0
  text "*X"
end
record kind=T code="600000"
  point 1050 4050 0
  text "C3"
end
)";

// MSLINK ... Tipo grafico (field 11); the 100200 row has a blank inside a
// field and an empty field, which must not move its columns.
const char* kTabla =
    "MSLINK\tNivel\tColor\tEstilo\tPeso\tCell\tFuente\tAncho\tAlto\tJust\tRelleno\tTipo grafico\tTipo 3-D\tTabla\n"
    "900000\t1\t1\t0\t1\t\t1\t1\t1\t0\t\t0\t\t0\n"
    "100104\t1\t1\t0\t1\t\t1\t1\t1\t0\t\t2\t\t0\n"
    "100200\t1\t2\t0\t1\tCELL A\t1\t1.5\t2.0\t0\t\t2\tMDT\t0\n"
    "300000\t1\t1\t0\t1\t\t1\t1\t1\t0\t\t1\t\t3\n"
    "400000\t1\t1\t0\t1\t\t1\t1\t1\t0\t\t1\t\t0\n"
    "500000\t1\t1\t0\t1\t\t1\t1\t1\t0\t\t3\t\t0\n"
    "600000\t1\t1\t0\t1\t\t1\t1\t1\t0\t\t4\t\t3\n"
    "110503\t1\t1\t0\t1\t\t1\t1\t1\t0\t\t3\t\t0\n";

// Header lines: one of 30 characters, one of 3 and a last one without a
// line end.
const char* kCabecera = "CABECERA BCN\r\nHOJA\r\n123456789012345678901234567890\r\nabc";

std::string cabecera(char letra, const std::string& linea2 = "1234-5-6") {
  std::string l2 = linea2;
  l2.resize(23, ' ');
  return "CABECERA BCN            \r\n" + l2 + letra + "\r\n" +
         "123456789012345678901234\r\n"
         "abc                     \r\n"
         "       0000100000005000\r\n"
         "       0000200000005000\r\n"
         "       0000200000004000\r\n"
         "       0000100000004000\r\n";
}

// The sheet, its attribute database (a table whose name needs quoting),
// the header file and the table; the connection left open by the call is
// closed at the end.
struct Escenario {
  explicit Escenario(const std::string& nombre = "E5-1234-5-67.bin", const char* dibujo = kDibujo)
      : hoja_(dibujo, nombre) {
    bd_ = hoja_.dir.file("atributos.mdb");
    std::string error;
    EXPECT_TRUE(jet::create_database(bd_,
                                     {{"mscatalog", {{"entitynum", jet::Type::Long}, {"tablename", jet::Type::Text, 64}}},
                                      {"Vias]A",
                                       {{"mslink", jet::Type::Long},
                                        {"NOMBRE", jet::Type::Text, 50},
                                        {"ANCHO", jet::Type::Long}}}},
                                     error))
        << error;
    jet::Connection c;
    EXPECT_TRUE(c.open_file(bd_));
    EXPECT_TRUE(c.execute("INSERT INTO mscatalog VALUES (3, 'Vias]A')", {}));
    const std::string alta = "INSERT INTO " + jet::quote_identifier("Vias]A") + " VALUES (?,?,?)";
    EXPECT_TRUE(c.execute(alta, {7, "Calle Mayor", 12}));
    EXPECT_TRUE(c.execute(alta, {8, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 5}));
    testsupport::write_file(hoja_.dir.file("cabecera.txt"), kCabecera);
    testsupport::write_file(hoja_.dir.file("Ulmeda.TAB"), kTabla);
  }
  ~Escenario() { conexion_global.Cierra(); }

  // Border 50151: the frame polygon with the labelled polygon as its hole,
  // which has the small polygon as its hole.
  void topologia_completa() {
    const Hoja& h = hoja_;
    topologia_prueba::escribe_topologia(
        h.dir.file("bordes.top"),
        {poligono(1, 640000, {h.ref(1), h.ref(2)}, h.ref(10), 1, extension(1100, 4100, 1900, 4900)),
         hueco(1, -40000, {h.ref(3)}, topo::kTypeHole, extension(1400, 4400, 1600, 4600)),
         poligono(2, 40000, {h.ref(3)}, h.ref(12), 0, extension(1400, 4400, 1600, 4600)),
         poligono(3, 1000000, {h.ref(0)}, h.ref(13), 1, extension(1000, 4000, 2000, 5000)),
         hueco(3, -640000, {h.ref_inversa(2), h.ref_inversa(1)}, topo::kTypeHole, extension(1100, 4100, 1900, 4900))});
  }

  // The control file; a border line of code `borde` (none when 0).
  std::string control(int borde = 50151) {
    const std::string ruta = hoja_.dir.file("control.txt");
    std::string texto = hoja_.ruta + "\n" + bd_ + "\nmodelo.mdb\n" + hoja_.dir.file("cabecera.txt") + "\n" +
                        hoja_.dir.file("Ulmeda.TAB") + "\n";
    if (borde != 0) texto += std::to_string(borde) + " " + hoja_.dir.file("bordes.top") + " x\n";
    testsupport::write_file(ruta, texto);
    return ruta;
  }
  std::string lee(const char* ext) const { return testsupport::read_file(cambia_extension(hoja_.ruta, ext)); }
  bool existe(const char* ext) const { return vfs::exists(cambia_extension(hoja_.ruta, ext)); }

  Hoja hoja_;
  std::string bd_;
};

class Bcn : public ::testing::Test, public Escenario {};

TEST_F(Bcn, WritesTheFourFilesAndTheLogByteForByte) {
  topologia_completa();
  ASSERT_EQ(BinBCN(control().c_str()), 0);
  EXPECT_EQ(lee(".lin"), cabecera('L') +
                             "100104 00001001 00003 00\r\n"
                             " 00000100001100000004100\r\n"
                             " 00000200001900000004100\r\n"
                             " 00000300001900000004900\r\n"
                             "100200 00002001 00003 02\r\n"
                             "Calle Mayor             \r\n"
                             "12                      \r\n"
                             " 00000300001900000004900\r\n"
                             " 00000400001100000004900\r\n"
                             " 00000100001100000004100\r\n"
                             "100200 00003001 00005 00\r\n"
                             " 00000000001400000004400\r\n"
                             " 00000000001600000004400\r\n"
                             " 00000000001600000004600\r\n"
                             " 00000000001400000004600\r\n"
                             " 00000000001400000004400\r\n");
  EXPECT_EQ(lee(".pun"), cabecera('P') +
                             "300000 00001          02\r\n"
                             "ABCDEFGHIJKLMNOPQRSTUVW#\r\n"
                             "XYZ0123                 \r\n"
                             "5                       \r\n"
                             " 00005500001200000004200\r\n"
                             "400000 00002          01\r\n"
                             "090                     \r\n"
                             " 00000700001300000004300\r\n");
  EXPECT_EQ(lee(".txt"), cabecera('T') +
                             "500000 00001       02 00\r\n"
                             "ABCDEFGHIJKLMNOPQRSTUVWX\r\n"
                             "Y                       \r\n"
                             "045                     \r\n"
                             " 00000000001700000004200\r\n"
                             "600000 00002       01 02\r\n"
                             "C1                      \r\n"
                             "000                     \r\n"
                             "Calle Mayor             \r\n"
                             "12                      \r\n"
                             " 00000900001200000004800\r\n"
                             "110503 00003       01 00\r\n"
                             "NOMBRE                  \r\n"
                             "000                     \r\n"
                             " 00000000001250000004750\r\n"
                             "600000 00004       01 00\r\n"
                             "*X                      \r\n"
                             "000                     \r\n"
                             " 00000000001500000004500\r\n"
                             "600000 00005       01 00\r\n"
                             "C3                      \r\n"
                             "000                     \r\n"
                             " 00000000001050000004050\r\n");
  // Largest polygon first: the frame polygon (its line is no BCN line, and
  // the label lies in its hole), then the polygon with the label; the
  // centroid "*X" gives no surface.
  EXPECT_EQ(lee(".sup"), cabecera('S') +
                             "050151 00001001 001 1 02\r\n"
                             " 00000000001050000004050\r\n"
                             "C3                      \r\n"
                             "!!!!!!!!!ERROR!!!!!!!! TRAMO NO ENCONTRADO OFF=1\n"
                             "050151 00001002 002 2 00\r\n"
                             "2              -00002001\r\n"
                             "2              -00001001\r\n"
                             "050151 00002001 002 1 05\r\n"
                             " 00000900001200000004800\r\n"
                             "Calle Mayor             \r\n"
                             "12                      \r\n"
                             "NOMBRE                  \r\n"
                             "C1                      \r\n"
                             "2              +00001001\r\n"
                             "2              +00002001\r\n"
                             "050151 00002002 001 2 00\r\n"
                             "1              +00003001\r\n");
  EXPECT_EQ(lee(".err"), "Fichero=E5-1234-5-67.bin  5Mil \r\nFalta codigo 777777 en tabla\r\n");
}

TEST_F(Bcn, OtherBordersCountOnlyTheCentroid) {
  topologia_completa();
  ASSERT_EQ(BinBCN(control(50100).c_str()), 0);
  const std::string sup = lee(".sup");
  EXPECT_NE(sup.find("050100 00001001 001 1 01\r\n 00000000001050000004050\r\n!!!"), std::string::npos) << sup;
  EXPECT_NE(sup.find("050100 00002001 002 1 03\r\n 00000900001200000004800\r\nCalle Mayor             \r\n"
                     "12                      \r\n2              +00001001\r\n"),
            std::string::npos)
      << sup;
}

// A disk that fills up (a file size limit here) fails the call with the
// status of the output it cut: a line file of 4,000 points passes 64 KiB.
TEST(BcnDiscoLleno, AnOutputThatCannotBeWrittenFailsTheCall) {
  std::string larga = "record code=\"100200\"\n";
  for (int i = 0; i < 4000; ++i) larga += " point " + std::to_string(i) + " 7 0\n";
  Escenario f("E5-1234-5-67.bin", (larga + "end\n").c_str());
  const std::string control = f.control(0);
  {
    dibujo_prueba::LimiteDeTamano limite(64 * 1024);
    EXPECT_EQ(BinBCN(control.c_str()), 4);
  }
  EXPECT_EQ(f.lee(".lin").size(), 64u * 1024u);
}

TEST_F(Bcn, InputsThatCannotBeOpenedEndTheCall) {
  topologia_completa();
  const std::string bueno = control();
  EXPECT_EQ(BinBCN(hoja_.dir.file("no-hay.txt").c_str()), 8);
  EXPECT_EQ(BinBCN(nullptr), 8);

  struct Caso {
    std::string quita;  // file removed before the call
    int32_t esperado;
  } casos[] = {{hoja_.dir.file("cabecera.txt"), 7},
               {hoja_.dir.file("bordes.top"), 103},
               {hoja_.dir.file("Ulmeda.TAB"), 1001},
               {hoja_.ruta, 5}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.quita);
    const std::string guardado = testsupport::read_file(c.quita);
    std::remove(c.quita.c_str());
    for (const char* ext : {".sup", ".lin", ".pun", ".txt"}) {
      testsupport::write_file(cambia_extension(hoja_.ruta, ext), std::string("antes ") + ext);
    }
    EXPECT_EQ(BinBCN(bueno.c_str()), c.esperado);
    EXPECT_TRUE(existe(".err"));
    if (c.esperado == 103) {
      // A topology failure comes after the other three files are complete.
      EXPECT_NE(lee(".txt").find("C3                      \r\n"), std::string::npos);
    } else {
      // The other inputs are opened before any output is touched: the
      // files of the earlier run stay.
      for (const char* ext : {".sup", ".lin", ".pun", ".txt"}) EXPECT_EQ(lee(ext), std::string("antes ") + ext);
    }
    testsupport::write_file(c.quita, guardado);
  }

  std::remove(bd_.c_str());
  EXPECT_EQ(BinBCN(bueno.c_str()), 6);
}

// A folder where the header file or an output should be: the header gives
// 7; an output gives its status before any output is touched, so the files
// of an earlier run stay as they were.
TEST_F(Bcn, AFolderInPlaceOfAFileFailsTheCall) {
  topologia_completa();
  const std::string bueno = control();
  std::filesystem::rename(hoja_.dir.file("cabecera.txt"), hoja_.dir.file("cabecera.guardada"));
  std::filesystem::create_directory(hoja_.dir.file("cabecera.txt"));
  EXPECT_EQ(BinBCN(bueno.c_str()), 7);
  std::filesystem::remove(hoja_.dir.file("cabecera.txt"));
  std::filesystem::rename(hoja_.dir.file("cabecera.guardada"), hoja_.dir.file("cabecera.txt"));

  const struct {
    const char* carpeta;
    int32_t esperado;
  } casos[] = {{".sup", 1}, {".lin", 4}, {".pun", 2}, {".txt", 3}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.carpeta);
    for (const char* ext : {".sup", ".lin", ".pun", ".txt"}) {
      const std::string ruta = cambia_extension(hoja_.ruta, ext);
      std::filesystem::remove_all(ruta);
      if (std::string(ext) == c.carpeta) std::filesystem::create_directory(ruta);
      else testsupport::write_file(ruta, std::string("antes ") + ext);
    }
    EXPECT_EQ(BinBCN(bueno.c_str()), c.esperado);
    for (const char* ext : {".sup", ".lin", ".pun", ".txt"}) {
      if (std::string(ext) != c.carpeta) EXPECT_EQ(lee(ext), std::string("antes ") + ext);
    }
    std::filesystem::remove_all(cambia_extension(hoja_.ruta, c.carpeta));
  }
}

// Sheet names: their checks, the sheet number put into line 2 (only from
// characters the name has) and the corners.
struct CasoHoja {
  const char* nombre;
  int32_t resultado;
  const char* linea2;  // of .lin, without its letter
  const char* log;
};

class BcnHoja : public ::testing::TestWithParam<CasoHoja>, public Escenario {
 protected:
  BcnHoja() : Escenario(GetParam().nombre) {}
};

TEST_P(BcnHoja, ChecksTheNameAndNumbersTheHeader) {
  const CasoHoja& c = GetParam();
  ASSERT_EQ(BinBCN(control(0).c_str()), c.resultado);
  if (c.resultado != 0) {
    EXPECT_FALSE(existe(".lin"));
    return;
  }
  EXPECT_EQ(lee(".lin").substr(0, cabecera('L', c.linea2).size()), cabecera('L', c.linea2));
  EXPECT_EQ(lee(".err").substr(0, std::string(c.log).size()), c.log);
}

INSTANTIATE_TEST_SUITE_P(
    Nombres, BcnHoja,
    ::testing::Values(CasoHoja{"X5-1234-5-67.bin", 901, "", ""}, CasoHoja{"E7-1234-5-67.bin", 902, "", ""},
                      CasoHoja{"E5-1234x5-67.bin", 903, "", ""}, CasoHoja{"E5-1234-5", 903, "", ""},
                      CasoHoja{"E5-1234-5-", 0, "1234-5-", "Fichero=E5-1234-5-  5Mil \r\n"},
                      CasoHoja{"E1-1234-56-78.bin", 0, "12345678", "Fichero=E1-1234-56-78.bin  Mil nuevo\r\n"},
                      CasoHoja{"E1", 0, "HOJA", "Fichero=E1  Mil nuevo\r\n"}));

TEST(BcnMarco, OldFormCornersComeFromAllFrameLinesAndAMissingFrameGivesZeros) {
  struct Caso {
    const char* dibujo;
    const char* esquinas;
    bool log_marco;
  } casos[] = {
      {"record code=\"900000\"\n point 1000 4500 0\n point 1500 5000 0\nend\n"
       "record code=\"900000\"\n point 1500 4000 0\n point 2000 4500 0\nend\n",
       "       0000100000005000\r\n       0000200000005000\r\n       0000200000004000\r\n       0000100000004000\r\n",
       false},
      {"record code=\"100104\"\n point 1 2 0\n point 3 4 0\nend\n",
       "       0000000000000000\r\n       0000000000000000\r\n       0000000000000000\r\n       0000000000000000\r\n",
       true},
  };
  for (const Caso& c : casos) {
    Escenario f("E1-12345-12345-67.bin", c.dibujo);
    ASSERT_EQ(BinBCN(f.control(0).c_str()), 0);
    const std::string lin = f.lee(".lin");
    EXPECT_EQ(lin.substr(26, 26), "HOJA67                 L\r\n");
    EXPECT_EQ(lin.substr(4 * 26, 4 * 25), c.esquinas) << lin;
    const std::string log = f.lee(".err");
    EXPECT_NE(log.find("Mil antiguo"), std::string::npos) << log;
    EXPECT_EQ(log.find("esquinas") != std::string::npos, c.log_marco) << log;
  }
}

// Codes are numbers: the drawing's "020102" is the table's 20102.
TEST(BcnCodigos, TheTableIsSearchedByCodeNumber) {
  Escenario f("E5-1234-5-67.bin", "record code=\"020102\"\n point 10 20 0\n point 30 40 0\nend\n");
  testsupport::write_file(f.hoja_.dir.file("Ulmeda.TAB"),
                          std::string(kTabla) + "20102\t1\t1\t0\t1\t\t1\t1\t1\t0\t\t2\t\t0\n");
  ASSERT_EQ(BinBCN(f.control(0).c_str()), 0);
  EXPECT_EQ(f.lee(".err").find("Falta codigo"), std::string::npos) << f.lee(".err");
  EXPECT_NE(f.lee(".lin").find("020102 00001001 00002 00\r\n"), std::string::npos) << f.lee(".lin");
}

}  // namespace
