// ControlDeCases: continuity of the lines across the zone limit 1930 and the
// fit of enclosures 1200 / 5200 along it; the failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "control/control_de_cases.h"
#include "topologia_prueba.h"

namespace {

using topologia_prueba::Hoja;
using topologia_prueba::poligono;

// 0-6: zone-limit lines Z1, Z2, Z3, Z5, Z6, Z7, Z8; 7: a limit line that
// also carries 5932; 8-18: lines meeting the limit; 19: a line of enclosure
// P4 off the limit; 20-26: centroids.
const char* kDibujo = R"(
record code="1930"
  point 0 0 0
  point 0 1000 0
end
record code="1930"
  point 0 1000 0
  point 0 2000 0
end
record code="1930"
  point 0 2000 0
  point 0 3000 0
end
record code="1930"
  point 0 3000 0
  point 0 3500 0
end
record code="1930"
  point 1000 0 0
  point 1000 1000 0
end
record code="1930"
  point 2000 0 0
  point 2000 100 0
end
record code="1930"
  point 2500 0 0
  point 2500 100 0
end
record code="1930"
  point 100 5000 0
  point 100 6000 0
  link 1 0 "5932"
end
record code="1010"
  point -500 0 0
  point 0 0 0
end
record code="5011"
  point 0 0 0
  point 500 0 0
end
record code="1011"
  point -500 10 0
  point 0 0 0
end
record code="1010"
  point -500 1000 0
  point 0 1000 0
  link 3 1 ""
end
record code="5010"
  point 0 1000 0
  point 500 1000 0
  link 3 2 ""
end
record code="1010"
  point -500 2000 0
  point 0 2000 0
end
record code="5010"
  point 0 2000 0
  point 500 2000 0
end
record code="1010"
  point -400 2100 0
  point 0 2000 0
end
record code="1010"
  point -500 3000 0
  point 0 3000 0
end
record code="5010"
  point 0 3000 0
  point 500 3000 0
end
record code="1010"
  point -500 5000 0
  point 100 5000 0
end
record code="800"
  point 2100 50 0
  point 2400 50 0
end
record kind=T code="1201"
  point -100 500 0
  link 3 5 ""
end
record kind=T code="5201"
  point 100 500 0
  link 3 5 ""
end
record kind=T code="1201"
  point -100 2500 0
end
record kind=T code="5201"
  point 100 2500 0
end
record kind=T code="1201"
  point 900 500 0
  link 3 7 ""
end
record kind=T code="5205"
  point 1100 500 0
  link 3 8 ""
end
record kind=T code="1201"
  point 2200 50 0
end
)";

// A test builds its own Cases, which writes both topologies and a parameter file beside the
// drawing; ejecuta then runs the check and leidos parses the task file it left. The task file's
// path reaches ControlDeCases only through the parameter file, so a test that changes tareas has
// to call parametros again before ejecuta.
struct Cases {
  Cases() {
    using topologia_prueba::escribe_topologia;
    escribe_topologia(h.dir.file("p1200.top"),
                      {poligono(1, 40, {h.ref(0), h.ref(1)}, h.ref(20)), poligono(2, 30, {h.ref(2)}, h.ref(22)),
                       poligono(3, 20, {h.ref(4)}, h.ref(24)),
                       poligono(4, 10, {h.ref(5), h.ref(19), h.ref(6)}, h.ref(26)),
                       // Without a zone-limit line: not loaded.
                       poligono(5, 50, {h.ref(19)}, h.ref(26))});
    escribe_topologia(h.dir.file("p5200.top"),
                      {poligono(1, 40, {h.ref(1), h.ref(0)}, h.ref(21)),
                       poligono(2, 30, {h.ref(2), h.ref(3)}, h.ref(23)), poligono(3, 20, {h.ref(4)}, h.ref(25)),
                       // Without a centroid: never fitted.
                       poligono(4, 5, {h.ref(2)})});
    // The constructor creates no nada.top, yet runs with this row are expected to return 0: row
    // 1930 must not make the check fail over its topology.
    parametros({fila(1200, "p1200"), fila(5200, "p5200"), fila(1930, "nada")});
  }
  // Gives one row without its line end, which parametros adds: the code, then two quoted paths
  // with nothing between them, as in 1200"p1200.top""x.TAB" with full paths.
  std::string fila(int codigo, const std::string& nombre) const {
    return std::to_string(codigo) + "\"" + h.dir.file(nombre + ".top") + "\"\"" + h.dir.file("x.TAB") + "\"";
  }
  // Replaces the whole parameter file: the first lineas fixed lines, then the rows. lineas may be
  // 0 to 12, since it indexes fijas unchecked; 11 leaves out the final " 0 ".
  void parametros(const std::vector<std::string>& filas, int lineas = 12, const std::string& unidades = " 100 ") {
    // The lines are told apart by position alone, so their order matters. The eleventh is the
    // units per reported unit: with 100, a point at (-100, 2500) is written as -1.000 25.000.
    const std::vector<std::string> fijas{h.ruta, tareas, "1930", "1011", "1010", "5011",
                                         "5010", "5932", "5935", "1013", unidades, " 0 "};
    std::string texto;
    for (int i = 0; i < lineas; ++i) texto += fijas[static_cast<std::size_t>(i)] + "\r\n";
    for (const auto& f : filas) texto += f + "\r\n";
    testsupport::write_file(ruta, texto);
  }
  int32_t ejecuta() {
    std::string r = ruta;
    // Starting from -1 shows whether the run set the count itself, because even a failed run is
    // expected to leave 0.
    items = -1;
    return ControlDeCases(r.data(), &items);
  }
  // Title and entities of every item, in order.
  std::vector<std::pair<std::string, std::vector<int>>> leidos() const {
    std::vector<std::pair<std::string, std::vector<int>>> lista;
    const std::string texto = testsupport::read_file(tareas);
    // Group 1 is the title and group 2 the run of DrawingFile elements after the opening tag. The
    // pattern depends on the exact CR LF positions; an item without drawings gives an empty list.
    static const std::regex item("title=\"([^\"]*)\"[^>]*>\r\n((?:<DrawingFile[^>]*><Entity index=\"\\d+\" />\r\n</DrawingFile>)*)");
    static const std::regex entidad("index=\"(\\d+)\"");
    for (auto it = std::sregex_iterator(texto.begin(), texto.end(), item); it != std::sregex_iterator(); ++it) {
      std::vector<int> entidades;
      // The regex iterator keeps positions inside the string it searches, so the match is copied
      // to a named string that outlives the inner loop.
      const std::string dibujos = (*it)[2];
      for (auto e = std::sregex_iterator(dibujos.begin(), dibujos.end(), entidad); e != std::sregex_iterator(); ++e) {
        entidades.push_back(std::stoi((*e)[1]));
      }
      lista.emplace_back((*it)[1], entidades);
    }
    return lista;
  }

  // h has to stay the first member: ruta and tareas are initialised from its folder, in
  // declaration order.
  Hoja h{kDibujo};
  std::string ruta = h.dir.file("Tren1");
  std::string tareas = h.dir.file("Integracion.task.xml");
  int32_t items = -1;
};

const std::string kSinContinuidad = "Entidad sin continuidad en este punto";
const std::string kSinCase = "Recinto sin case";
// The literal is split after \xf3 because the d that follows is a hex digit and would be read as
// part of the escape.
const std::string kIncompatibles = "Dos Recintos en case con c\xf3" "digos de diredazivu incompatibles";
const std::string kAtributos = "Dos Recintos en case con atributos de diredazivu diferentes";

// Continuity: 1010 / 5011 pair at (0,0) (1011 is excluded); 1010 / 5010
// with other links at (0,1000) are both reported, once although two limit
// lines end there; of three lines at (0,2000) the third is reported once;
// 1010 / 5010 pair at (0,3000); the limit line carrying 5932 is not checked.
const std::vector<std::pair<std::string, std::vector<int>>> kContinuidad{
    {kSinContinuidad, {11}}, {kSinContinuidad, {12}}, {kSinContinuidad, {15}}};

TEST(ControlDeCases, ContinuidadYCases) {
  Cases c;
  ASSERT_EQ(c.ejecuta(), 0);
  // Continuity items are written before any enclosure item, so the enclosure list is appended to a
  // copy of kContinuidad.
  auto esperado = kContinuidad;
  const std::vector<std::pair<std::string, std::vector<int>>> cases{
      // 1200: P1 fits Q1 exactly; P2's chain has one line less than Q2's;
      // P3 and Q3 share Z6 with centroids 1201 / 5205 of other links; P4's
      // two chains find no partner.
      {kSinCase, {22, 2}},
      {kIncompatibles, {24, 25, 4, 4}},
      {kAtributos, {24, 25, 4, 4}},
      {kSinCase, {26, 5, 19, 6}},
      {kSinCase, {26, 5, 19, 6}},
      // 5200, the other way round.
      {kSinCase, {23, 2, 3}},
      {kIncompatibles, {25, 24, 4, 4}},
      {kAtributos, {25, 24, 4, 4}},
  };
  esperado.insert(esperado.end(), cases.begin(), cases.end());
  EXPECT_EQ(c.leidos(), esperado);
  // 3 continuity items, 5 from the 1200 side and 3 from the 5200 side.
  EXPECT_EQ(c.items, 11);
  const std::string texto = testsupport::read_file(c.tareas);
  EXPECT_NE(texto.find("<GotoPoint severity=\"2\" file=\"" + c.h.ruta +
                       "\" module=\"Velantra Control de Cases\" title=\"Recinto sin case\" point=\"-1.000 25.000 "
                       "0.000\">\r\n<DrawingFile path=\"" + c.h.ruta + "\"><Entity index=\"22\" />\r\n</DrawingFile>"
                       "<DrawingFile path=\"" + c.h.ruta + "\"><Entity index=\"2\" />\r\n</DrawingFile></GotoPoint>\r\n"),
            std::string::npos);
  // A machine without xmllint fails this test instead of skipping it.
  ASSERT_TRUE(testsupport::have_program("xmllint"));
  EXPECT_EQ(testsupport::run_command({"xmllint", "--noout", c.tareas}).status, 0);
}

// A stored centroid reference of 0 names no text: that polygon is not
// checked and cannot be a partner, so the polygon it fitted has no case.
struct CasoReferenciaCero {
  const char* topologia;  // the file whose first polygon gets reference 0
  // The item of the polygon in the other file, which has lost its partner; its lines come in that
  // polygon's stored order.
  std::pair<std::string, std::vector<int>> sin_case;
};

class ControlDeCasesReferenciaCero : public testing::TestWithParam<CasoReferenciaCero> {};

// Both topologies are overwritten with just the pair P1 and Q1, which fits when both centroids are
// present. The file names stay the same, so the parameter file needs no rewriting.
TEST_P(ControlDeCasesReferenciaCero, NoEsCentroideNiPareja) {
  Cases c;
  using topologia_prueba::escribe_topologia;
  const bool en_1200 = std::string(GetParam().topologia) == "p1200";
  escribe_topologia(c.h.dir.file("p1200.top"),
                    {poligono(1, 40, {c.h.ref(0), c.h.ref(1)}, en_1200 ? 0 : c.h.ref(20))});
  escribe_topologia(c.h.dir.file("p5200.top"),
                    {poligono(1, 40, {c.h.ref(1), c.h.ref(0)}, en_1200 ? c.h.ref(21) : 0)});
  ASSERT_EQ(c.ejecuta(), 0);
  auto esperado = kContinuidad;
  esperado.push_back(GetParam().sin_case);
  EXPECT_EQ(c.leidos(), esperado);
  // The 3 continuity items plus the one polygon left without a case.
  EXPECT_EQ(c.items, 4);
}

INSTANTIATE_TEST_SUITE_P(Topologias, ControlDeCasesReferenciaCero,
                         testing::Values(CasoReferenciaCero{"p1200", {kSinCase, {21, 1, 0}}},
                                         CasoReferenciaCero{"p5200", {kSinCase, {20, 0, 1}}}),
                         [](const auto& info) { return std::string(info.param.topologia); });

// The topology files are still on disk, but with no rows naming them the run ends normally after
// the continuity check.
TEST(ControlDeCases, SinFilasDeRecintosSoloContinuidad) {
  Cases c;
  c.parametros({});
  ASSERT_EQ(c.ejecuta(), 0);
  EXPECT_EQ(c.leidos(), kContinuidad);
  EXPECT_EQ(c.items, 3);
}

struct CasoFallo {
  const char* nombre;
  int32_t resultado;
  // Whether the run leaves a closed task file holding the continuity items.
  bool con_tareas;
};

class ControlDeCasesFallos : public testing::TestWithParam<CasoFallo> {};

// The name selects the one thing spoiled before the run, so a new case needs both a table entry
// and a branch here; a name without a branch would run the intact fixture.
TEST_P(ControlDeCasesFallos, ResultadoYTareas) {
  const std::string nombre = GetParam().nombre;
  Cases c;
  if (nombre == "sin_parametros") std::filesystem::remove(c.ruta);
  if (nombre == "once_lineas") c.parametros({}, 11);
  if (nombre == "unidades_cero") c.parametros({}, 12, " 0 ");
  if (nombre == "sin_dibujo") std::filesystem::remove(c.h.ruta);
  // The folder "no" does not exist, so the task file cannot be created in it.
  if (nombre == "tareas_no_creadas") {
    c.tareas = c.h.dir.file("no/hay.task.xml");
    c.parametros({});
  }
  // p1200.top is intact, yet no 1200 item is expected either: one topology that cannot be opened
  // stops the enclosure check before it reports anything.
  if (nombre == "topologia_no_abierta") std::filesystem::remove(c.h.dir.file("p5200.top"));
  // The task path names an input, which must keep its bytes. The case returns early because the
  // checks below would read that topology as a task file.
  if (nombre == "tareas_sobre_una_topologia") {
    const std::string topologia = testsupport::read_file(c.h.dir.file("p5200.top"));
    c.tareas = c.h.dir.file("p5200.top");
    c.parametros({c.fila(1200, "p1200"), c.fila(5200, "p5200")});
    EXPECT_EQ(c.ejecuta(), 3);
    EXPECT_EQ(testsupport::read_file(c.tareas), topologia);
    return;
  }
  EXPECT_EQ(c.ejecuta(), GetParam().resultado);
  if (!GetParam().con_tareas) {
    EXPECT_FALSE(std::filesystem::exists(c.tareas));
    EXPECT_EQ(c.items, 0);
    return;
  }
  // The continuity items stay; the file is closed.
  EXPECT_EQ(c.leidos(), kContinuidad);
  EXPECT_EQ(c.items, 3);
  const std::string texto = testsupport::read_file(c.tareas);
  // 11 is the 9 characters of the closing tag plus CR LF. A shorter file would make substr throw.
  EXPECT_EQ(texto.substr(texto.size() - 11), "</tareas>\r\n");
}

// The names become part of the test names, so they may hold only ASCII letters, digits and
// underscores, and must not repeat.
INSTANTIATE_TEST_SUITE_P(Fallos, ControlDeCasesFallos,
                         testing::Values(CasoFallo{"sin_parametros", 1, false}, CasoFallo{"once_lineas", 1, false},
                                         CasoFallo{"unidades_cero", 1, false}, CasoFallo{"sin_dibujo", 2, false},
                                         CasoFallo{"tareas_no_creadas", 3, false},
                                         CasoFallo{"tareas_sobre_una_topologia", 3, true},
                                         CasoFallo{"topologia_no_abierta", 103, true}),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
