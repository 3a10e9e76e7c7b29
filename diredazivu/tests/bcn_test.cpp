// BinBCN on a small sheet: the four BCN files and the log byte for byte,
// the sheet-name checks and the results of every input that cannot be
// opened.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bcn/bcn.h"
#include "bcn/bin_bcn.h"
#include "bd/conexion_bd.h"
#include "dibujo_prueba.h"
#include "editor_detenido.h"
#include "jet/jet.h"
#include "precarga.h"
#include "test_support.h"
#include "texto/texto_entrada.h"
#include "vfs/atomic_set.h"
#include "vfs/codepage.h"
#include "vfs/paths.h"
#include "topologia_prueba.h"
#include "lector_bcn.h"
#include "mapas_prueba.h"

namespace {

using namespace testsupport::bcn;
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

// The frame polygon's line is no BCN line: its reference is logged, the run
// ends with 10 and the surface counts only the references written.
TEST_F(Bcn, WritesTheFourFilesAndTheLogByteForByte) {
  topologia_completa();
  const std::string ruta_control = control();
  // The DGN V8 translation's log of the same map is not this log.
  const std::string log_dgn8 = "VERSION 27-03-2012\r\nError: No se puede escribir la entidad cod=100\r\n";
  testsupport::write_file(cambia_extension(hoja_.ruta, ".err"), log_dgn8);
  ASSERT_EQ(BinBCN(ruta_control.c_str()), 10);
  EXPECT_EQ(lee(".err"), log_dgn8);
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
                             "050151 00001001 000 1 02\r\n"
                             " 00000000001050000004050\r\n"
                             "C3                      \r\n"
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
  EXPECT_EQ(lee(".BCN.err"), "Fichero=E5-1234-5-67.bin  5Mil \r\nFalta codigo 777777 en tabla\r\n"
                         "Tramo no encontrado OFF=1: superficie 1 anillo 1 del borde 50151\r\n");
  comprueba_conjunto(ruta_control);
}

TEST_F(Bcn, OtherBordersCountOnlyTheCentroid) {
  topologia_completa();
  const std::string ruta_control = control(50100);
  ASSERT_EQ(BinBCN(ruta_control.c_str()), 10);
  comprueba_conjunto(ruta_control);
  const std::string sup = lee(".sup");
  EXPECT_NE(sup.find("050100 00001001 000 1 01\r\n 00000000001050000004050\r\n050100 00001002"),
            std::string::npos)
      << sup;
  EXPECT_NE(sup.find("050100 00002001 002 1 03\r\n 00000900001200000004800\r\nCalle Mayor             \r\n"
                     "12                      \r\n2              +00001001\r\n"),
            std::string::npos)
      << sup;
}

// A disk that fills up (a file size limit here) fails the call with the
// status of the output it cut: a line file of 4,000 points passes 64 KiB.
// The set of an earlier run stays whole, and no temporary is left.
// The attribute rows are the same with or without an index on mslink: a
// table without one is read once for the run (its rows then by rowid), one
// with one row by row; a duplicated mslink gives its first row either way.
TEST_F(Bcn, TheSetIsTheSameWithAndWithoutAnIndexOnMslink) {
  topologia_completa();
  {
    jet::Connection c;
    ASSERT_TRUE(c.open_file(bd_));
    ASSERT_TRUE(c.execute("INSERT INTO " + jet::quote_identifier("Vias]A") + " VALUES (7, 'Otra', 1)", {}));
  }
  const std::string ruta_control = control();
  auto salidas = [&] {
    BinBCN(ruta_control.c_str());
    std::vector<std::string> r;
    for (const char* e : {".sup", ".lin", ".pun", ".txt", ".BCN.err"}) r.push_back(lee(e));
    return r;
  };
  const std::vector<std::string> sin_indice = salidas();
  EXPECT_NE(sin_indice[1].find("Calle Mayor"), std::string::npos) << sin_indice[1];
  EXPECT_EQ(sin_indice[1].find("Otra"), std::string::npos) << sin_indice[1];
  {
    jet::Connection c;
    ASSERT_TRUE(c.open_file(bd_));
    ASSERT_TRUE(c.execute("CREATE INDEX vias_mslink ON " + jet::quote_identifier("Vias]A") + " (mslink)", {}));
  }
  EXPECT_EQ(salidas(), sin_indice);
}

// Four sheets of one folder sharing the attribute database, translated one
// call a sheet and in one run of the several-map entry, with and without an
// index on mslink: the run reads the table without an index once (not once
// a sheet) and lists the folder as the call of one sheet does, and every
// file of the folder comes out as the calls a sheet write it. The entities
// link to rows at random (one mslink twice in the table, some missing). The
// listings are counted in a child process.
TEST_F(Bcn, SheetsOfOneRunReadEachTableOnceAndWriteWhatEachCallWrites) {
  if (!testsupport::en_hijo_con_precarga(FICHEROS_PRUEBA_SO, {})) return;
  topologia_completa();
  {
    jet::Connection c;
    ASSERT_TRUE(c.open_file(bd_));
    const std::string alta = "INSERT INTO " + jet::quote_identifier("Vias]A") + " VALUES (?,?,?)";
    ASSERT_TRUE(c.execute(alta, {7, "Otra", 1}));
    for (int k = 9; k <= 40; ++k) {
      if (k % 7 == 0) continue;
      ASSERT_TRUE(c.execute(alta, {k, "Via " + std::to_string(k), k}));
    }
  }
  // The sheets differ only in their links, so that the one topology fits them all.
  std::mt19937 azar(20261216);
  std::vector<std::string> dibujos;
  for (int m = 0; m < 4; ++m) {
    std::string texto = kDibujo;
    for (const std::string enlace : {"link 3 7 \"\"", "link 3 8 \"\""}) {
      for (std::size_t at = 0; (at = texto.find(enlace, at)) != std::string::npos; ++at) {
        texto.replace(at, enlace.size(), "link 3 " + std::to_string(azar() % 45 + 1) + " \"\"");
      }
    }
    dibujos.push_back(texto);
  }
  // Each run in a folder of its own, with its own copy of the database.
  auto corre = [&](const std::string& nombre, bool indice, bool de_una_vez, CFilasPorMslink& filas) {
    const std::string carpeta = hoja_.dir.file(nombre);
    std::filesystem::create_directory(carpeta);
    for (const char* f : {"atributos.mdb", "cabecera.txt", "Ulmeda.TAB", "bordes.top"})
      std::filesystem::copy_file(hoja_.dir.file(f), carpeta + "/" + f);
    if (indice) {
      jet::Connection bd;
      EXPECT_TRUE(bd.open_file(carpeta + "/atributos.mdb"));
      EXPECT_TRUE(bd.execute("CREATE INDEX vias_mslink ON " + jet::quote_identifier("Vias]A") + " (mslink)", {}));
    }
    std::vector<std::string> controles;
    for (std::size_t m = 0; m < dibujos.size(); ++m) {
      const std::string base = carpeta + "/E5-1234-5-6" + std::to_string(m);
      vexotext::build_file(dibujos[m], base + ".bin");
      testsupport::write_file(base + ".ctl", base + ".bin\n" + carpeta + "/atributos.mdb\nmodelo.mdb\n" + carpeta +
                                                 "/cabecera.txt\n" + carpeta + "/Ulmeda.TAB\n50151 " + carpeta +
                                                 "/bordes.top x\n");
      controles.push_back(base + ".ctl");
    }
    mapas_prueba::Salida salida;
    InformeBTA informe = salida.Informe();
    std::vector<const char*> c;
    for (const std::string& control : controles) c.push_back(control.c_str());
    if (de_una_vez) {
      salida.listados = mapas_prueba::listados_durante(carpeta, [&] {
        EXPECT_EQ(traduce_mapas_bcn(static_cast<int32_t>(c.size()), c.data(), &informe, filas), 10);
      });
    } else {
      for (const char* control : c) {
        const long una = mapas_prueba::listados_durante(carpeta, [&] { EXPECT_EQ(BinBCN(control), 10) << control; });
        if (control == c.front()) salida.listados = una;
      }
    }
    salida.Lee(carpeta);
    return salida;
  };
  mapas_prueba::compara(corre, 1, [](const mapas_prueba::Salida& juntas, const std::string&) {
    std::vector<std::pair<std::string, int32_t>> esperado;
    for (int m = 0; m < 4; ++m) esperado.emplace_back("@/E5-1234-5-6" + std::to_string(m) + ".ctl", 10);
    EXPECT_EQ(juntas.informe, esperado);
    // The rows found: a duplicated mslink gives its first row, a missing one is logged.
    std::string lineas, registros;
    for (int m = 0; m < 4; ++m) {
      lineas += juntas.ficheros.at("E5-1234-5-6" + std::to_string(m) + ".lin");
      registros += juntas.ficheros.at("E5-1234-5-6" + std::to_string(m) + ".BCN.err");
    }
    EXPECT_NE(lineas.find("Via "), std::string::npos) << lineas;
    EXPECT_EQ(lineas.find("Otra"), std::string::npos) << lineas;
    EXPECT_NE(registros.find("No existe el registro"), std::string::npos) << registros;
  });
}

// A missing row is a data problem: logged, and the sheet is translated. A
// missing table is not: the sheet fails, the query and the table logged,
// and the set of the earlier run stays.
TEST_F(Bcn, AMissingAttributeTableFailsTheSheetAndAMissingRowIsLogged) {
  const std::string ruta_control = control(0);
  const std::string vias = jet::quote_identifier("Vias]A");
  {
    jet::Connection c;
    ASSERT_TRUE(c.open_file(bd_));
    ASSERT_TRUE(c.execute("DELETE FROM " + vias + " WHERE mslink = 8", {}));
  }
  ASSERT_EQ(BinBCN(ruta_control.c_str()), 0) << lee(".BCN.err");
  EXPECT_NE(lee(".BCN.err").find("No existe el registro 8 en la tabla Vias]A\r\n"), std::string::npos)
      << lee(".BCN.err");
  std::map<std::string, std::string> antes;
  for (const char* ext : {".sup", ".lin", ".pun", ".txt"}) antes[ext] = lee(ext);
  {
    jet::Connection c;
    ASSERT_TRUE(c.open_file(bd_));
    ASSERT_TRUE(c.execute("DROP TABLE " + vias, {}));
  }
  EXPECT_EQ(BinBCN(ruta_control.c_str()), 12);
  const std::string log = lee(".BCN.err");
  EXPECT_NE(log.find("No se puede realizar la consulta: SELECT * FROM [Vias]A] WHERE mslink=7\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("La tabla Vias]A que nombra mscatalog no existe en la Base de Datos de Atributos=" + bd_ +
                     ": faltan los atributos de sus entidades y la hoja no se traduce\r\n"),
            std::string::npos)
      << log;
  for (const char* ext : {".sup", ".lin", ".pun", ".txt"}) EXPECT_EQ(lee(ext), antes[ext]) << ext;
}

TEST(BcnDiscoLleno, AnOutputThatCannotBeWrittenFailsTheCall) {
  std::string larga = "record code=\"100200\"\n";
  for (int i = 0; i < 4000; ++i) larga += " point " + std::to_string(i) + " 7 0\n";
  Escenario f("E5-1234-5-67.bin", (larga + "end\n").c_str());
  const std::string control = f.control(0);
  ASSERT_EQ(BinBCN(control.c_str()), 0);
  comprueba_conjunto(control);
  std::map<std::string, std::string> antes;
  for (const char* ext : {".sup", ".lin", ".pun", ".txt"}) antes[ext] = f.lee(ext);
  {
    dibujo_prueba::LimiteDeTamano limite(64 * 1024);
    EXPECT_EQ(BinBCN(control.c_str()), 4);
  }
  for (const char* ext : {".sup", ".lin", ".pun", ".txt"}) EXPECT_EQ(f.lee(ext), antes[ext]) << ext;
  std::set<std::string> nombres;
  for (const auto& e : std::filesystem::directory_iterator(f.hoja_.dir.path())) {
    nombres.insert(e.path().filename().string());
  }
  EXPECT_EQ(nombres, (std::set<std::string>{"E5-1234-5-67.bin", "E5-1234-5-67.BCN.err", "E5-1234-5-67.sup",
                                            "E5-1234-5-67.lin", "E5-1234-5-67.pun", "E5-1234-5-67.txt",
                                            "atributos.mdb", "cabecera.txt", "Ulmeda.TAB", "control.txt"}));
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
    EXPECT_TRUE(existe(".BCN.err"));
    // The files of the earlier run stay, a topology failure included.
    for (const char* ext : {".sup", ".lin", ".pun", ".txt"}) EXPECT_EQ(lee(ext), std::string("antes ") + ext);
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
      if (std::string(ext) != c.carpeta) {
        EXPECT_EQ(lee(ext), std::string("antes ") + ext);
      }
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
  const std::string ruta_control = control(0);
  ASSERT_EQ(BinBCN(ruta_control.c_str()), c.resultado);
  if (c.resultado != 0) {
    EXPECT_FALSE(existe(".lin"));
    return;
  }
  comprueba_conjunto(ruta_control);
  EXPECT_EQ(lee(".lin").substr(0, cabecera('L', c.linea2).size()), cabecera('L', c.linea2));
  EXPECT_EQ(lee(".BCN.err").substr(0, std::string(c.log).size()), c.log);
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
    comprueba_conjunto(f.hoja_.dir.file("control.txt"));
    const std::string lin = f.lee(".lin");
    EXPECT_EQ(lin.substr(26, 26), "HOJA67                 L\r\n");
    EXPECT_EQ(lin.substr(4 * 26, 4 * 25), c.esquinas) << lin;
    const std::string log = f.lee(".BCN.err");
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
  comprueba_conjunto(f.hoja_.dir.file("control.txt"));
  EXPECT_EQ(f.lee(".BCN.err").find("Falta codigo"), std::string::npos) << f.lee(".BCN.err");
  EXPECT_NE(f.lee(".lin").find("020102 00001001 00002 00\r\n"), std::string::npos) << f.lee(".lin");
}

// Values that do not fit their columns refuse the translation with 11 and
// a log line naming the first of them; the earlier set stays.
TEST(BcnColumnas, AValueWiderThanItsColumnRefusesTheSet) {
  struct Caso {
    const char* dibujo;
    const char* log;
  } casos[] = {
      // 1,000 units a metre: x = 430,000,000 in the frame (corners) and a line
      {"record code=\"900000\"\n point 430000000 580000000 0\n point 430001000 580000000 0\n"
       " point 430001000 579999000 0\n point 430000000 579999000 0\nend\n"
       "record code=\"100104\"\n point 430000100 580000100 0\n point 430000200 580000200 0\nend\n",
       "x de esquina = 430000000 no cabe en 8 columnas"},
      {"record code=\"100104\"\n point 1 1000000000 0\n point 2 2 0\nend\n", "y = 1000000000 no cabe en 9 columnas"},
      {"record code=\"100104\"\n point 1 2 1000000\n point 2 2 0\nend\n", "z = 1000000 no cabe en 6 columnas"},
      {"record code=\"100104\"\n point 1 2 0\n point -10000000 2 0\nend\n", "x = -10000000 no cabe en 8 columnas"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.log);
    Escenario f("E5-1234-5-67.bin", c.dibujo);
    for (const char* ext : {".sup", ".lin", ".pun", ".txt"}) {
      testsupport::write_file(cambia_extension(f.hoja_.ruta, ext), std::string("antes ") + ext);
    }
    EXPECT_EQ(BinBCN(f.control(0).c_str()), 11);
    EXPECT_NE(f.lee(".BCN.err").find(std::string("Valor fuera de columna: ") + c.log + "\r\n"), std::string::npos)
        << f.lee(".BCN.err");
    for (const char* ext : {".sup", ".lin", ".pun", ".txt"}) EXPECT_EQ(f.lee(ext), std::string("antes ") + ext);
  }
}

// Attribute values of every column type through two tables (one named with
// an accent), values of three blocks, null and empty values, a row that is
// not there; accented texts, a negative angle, and a labelled border whose
// label and centroid texts take two blocks each: the set read back holds
// what the drawing, the table and the database hold, in Windows-1252.
TEST(BcnAtributos, TheSetHoldsTheDatabaseRowsAndTheDrawingInWindows1252) {
  Escenario f("E5-1234-5-67.bin", R"(
record code="900000"
  point 0 0 0
  point 1000 0 0
  point 1000 1000 0
  point 0 1000 0
  point 0 0 0
end
record code="100104"
  point 100 100 1
  point 900 100 2
  point 900 900 3
  link 4 1 ""
end
record code="100200"
  point 900 900 3
  point 100 900 4
  point 100 100 1
  link 4 2 ""
  link 5 1 ""
end
record code="300000"
  point 500 200 3
  link 5 2 ""
end
record kind=T code="400000"
  words 0 0 -4550
  point 450 250 0
  text "@ARBOL"
  link 4 1 ""
end
record kind=T code="500000"
  words 0 0 18000
  point 200 300 0
  text "Cam\xED de l'\xC0rea de la Font Vella"
  link 4 9 ""
end
record kind=T code="600000"
  point 300 700 0
  text "Parcela n\xFAmero veinticinco uno"
  link 4 2 ""
end
record kind=T code="110503"
  point 600 600 0
  text "Pla\xE7a de l'Ajuntament vell"
end
record kind=T code="110503"
  point 700 300 0
  text "SEGUNDO"
end
)");
  f.bd_ = f.hoja_.dir.file("tipos.mdb");
  std::string error;
  ASSERT_TRUE(jet::create_database(f.bd_,
                                   {{"mscatalog", {{"entitynum", jet::Type::Long}, {"tablename", jet::Type::Text, 64}}},
                                    {"Parcelas",
                                     {{"mslink", jet::Type::Long},
                                      {"NOMBRE", jet::Type::Text, 60},
                                      {"SUPERFICIE", jet::Type::Double},
                                      {"ALTA", jet::Type::Boolean},
                                      {"FECHA", jet::Type::DateTime}}},
                                    {"Árboles",
                                     {{"mslink", jet::Type::Long},
                                      {"ESPECIE", jet::Type::Text, 30},
                                      {"ALTURA", jet::Type::Long},
                                      {"NOTA", jet::Type::Memo}}}},
                                   error))
      << error;
  {
    jet::Connection c;
    ASSERT_TRUE(c.open_file(f.bd_));
    ASSERT_TRUE(c.execute("INSERT INTO mscatalog VALUES (4, 'Parcelas'), (5, 'Árboles')", {}));
    ASSERT_TRUE(c.execute("INSERT INTO Parcelas VALUES (?,?,?,?,?)",
                          {1, "Ñandú", 12.5, -1, "2020-01-02 00:00:00"}));
    ASSERT_TRUE(c.execute("INSERT INTO Parcelas VALUES (?,?,?,?,?)",
                          {2, "Camí de la Font Vella número 3 de Sant Joan", 0.25, 0, nullptr}));
    ASSERT_TRUE(c.execute("INSERT INTO [Árboles] VALUES (?,?,?,?)", {1, "Pinus halepensis", 7, "Plantado en 1990"}));
    ASSERT_TRUE(c.execute("INSERT INTO [Árboles] VALUES (?,?,?,?)", {2, nullptr, nullptr, ""}));
  }
  const Hoja& h = f.hoja_;
  topologia_prueba::escribe_topologia(h.dir.file("bordes.top"), {poligono(1, 640000, {h.ref(1), h.ref(2)}, h.ref(6),
                                                                          0, extension(100, 100, 900, 900))});
  const std::string ruta_control = f.control(50153);
  ASSERT_EQ(BinBCN(ruta_control.c_str()), 0) << f.lee(".BCN.err");
  const ConjuntoBcn c = comprueba_conjunto(ruta_control);
  // What the comparison rests on: the rows were found, in Windows-1252.
  ASSERT_EQ(c.lineas.size(), 2u);
  EXPECT_EQ(c.lineas[1].valores,
            (std::vector<std::string>{"Cam\xED de la Font Vella n\xFAmero 3 de Sant Joan", "0.250000", "", "",
                                      "Pinus halepensis", "7", "Plantado en 1990"}));
  ASSERT_EQ(c.puntos.size(), 2u);
  EXPECT_EQ(c.puntos[0].valores, (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(c.puntos[1].valores, (std::vector<std::string>{"-45", "\xD1" "and\xFA", "12.500000", "", ""}));
  ASSERT_EQ(c.anillos.size(), 1u);
  EXPECT_EQ(c.anillos[0].tramos, (std::vector<Tramo>{{2, 1}, {1, 2}}));
}

// A header file in UTF-8 or in Windows-1252: the set's header is
// Windows-1252, each line cut or padded to 24 characters, not bytes.
TEST(BcnCabecera, TheHeaderIsReadAsTextAndWrittenInWindows1252) {
  const std::string l1 = "L\xED" "nea uno con acento \xED";   // 22 characters
  const std::string l3 = "\xC1" "rbol \xE1rbol \xE1rbol \xE1rbol \xE1rbol";  // 29 characters
  const std::string esperado1 = l1 + "  ";
  const std::string esperado3 = l3.substr(0, 24);
  for (const bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "Windows-1252");
    Escenario f;
    const std::string texto = l1 + "\r\nHOJA\r\n" + l3 + "\r\n";
    testsupport::write_file(f.hoja_.dir.file("cabecera.txt"), utf8 ? vfs::cp1252_to_utf8(texto) : texto);
    const std::string ruta_control = f.control(0);
    ASSERT_EQ(BinBCN(ruta_control.c_str()), 0);
    const ConjuntoBcn c = comprueba_conjunto(ruta_control);
    for (const auto& [letra, cab] : c.cabeceras) {
      ASSERT_GE(cab.size(), 3u);
      EXPECT_EQ(cab[0], esperado1) << letra;
      EXPECT_EQ(cab[1], std::string("1234-5-6") + std::string(15, ' ') + letra);
      EXPECT_EQ(cab[2], esperado3) << letra;
    }
  }
}

// Kind 2 for a line carrying 100104 in any link record's code, not only a
// secondary code's; a row of the table with fewer than 12 fields is logged
// and its code is missing, never a frame code.
TEST(BcnCodigos, KindTwoFromAnyLinkAndShortRowsAreMissingCodes) {
  Escenario f("E5-1234-5-67.bin",
              "record code=\"100200\"\n point 0 0 0\n point 100 0 0\n point 100 100 0\n point 0 0 0\n"
              " link 3 7 \"100104\"\nend\n"
              "record code=\"100300\"\n point 5 5 0\n point 6 6 0\n point 7 7 0\n point 8 8 0\nend\n"
              "record kind=T code=\"600000\"\n point 60 30 0\n text \"C1\"\nend\n");
  testsupport::write_file(f.hoja_.dir.file("Ulmeda.TAB"), std::string(kTabla) + "100300\t1\t1\t0\t1\n");
  const Hoja& h = f.hoja_;
  topologia_prueba::escribe_topologia(h.dir.file("bordes.top"),
                                      {poligono(1, 5000, {h.ref(0)}, h.ref(2), 0, extension(0, 0, 100, 100))});
  const std::string ruta_control = f.control(50100);
  ASSERT_EQ(BinBCN(ruta_control.c_str()), 0);
  const ConjuntoBcn c = comprueba_conjunto(ruta_control);
  ASSERT_EQ(c.anillos.size(), 1u);
  ASSERT_EQ(c.anillos[0].tramos.size(), 1u);
  EXPECT_EQ(c.anillos[0].tramos[0].tipo, 2);
  EXPECT_EQ(c.anillos[0].tramos[0].linea, 1);
  ASSERT_EQ(c.lineas.size(), 1u);
  EXPECT_EQ(c.lineas[0].valores, (std::vector<std::string>{"Calle Mayor", "12"}));
  const std::string log = f.lee(".BCN.err");
  EXPECT_NE(log.find("Fila mal formada en la tabla (menos de 12 campos): 100300\t1\t1\t0\t1\r\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Falta codigo 100300 en tabla\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("esquinas escritas como 0"), std::string::npos) << log;
}

// An editor in progress on the drawing keeps the translation off it: the run
// is refused at once (drawing not opened) and writes no line file; once the
// edit is done, it translates.
TEST_F(Bcn, UnEditorEnCursoDejaFueraLaTraduccion) {
  topologia_completa();
  const std::string ruta_control = control();
  EditorDetenido editor(hoja_.ruta);
  ASSERT_TRUE(editor.detenido());
  EXPECT_EQ(BinBCN(ruta_control.c_str()), 5);
  EXPECT_FALSE(existe(".lin"));
  ASSERT_EQ(editor.reanuda(), 0);
  EXPECT_EQ(BinBCN(ruta_control.c_str()), 10);
  EXPECT_TRUE(existe(".lin"));
}

// Steps of the commit of the four files over those of an earlier run: the
// journal, four asides made, four renames, four asides removed, the journal
// removed.
constexpr int kPasosBcn = 1 + 4 + 4 + 4 + 1;

// A run stopped (SIGSTOP) inside the commit of the four files, the second
// old file just given its aside name, holds them: another run does not wait
// for it, it ends at once with 1, its log naming the set's journal, and
// leaves the files as they were; the stopped run then goes on and ends
// with 0.
TEST_F(Bcn, FilesAnotherRunIsCommittingRefuseTheRunAtOnce) {
  const std::string ruta_control = control(0);
  ASSERT_EQ(BinBCN(ruta_control.c_str()), 0);
  const pid_t hijo = fork();
  if (hijo == 0) {
    ::alarm(60);
    vfs::commit_set_step = [](int paso) {
      if (paso == 3) ::raise(SIGSTOP);
    };
    _exit(BinBCN(ruta_control.c_str()));
  }
  const std::optional<int> parado = testsupport::wait_child(hijo, WUNTRACED);
  ASSERT_TRUE(parado && WIFSTOPPED(*parado));
  const std::string lin = lee(".lin");
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(testsupport::run_in_child([&] { return BinBCN(ruta_control.c_str()); }, false, 10), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));
  // The stopped run held its journal all along: had it gone on or ended
  // meanwhile, the second run's result would say nothing of the lock.
  EXPECT_TRUE(testsupport::is_stopped(hijo)) << "the stopped run went on, or ended, during the second run";
  EXPECT_TRUE(std::filesystem::exists(hoja_.dir.file(".E5-1234-5-67.lin.set")));
  char maquina[256] = {};
  ::gethostname(maquina, sizeof maquina - 1);
  EXPECT_NE(lee(".BCN.err").find("ERROR: El juego del diario " + hoja_.dir.file(".E5-1234-5-67.lin.set") +
                                 " esta en uso: lo tiene el proceso " + std::to_string(hijo) + " de " + maquina +
                                 ", que sigue en marcha; repita cuando acabe\r\n"),
            std::string::npos)
      << lee(".BCN.err");
  EXPECT_EQ(lee(".lin"), lin);
  ::kill(hijo, SIGCONT);
  const std::optional<int> st = testsupport::wait_child(hijo);
  ASSERT_TRUE(st);
  EXPECT_TRUE(WIFEXITED(*st) && WEXITSTATUS(*st) == 0);
}

// On a file system without locks (flock preloaded to fail with EOPNOTSUPP), a
// run killed after any step of the commit leaves nothing the next run
// cannot settle: it ends with 0 and writes the four files, with no journal
// and no aside left.
TEST_F(Bcn, WithoutALockServiceTheRunAfterAKilledCommitWritesTheFiles) {
  if (!testsupport::en_hijo_con_precarga(FLOCK_PRUEBA_SO, {{"FLOCK_PRUEBA", "sin_servicio"}})) return;
  const std::string ruta_control = control(0);
  ASSERT_EQ(BinBCN(ruta_control.c_str()), 0);
  const std::string lin = lee(".lin");
  static int parada;
  for (parada = 1; parada <= kPasosBcn; ++parada) {
    SCOPED_TRACE("killed after step " + std::to_string(parada));
    const pid_t hijo = fork();
    if (hijo == 0) {
      vfs::commit_set_step = [](int paso) {
        if (paso == parada) ::kill(::getpid(), SIGKILL);
      };
      _exit(BinBCN(ruta_control.c_str()));
    }
    const std::optional<int> st = testsupport::wait_child(hijo);
    ASSERT_TRUE(st && WIFSIGNALED(*st));
    EXPECT_EQ(BinBCN(ruta_control.c_str()), 0) << lee(".BCN.err");
    EXPECT_EQ(lee(".lin"), lin);
    for (const auto& e : std::filesystem::directory_iterator(hoja_.dir.path())) {
      const std::string f = e.path().filename().string();
      EXPECT_FALSE(f.ends_with(".set") || f.ends_with(".old")) << f;
    }
  }
}

// On a file system without a lock service (flock preloaded to fail with
// ENOLCK) the run's log says once that the folder offers no locks (its
// drawing and its four files all meet it), the console nothing, and the
// result is 0.
TEST_F(Bcn, WithoutALockServiceTheLogSaysItOnce) {
  if (!testsupport::en_hijo_con_precarga(FLOCK_PRUEBA_SO, {{"FLOCK_PRUEBA", "averia"}})) return;
  const std::string aviso = "AVISO: La carpeta " + hoja_.dir.path() + "/ no ofrece bloqueos (" +
                            std::strerror(ENOLCK) + "): se trabaja en ella sin bloqueos\r\n";
  testing::internal::CaptureStdout();
  EXPECT_EQ(BinBCN(control(0).c_str()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  const std::string log = lee(".BCN.err");
  const std::size_t primero = log.find(aviso);
  EXPECT_NE(primero, std::string::npos) << log;
  EXPECT_EQ(primero, log.rfind(aviso)) << log;
}

// A run killed when two of the four files (.lin, .pun) were renamed in;
// then the renamed .lin left alone, written since, or replaced by a file of
// the user's. The next run settles the killed set before anything else:
// only where .lin cannot be told to be the file the killed run renamed in
// is it left to the user, and then the run's log names it and the way out,
// and the run, which writes its own set all the same, does not end with 0.
TEST_F(Bcn, WhatRecoveryOfAKilledRunLeavesToTheUserIsInTheLogAndTheResult) {
  const struct {
    const char* que;
    void (*cambia)(const std::string& lin);
    int resultado;
  } casos[] = {
      {"left as the killed run renamed it in", [](const std::string&) {}, 0},
      {"written since", [](const std::string& lin) { testsupport::write_file(lin, testsupport::read_file(lin) + "+"); },
       20},
      {"replaced by the user's file",
       [](const std::string& lin) {
         testsupport::write_file(lin + ".mio", "user's own");
         std::filesystem::rename(lin + ".mio", lin);
       },
       20},
  };
  const std::string ruta_control = control(0);
  const std::string lin = cambia_extension(hoja_.ruta, ".lin");
  const std::string aviso = "AVISO: Al devolver el juego del diario " + hoja_.dir.file(".E5-1234-5-67.lin.set") +
                            " a su estado anterior no se toca " + lin + " (es otro fichero, o se cambio despues)";
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    ASSERT_EQ(BinBCN(ruta_control.c_str()), 0);
    const std::string lin_bueno = lee(".lin");
    const pid_t hijo = fork();
    if (hijo == 0) {
      vfs::commit_set_step = [](int paso) {
        if (paso == 1 + 4 + 2) ::kill(::getpid(), SIGKILL);
      };
      _exit(BinBCN(ruta_control.c_str()));
    }
    const std::optional<int> st = testsupport::wait_child(hijo);
    ASSERT_TRUE(st && WIFSIGNALED(*st));
    c.cambia(lin);
    const std::string lin_del_usuario = lee(".lin");
    testing::internal::CaptureStdout();
    EXPECT_EQ(BinBCN(ruta_control.c_str()), c.resultado);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::string log = lee(".BCN.err");
    EXPECT_EQ(log.find(aviso) != std::string::npos, c.resultado != 0) << log;
    // The run's own set is written whole; the user's file stays under the
    // name the log gives.
    EXPECT_EQ(lee(".lin"), lin_bueno);
    if (c.resultado != 0) {
      std::string guardado;
      for (const auto& e : std::filesystem::directory_iterator(hoja_.dir.path())) {
        const std::string f = e.path().filename().string();
        if (f.starts_with("E5-1234-5-67.lin.") && f.ends_with(".old")) guardado = e.path().string();
      }
      EXPECT_NE(log.find("el fichero anterior queda en " + guardado), std::string::npos) << log;
    }
    for (const auto& e : std::filesystem::directory_iterator(hoja_.dir.path())) {
      const std::string f = e.path().filename().string();
      if (f.starts_with("E5-1234-5-67.lin.") && f.ends_with(".old")) std::filesystem::remove(e.path());
    }
  }
}

}  // namespace
