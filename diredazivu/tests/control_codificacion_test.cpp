// GR2Cod: one fixture record per message against a code table and an
// attribute database made with the sqlite3 program; the results of the
// inputs that do not open.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "control/gr2cod.h"
#include "test_support.h"
#include "vexotext/vexotext.h"

namespace {

// Code table as the GUI writes it: code, graphic type, geographic table,
// justification. Code 0 is skipped.
const char* kTablaCodigos =
    " 100  4  10  0 \r\n"
    " 200  6  0  0 \r\n"
    " 300  2  0  0 \r\n"
    " 400  17  0  0 \r\n"
    " 401  17  0  5 \r\n"
    " 0  4  0  0 \r\n";

// mscatalog lists 11 without its table, not 15 at all, and 13 under a name
// holding "]" whose table has no row.
const char* kBaseAtributos =
    "CREATE TABLE mscatalog (entitynum LONG, tablename TEXT(64), TipoSHP LONG);"
    "INSERT INTO mscatalog VALUES (10, 'Edificios', 0), (11, 'Falta', 0), (13, 'Edificios] --', 0), "
    "(12, 'Parcelas', 0);"
    "CREATE TABLE Edificios (mslink LONG, Uso TEXT(20));"
    "INSERT INTO Edificios VALUES (1, 'vivienda'), (2, 'comercio');"
    "CREATE TABLE \"Edificios] --\" (mslink LONG);"
    "CREATE TABLE Parcelas (mslink LONG, Superficie DOUBLE);"
    "INSERT INTO Parcelas VALUES (1, 250.5);";

// Entities are numbered from 0 in the order of these records, and the expected lists use those
// numbers. Many of the faulty records sit beside a near twin that must stay silent: "abc" with the
// cell code 300 is reported, "@cel" is not. Inserting a record in the middle shifts the later
// indices, so new ones belong at the end or need the expectations renumbered.
std::string registros() {
  // Record 1 returns to x 0, y 0 but ends at height 5, so a height difference alone leaves it
  // open. Record 20 repeats the unknown code 999 of record 0 with a blank status and must give no
  // message.
  std::string t = R"(
record code="999"
  point 0 0 0
  link 10 1 ""
  link 11 3 ""
end
record code="200"
  point 0 0 0
  point 100 0 0
  point 0 0 5
end
record kind=T code="200"
  point 10 10 0
  text "t"
end
record code="100"
  point 300 400 500
  link 10 1 ""
end
record code="100"
  point 0 0 0
  point 1 1 0
end
record kind=T code="300"
  point 0 0 0
  text "abc"
end
record kind=T code="300"
  point 0 0 0
  text "@cel"
end
record code="300"
  point 0 0 0
  point 1 1 0
end
record code="300"
  point 0 0 0
end
record kind=T code="400"
  words 0 2 0
  point 0 0 0
  text "bien"
end
record kind=T code="400"
  words 0 1 0
  point 0 0 0
  text "mal"
end
record kind=T code="401"
  words 0 9 0
  point 0 0 0
  text "libre"
end
record code="400"
  point 0 0 0
  point 1 1 0
end
record code="100"
  point 0 0 0
  point 1 1 0
  link 10 2 ""
  link 10 2 ""
end
record code="100"
  point 0 0 0
  point 1 1 0
  link 11 3 ""
  link 10 1 ""
end
record code="100"
  point 0 0 0
  point 1 1 0
  link 15 1 ""
  link 10 1 ""
end
record code="100"
  point 0 0 0
  point 1 1 0
  link 10 9 ""
end
record code="100"
  point 0 0 0
  point 1 1 0
  link 10 1 ""
  link 1 0 "100"
end
record code="100"
  point 0 0 0
  point 1 1 0
  link 10 1 ""
  link 1 0 "777"
end
record code="100"
  point 0 0 0
  point 1 1 0
  link 10 1 ""
  link 2 5 ""
end
record status=" " code="999"
  point 0 0 0
end
record kind=A code="100"
  extents 5 6 7 9 9 9
end
record kind=A code="999"
  extents 5 6 7 9 9 9
end
record code="100"
  point 0 0 0
  point 1 1 0
  link 10 1 ""
  link 13 1 ""
end
record code="100"
  link 10 1 ""
)";
  // The raw string leaves its last record open so that the loop can add points to it. The message
  // speaks of more than 5000 points, and 5001 is the first number that qualifies.
  for (int i = 0; i < 5001; ++i) t += "  point " + std::to_string(i) + " 0 0\n";
  // Closes the record that the raw string opened and the loop filled.
  return t + "end\n";
}

// Gives a test its own folder with drawing, code table and database already made. The members are
// public so that a test can replace a path, a file or the units between construction and
// ejecuta().
struct Codificacion {
  Codificacion() {
    vexotext::build_file(registros(), dibujo);
    testsupport::write_file(tabla, kTablaCodigos);
    // Fatal assertions return from the function and so cannot be used in a constructor. These
    // checks record a failure and let construction go on.
    EXPECT_TRUE(testsupport::have_program("sqlite3"));
    const auto r = testsupport::run_command({"sqlite3", bd, kBaseAtributos});
    EXPECT_EQ(r.status, 0) << r.output;
  }
  // GR2Cod takes writable character pointers, so it gets copies and the fixture's paths stay as
  // the test set them. The units are passed from the member itself, which lets a case change them
  // beforehand; the offset is the same in every run.
  int32_t ejecuta() {
    std::string b = bd, d = dibujo, t = tareas, c = tabla;
    int32_t desplazamiento = 4000000;
    return GR2Cod(b.data(), d.data(), t.data(), c.data(), &unidades, &desplazamiento);
  }
  // (entity, title) of every item, in order.
  std::vector<std::pair<int, std::string>> items() const {
    // The result reverses the order in the file, where the title comes first and the entity index
    // after it. Only the first entity of an item is captured, and text that does not fit the
    // pattern is passed over without a failure, so the exact layout is checked separately in the
    // test below.
    std::vector<std::pair<int, std::string>> lista;
    // The regex iterators and their matches point into this string, so it must be a named variable
    // that outlives the loop.
    const std::string texto = testsupport::read_file(tareas);
    static const std::regex item("title=\"([^\"]*)\"[^>]*>\r\n<DrawingFile[^>]*><Entity index=\"(\\d+)\"");
    for (auto it = std::sregex_iterator(texto.begin(), texto.end(), item); it != std::sregex_iterator(); ++it) {
      lista.emplace_back(std::stoi((*it)[2]), (*it)[1]);
    }
    return lista;
  }

  // Must stay the first member: the initialisers of the paths below call it, and members are
  // initialised in order of declaration.
  testsupport::TempDir dir;
  std::string dibujo = dir.file("H1001.bin");
  std::string bd = dir.file("H1001.mdb");
  std::string tabla = dir.file("ErrCod.tab");
  std::string tareas = dir.file("H1001.bin.COD.task.xml");
  // Drawing units per unit of the reported coordinates: a stored 300 is reported as 3.000.
  int32_t unidades = 100;
};

TEST(GR2Cod, UnAvisoPorCasoEnOrden) {
  Codificacion c;
  ASSERT_EQ(c.ejecuta(), 0);
  // Entities 6, 8, 9, 11 and 20 are absent because they must give no message. Entity 0 also links
  // to table 11, yet only its code is reported. The literal is split after \xe1 because the f of
  // the next word would otherwise be read as another hexadecimal digit.
  const std::vector<std::pair<int, std::string>> esperados{
      {0, "Error: el cod=[999] no es valido"},
      {1, "Error: Entidad no cerrada con Tipo gr\xe1" "fico 6 (cod=200)"},
      {2, "Error: Texto con codigo de linea cod=200"},
      {3, "Error: Linea con un s\xf2lo punto cod=100"},
      {4, "Error: Sin enlace con la tabla Geo10"},
      {5, "Error: Texto con codigo de celula cod=300"},
      {7, "Error: Linea con codigo de celula cod=300"},
      {10, "Error: Texto con justificacion erronea digi=1 dgn=0"},
      {12, "Error: Linea con codigo de texto cod=400"},
      {13, "Error: Con atributos repetidos"},
      // Links sorted by table: 10 before 11 and 15.
      {14, "Error: No existe la tabla=11 en la BD de Atributos"},
      {14, "Enlace erroneo con la tabla 11"},
      {15, "Error: No existe la tabla=15 en la BD de Atributos"},
      {15, "Enlace erroneo con la tabla 15"},
      {16, "Error: No existe el registro 9 en la tabla=10 en la BD de Atributos"},
      {17, "Error: El cod secundario=100 es igual que el principal"},
      {18, "Error: El cod secundario=777 no es valido"},
      {19, "Enlace erroneo con la tabla 2"},
      {21, "Error: Sin enlace con la tabla Geo10"},
      {22, "Error: el cod=[999] no es valido"},
      // The name holding "]" is quoted whole: its table, empty, is searched.
      {23, "Error: No existe el registro 1 en la tabla=13 en la BD de Atributos"},
      {23, "Enlace erroneo con la tabla 13"},
      {24, "AVISO la entidad tiene m\xe1s de 5000 puntos"},
  };
  EXPECT_EQ(c.items(), esperados);
  const std::string texto = testsupport::read_file(c.tareas);
  // The point of a line is its first point; of a header-only record, its
  // extents' least corner.
  EXPECT_NE(texto.find("<GotoPoint severity=\"2\" file=\"\" module=\"Velantra Control de codificacion\" "
                       "title=\"Error: Linea con un s\xf2lo punto cod=100\" point=\"3.000 4000004.000 5.000\">\r\n"
                       "<DrawingFile path=\"" + c.dibujo + "\"><Entity index=\"3\" />\r\n</DrawingFile></GotoPoint>\r\n"),
            std::string::npos);
  // The corner 5 6 7 divided by 100 gives 0.05, 0.06 and 0.07, and the offset of 4000000 is added
  // to the second coordinate only.
  EXPECT_NE(texto.find("title=\"Error: el cod=[999] no es valido\" point=\"0.050 4000000.060 0.070\""),
            std::string::npos);
  // The notice about the number of points has severity 0, while the one-point line above has
  // severity 2.
  EXPECT_NE(texto.find("severity=\"0\" file=\"\" module=\"Velantra Control de codificacion\" title=\"AVISO"),
            std::string::npos);
  // The accented letters are single bytes that are not valid UTF-8, so xmllint accepts the file
  // only if it declares a suitable encoding.
  ASSERT_TRUE(testsupport::have_program("xmllint"));
  EXPECT_EQ(testsupport::run_command({"xmllint", "--noout", c.tareas}).status, 0);
}

// Two checks at once on one drawing and one database, each into a task file
// of its own, write what one check writes alone.
TEST(GR2CodHilos, TwoChecksAtOnceOnOneDrawingEachWriteWhatOneWritesAlone) {
  // The run made alone supplies the reference text. It can be compared byte for byte because both
  // later runs name the same drawing, and the drawing's path is written in the items.
  Codificacion c;
  ASSERT_EQ(c.ejecuta(), 0);
  const std::string sola = testsupport::read_file(c.tareas);
  const std::string tareas[2] = {c.dir.file("a.task.xml"), c.dir.file("b.task.xml")};
  // Starts at a value that is not success, so a check that did not run would show. The two threads
  // write different elements and need no lock.
  int32_t estados[2] = {-1, -1};
  // The path strings and the offset are local to the call; the drawing, the database, the code
  // table and the units are shared by both threads.
  auto comprueba = [&](int k) {
    std::string b = c.bd, d = c.dibujo, t = tareas[k], tabla = c.tabla;
    int32_t desplazamiento = 4000000;
    estados[k] = GR2Cod(b.data(), d.data(), t.data(), tabla.data(), &c.unidades, &desplazamiento);
  };
  // A clash between threads may show only now and then, hence the repeated rounds. The loop ends
  // after the first round with a failure, and the trace gives its number.
  for (int vuelta = 0; vuelta < 30 && !HasFailure(); ++vuelta) {
    SCOPED_TRACE(vuelta);
    testsupport::run_at_once({[&] { comprueba(0); }, [&] { comprueba(1); }});
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(estados[k], 0);
      // Compared inside EXPECT_TRUE, so a failure prints the number of the check and not two whole
      // task files.
      EXPECT_TRUE(testsupport::read_file(tareas[k]) == sola) << k;
    }
  }
}

// The geographics table is the one attribute table a code links to: a
// link to any other table above 2 is wrong and does not stand in for it,
// whatever follows the four fields on the code table's line.
struct CasoEnlace {
  const char* nombre;
  const char* fila;     // the code table's line for code 500
  // Pasted between the points and the closing "end" of the record, so every link line must finish
  // with its own newline.
  const char* enlaces;  // the links of a line of code 500
  // Titles in the order of the task file; empty when the link is right.
  std::vector<std::string> esperados;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of CasoEnlace.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const CasoEnlace& caso, std::ostream* os) { *os << caso.nombre; }

class GR2CodEnlaces : public testing::TestWithParam<CasoEnlace> {};

TEST_P(GR2CodEnlaces, SoloLaTablaGeographics) {
  Codificacion c;
  // Replaces the fixture's code table and then its drawing, leaving code 500 and one line as the
  // only input. The attribute database stays as the constructor made it.
  testsupport::write_file(c.tabla, GetParam().fila);
  vexotext::build_file(std::string("record code=\"500\"\n  point 0 0 0\n  point 1 1 0\n") + GetParam().enlaces + "end\n",
                       c.dibujo);
  ASSERT_EQ(c.ejecuta(), 0);
  std::vector<std::string> titulos;
  for (const auto& [entidad, titulo] : c.items()) titulos.push_back(titulo);
  EXPECT_EQ(titulos, GetParam().esperados);
}

// Row 1 exists in table 12, so the wrong link there is due to the table number and not to a
// missing row. A third field of 0 asks for no geographic link, which is why those cases lack the
// Geo10 message.
INSTANTIATE_TEST_SUITE_P(
    Casos, GR2CodEnlaces,
    testing::Values(
        CasoEnlace{"geo", " 500  4  10  0 \r\n", "  link 10 1 \"\"\n", {}},
        CasoEnlace{"otra_tabla",
                   " 500  4  10  0 \r\n",
                   "  link 12 1 \"\"\n",
                   {"Error: Sin enlace con la tabla Geo10", "Enlace erroneo con la tabla 12"}},
        CasoEnlace{"otra_tabla_con_quinto_campo",
                   " 500  4  10  0  12 \r\n",
                   "  link 12 1 \"\"\n",
                   {"Error: Sin enlace con la tabla Geo10", "Enlace erroneo con la tabla 12"}},
        CasoEnlace{"sin_geo_con_quinto_campo", " 500  4  0  0  12 \r\n", "  link 12 1 \"\"\n",
                   {"Enlace erroneo con la tabla 12"}},
        CasoEnlace{"geo_y_otra", " 500  4  10  0  12 \r\n", "  link 10 1 \"\"\n  link 12 1 \"\"\n",
                   {"Enlace erroneo con la tabla 12"}},
        CasoEnlace{"reservada", " 500  4  0  0  2 \r\n", "  link 2 1 \"\"\n", {"Enlace erroneo con la tabla 2"}}),
    [](const auto& info) { return std::string(info.param.nombre); });

struct CasoFallo {
  // Serves both as the test's name and as the key by which the test body chooses what to break. A
  // name that matches no branch there would run the intact fixture.
  const char* nombre;
  int32_t resultado;
};

class GR2CodFallos : public testing::TestWithParam<CasoFallo> {};

// Every failure leaves the task file of an earlier run as it was.
TEST_P(GR2CodFallos, ResultadoYTareasAnteriores) {
  // Held as a std::string so that the comparisons below look at the characters and not at
  // pointers.
  const std::string nombre = GetParam().nombre;
  Codificacion c;
  if (nombre == "sin_tabla_de_codigos") std::filesystem::remove(c.tabla);
  if (nombre == "tareas_no_creadas") c.tareas = c.dir.file("no/hay.task.xml");
  if (nombre == "sin_base_de_atributos") c.bd = c.dir.file("no_hay.mdb");
  if (nombre == "sin_dibujo") std::filesystem::remove(c.dibujo);
  if (nombre == "unidades_cero") c.unidades = 0;
  if (nombre == "unidades_negativas") c.unidades = -100;
  if (nombre == "dibujo_danado") std::filesystem::resize_file(c.dibujo, 100);  // cut inside a record
  // Read before the task path is pointed at the table, to have the contents that the refused run
  // must leave in place.
  const std::string tabla = testsupport::read_file(c.tabla);
  if (nombre == "tareas_sobre_la_tabla") c.tareas = c.tabla;
  // In these two cases no earlier list can be prepared: one path lies in a folder that does not
  // exist, and writing to the other would destroy the code table under test.
  const bool anterior = nombre != "tareas_no_creadas" && nombre != "tareas_sobre_la_tabla";
  if (anterior) testsupport::write_file(c.tareas, "una lista anterior");
  EXPECT_EQ(c.ejecuta(), GetParam().resultado);
  if (nombre == "tareas_sobre_la_tabla") {
    EXPECT_EQ(testsupport::read_file(c.tabla), tabla);
  } else if (anterior) {
    EXPECT_EQ(testsupport::read_file(c.tareas), "una lista anterior");
  } else {
    // With no earlier list to keep, the failed run must not leave a new file behind either.
    EXPECT_FALSE(std::filesystem::exists(c.tareas));
  }
}

// A missing drawing and a damaged one share result 99, and an uncreatable task file shares 4 with
// one that is the code table itself. The case names become test names, so they must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Fallos, GR2CodFallos,
                         testing::Values(CasoFallo{"sin_tabla_de_codigos", 2},
                                         CasoFallo{"tareas_no_creadas", 4},
                                         CasoFallo{"tareas_sobre_la_tabla", 4},
                                         CasoFallo{"sin_base_de_atributos", 6},
                                         CasoFallo{"sin_dibujo", 99},
                                         CasoFallo{"unidades_cero", 96},
                                         CasoFallo{"unidades_negativas", 96},
                                         CasoFallo{"dibujo_danado", 99}),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
