// runBINBTA on the sample databases: the shapefile and dBASE sets read back
// by ogrinfo, shpdump and dbfdump, the log, the task file checked by
// xmllint, and the results of inputs that cannot be opened.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <thread>
#include <string>

#include "ayuda_locale.h"
#include "bd_prueba.h"
#include "bta/bin_bta.h"
#include "bta/bta.h"
#include "diredazivu/informe_bta.h"
#include "dibujo_prueba.h"
#include "editor_detenido.h"
#include "ficheros_prueba.h"
#include "mdt/mdt.h"
#include "mdt_prueba.h"
#include "mapas_prueba.h"
#include "precarga.h"
#include "test_support.h"
#include "vfs/atomic_set.h"
#include "vfs/numbers.h"
#include "vfs/paths.h"
#include "vfs/text_writer.h"
#include "topologia_prueba.h"

namespace {

using topologia_prueba::hueco;
using topologia_prueba::poligono;
using testsupport::run_command;

// 0 a road (code 300, no 3-D kind), 1 a street label (700, TipoSHP 4),
// 2-3 two closed building lines (1234, TipoSHP 3), 4 the building's
// centroid (800, "Calc."), 5 a code whose table is missing, 6 a building
// line too short for a ring, 7 a deleted road.
const char* kDibujo = R"(
record code="300"
  point 1234 5678 900
  point 2234 5678 950
end
record kind=T code="700"
  point 1500 5500 0
  text "Calle Mayor"
end
record code="1234"
  point 0 0 100
  point 0 1000 200
  point 1000 1000 300
  point 1000 0 400
  point 0 0 100
end
record code="1234"
  point 400 400 0
  point 600 400 0
  point 600 600 0
  point 400 600 0
  point 400 400 0
end
record kind=T code="800"
  point 200 200 1500
  text "E1"
end
record code="600"
  point 7 8 9
  point 9 9 9
end
record code="1234"
  point 0 0 0
  point 5 5 0
end
record status=" " code="300"
  point 0 0 0
  point 1 1 0
end
)";

class Bta : public ::testing::Test {
 protected:
  // Each test runs in a working folder of its own: a file written there by
  // mistake is seen (and never lands in the folder the tests run from).
  void SetUp() override {
    carpeta_anterior_ = std::filesystem::current_path();
    std::filesystem::current_path(trabajo_.path());
    for (const char* p : {"ogrinfo", "shpdump", "dbfdump", "xmllint"}) ASSERT_TRUE(testsupport::have_program(p)) << p;
    jet_fixtures::execute(t_.atributos, {"CREATE TABLE Vias (mslink LONG, Nombre TEXT(30))",
                                         "INSERT INTO Vias VALUES (1, 'Calle Mayor')",
                                         "INSERT INTO mscatalog VALUES (30, 'Vias', 2)"});
    jet_fixtures::execute(
        t_.modelo,
        {"INSERT INTO Catalogo (MSLINK, Descripcion, [Tipo 3-D], [Tabla Geographics], RegDef, TipoSHP, [Tabla DBF], CC) "
         "VALUES (300, 'Via', NULL, 0, 1, 2, 30, 0), (800, 'Centroide de edificio', 'Calc.', 0, 2, 0, 10, 0)",
         "INSERT INTO Recinto VALUES (3, 'Edificios', 1234, 800, 1234, 3)"});
    hoja_ = std::make_unique<topologia_prueba::Hoja>(kDibujo, "H1001.bin");
    topologia_prueba::escribe_topologia(hoja_->dir.file("H1001.top"),
                                        {poligono(1, 1000000, {hoja_->ref(2)}, hoja_->ref(4), 1),
                                         hueco(1, -40000, {hoja_->ref(3)})});
  }

  // The control file: offset 4000, 100 units per metre, the switches and
  // the border line.
  std::string control(const std::string& interruptores = "1 1 1 1", const std::string& atributos = "",
                      const std::string& topologia = "H1001.top", const std::string& unidades = "100") {
    const std::string ruta = hoja_->dir.file("H1001.BTA.ctl");
    testsupport::write_file(ruta, "4000 " + unidades + " 6\n" + hoja_->ruta + " " + (atributos.empty() ? t_.atributos : atributos) +
                                      " " + t_.modelo + " " + interruptores + "\n1234 " + hoja_->dir.file(topologia) +
                                      " 0\n");
    return ruta;
  }
  std::string ruta(const std::string& nombre) const { return hoja_->dir.file(nombre); }
  // The control file of another map of the folder: its drawing, attribute
  // database and border lines.
  std::string control_de(const std::string& hoja, const std::string& bordes, const std::string& atributos = "") {
    const std::string r = ruta(hoja + ".BTA.ctl");
    testsupport::write_file(r, "4000 100 6\n" + ruta(hoja + ".bin") + " " +
                                   (atributos.empty() ? t_.atributos : atributos) + " " + t_.modelo + " 1 1 1 1\n" +
                                   bordes);
    return r;
  }
  // runBINBTAMapas over the control files; the report's lines go to
  // `lineas`. With `porMapa`, each failed map comes through the report's own
  // call, noted "mapa <drawing> <status>"; else the library words it as a line.
  int mapas(std::vector<std::string> controles, std::vector<std::string>* lineas = nullptr, bool porMapa = false) {
    std::vector<char*> punteros;
    for (std::string& c : controles) punteros.push_back(c.data());
    InformeBTA informe{lineas,
                       [](void* c, const char* t) {
                         if (c != nullptr) static_cast<std::vector<std::string>*>(c)->push_back(t);
                       },
                       nullptr};
    if (porMapa) {
      informe.mapa = [](void* c, const char* dibujo, int32_t resultado) {
        if (c != nullptr) {
          static_cast<std::vector<std::string>*>(c)->push_back("mapa " + std::string(dibujo) + " " +
                                                               std::to_string(resultado));
        }
      };
    }
    return runBINBTAMapas(static_cast<int32_t>(punteros.size()), punteros.data(), &informe);
  }
  // runBINBTA of the control file in a child process killed after step
  // `paso` of its set commits, counted over the sets in order; true when it
  // was killed there.
  static bool matado_tras_paso(const std::string& control, int paso) {
    static int llamadas, parada;
    llamadas = 0;
    parada = paso;
    const pid_t hijo = fork();
    if (hijo == 0) {
      vfs::commit_set_step = [](int) {
        if (++llamadas == parada) ::kill(::getpid(), SIGKILL);
      };
      _exit(runBINBTA(control.c_str()));
    }
    const std::optional<int> st = testsupport::wait_child(hijo);
    return st && WIFSIGNALED(*st);
  }
  // The set of a table: its .shp, .shx and .dbf bytes.
  std::vector<std::string> juego(const std::string& tabla) const {
    std::vector<std::string> r;
    for (const char* e : {".shp", ".shx", ".dbf"}) r.push_back(testsupport::read_file(ruta(tabla + e)));
    return r;
  }
  // The names in the map's folder.
  std::set<std::string> ficheros() const {
    std::set<std::string> r;
    for (const auto& f : std::filesystem::directory_iterator(hoja_->dir.path())) r.insert(f.path().filename());
    return r;
  }
  std::string herramienta(const std::vector<std::string>& argv) {
    const auto r = run_command(argv);
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output;
  }
  void tareas_validas() {
    const auto r = run_command({"xmllint", "--noout", ruta("H1001.BTA.task.xml")});
    EXPECT_EQ(r.status, 0) << r.output << testsupport::read_file(ruta("H1001.BTA.task.xml"));
  }

  void TearDown() override { std::filesystem::current_path(carpeta_anterior_); }
  bool trabajo_vacio() const { return std::filesystem::is_empty(trabajo_.path()); }

  testsupport::TempDir trabajo_;
  std::filesystem::path carpeta_anterior_;
  bd_prueba::Trabajo t_;
  std::unique_ptr<topologia_prueba::Hoja> hoja_;
};

TEST_F(Bta, WritesOneShapefileAndTableSetPerAttributeTable) {
  ASSERT_EQ(runBINBTA(control().c_str()), 0) << testsupport::read_file(ruta("H1001.BTA.err"));

  const std::string vias = herramienta({"ogrinfo", "-ro", "-al", ruta("Vias.shp")});
  EXPECT_NE(vias.find("Feature Count: 1"), std::string::npos) << vias;
  EXPECT_NE(vias.find("LINESTRING ZM (12.34 4056.78 9 0,22.34 4056.78 9.5 0)"), std::string::npos) << vias;
  EXPECT_NE(vias.find("Nombre (String) = Calle Mayor"), std::string::npos) << vias;

  // The label at its insertion point, its row with the markers replaced.
  const std::string rotulos = herramienta({"ogrinfo", "-ro", "-al", ruta("Rotulos.shp")});
  EXPECT_NE(rotulos.find("POINT ZM (15 4055 0 0)"), std::string::npos) << rotulos;
  EXPECT_NE(rotulos.find("Texto (String) = Calle Mayor"), std::string::npos) << rotulos;
  EXPECT_NE(rotulos.find("Hoja (String) = H1001"), std::string::npos) << rotulos;

  // The enclosure (outer ring with its stored heights, hole at the
  // centroid's height as "Calc." asks), then the two closed lines, each one
  // ring; the short line is skipped with a log line.
  const std::string edificios = herramienta({"ogrinfo", "-ro", "-al", ruta("Edificios.shp")});
  EXPECT_NE(edificios.find("Feature Count: 3"), std::string::npos) << edificios;
  EXPECT_NE(edificios.find("POLYGON ZM ((0 4000 1 0,0 4010 2 0,10 4010 3 0,10 4000 4 0,0 4000 1 0),"
                           "(4 4004 15 0,6 4004 15 0,6 4006 15 0,4 4006 15 0,4 4004 15 0))"),
            std::string::npos)
      << edificios;
  EXPECT_NE(edificios.find("Uso (String) = vivienda"), std::string::npos) << edificios;
  const std::string validado = herramienta({"shpdump", "-validate", ruta("Edificios.shp")});
  EXPECT_NE(validado.find("0 object has invalid ring orderings."), std::string::npos) << validado;
  const std::string dbf = herramienta({"dbfdump", "-m", ruta("Edificios.dbf")});
  EXPECT_NE(dbf.find("Plantas"), std::string::npos) << dbf;
  EXPECT_EQ(herramienta({"shpdump", ruta("Edificios.shp")}).find("# of Shapes: 3") != std::string::npos, true);

  // Beside each table, the code page of its texts.
  EXPECT_EQ(testsupport::read_file(ruta("Vias.cpg")), "1252");
  // Tables that receive nothing get no files.
  EXPECT_FALSE(vfs::exists(ruta("Geo Edificios.shp")));
  EXPECT_FALSE(vfs::exists(ruta("Codigos.dbf")));

  const std::string log = testsupport::read_file(ruta("H1001.BTA.err"));
  EXPECT_EQ(log.rfind("VERSION 03-05-2010\r\nFichero VEXO=", 0), 0u) << log;
  EXPECT_NE(log.find("Desplazamiento=4000.000000\r\nUnidades BIN=100.000000\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("ERROR: Cod = 1234 .Anillo de menos de 4 puntos, no se escribe\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("ERROR: no existe la tabla de atributos n\xC2\xBA= 1 del cod=600"), std::string::npos) << log;

  tareas_validas();
  const std::string tareas = testsupport::read_file(ruta("H1001.BTA.task.xml"));
  EXPECT_NE(tareas.find("module=\"BINBTA\""), std::string::npos) << tareas;
  EXPECT_NE(tareas.find("0.070 4000.080 0.090"), std::string::npos) << tareas;
  EXPECT_NE(tareas.find("index=\"5\""), std::string::npos) << tareas;
  EXPECT_NE(tareas.find("</tareas>"), std::string::npos) << tareas;
}

// A marker whose value the column cannot hold never reaches the table as
// its code: a stored query's text longer than the column is cut to it, a
// drawing name in a number column leaves the field null; the log says so.
TEST_F(Bta, MarkerValuesTheColumnCannotHoldNeverReachTheTable) {
  const std::string largo(40, 'x');
  jet_fixtures::execute(t_.atributos,
                        {"ALTER TABLE Vias ADD COLUMN Tramos LONG",
                         "UPDATE Vias SET Nombre = '@LARGO', Tramos = -7777",
                         "INSERT INTO TablaSQL VALUES ('@LARGO', 'SELECT ''" + largo + "'' FROM Vias WHERE mslink = 1 OR mslink =')"});
  ASSERT_EQ(runBINBTA(control().c_str()), 0) << testsupport::read_file(ruta("H1001.BTA.err"));
  const std::string dbf = herramienta({"dbfdump", "-m", ruta("Vias.dbf")});
  EXPECT_NE(dbf.find("Nombre: " + largo.substr(0, 30) + "\n"), std::string::npos) << dbf;
  EXPECT_EQ(dbf.find("@LARGO"), std::string::npos) << dbf;
  EXPECT_EQ(dbf.find("7777"), std::string::npos) << dbf;
  const std::string vias = herramienta({"ogrinfo", "-ro", "-al", ruta("Vias.shp")});
  EXPECT_NE(vias.find("Nombre (String) = " + largo.substr(0, 30) + "\n"), std::string::npos) << vias;
  EXPECT_NE(vias.find("Tramos (Integer64) = (null)"), std::string::npos) << vias;
  const std::string log = testsupport::read_file(ruta("H1001.BTA.err"));
  for (const std::string& linea : {"ERROR: No se puede asignar el valor " + largo + " el campo n\xC2\xBA" "2 de la tabla Vias",
                                  std::string("ERROR: No se puede asignar el valor H1001 el campo n\xC2\xBA" "3 de la tabla Vias")})
    EXPECT_NE(log.find(linea), std::string::npos) << linea << "\n" << log;
}

// Numbers reach the table as the database holds them: with their field's
// decimals, null ones blank, and one too wide for its field null, its row
// and shape kept and its value logged.
TEST_F(Bta, NumbersReachTheTableAsTheDatabaseHoldsThem) {
  struct Caso {
    const char* columna;  // added to Vias, with its value on the road's row
    const char* valor;
    const char* ogrinfo;  // the field as ogrinfo reads it
    const char* dbf;      // the field's bytes, blanks on the right cut
    const char* log;      // a log line expected, "" when none
  };
  const Caso casos[] = {
      {"Ancho DOUBLE", "7.25", "Ancho (Real) = 7.25", "7.250", ""},
      {"Importe CURRENCY", "12.5", "Importe (Real) = 12.5", "12.5000", ""},
      {"Tramos LONG", "NULL", "Tramos (Integer64) = (null)", "", ""},
      {"Largo DOUBLE", "NULL", "Largo (Real) = (null)", "", ""},
      {"Cota DOUBLE", "1e20", "Cota (Real) = (null)", "",
       "ERROR: Cod = 300 .El valor 100000000000000000000.000000 no cabe en el campo Cota de 15 caracteres, se escribe "
       "nulo\r\n"},
      // Infinities (SQLite reads 1e999 as one) have no digits: null, logged.
      {"Infinito DOUBLE", "1e999", "Infinito (Real) = (null)", "",
       "ERROR: Cod = 300 .El valor inf del campo Infinito no es un n\xC3\xBAmero finito, se escribe nulo\r\n"},
      {"Negativo DOUBLE", "-1e999", "Negativo (Real) = (null)", "",
       "ERROR: Cod = 300 .El valor -inf del campo Negativo no es un n\xC3\xBAmero finito, se escribe nulo\r\n"},
      {"Tramos2 LONG", "1e999", "Tramos2 (Integer64) = (null)", "",
       "ERROR: Cod = 300 .El valor inf del campo Tramos2 no es un n\xC3\xBAmero finito, se escribe nulo\r\n"},
  };
  for (const Caso& c : casos) {
    const std::string nombre = std::string(c.columna).substr(0, std::string(c.columna).find(' '));
    jet_fixtures::execute(t_.atributos, {std::string("ALTER TABLE Vias ADD COLUMN ") + c.columna,
                                         "UPDATE Vias SET " + nombre + " = " + c.valor});
  }
  ASSERT_EQ(runBINBTA(control().c_str()), 0) << testsupport::read_file(ruta("H1001.BTA.err"));
  const std::string vias = herramienta({"ogrinfo", "-ro", "-al", ruta("Vias.shp")});
  EXPECT_NE(vias.find("Feature Count: 1"), std::string::npos) << vias;
  EXPECT_NE(herramienta({"shpdump", ruta("Vias.shp")}).find("# of Shapes: 1"), std::string::npos);
  const std::string dbf = testsupport::read_file(ruta("Vias.dbf"));
  const std::string h = herramienta({"dbfdump", "-h", ruta("Vias.dbf")});
  const std::string m = herramienta({"dbfdump", "-m", ruta("Vias.dbf")});
  EXPECT_NE(m.find("Record: 0"), std::string::npos) << m;
  const std::string log = testsupport::read_file(ruta("H1001.BTA.err"));
  // Nombre is the first field (30 bytes after the flag); the added ones follow.
  std::size_t desde = 33 + 32 * (1 + std::size(casos)) + 1 + 30;
  for (const Caso& c : casos) {
    EXPECT_NE(vias.find(c.ogrinfo), std::string::npos) << c.ogrinfo << "\n" << vias;
    const std::string nombre = std::string(c.columna).substr(0, std::string(c.columna).find(' '));
    const std::size_t p = h.find("Title=`" + nombre + "', Width=");
    ASSERT_NE(p, std::string::npos) << h;
    const std::size_t ancho = std::stoul(h.substr(h.find("Width=", p) + 6));
    std::string campo = dbf.substr(desde, ancho);
    campo.erase(campo.find_last_not_of(' ') + 1);
    EXPECT_EQ(campo, c.dbf) << nombre;
    desde += ancho;
    if (*c.log) {
      EXPECT_NE(log.find(c.log), std::string::npos) << c.log << "\n" << log;
    }
  }
}

// Codes are numbers: a job that writes its codes in six digits finds the
// catalogue's 300, 700, 1234 and 800.
TEST_F(Bta, CodesWrittenWithLeadingZerosFindTheirCatalogueRows) {
  std::string dibujo = kDibujo;
  for (const std::string c : {"300", "700", "1234", "800"})
    for (std::size_t p = 0; (p = dibujo.find("code=\"" + c + "\"", p)) != std::string::npos; p += 6)
      dibujo.replace(p + 6, c.size(), std::string(6 - c.size(), '0') + c);
  ASSERT_NE(dibujo.find("code=\"000300\""), std::string::npos);
  vexotext::build_file(dibujo, hoja_->ruta);
  ASSERT_EQ(runBINBTA(control().c_str()), 0);
  const std::string log = testsupport::read_file(ruta("H1001.BTA.err"));
  EXPECT_EQ(log.find("no est\xC3\xA1 en el catalogo"), std::string::npos) << log;
  EXPECT_NE(herramienta({"ogrinfo", "-ro", "-al", ruta("Vias.shp")}).find("Feature Count: 1"), std::string::npos);
  EXPECT_NE(herramienta({"ogrinfo", "-ro", "-al", ruta("Rotulos.shp")}).find("Feature Count: 1"), std::string::npos);
  const std::string edificios = herramienta({"ogrinfo", "-ro", "-al", ruta("Edificios.shp")});
  EXPECT_NE(edificios.find("Feature Count: 3"), std::string::npos) << edificios;
  EXPECT_NE(edificios.find("POLYGON ZM ((0 4000 1 0,"), std::string::npos) << edificios;
}

TEST_F(Bta, UnitsOfZeroOrLessAreRefused) {
  for (const char* unidades : {"0", "-100"}) {
    EXPECT_EQ(runBINBTA(control("1 1 1 1", "", "H1001.top", unidades).c_str()), 12) << unidades;
    const std::string log = testsupport::read_file(ruta("H1001.BTA.err"));
    const std::string linea = vfs::cformat("Unidades BIN=%lf no v\xC3\xA1lidas: deben ser mayores que 0\r\n",
                                           vfs::c_atof(unidades));
    EXPECT_TRUE(log.size() >= linea.size() && log.compare(log.size() - linea.size(), linea.size(), linea) == 0)
        << log;
    EXPECT_FALSE(vfs::exists(ruta("Vias.shp"))) << unidades;
    tareas_validas();
  }
}

// The control file's numbers are read with a full stop whatever the
// process locale: units of 100.5 stay 100.5 under a comma locale.
TEST_F(Bta, TheControlFilesNumbersReadAlikeUnderACommaLocale) {
  int estado = -1;
  {
    const prueba::ConComaDecimal coma;
    ASSERT_TRUE(coma.puesta) << "the es_ES.UTF-8 locale is missing (locales-all)";
    estado = runBINBTA(control("1 1 1 1", "", "H1001.top", "100.5").c_str());
  }
  const std::string log = testsupport::read_file(ruta("H1001.BTA.err"));
  EXPECT_EQ(estado, 0) << log;
  EXPECT_NE(log.find("Desplazamiento=4000.000000\r\nUnidades BIN=100.500000\r\n"), std::string::npos) << log;
  EXPECT_TRUE(vfs::exists(ruta("Vias.shp")));
}

// The table's only element is refused: the table gets no files at all.
TEST_F(Bta, ATableWhoseOnlyElementIsRefusedGetsNoFiles) {
  vexotext::build_file("record code=\"1234\"\n  point 0 0 0\n  point 5 5 0\nend\n", hoja_->ruta);
  ASSERT_EQ(runBINBTA(control("1 1 0 1").c_str()), 0);
  const std::string log = testsupport::read_file(ruta("H1001.BTA.err"));
  EXPECT_NE(log.find("ERROR: Cod = 1234 .Anillo de menos de 4 puntos, no se escribe\r\n"), std::string::npos) << log;
  for (const char* f : {"Edificios.shp", "Edificios.shx", "Edificios.dbf", "Edificios.cpg"})
    EXPECT_FALSE(vfs::exists(ruta(f))) << f;
}

// A disk that fills up (a file size limit here) fails the run; the table
// that could not be written keeps its old set.
TEST_F(Bta, AFullDiskFailsTheRunAndLeavesTheOldSet) {
  ASSERT_EQ(runBINBTA(control().c_str()), 0);
  const auto anterior = juego("Vias");
  std::string larga = "record code=\"300\"\n";
  for (int i = 0; i < 4000; ++i) larga += "  point " + std::to_string(i) + " 7 0\n";
  vexotext::build_file(std::string(kDibujo) + larga + "end\n", hoja_->ruta);
  {
    dibujo_prueba::LimiteDeTamano limite(64 * 1024);
    EXPECT_EQ(runBINBTA(control().c_str()), 13);
  }
  EXPECT_EQ(juego("Vias"), anterior);
  const std::string log = testsupport::read_file(ruta("H1001.BTA.err"));
  EXPECT_NE(log.find("ERROR: No se pudo escribir el fichero " + ruta("Vias.shp") + "\r\n"), std::string::npos) << log;
}

// A code page file that cannot be replaced (read-only for everybody) fails
// its table before any of the table's files is renamed: the old set stays.
TEST_F(Bta, ACodePageThatCannotBeWrittenLeavesTheOldSet) {
  ASSERT_EQ(runBINBTA(control().c_str()), 0);
  const auto anterior = juego("Vias");
  vexotext::build_file(std::string(kDibujo) + "record code=\"300\"\n  point 1 2 0\n  point 3 4 0\nend\n", hoja_->ruta);
  ASSERT_EQ(::chmod(ruta("Vias.cpg").c_str(), 0444), 0);
  EXPECT_EQ(runBINBTA(control().c_str()), 13);
  EXPECT_EQ(juego("Vias"), anterior);
  EXPECT_EQ(testsupport::read_file(ruta("Vias.cpg")), "1252");
}

// A folder in place of one file of a table's set fails that table before
// any of its files is renamed: the rest of the old set stays.
TEST_F(Bta, AFolderInPlaceOfATableFileLeavesTheOldSet) {
  ASSERT_EQ(runBINBTA(control().c_str()), 0);
  const auto anterior = juego("Vias");
  vexotext::build_file(std::string(kDibujo) + "record code=\"300\"\n  point 1 2 0\n  point 3 4 0\nend\n", hoja_->ruta);
  const char* extensiones[] = {".shp", ".shx", ".dbf"};
  for (int carpeta = 0; carpeta < 3; ++carpeta) {
    SCOPED_TRACE(extensiones[carpeta]);
    const std::string ruta_carpeta = ruta(std::string("Vias") + extensiones[carpeta]);
    std::filesystem::remove(ruta_carpeta);
    std::filesystem::create_directory(ruta_carpeta);
    EXPECT_EQ(runBINBTA(control().c_str()), 13);
    for (int i = 0; i < 3; ++i) {
      if (i == carpeta) continue;
      EXPECT_EQ(testsupport::read_file(ruta(std::string("Vias") + extensiones[i])), anterior[i]) << extensiones[i];
    }
    std::filesystem::remove(ruta_carpeta);
    testsupport::write_file(ruta_carpeta, anterior[carpeta]);
  }
}

// A task file that cannot be written fails a run that would succeed, with a
// log line naming it: one that takes nothing past a size (a file size
// limit; every code of the drawing is missing from the catalogue, so the
// task file is the largest output), and one whose name is a link to a
// device, which is refused and left a device.
TEST_F(Bta, ATaskFileThatCannotBeWrittenFailsTheRun) {
  const std::string tareas = ruta("H1001.BTA.task.xml");
  std::string dibujo;
  for (int i = 0; i < 400; ++i) dibujo += "record code=\"999\"\n  point " + std::to_string(i) + " 7 0\nend\n";
  vexotext::build_file(dibujo, hoja_->ruta);
  {
    dibujo_prueba::LimiteDeTamano limite(48 * 1024);
    EXPECT_EQ(runBINBTA(control("1 1 0 1").c_str()), 13);
  }
  std::string log = testsupport::read_file(ruta("H1001.BTA.err"));
  EXPECT_NE(log.find("ERROR: No se pudo escribir el fichero " + tareas + "\r\n"), std::string::npos) << log;
  EXPECT_FALSE(vfs::exists(tareas));

  ASSERT_EQ(::symlink("/dev/full", tareas.c_str()), 0);
  EXPECT_EQ(runBINBTA(control().c_str()), 13);
  log = testsupport::read_file(ruta("H1001.BTA.err"));
  EXPECT_NE(log.find("ERROR: No se pudo crear el fichero " + tareas + "\r\n"), std::string::npos) << log;
  struct stat st;
  ASSERT_EQ(::stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A table whose rows would pass the dBASE format's 65,535 bytes gets no
// files and a log line; the other tables are written and the run fails.
TEST_F(Bta, ATableTooWideForDbaseIsRefusedAndTheRunFails) {
  std::string columnas = "mslink LONG";
  for (int i = 0; i < 300; ++i) columnas += ", C" + std::to_string(i) + " TEXT(255)";
  jet_fixtures::execute(t_.atributos, {"CREATE TABLE Ancha (" + columnas + ")", "INSERT INTO Ancha (mslink) VALUES (1)",
                                       "INSERT INTO mscatalog VALUES (40, 'Ancha', 2)"});
  jet_fixtures::execute(t_.modelo, {"INSERT INTO Catalogo (MSLINK, Descripcion, [Tabla Geographics], RegDef, TipoSHP, "
                                    "[Tabla DBF], CC) VALUES (301, 'Ancha', 0, 1, 2, 40, 0)"});
  vexotext::build_file(std::string(kDibujo) + "record code=\"301\"\n  point 1 2 0\n  point 3 4 0\nend\n", hoja_->ruta);
  EXPECT_EQ(runBINBTA(control().c_str()), 13);
  const std::string log = testsupport::read_file(ruta("H1001.BTA.err"));
  EXPECT_NE(log.find("ERROR: La tabla Ancha tiene filas de 76201 bytes y un fichero dBASE admite 65535\r\n"
                     "ERROR: No se pudo crear el fichero " + ruta("Ancha.dbf") + "\r\n"),
            std::string::npos)
      << log;
  for (const char* f : {"Ancha.dbf", "Ancha.shp", "Ancha.shx"}) EXPECT_FALSE(vfs::exists(ruta(f))) << f;
  EXPECT_NE(herramienta({"ogrinfo", "-ro", "-al", ruta("Vias.shp")}).find("Feature Count: 1"), std::string::npos);
}

// A folder the run may not write: nothing is written anywhere and the run
// fails. Root may write any folder, so the run drops to another user.
TEST_F(Bta, AFolderItMayNotWriteFailsTheRunAndGetsNothing) {
  const std::string ctl = control();
  const auto antes = ficheros();
  for (const std::string& d : {hoja_->dir.path(), t_.dir.path()}) chmod(d.c_str(), 0755);
  for (const std::string& f : {hoja_->ruta, ctl, t_.atributos, t_.modelo, ruta("H1001.top")}) chmod(f.c_str(), 0644);
  chmod(hoja_->dir.path().c_str(), 0555);
  const int r = testsupport::run_in_child([&] { return runBINBTA(ctl.c_str()); }, true);
  chmod(hoja_->dir.path().c_str(), 0755);
  EXPECT_EQ(r, 13);
  EXPECT_EQ(ficheros(), antes);
  EXPECT_TRUE(trabajo_vacio());
}

// A run killed at random moments: each file of the table's set is the old
// one or the complete new one, never a shorter set.
TEST_F(Bta, AnInterruptedRunLeavesTheOldSet) {
  auto dibujo = [&](int desplazamiento) {
    std::string t;
    for (int i = 0; i < 6000; ++i)
      t += "record code=\"300\"\n  point " + std::to_string(i + desplazamiento) + " 0 0\n  point " +
           std::to_string(i + desplazamiento) + " 50 0\nend\n";
    vexotext::build_file(t, hoja_->ruta);
  };
  const std::string ctl = control("1 1 0 1");
  dibujo(0);
  ASSERT_EQ(runBINBTA(ctl.c_str()), 0);
  const auto anterior = juego("Vias");
  dibujo(100000);
  const auto inicio = std::chrono::steady_clock::now();
  ASSERT_EQ(runBINBTA(ctl.c_str()), 0);
  const auto duracion =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - inicio);
  const auto nuevo = juego("Vias");
  ASSERT_NE(nuevo, anterior);
  // Both runs write the same log and task file; a cut one is neither.
  const std::string tareas = testsupport::read_file(ruta("H1001.BTA.task.xml"));
  const std::string registro = testsupport::read_file(ruta("H1001.BTA.err"));

  std::mt19937 azar(20261214);
  std::uniform_int_distribution<long long> momento(0, duracion.count() * 3 / 2);
  for (int vez = 0; vez < 12; ++vez) {
    const char* extensiones[] = {".shp", ".shx", ".dbf"};
    for (int i = 0; i < 3; ++i) testsupport::write_file(ruta(std::string("Vias") + extensiones[i]), anterior[i]);
    const pid_t hijo = fork();
    if (hijo == 0) _exit(runBINBTA(ctl.c_str()));
    std::this_thread::sleep_for(std::chrono::microseconds(momento(azar)));
    kill(hijo, SIGKILL);
    const int estado = testsupport::wait_child(hijo).value_or(-1);
    const auto ahora = juego("Vias");
    for (int i = 0; i < 3; ++i)
      EXPECT_TRUE(ahora[i] == anterior[i] || ahora[i] == nuevo[i])
          << "kill " << vez << ": Vias" << extensiones[i] << " of " << ahora[i].size() << " bytes";
    EXPECT_EQ(testsupport::read_file(ruta("H1001.BTA.task.xml")), tareas) << "kill " << vez;
    EXPECT_EQ(testsupport::read_file(ruta("H1001.BTA.err")), registro) << "kill " << vez;
    if (WIFEXITED(estado)) {
      EXPECT_EQ(ahora, nuevo) << "kill " << vez;
    }
  }
}

// Killed between the renames of two sets (a test hook stops the run
// after each set): every table's set is wholly the old or the new one, the
// sets renamed so far new, the rest old, the task file and the log old.
TEST_F(Bta, AKillBetweenTheRenamesOfTwoSetsLeavesEachSetWhole) {
  const std::vector<std::string> tablas = {"Edificios", "Vias", "Rotulos"};  // the order they are made in
  auto estado = [&] {
    std::map<std::string, std::string> r;
    for (const std::string& t : tablas)
      for (const char* e : {".shp", ".shx", ".dbf", ".cpg"}) r[t + e] = testsupport::read_file(ruta(t + e));
    for (const char* f : {"H1001.BTA.task.xml", "H1001.BTA.err"}) r[f] = testsupport::read_file(ruta(f));
    return r;
  };
  ASSERT_EQ(runBINBTA(control().c_str()), 0);
  const auto anterior = estado();
  // Other units move every coordinate: every .shp differs.
  const std::string nuevo_control = control("1 1 1 1", "", "H1001.top", "50");
  ASSERT_EQ(runBINBTA(nuevo_control.c_str()), 0);
  const auto nuevo = estado();
  for (const std::string& t : tablas) ASSERT_NE(anterior.at(t + ".shp"), nuevo.at(t + ".shp")) << t;

  static int llamadas, parada, aviso;
  for (parada = 1; parada <= static_cast<int>(tablas.size()); ++parada) {
    SCOPED_TRACE("stopped after set " + std::to_string(parada));
    for (const auto& [nombre, bytes] : anterior) testsupport::write_file(ruta(nombre), bytes);
    int tubo[2];
    ASSERT_EQ(::pipe(tubo), 0);
    const pid_t hijo = fork();
    if (hijo == 0) {
      ::close(tubo[0]);
      aviso = tubo[1];
      llamadas = 0;
      bta_tras_renombrar_juego = [] {
        if (++llamadas != parada) return;
        if (::write(aviso, "x", 1) != 1) _exit(90);
        for (;;) ::pause();
      };
      _exit(runBINBTA(nuevo_control.c_str()));
    }
    ::close(tubo[1]);
    const bool parado = testsupport::read_byte(tubo[0]);
    ::close(tubo[0]);
    kill(hijo, SIGKILL);
    testsupport::wait_child(hijo);
    ASSERT_TRUE(parado);
    const auto ahora = estado();
    for (std::size_t i = 0; i < tablas.size(); ++i) {
      const auto& esperado = static_cast<int>(i) < parada ? nuevo : anterior;
      for (const char* e : {".shp", ".shx", ".dbf", ".cpg"}) {
        const std::string f = tablas[i] + e;
        EXPECT_EQ(ahora.at(f), esperado.at(f)) << f;
      }
    }
    for (const char* f : {"H1001.BTA.task.xml", "H1001.BTA.err"}) EXPECT_EQ(ahora.at(f), anterior.at(f)) << f;
  }
  // The next run writes the new sets whole.
  ASSERT_EQ(runBINBTA(nuevo_control.c_str()), 0);
  EXPECT_EQ(estado(), nuevo);
}

// Killed after any step of the renames of a set (the journal naming it
// written, each old file given its aside name, each new one renamed in,
// each aside removed, the journal removed): the next run into the folder,
// before anything else, puts every set back whole, the old one or the new
// one, and the peer tools read it. The steps of the second of the three
// sets are taken, each in turn.
TEST_F(Bta, AKillAfterAnyRenameLeavesSetsTheNextRunPutsBackWhole) {
  const std::vector<std::string> tablas = {"Edificios", "Vias", "Rotulos"};  // the order they are renamed in
  constexpr int kPasosPorJuego = 1 + 4 + 4 + 4 + 1;
  auto estado = [&] {
    std::map<std::string, std::string> r;
    for (const std::string& t : tablas)
      for (const char* e : {".shp", ".shx", ".dbf", ".cpg"}) r[t + e] = testsupport::read_file(ruta(t + e));
    return r;
  };
  ASSERT_EQ(runBINBTA(control().c_str()), 0);
  const auto anterior = estado();
  ASSERT_EQ(runBINBTA(control("1 1 1 1", "", "H1001.top", "50").c_str()), 0);
  const auto nuevo = estado();
  for (int paso = 1; paso <= kPasosPorJuego; ++paso) {
    SCOPED_TRACE("killed after step " + std::to_string(paso) + " of Vias");
    for (const auto& [nombre, bytes] : anterior) testsupport::write_file(ruta(nombre), bytes);
    ASSERT_TRUE(matado_tras_paso(control("1 1 1 1", "", "H1001.top", "50"), kPasosPorJuego + paso));
    // A run that stops at its units, after it has settled the folder.
    EXPECT_NE(runBINBTA(control("1 1 1 1", "", "H1001.top", "0").c_str()), 0);
    const auto ahora = estado();
    for (std::size_t i = 0; i < tablas.size(); ++i) {
      const std::string& t = tablas[i];
      SCOPED_TRACE(t);
      bool es_anterior = true, es_nuevo = true;
      for (const char* e : {".shp", ".shx", ".dbf", ".cpg"}) {
        es_anterior = es_anterior && ahora.at(t + e) == anterior.at(t + e);
        es_nuevo = es_nuevo && ahora.at(t + e) == nuevo.at(t + e);
      }
      // The first set was renamed before the kill, the last one never.
      EXPECT_TRUE(i == 0 ? es_nuevo : i == 2 ? es_anterior : es_anterior || es_nuevo);
    }
    const std::string o = herramienta({"ogrinfo", "-ro", "-al", "-q", ruta("Vias.shp")});
    EXPECT_EQ(o.find("ERROR"), std::string::npos) << o;
    const std::string v = herramienta({"shpdump", "-validate", ruta("Vias.shp")});
    EXPECT_EQ(v.find("rror"), std::string::npos) << v;
    herramienta({"dbfdump", "-m", ruta("Vias.dbf")});
    // No journal and no old file is left (a temporary of a set the killed
    // run had not reached goes when a run next writes that set).
    for (const std::string& f : ficheros()) {
      EXPECT_FALSE(f.ends_with(".set") || f.ends_with(".old")) << f;
    }
  }
}

// A run killed right after Vias.shp's rename, which the user then writes
// to: the next run leaves that file to the user, says so in its log with
// the way out, writes its own sets all the same and ends with 20, not 0.
TEST_F(Bta, WhatRecoveryLeavesToTheUserIsInTheLogAndTheResult) {
  constexpr int kPasosPorJuego = 1 + 4 + 4 + 4 + 1;  // of Edificios, renamed first
  ASSERT_EQ(runBINBTA(control().c_str()), 0);
  const auto escrito = juego("Vias");
  ASSERT_TRUE(matado_tras_paso(control(), kPasosPorJuego + 1 + 4 + 1));
  testsupport::write_file(ruta("Vias.shp"), escrito[0] + "+");
  testing::internal::CaptureStdout();
  EXPECT_EQ(runBINBTA(control().c_str()), 20);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  const std::string log = testsupport::read_file(ruta("H1001.BTA.err"));
  std::string guardado;
  for (const std::string& f : ficheros()) {
    if (f.starts_with("Vias.shp.") && f.ends_with(".old")) guardado = ruta(f);
  }
  EXPECT_NE(log.find("AVISO: Al devolver el juego del diario " + ruta(".Vias.shp.set") +
                     " a su estado anterior no se toca " + ruta("Vias.shp") +
                     " (es otro fichero, o se cambio despues); el fichero anterior queda en " + guardado +
                     ": si Vias.shp no es suyo, renombre ese fichero a Vias.shp\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(juego("Vias"), escrito);
}

// A run stopped (SIGSTOP) inside the commit of Vias, its second old file
// just given its aside name, holds that set: another run into the folder
// does not wait for it, it ends at once with 13, its log naming the set's
// journal, and leaves Vias as it was; the stopped run then goes on and ends
// with 0.
TEST_F(Bta, ASetAnotherRunIsCommittingIsRefusedAtOnce) {
  constexpr int kPasosPorJuego = 1 + 4 + 4 + 4 + 1;  // of Edificios, renamed first
  ASSERT_EQ(runBINBTA(control().c_str()), 0);
  const std::string nuevo_control = control("1 1 1 1", "", "H1001.top", "50");
  static int llamadas;
  const pid_t hijo = fork();
  if (hijo == 0) {
    ::alarm(60);
    llamadas = 0;
    vfs::commit_set_step = [](int) {
      if (++llamadas == kPasosPorJuego + 3) ::raise(SIGSTOP);
    };
    _exit(runBINBTA(nuevo_control.c_str()));
  }
  const std::optional<int> parado = testsupport::wait_child(hijo, WUNTRACED);
  ASSERT_TRUE(parado && WIFSTOPPED(*parado));
  const auto detenido = juego("Vias");
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(testsupport::run_in_child([&] { return runBINBTA(control().c_str()); }, false, 10), 13);
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));
  // The stopped run held the set all along: had it gone on or ended
  // meanwhile, the second run's result would say nothing of the lock.
  EXPECT_TRUE(testsupport::is_stopped(hijo)) << "the stopped run went on, or ended, during the second run";
  EXPECT_TRUE(std::filesystem::exists(ruta(".Vias.shp.set")));
  const std::string log = testsupport::read_file(ruta("H1001.BTA.err"));
  // The line names the run that holds the set and the way out.
  char maquina[256] = {};
  ::gethostname(maquina, sizeof maquina - 1);
  EXPECT_NE(log.find("ERROR: El juego del diario " + ruta(".Vias.shp.set") + " esta en uso: lo tiene el proceso " +
                     std::to_string(hijo) + " de " + maquina + ", que sigue en marcha; repita cuando acabe\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(juego("Vias"), detenido);
  ::kill(hijo, SIGCONT);
  const std::optional<int> st = testsupport::wait_child(hijo);
  ASSERT_TRUE(st);
  EXPECT_TRUE(WIFEXITED(*st) && WEXITSTATUS(*st) == 0);
}

// A file of another program under the name of the Vias set's journal
// blocks that set: the run ends with 13, its log says what holds the name
// and the way out, with no line claiming a file could not be written, and
// the file and the earlier Vias set stay as they were.
TEST_F(Bta, AForeignFileUnderASetsJournalNameIsLoggedWithItsWayOut) {
  ASSERT_EQ(runBINBTA(control().c_str()), 0);
  const auto antes = juego("Vias");
  const std::string ajeno = "[sync]\nremote=archivo\n";
  testsupport::write_file(ruta(".Vias.shp.set"), ajeno);
  EXPECT_EQ(testsupport::run_in_child([&] { return runBINBTA(control("1 1 1 1", "", "H1001.top", "50").c_str()); }),
            13);
  const std::string log = testsupport::read_file(ruta("H1001.BTA.err"));
  EXPECT_NE(log.find("ERROR: No se pudo confirmar el juego del diario " + ruta(".Vias.shp.set") +
                     ": el fichero no es un diario de juego de este programa (sera de otro programa, o esta danado); "
                     "si ningun programa lo usa, borrelo y repita\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("No se pudo escribir el fichero"), std::string::npos) << log;
  EXPECT_EQ(juego("Vias"), antes);
  EXPECT_EQ(testsupport::read_file(ruta(".Vias.shp.set")), ajeno);
}

// On a file system without a lock service (flock preloaded to fail with
// EOPNOTSUPP, or ENOLCK as on a share whose lock manager does not run), a
// run killed after any step of the commit of Vias leaves nothing the next
// run cannot settle: it ends with 0 and writes the sets whole, with no
// journal and no aside left.
TEST_F(Bta, WithoutALockServiceTheRunAfterAKilledCommitWritesTheSets) {
  if (!testsupport::en_hijo_con_precarga(FLOCK_PRUEBA_SO, {{"FLOCK_PRUEBA", "sin_servicio"}})) return;
  constexpr int kPasosPorJuego = 1 + 4 + 4 + 4 + 1;
  for (const char* servicio : {"sin_servicio", "averia"}) {
    ::setenv("FLOCK_PRUEBA", servicio, 1);
    ASSERT_EQ(runBINBTA(control().c_str()), 0) << testsupport::read_file(ruta("H1001.BTA.err"));
    const auto cien = juego("Vias");
    ASSERT_EQ(runBINBTA(control("1 1 1 1", "", "H1001.top", "50").c_str()), 0);
    const auto cincuenta = juego("Vias");
    for (int paso = 1; paso <= kPasosPorJuego; ++paso) {
      SCOPED_TRACE(std::string(servicio) + ", killed after step " + std::to_string(paso) + " of Vias");
      // Each run changes the set: its units alternate.
      const std::string unidades = paso % 2 == 0 ? "50" : "100";
      const std::string c = control("1 1 1 1", "", "H1001.top", unidades);
      ASSERT_TRUE(matado_tras_paso(c, kPasosPorJuego + paso));
      EXPECT_EQ(runBINBTA(c.c_str()), 0) << testsupport::read_file(ruta("H1001.BTA.err"));
      EXPECT_EQ(juego("Vias"), unidades == "50" ? cincuenta : cien);
      for (const std::string& f : ficheros()) {
        EXPECT_FALSE(f.ends_with(".set") || f.ends_with(".old")) << f;
      }
    }
  }
}

// On a file system without a lock service (flock preloaded to fail with
// ENOLCK) a run meets the folder's want of locks on every path (its
// drawing, its log and task file, its sets, the recovery of a run killed
// in the commit of Vias): its log says it once, the console nothing, and
// the result is 0 (nothing was left to the user).
TEST_F(Bta, WithoutALockServiceTheLogSaysItOnce) {
  if (!testsupport::en_hijo_con_precarga(FLOCK_PRUEBA_SO, {{"FLOCK_PRUEBA", "averia"}})) return;
  constexpr int kPasosPorJuego = 1 + 4 + 4 + 4 + 1;
  const std::string aviso = "AVISO: La carpeta " + hoja_->dir.path() + "/ no ofrece bloqueos (" +
                            std::strerror(ENOLCK) + "): se trabaja en ella sin bloqueos\r\n";
  for (const bool tras_matada : {false, true}) {
    SCOPED_TRACE(tras_matada ? "after a run killed in the commit of Vias" : "a run alone");
    if (tras_matada) ASSERT_TRUE(matado_tras_paso(control(), kPasosPorJuego + 2));
    testing::internal::CaptureStdout();
    EXPECT_EQ(runBINBTA(control().c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::string log = testsupport::read_file(ruta("H1001.BTA.err"));
    const std::size_t primero = log.find(aviso);
    EXPECT_NE(primero, std::string::npos) << log;
    EXPECT_EQ(primero, log.rfind(aviso)) << log;
  }
}

// A run that returns has made every output it wrote survive a power loss:
// each file renamed in (the log, the task file, every set's files) was
// synced after its last write, and its folder after the rename.
TEST_F(Bta, EveryOutputOfARunSurvivesAPowerLossOnceItReturns) {
  if (!testsupport::en_hijo_con_precarga(FICHEROS_PRUEBA_SO, {})) return;
  ASSERT_EQ(runBINBTA(control().c_str()), 0);
  testsupport::ficheros_prueba_arma(testsupport::kConTodo, 0, testsupport::kMataAntes, hoja_->dir.path().c_str());
  ASSERT_EQ(runBINBTA(control("1 1 1 1", "", "H1001.top", "50").c_str()), 0);
  const std::string registro = testsupport::ficheros_prueba_registro();
  EXPECT_NE(registro.find("H1001.BTA.err"), std::string::npos) << registro;
  EXPECT_NE(registro.find("Vias.dbf"), std::string::npos) << registro;
  EXPECT_EQ(testsupport::deshecho_por_un_corte(registro), "") << registro;
}

// Several maps in one run (the window's "Todos los Mapas"): the maps whose
// outputs meet in one folder fill one set per table, in map order, named in
// the report and in each map's log; a map whose run fails leaves nothing in
// the sets and is reported.
TEST_F(Bta, MapsSharingAFolderFillOneSetPerTable) {
  // H1002: two roads without attribute link (the default record). H1003:
  // H1001's drawing whose second border has no topology, so that it fails
  // after writing the polygons of the first.
  vexotext::build_file("record code=\"300\"\n  point 5000 5000 0\n  point 6000 5000 0\nend\n"
                       "record code=\"300\"\n  point 5000 6000 0\n  point 6000 6000 0\nend\n",
                       ruta("H1002.bin"));
  std::filesystem::copy_file(hoja_->ruta, ruta("H1003.bin"));
  std::filesystem::copy_file(ruta("H1001.top"), ruta("H1003.top"));
  std::vector<std::string> lineas;
  EXPECT_EQ(mapas({control(), control_de("H1003", "1234 " + ruta("H1003.top") + " 0\n1234 " + ruta("nada.top") + " 0\n"),
                   control_de("H1002", "")},
                  &lineas),
            103);

  const std::string vias = herramienta({"ogrinfo", "-ro", "-al", ruta("Vias.shp")});
  EXPECT_NE(vias.find("Feature Count: 3"), std::string::npos) << vias;
  const std::size_t h1001 = vias.find("LINESTRING ZM (12.34 4056.78 9 0,22.34 4056.78 9.5 0)");
  const std::size_t h1002 = vias.find("LINESTRING ZM (50 4050 0 0,60 4050 0 0)");
  const std::size_t h1002b = vias.find("LINESTRING ZM (50 4060 0 0,60 4060 0 0)");
  EXPECT_TRUE(h1001 < h1002 && h1002 < h1002b && h1002b != std::string::npos) << vias;
  EXPECT_NE(herramienta({"shpdump", ruta("Vias.shp")}).find("# of Shapes: 3"), std::string::npos);
  const std::string filas = herramienta({"dbfdump", ruta("Vias.dbf")});
  int calle_mayor = 0;
  for (std::size_t at = 0; (at = filas.find("Calle Mayor", at)) != std::string::npos; ++at) ++calle_mayor;
  EXPECT_EQ(calle_mayor, 3) << filas;
  // H1003's polygons were taken out again: H1001's three shapes only.
  const std::string edificios = herramienta({"ogrinfo", "-ro", "-al", ruta("Edificios.shp")});
  EXPECT_NE(edificios.find("Feature Count: 3"), std::string::npos) << edificios;
  EXPECT_NE(herramienta({"dbfdump", ruta("Edificios.dbf")}).find("vivienda"), std::string::npos);

  const std::string juego_vias = "Juego BTA " + ruta("Vias") + ".shp: " + ruta("H1001.bin") + ", " + ruta("H1002.bin");
  const std::vector<std::string> esperadas = {"Juego BTA " + ruta("Edificios") + ".shp: " + ruta("H1001.bin"),
                                              juego_vias,
                                              "Juego BTA " + ruta("Rotulos") + ".shp: " + ruta("H1001.bin"),
                                              ruta("H1003.bin") + " ret=103"};
  EXPECT_EQ(lineas, esperadas);
  EXPECT_NE(testsupport::read_file(ruta("H1002.BTA.err")).find(juego_vias + "\r\n"), std::string::npos);
  EXPECT_NE(testsupport::read_file(ruta("H1001.BTA.err")).find(juego_vias + "\r\n"), std::string::npos);
  for (const char* tareas : {"H1001.BTA.task.xml", "H1002.BTA.task.xml", "H1003.BTA.task.xml"}) {
    const auto r = run_command({"xmllint", "--noout", ruta(tareas)});
    EXPECT_EQ(r.status, 0) << tareas << r.output;
  }
  // No temporary is left in the folder.
  for (const std::string& f : ficheros()) EXPECT_NE(f[0], '.') << f;
}

// A run of more maps than the process may hold open files (a limit lowered
// in a child process) translates every map: a map done holds no file open
// until the end of the run. Each map writes one road of its own into the
// shared set, and every map's log names the whole set.
TEST_F(Bta, AJobOfMoreMapsThanOpenFilesTranslatesWhole) {
  constexpr int kMapas = 48;
  constexpr rlim_t kFicheros = 32;
  std::vector<std::string> controles;
  for (int m = 0; m < kMapas; ++m) {
    const std::string hoja = "H3" + std::to_string(100 + m);
    vexotext::build_file("record code=\"300\"\n  point " + std::to_string(1000 * m) + " 0 0\n  point " +
                             std::to_string(1000 * m + 500) + " 500 0\n  link 30 1 \"\"\nend\n",
                         ruta(hoja + ".bin"));
    controles.push_back(control_de(hoja, ""));
  }
  const int r = testsupport::run_in_child(
      [&] {
        rlimit limite{};
        ::getrlimit(RLIMIT_NOFILE, &limite);
        limite.rlim_cur = kFicheros;
        if (::setrlimit(RLIMIT_NOFILE, &limite) != 0) return 99;
        return mapas(controles);
      },
      false, 60);
  EXPECT_EQ(r, 0);
  const std::string vias = herramienta({"ogrinfo", "-ro", "-al", ruta("Vias.shp")});
  EXPECT_NE(vias.find("Feature Count: " + std::to_string(kMapas)), std::string::npos) << vias;
  EXPECT_NE(vias.find("LINESTRING ZM (470 4000 0 0,475 4005 0 0)"), std::string::npos) << vias;
  std::string juego = "Juego BTA " + ruta("Vias") + ".shp: ";
  for (int m = 0; m < kMapas; ++m) juego += (m == 0 ? "" : ", ") + ruta("H3" + std::to_string(100 + m) + ".bin");
  for (int m = 0; m < kMapas; ++m) {
    const std::string hoja = ruta("H3" + std::to_string(100 + m));
    EXPECT_NE(testsupport::read_file(hoja + ".BTA.err").find(juego + "\r\n"), std::string::npos) << hoja;
    EXPECT_NE(testsupport::read_file(hoja + ".BTA.task.xml").find("</tareas>"), std::string::npos) << hoja;
  }
  for (const std::string& f : ficheros()) EXPECT_NE(f[0], '.') << f;
}

// A map whose attribute database writes the table's name in other letters
// fills the same set: the files are found ignoring case, and an earlier
// run's set is replaced by both maps' features.
TEST_F(Bta, TableNamesDifferingInCaseFillOneSet) {
  ASSERT_EQ(runBINBTA(control().c_str()), 0);  // the earlier run leaves Vias.*
  const std::string atributos = ruta("H1002.mdb");
  jet_fixtures::make_attribute_database(atributos);
  jet_fixtures::execute(atributos, {"CREATE TABLE VIAS (mslink LONG, Nombre TEXT(30))",
                                    "INSERT INTO VIAS VALUES (1, 'Calle Ancha')",
                                    "INSERT INTO mscatalog VALUES (30, 'VIAS', 2)"});
  vexotext::build_file("record code=\"300\"\n  point 5000 5000 0\n  point 6000 5000 0\nend\n", ruta("H1002.bin"));
  std::vector<std::string> lineas;
  ASSERT_EQ(mapas({control(), control_de("H1002", "", atributos)}, &lineas), 0);

  const std::string vias = herramienta({"ogrinfo", "-ro", "-al", ruta("Vias.shp")});
  EXPECT_NE(vias.find("Feature Count: 2"), std::string::npos) << vias;
  const std::size_t h1001 = vias.find("Nombre (String) = Calle Mayor");
  const std::size_t h1002 = vias.find("Nombre (String) = Calle Ancha");
  EXPECT_TRUE(h1001 < h1002 && h1002 != std::string::npos) << vias;
  EXPECT_NE(herramienta({"shpdump", "-validate", ruta("Vias.shp")}).find("# of Shapes: 2"), std::string::npos);
  const std::string filas = herramienta({"dbfdump", ruta("Vias.dbf")});
  EXPECT_NE(filas.find("Calle Ancha"), std::string::npos) << filas;
  EXPECT_EQ(ficheros().count("VIAS.shp"), 0u);
  const std::string juego = "Juego BTA " + ruta("Vias") + ".shp: " + ruta("H1001.bin") + ", " + ruta("H1002.bin");
  EXPECT_NE(std::find(lineas.begin(), lineas.end(), juego), lineas.end()) << testing::PrintToString(lineas);
}

// A failed map leaves no trace in a set only it wrote into: the next map
// makes the set with its own columns and its features are written.
TEST_F(Bta, ASetOnlyAFailedMapWroteIntoTakesTheNextMapsColumns) {
  const std::string atributos = ruta("H1003.mdb");
  jet_fixtures::make_attribute_database(atributos);
  jet_fixtures::execute(atributos, {"ALTER TABLE Edificios ADD COLUMN Bloque TEXT(5)"});
  std::filesystem::copy_file(hoja_->ruta, ruta("H1003.bin"));
  std::filesystem::copy_file(ruta("H1001.top"), ruta("H1003.top"));
  // H1003 writes the polygons of its first border, then fails on the second.
  const std::string h1003 =
      control_de("H1003", "1234 " + ruta("H1003.top") + " 0\n1234 " + ruta("nada.top") + " 0\n", atributos);
  std::vector<std::string> lineas;
  EXPECT_EQ(mapas({h1003, control()}, &lineas, true), 103);

  const std::string log = testsupport::read_file(ruta("H1001.BTA.err"));
  EXPECT_EQ(log.find("otras columnas"), std::string::npos) << log;
  const std::string edificios = herramienta({"ogrinfo", "-ro", "-al", ruta("Edificios.shp")});
  EXPECT_NE(edificios.find("Feature Count: 3"), std::string::npos) << edificios;
  EXPECT_EQ(edificios.find("Bloque"), std::string::npos) << edificios;
  EXPECT_NE(herramienta({"shpdump", "-validate", ruta("Edificios.shp")}).find("# of Shapes: 3"), std::string::npos);
  EXPECT_NE(herramienta({"dbfdump", ruta("Edificios.dbf")}).find("vivienda"), std::string::npos);
  const std::vector<std::string> esperadas = {"Juego BTA " + ruta("Edificios") + ".shp: " + ruta("H1001.bin"),
                                              "Juego BTA " + ruta("Vias") + ".shp: " + ruta("H1001.bin"),
                                              "Juego BTA " + ruta("Rotulos") + ".shp: " + ruta("H1001.bin"),
                                              "mapa " + ruta("H1003.bin") + " 103"};
  EXPECT_EQ(lineas, esperadas);
  for (const std::string& f : ficheros()) EXPECT_NE(f[0], '.') << f;
}

// A table mscatalog names that the map's attribute database lacks is no
// missing row: the map fails with the status of a schema that cannot be
// read, its entities' lines stay in its log, the log names the table, the
// run's report names the map and the other maps' features are written.
TEST_F(Bta, AMapWhoseAttributeTableIsMissingFailsAndIsReported) {
  const std::string atributos = ruta("H1002.mdb");
  jet_fixtures::make_attribute_database(atributos);
  jet_fixtures::execute(atributos, {"DROP TABLE Edificios", "CREATE TABLE Vias (mslink LONG, Nombre TEXT(30))",
                                    "INSERT INTO Vias VALUES (1, 'Calle Mayor')",
                                    "INSERT INTO mscatalog VALUES (30, 'Vias', 2)"});
  std::filesystem::copy_file(hoja_->ruta, ruta("H1002.bin"));
  std::filesystem::copy_file(ruta("H1001.top"), ruta("H1002.top"));
  const std::string h1002 = control_de("H1002", "1234 " + ruta("H1002.top") + " 0\n", atributos);
  std::vector<std::string> lineas;
  EXPECT_EQ(mapas({control(), h1002}, &lineas, true), 8);
  EXPECT_NE(std::find(lineas.begin(), lineas.end(), "mapa " + ruta("H1002.bin") + " 8"), lineas.end())
      << testing::PrintToString(lineas);

  const std::string log = testsupport::read_file(ruta("H1002.BTA.err"));
  EXPECT_NE(log.find("ERROR: No se puede realizar la consulta: SELECT * FROM [Edificios] WHERE mslink="),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("ERROR: La tabla Edificios que nombra mscatalog no existe en la Base de Datos de Atributos=" +
                     atributos + ": faltan sus entidades y el mapa no se traduce\r\n"),
            std::string::npos)
      << log;
  // H1001's features alone.
  const std::string edificios = herramienta({"ogrinfo", "-ro", "-al", ruta("Edificios.shp")});
  EXPECT_NE(edificios.find("Feature Count: 3"), std::string::npos) << edificios;
  const std::string vias = herramienta({"ogrinfo", "-ro", "-al", ruta("Vias.shp")});
  EXPECT_NE(vias.find("Feature Count: 1"), std::string::npos) << vias;

  // The map alone: the same status, and no set of it.
  for (const char* f : {"Vias.shp", "Vias.shx", "Vias.dbf", "Vias.cpg"}) std::remove(ruta(f).c_str());
  EXPECT_EQ(runBINBTA(h1002.c_str()), 8);
  EXPECT_FALSE(vfs::exists(ruta("Vias.shp")));
}

// A border whose topology does not load ends the map with 100 + the load's
// result; the log names the topology file and what the result means.
TEST_F(Bta, ATopologyThatDoesNotLoadIsNamedInTheLog) {
  testsupport::write_file(ruta("rota.top"), "no es un fichero topologico");
  const struct {
    const char* fichero;
    int estado;
    const char* motivo;
  } casos[] = {{"nada.top", 103, "resultado 3, no se pudo abrir el fichero"},
               {"rota.top", 104, "resultado 4, el fichero est\xC3\xA1 da\xC3\xB1" "ado"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.fichero);
    EXPECT_EQ(runBINBTA(control("1 1 1 1", "", c.fichero).c_str()), c.estado);
    const std::string log = testsupport::read_file(ruta("H1001.BTA.err"));
    EXPECT_NE(log.find("ERROR: No se pudo cargar la topolog\xC3\xAD" "a " + ruta(c.fichero) + ": " + c.motivo),
              std::string::npos)
        << log;
  }
}

// A map of several whose parked log another run rewrote before the end of
// the run fails with 13, and the run's report says why: its log cannot.
TEST_F(Bta, AMapWhoseParkedLogWasRewrittenIsExplainedInTheReport) {
  vexotext::build_file("record code=\"300\"\n  point 5000 5000 0\n  point 6000 5000 0\nend\n", ruta("H1002.bin"));
  static std::string log_ajeno;
  log_ajeno = ruta("H1002.BTA.err");
  bta_tras_renombrar_juego = [] {
    vfs::CrlfWriter otro;
    if (otro.open(log_ajeno, vfs::CrlfWriter::Mode::Replace)) {
      otro.write("otro\n");
      otro.close();
    }
  };
  std::vector<std::string> lineas;
  const int r = mapas({control(), control_de("H1002", "")}, &lineas);
  bta_tras_renombrar_juego = nullptr;
  EXPECT_EQ(r, 13);
  const std::string motivo = ruta("H1002.bin") + ": ERROR: Otro proceso reescribi\xC3\xB3 el fichero " +
                             ruta("H1002.BTA.err") +
                             " mientras esperaba el final de la traducci\xC3\xB3n: no se ha escrito";
  const auto en = std::find(lineas.begin(), lineas.end(), motivo);
  ASSERT_NE(en, lineas.end()) << testing::PrintToString(lineas);
  EXPECT_EQ(std::next(en) != lineas.end() ? *std::next(en) : "", ruta("H1002.bin") + " ret=13");
  EXPECT_EQ(testsupport::read_file(ruta("H1002.BTA.err")), "otro\r\n");
}

TEST_F(Bta, SwitchesLeaveOutTheirShapes) {
  // Texts off: no label.
  ASSERT_EQ(runBINBTA(control("1 1 1 0").c_str()), 0);
  EXPECT_FALSE(vfs::exists(ruta("Rotulos.shp")));
  EXPECT_TRUE(vfs::exists(ruta("Vias.shp")));
  // Lines and enclosures off: no road; the building lines (TipoSHP 3) are
  // always considered, the enclosure polygon is not written.
  for (const char* f : {"Vias.shp", "Vias.shx", "Vias.dbf"}) std::remove(ruta(f).c_str());
  ASSERT_EQ(runBINBTA(control("1 0 0 1").c_str()), 0);
  EXPECT_FALSE(vfs::exists(ruta("Vias.shp")));
  EXPECT_FALSE(vfs::exists(ruta("Vias.dbf")));
  const std::string edificios = herramienta({"ogrinfo", "-ro", "-al", ruta("Edificios.shp")});
  EXPECT_NE(edificios.find("Feature Count: 2"), std::string::npos) << edificios;
  EXPECT_EQ(edificios.find(",(4 4004"), std::string::npos) << edificios;
}

TEST_F(Bta, EveryExitClosesTheLogAndTheTaskFile) {
  EXPECT_EQ(runBINBTA(ruta("no-hay.ctl").c_str()), 4);
  EXPECT_EQ(runBINBTA(nullptr), 4);
  // A control file without its drawing line (cut short, or its name blank)
  // is refused before any log is written.
  for (const char* texto : {"4000 100 6\n", "4000 100 6\n\"\" a b 1 1 1 1\n"}) {
    testsupport::write_file(ruta("corto.ctl"), texto);
    EXPECT_EQ(runBINBTA(ruta("corto.ctl").c_str()), 5) << texto;
  }
  EXPECT_TRUE(trabajo_vacio());

  struct Caso {
    const char* nombre;
    std::function<std::string()> control;
    int32_t esperado;
  } casos[] = {
      {"schema not listable",
       [&] {
         // A view whose table is gone cannot be listed.
         jet_fixtures::execute(t_.atributos, {"CREATE TABLE Roto (a LONG)", "CREATE VIEW Vista AS SELECT * FROM Roto",
                                              "DROP TABLE Roto"});
         return control();
       },
       8},
      {"topology missing",
       [&] {
         jet_fixtures::execute(t_.atributos, {"DROP VIEW Vista"});
         return control("1 1 1 1", "", "nada.top");
       },
       103},
      {"attribute database missing", [&] { return control("1 1 1 1", ruta("nada.mdb")); }, 6},
      {"mscatalog missing",
       [&] {
         jet_fixtures::execute(t_.atributos, {"ALTER TABLE mscatalog RENAME TO otra"});
         return control();
       },
       9},
      {"model database missing",
       [&] {
         jet_fixtures::execute(t_.atributos, {"ALTER TABLE otra RENAME TO mscatalog"});
         std::remove(t_.modelo.c_str());
         return control();
       },
       7},
      {"drawing missing",
       [&] {
         std::remove(hoja_->ruta.c_str());
         return control();
       },
       5},
  };
  for (const Caso& c : casos) {
    // A drawing not read reports nothing to the operator: the task file of
    // an earlier run stays as it was.
    const bool sin_dibujo = c.esperado == 5;
    const std::string anterior = "<tareas>una corrida anterior</tareas>\r\n";
    std::remove(ruta("H1001.BTA.task.xml").c_str());
    if (sin_dibujo) testsupport::write_file(ruta("H1001.BTA.task.xml"), anterior);
    EXPECT_EQ(runBINBTA(c.control().c_str()), c.esperado) << c.nombre;
    if (sin_dibujo) {
      EXPECT_EQ(testsupport::read_file(ruta("H1001.BTA.task.xml")), anterior) << c.nombre;
    } else {
      tareas_validas();
    }
    EXPECT_NE(testsupport::read_file(ruta("H1001.BTA.err")).find("VERSION 03-05-2010"), std::string::npos) << c.nombre;
  }
}

TEST_F(Bta, ModelHeightsComeFromTheMapsTerrainModel) {
  jet_fixtures::execute(t_.modelo, {"UPDATE Catalogo SET [Tipo 3-D] = 'MDT' WHERE MSLINK = 300"});
  // A flat model at 20 m under the road's first point only.
  const mdt::Model m = mdt_prueba::modelo({{1000, 5000, 2000}, {2000, 5000, 2000}, {2000, 6000, 2000}, {1000, 6000, 2000}},
                                          {{1, 2, 3}, {1, 3, 4}});
  const std::string linea_leida = "LINESTRING ZM (12.34 4056.78 20 0,22.34 4056.78 9.5 0)";
  const std::string linea_guardada = "LINESTRING ZM (12.34 4056.78 9 0,22.34 4056.78 9.5 0)";
  struct Caso {
    const char* nombre;
    std::string modelo;  // bytes of H1001.MDT; "-" none
    std::string linea;
    bool error;  // the log reports a model that cannot be read
  };
  const Caso casos[] = {
      {"model", mdt_prueba::bytes(m), linea_leida, false},
      {"no model", "-", linea_guardada, false},
      {"model cut short", mdt_prueba::bytes(m).substr(0, 60), linea_guardada, true},
  };
  for (const Caso& c : casos) {
    // Named in another case: found through the path resolver.
    std::remove(ruta("H1001.MDT").c_str());
    if (c.modelo != "-") testsupport::write_file(ruta("H1001.MDT"), c.modelo);
    ASSERT_EQ(runBINBTA(control().c_str()), 0) << c.nombre;
    const std::string vias = herramienta({"ogrinfo", "-ro", "-al", ruta("Vias.shp")});
    EXPECT_NE(vias.find(c.linea), std::string::npos) << c.nombre << "\n" << vias;
    const std::string log = testsupport::read_file(ruta("H1001.BTA.err"));
    EXPECT_EQ(log.find("ERROR: No se pudo leer el modelo digital del terreno " + ruta("H1001.mdt") +
                       ": se mantienen las cotas\r\n") != std::string::npos,
              c.error)
        << c.nombre << "\n" << log;
  }
  // The enclosure's rings keep their heights ("Calc." and no 3-D kind).
  const std::string edificios = herramienta({"ogrinfo", "-ro", "-al", ruta("Edificios.shp")});
  EXPECT_NE(edificios.find("POLYGON ZM ((0 4000 1 0,0 4010 2 0"), std::string::npos) << edificios;
}

// An editor in progress on the drawing keeps the translation off it: the run
// is refused at once (drawing not opened) and writes no set; once the edit
// is done, it translates.
TEST_F(Bta, UnEditorEnCursoDejaFueraLaTraduccion) {
  EditorDetenido editor(hoja_->ruta);
  ASSERT_TRUE(editor.detenido());
  EXPECT_EQ(runBINBTA(control().c_str()), 5);
  EXPECT_FALSE(std::filesystem::exists(ruta("Vias.shp")));
  ASSERT_EQ(editor.reanuda(), 0);
  EXPECT_EQ(runBINBTA(control().c_str()), 0) << testsupport::read_file(ruta("H1001.BTA.err"));
}

// Ten maps of one folder sharing the attribute tables: without an index on
// mslink each table is read whole once in the run (not once a map), and
// the sets, logs and task files are those of the run with the index. The
// roads link to rows at random (one mslink twice in the table, one missing),
// some rows' names are a stored query reading a second table by the road's
// mslink (some rows of it missing), and some roads have no link.
TEST_F(Bta, MapsSharingATableWithoutAnIndexReadItOnceARun) {
  std::vector<std::string> sql = {
      "CREATE TABLE Apodos (mslink LONG, Apodo TEXT(20))",
      "INSERT INTO TablaSQL VALUES ('@APODO', 'SELECT [Apodo] FROM [Apodos] WHERE mslink =')"};
  for (int k = 2; k <= 40; ++k) {
    sql.push_back("INSERT INTO Vias VALUES (" + std::to_string(k) + ", '" + (k % 5 == 0 ? "@APODO" : "Calle " + std::to_string(k)) + "')");
    if (k % 7 != 0) sql.push_back("INSERT INTO Apodos VALUES (" + std::to_string(k) + ", 'Apodo " + std::to_string(k) + "')");
  }
  sql.emplace_back("INSERT INTO Vias VALUES (3, 'Duplicada')");
  jet_fixtures::execute(t_.atributos, sql);
  std::mt19937 azar(20261215);
  std::vector<std::string> dibujos;
  for (int m = 0; m < 10; ++m) {
    std::string texto;
    for (int v = 0; v < 6; ++v) {
      const int x = 100 * v, y = 1000 * m;
      texto += "record code=\"300\"\n  point " + std::to_string(x) + " " + std::to_string(y) + " 0\n  point " +
               std::to_string(x + 50) + " " + std::to_string(y + 50) + " 0\n";
      const int enlace = v == 5 ? 0 : v == 4 ? 99 : v == 3 ? 3 : static_cast<int>(azar() % 40) + 1;
      if (enlace > 0) texto += "  link 30 " + std::to_string(enlace) + " \"\"\n";
      texto += "end\n";
    }
    dibujos.push_back(texto);
  }
  // Each run in a folder of its own, with its own copy of the database.
  auto corre = [&](const std::string& nombre, bool indice, CFilasPorMslink& filas) {
    const std::string carpeta = ruta(nombre);
    std::filesystem::create_directory(carpeta);
    const std::string atributos = carpeta + "/Atributos.mdb";
    std::filesystem::copy_file(t_.atributos, atributos);
    if (indice) {
      jet_fixtures::execute(atributos, {"CREATE INDEX vias_mslink ON Vias (mslink)",
                                        "CREATE INDEX apodos_mslink ON Apodos (MSLINK)"});
    }
    std::vector<std::string> controles;
    for (std::size_t m = 0; m < dibujos.size(); ++m) {
      const std::string base = carpeta + "/H20" + std::to_string(10 + m);
      vexotext::build_file(dibujos[m], base + ".bin");
      testsupport::write_file(base + ".BTA.ctl", "4000 100 6\n" + base + ".bin " + atributos + " " + t_.modelo +
                                                     " 1 1 1 1\n");
      controles.push_back(base + ".BTA.ctl");
    }
    std::vector<char*> punteros;
    for (std::string& c : controles) punteros.push_back(c.data());
    EXPECT_EQ(traduce_mapas_bta(static_cast<int32_t>(punteros.size()), punteros.data(), nullptr, filas), 0) << nombre;
    // The outputs, the folder's path taken out of the logs and task files.
    std::vector<std::string> salidas;
    for (const char* f : {"Vias.shp", "Vias.shx", "Vias.dbf"}) salidas.push_back(testsupport::read_file(carpeta + "/" + f));
    for (std::size_t m = 0; m < dibujos.size(); ++m) {
      for (const char* e : {".BTA.err", ".BTA.task.xml"}) {
        std::string texto = testsupport::read_file(carpeta + "/H20" + std::to_string(10 + m) + e);
        for (std::size_t at; (at = texto.find(carpeta)) != std::string::npos;) texto.replace(at, carpeta.size(), "@");
        salidas.push_back(texto);
      }
    }
    return salidas;
  };
  CFilasPorMslink sin_indice, con_indice;
  const std::vector<std::string> leidas = corre("sin", false, sin_indice);
  EXPECT_EQ(sin_indice.Lecturas(), 2);  // Vias and Apodos
  const std::vector<std::string> esperadas = corre("con", true, con_indice);
  EXPECT_EQ(con_indice.Lecturas(), 0);
  ASSERT_EQ(leidas.size(), esperadas.size());
  for (std::size_t i = 0; i < leidas.size(); ++i) EXPECT_TRUE(leidas[i] == esperadas[i]) << i << "\n" << leidas[i];

  // What the run wrote: the stored query's values, the first of the
  // duplicated rows, the missing rows reported.
  const std::string filas = herramienta({"dbfdump", ruta("sin/Vias.dbf")});
  EXPECT_NE(filas.find("Apodo "), std::string::npos) << filas;
  EXPECT_EQ(filas.find("Duplicada"), std::string::npos) << filas;
  EXPECT_EQ(filas.find("@APODO"), std::string::npos) << filas;
  EXPECT_NE(leidas[3].find("ERROR: No existe el registro 99 en la tabla=30"), std::string::npos) << leidas[3];
}

// A run of several maps lists their folder as often as a run of one map
// does, not once more a map: each map's topology is opened by the name the
// topology tool writes (".TOP") or by the ".top" other programs write,
// without looking through the folder for a case variant (the border lines
// name the drawings: the load takes the base name). The listings are
// counted in a child process.
TEST_F(Bta, ARunOfSeveralMapsListsTheFolderAsARunOfOneDoes) {
  if (!testsupport::en_hijo_con_precarga(FICHEROS_PRUEBA_SO, {})) return;
  // The peer tools it starts (ogrinfo) run without the interposer.
  ::unsetenv("LD_PRELOAD");
  std::filesystem::rename(ruta("H1001.top"), ruta("H1001.TOP"));
  std::vector<std::string> controles = {control("1 1 1 1", "", "H1001.bin")};
  for (int m = 2; m <= 6; ++m) {
    const std::string hoja = "H100" + std::to_string(m);
    std::filesystem::copy_file(hoja_->ruta, ruta(hoja + ".bin"));
    std::filesystem::copy_file(ruta("H1001.TOP"), ruta(hoja + (m == 4 ? ".top" : ".TOP")));
    controles.push_back(control_de(hoja, "1234 " + ruta(hoja + ".bin") + " 0\n"));
  }
  // A first run leaves every output in place, so that the runs counted
  // find the same names.
  ASSERT_EQ(mapas(controles), 0);
  auto listados = [&](const std::vector<std::string>& c) {
    return mapas_prueba::listados_durante(hoja_->dir.path(), [&] { EXPECT_EQ(mapas(c), 0); });
  };
  // (A run lists the folder once more for each table set it creates.)
  const long una = listados({controles[0]});
  EXPECT_EQ(listados(controles), una);
  // Every map's polygons, the one of the ".top" too: three shapes a map.
  const std::string edificios = herramienta({"ogrinfo", "-ro", "-al", "-so", ruta("Edificios.shp")});
  EXPECT_NE(edificios.find("Feature Count: 18"), std::string::npos) << edificios;
}

// Two jobs at once, on two threads, both reading the same databases (and a
// terrain build beside them, which reads its own text files): each gives
// the status, log and sets it gives alone. Any state two runs share shows as
// a crash, a status that differs or a file that differs.
// A job of four maps in one folder (eight logs and task files: synced at
// once), killed right before and right after each file call from the
// rename of its last set on (the maps' closing lines, the one sync, each
// rename; numbered by the interposer): every set is the new one, every log
// and task file the old one or the new one, whole, and once new it stays so
// at every later call; the next run leaves the new job whole and nothing
// else.
TEST_F(Bta, AKillAtAnyFileCallAfterTheSetsLeavesEachLogAndTaskFileWhole) {
  if (!testsupport::en_hijo_con_precarga(FICHEROS_PRUEBA_SO, {})) return;
  constexpr int kJuegos = 3;  // Edificios, Vias, Rotulos
  for (int n = 2; n <= 4; ++n)
    vexotext::build_file("record code=\"300\"\n  point " + std::to_string(5000 * n) + " 5000 0\n  point 6000 " +
                             std::to_string(5000 + n) + " 0\n  link 30 1 \"\"\nend\n",
                         ruta("H100" + std::to_string(n) + ".bin"));
  // The same job in other units: every coordinate and every log differ.
  auto controles = [&](const std::string& unidades) {
    std::vector<std::string> c;
    for (int n = 1; n <= 4; ++n) {
      const std::string hoja = "H100" + std::to_string(n);
      c.push_back(ruta(hoja + ".c" + unidades));
      testsupport::write_file(c.back(), "4000 " + unidades + " 6\n" + ruta(hoja + ".bin") + " " + t_.atributos + " " +
                                            t_.modelo + " 1 1 1 1\n" +
                                            (n == 1 ? "1234 " + ruta("H1001.top") + " 0\n" : std::string()));
    }
    return c;
  };
  const auto viejos = controles("100"), nuevos = controles("50");
  ASSERT_EQ(mapas(viejos), 0);
  const auto anterior = testsupport::read_folder(hoja_->dir.path());
  ASSERT_EQ(mapas(nuevos), 0);
  const auto nuevo = testsupport::read_folder(hoja_->dir.path());
  static std::string carpeta;
  static long corte;
  static int como, vistos;
  carpeta = hoja_->dir.path();
  // The job in a child process, the interposer armed once its last set is
  // renamed; its wait status.
  auto cortada = [&](long en, int modo) {
    corte = en;
    como = modo;
    const pid_t hijo = ::fork();
    if (hijo == 0) {
      vistos = 0;
      bta_tras_renombrar_juego = [] {
        if (++vistos == kJuegos)
          testsupport::ficheros_prueba_arma(testsupport::kConTodo, corte, static_cast<testsupport::CortePrueba>(como),
                                            carpeta.c_str());
      };
      const int r = mapas(nuevos);
      ::_exit(en == 0 ? static_cast<int>(testsupport::ficheros_prueba_cuenta()) : r);
    }
    return testsupport::wait_child(hijo).value_or(-1);
  };
  auto pon = [&](const std::map<std::string, std::string>& ficheros) {
    for (const auto& f : std::filesystem::directory_iterator(carpeta))
      if (ficheros.count(f.path().filename()) == 0) std::filesystem::remove(f.path());
    for (const auto& [nombre, bytes] : ficheros) testsupport::write_file(ruta(nombre), bytes);
  };
  pon(anterior);
  // For each of the eight files its sync (its lines go through stdio,
  // whose own writes the interposer does not see) and its rename; the
  // folder synced once after the four task files and once after the four
  // logs: no file is synced twice, nor the folder once a file.
  const int llamadas = WEXITSTATUS(cortada(0, testsupport::kMataAntes));
  ASSERT_EQ(llamadas, 8 * 2 + 2);
  for (const int modo : {testsupport::kMataAntes, testsupport::kMataDespues}) {
    std::set<std::string> nuevos_ya;
    for (int llamada = 1; llamada <= llamadas; ++llamada) {
      SCOPED_TRACE((modo == testsupport::kMataAntes ? "killed before call " : "killed after call ") +
                   std::to_string(llamada));
      pon(anterior);
      const int estado = cortada(llamada, modo);
      ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL);
      const auto ahora = testsupport::read_folder(carpeta);
      for (const auto& [nombre, bytes] : nuevo) {
        if (nombre.find(".BTA.") == std::string::npos) {
          EXPECT_EQ(ahora.at(nombre), bytes) << nombre;
          continue;
        }
        const bool es_nuevo = ahora.at(nombre) == bytes;
        EXPECT_TRUE(es_nuevo || ahora.at(nombre) == anterior.at(nombre)) << nombre;
        EXPECT_TRUE(es_nuevo || nuevos_ya.count(nombre) == 0) << nombre;
        if (es_nuevo) nuevos_ya.insert(nombre);
      }
      ASSERT_EQ(mapas(nuevos), 0);
      EXPECT_EQ(testsupport::differing_files(testsupport::read_folder(carpeta), nuevo), "");
      EXPECT_EQ(testsupport::read_folder(carpeta).size(), nuevo.size());
    }
    // The last calls rename the last log and sync its folder: the kill
    // after the last leaves every file new.
    EXPECT_EQ(modo == testsupport::kMataDespues ? nuevos_ya.size() : 0u, modo == testsupport::kMataDespues ? 8u : 0u);
  }
}

// An enclosure job of several sheets in one folder, each a row of building
// squares (code 1234, their own polygons too) around linked centroids whose
// rows hold numbers at, beside and far from the marker values: its
// sheet's topology file beside it. The control file of sheet `n` of
// `carpeta`.
std::string hoja_de_recintos(const std::string& carpeta, int n, const std::string& atributos,
                             const std::string& modelo) {
  const std::string base = carpeta + "/R" + std::to_string(1000 + n);
  std::string texto;
  for (int j = 0; j < 4; ++j) {
    const int x = 3000 * j + 100 * n, y = 5000 * n;
    texto += "record code=\"1234\"\n";
    for (const auto& [dx, dy] : {std::pair{0, 0}, {0, 2000}, {2000, 2000}, {2000, 0}, {0, 0}})
      texto += "  point " + std::to_string(x + dx) + " " + std::to_string(y + dy) + " " + std::to_string(100 * j) + "\n";
    texto += "end\nrecord kind=T code=\"800\"\n  point " + std::to_string(x + 1000) + " " + std::to_string(y + 1000) +
             " " + std::to_string(1234 + 10 * n + j) + "\n  text \"E" + std::to_string(n) + std::to_string(j) +
             "\"\n  link 10 " + std::to_string(1 + (n + j) % 7) + " \"\"\nend\n";
  }
  vexotext::build_file(texto, base + ".bin");
  const std::string bytes = testsupport::read_file(base + ".bin");
  const auto registros = vexo::read_records(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
  std::vector<topologia_prueba::RegistroTopo> top;
  for (int j = 0; j < 4; ++j)
    top.push_back(poligono(j + 1, 4000000, {static_cast<int32_t>(registros.at(2 * j).offset + 1)},
                           static_cast<int32_t>(registros.at(2 * j + 1).offset + 1)));
  topologia_prueba::escribe_topologia(base + ".1234.TOP", top);
  testsupport::write_file(base + ".BTA.ctl", "4000 100 6\n" + base + ".bin " + atributos + " " + modelo +
                                                 " 1 1 1 1\n1234 " + base + ".1234.top " + base + ".R1234.TAB\n");
  return base + ".BTA.ctl";
}

// The records of a shapefile (each record's content) and of a dBASE table
// (its column header, then each row), read by their headers' counts.
std::vector<std::string> registros_shp(const std::string& bytes) {
  std::vector<std::string> r;
  for (std::size_t at = 100; at + 8 <= bytes.size();) {
    const auto b = [&](std::size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
    const std::size_t largo = 2 * (b(4) << 24 | b(5) << 16 | b(6) << 8 | b(7));
    r.push_back(bytes.substr(at + 8, largo));
    at += 8 + largo;
  }
  return r;
}
std::vector<std::string> registros_dbf(const std::string& bytes) {
  const auto b = [&](std::size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes.at(i))); };
  const uint32_t filas = b(4) | b(5) << 8 | b(6) << 16 | b(7) << 24, cabecera = b(8) | b(9) << 8, largo = b(10) | b(11) << 8;
  std::vector<std::string> r = {bytes.substr(32, cabecera - 32)};
  for (uint32_t i = 0; i < filas; ++i) r.push_back(bytes.substr(cabecera + i * largo, largo));
  return r;
}

// The sets, logs and task files of an enclosure job of several sheets run
// at once are those of each sheet run alone: the set holds the sheets'
// records one after another, each log and task file is the sheet's own
// (but for the line naming the set's sheets), with and without an index on
// mslink.
TEST_F(Bta, AnEnclosureJobOfSeveralMapsGivesWhatEachMapGivesAlone) {
  constexpr int kHojas = 3;
  jet_fixtures::execute(t_.atributos, {"INSERT INTO Edificios (mslink, Altura, Cota, Hoja, Uso, Plantas) VALUES "
                                       "(4, -6000.5, -9999.0000004, 'H4', 'a', -7777), (5, -10000.5, 12.5, 'H5', 'b', 7), "
                                       "(6, -6666, -8888, '-6666', 'c', -9999), (7, 1e9, -0.25, 'H7', 'd', 0)"});
  for (const bool indice : {false, true}) {
    SCOPED_TRACE(indice ? "with an index" : "without an index");
    if (indice) jet_fixtures::execute(t_.atributos, {"CREATE INDEX edificios_mslink ON Edificios (mslink)"});
    testsupport::TempDir juntas;
    std::vector<std::string> controles;
    for (int n = 0; n < kHojas; ++n) controles.push_back(hoja_de_recintos(juntas.path(), n, t_.atributos, t_.modelo));
    std::vector<std::string> lineas;
    ASSERT_EQ(mapas(controles, &lineas), 0) << testing::PrintToString(lineas);
    const auto todas = testsupport::read_folder(juntas.path());
    std::vector<std::string> shp, dbf;
    for (int n = 0; n < kHojas; ++n) {
      testsupport::TempDir sola;
      const std::string c = hoja_de_recintos(sola.path(), n, t_.atributos, t_.modelo);
      ASSERT_EQ(mapas({c}), 0);
      const auto una = testsupport::read_folder(sola.path());
      for (const auto& r : registros_shp(una.at("Edificios.shp"))) shp.push_back(r);
      auto filas = registros_dbf(una.at("Edificios.dbf"));
      if (n == 0) dbf.push_back(filas.front());
      dbf.insert(dbf.end(), filas.begin() + 1, filas.end());
      // Its log and task file, in the joint folder's words, but for the
      // line that names the set's sheets.
      const std::string hoja = "R" + std::to_string(1000 + n);
      auto propio = [&](std::string texto, const std::string& carpeta) {
        for (std::size_t at; (at = texto.find(carpeta)) != std::string::npos;) texto.replace(at, carpeta.size(), "<>");
        const std::size_t juego = texto.find("Juego BTA ");
        return juego == std::string::npos ? texto : texto.erase(juego, texto.find('\n', juego) + 1 - juego);
      };
      for (const std::string& f : {hoja + ".BTA.err", hoja + ".BTA.task.xml"})
        EXPECT_EQ(propio(todas.at(f), juntas.path()), propio(una.at(f), sola.path())) << f;
      EXPECT_NE(todas.at(hoja + ".BTA.err").find("Juego BTA"), std::string::npos);
    }
    EXPECT_EQ(registros_shp(todas.at("Edificios.shp")), shp);
    EXPECT_EQ(registros_dbf(todas.at("Edificios.dbf")), dbf);
    // Each square as a polygon and as an enclosure, but for the centroid of
    // row 1, whose stored query finds no row.
    EXPECT_EQ(shp.size(), 2u * 4 * kHojas - 1);
    const std::string v = herramienta({"shpdump", "-validate", juntas.file("Edificios.shp")});
    EXPECT_EQ(v.find("rror"), std::string::npos) << v;
    herramienta({"dbfdump", "-m", juntas.file("Edificios.dbf")});
  }
}

// The fixture under a name of calls made at once on threads.
using BtaHilos = Bta;

TEST_F(BtaHilos, TwoJobsAtOnceEachGiveWhatTheyGiveAlone) {
  struct Obra {
    std::string control, carpeta;
    int32_t estado = -1;
    std::map<std::string, std::string> sola;
  };
  testsupport::TempDir otra;
  std::filesystem::copy(hoja_->dir.path(), otra.path(), std::filesystem::copy_options::recursive);
  Obra obras[2] = {{control(), hoja_->dir.path(), -1, {}}, {otra.file("H1001.BTA.ctl"), otra.path(), -1, {}}};
  testsupport::write_file(obras[1].control, "4000 100 6\n" + otra.file("H1001.bin") + " " + t_.atributos + " " +
                                                t_.modelo + " 1 1 1 1\n1234 " + otra.file("H1001.top") + " 0\n");
  // The terrain build: a sheet of spot heights and break lines.
  testsupport::TempDir terreno;
  const std::string dibujo_mdt = terreno.file("T.bin"), codigos = terreno.file("c.tab"), modelo = terreno.file("T.MDT");
  std::string puntos;
  for (int i = 0; i < 60; ++i)
    for (int j = 0; j < 60; ++j)
      puntos += "record code=\"100\"\n  point " + std::to_string(250 * i) + " " + std::to_string(250 * j + i % 7) +
                " " + std::to_string(37 * i + 11 * j) + "\nend\n";
  vexotext::build_file(puntos, dibujo_mdt);
  testsupport::write_file(codigos, "100 200\r\n");
  const int32_t unidades = 1000;
  int32_t estado_mdt = -1;
  for (Obra& o : obras) {
    ASSERT_EQ(runBINBTA(o.control.c_str()), 0) << testsupport::read_file(o.carpeta + "/H1001.BTA.err");
    o.sola = testsupport::read_folder(o.carpeta);
    ASSERT_EQ(runBINBTA(o.control.c_str()), 0);
    ASSERT_EQ(testsupport::read_folder(o.carpeta), o.sola) << "a run alone gives the same files again";
  }
  ASSERT_EQ(CrearMDT(dibujo_mdt.c_str(), codigos.c_str(), modelo.c_str(), &unidades), 0);
  const std::string modelo_solo = testsupport::read_file(modelo);
  for (int vuelta = 0; vuelta < 20 && !HasFailure(); ++vuelta) {
    SCOPED_TRACE(vuelta);
    testsupport::run_at_once({[&] { obras[0].estado = runBINBTA(obras[0].control.c_str()); },
                              [&] { obras[1].estado = runBINBTA(obras[1].control.c_str()); },
                              [&] { estado_mdt = CrearMDT(dibujo_mdt.c_str(), codigos.c_str(), modelo.c_str(), &unidades); }});
    for (const Obra& o : obras) {
      EXPECT_EQ(o.estado, 0) << testsupport::read_file(o.carpeta + "/H1001.BTA.err");
      EXPECT_EQ(testsupport::differing_files(testsupport::read_folder(o.carpeta), o.sola), "") << o.carpeta;
    }
    EXPECT_EQ(estado_mdt, 0);
    EXPECT_TRUE(testsupport::read_file(modelo) == modelo_solo);
  }
}

}  // namespace
