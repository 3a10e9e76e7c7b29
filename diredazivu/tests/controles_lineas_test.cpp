// Axis control, vertex insertion and the node report.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>

#include "controles/controles.h"
#include "red/tramificador.h"
#include "red_prueba.h"

namespace {

using red_prueba::Dibujo;
using red_prueba::goto_point;
using red_prueba::linea;
using red_prueba::lista;
using red_prueba::resumen;

using red_prueba::kUnidades;
constexpr int32_t kDesplazamiento = 0;

// ---- ControlEjes -------------------------------------------------------------

struct Ejes {
  // Declared before codigos because members are built in declaration order and lista() writes the
  // code list with the help of this drawing.
  Dibujo d;
  std::string codigos;
  // A start value that no run is expected to produce, so a test can tell a count left untouched
  // from one that was set, even to 0.
  int32_t cuenta = -7;
  explicit Ejes(const std::string& t) : d(t), codigos(lista(d, {800})) {}
  // The export takes its numbers by pointer. Taking unidades by value gives each call a variable
  // of its own to point at and lets a test pass a bad value such as 0.
  int32_t ejecuta(int32_t unidades = kUnidades) {
    return ControlEjes(d.ruta.c_str(), codigos.c_str(), &cuenta, &unidades, &kDesplazamiento);
  }
  // ControlEjes is given no task file name: it derives this one from the drawing's path, so the
  // suffix here must match the one the export appends.
  std::string tareas() const { return d.ruta + ".Ejes.task.xml"; }
  std::string items() const { return red_prueba::items(tareas(), d.ruta); }
};

// Builds the item expected for a chain with free ends. The entity numbers are compared in order,
// so they must be listed as the chain runs, not as the file does. The list must not be empty: the
// DrawingFile tag is opened together with the first entity, but closed unconditionally at the end.
std::string zoom(const std::string& titulo, const std::vector<int>& entidades) {
  std::string s = "<ZoomEntity severity=\"2\" file=\"\" module=\"EJES\" title=\"" + titulo + "\">\n";
  for (std::size_t i = 0; i < entidades.size(); ++i) {
    // The std::string in the middle is what makes this a string concatenation; both branches of
    // the conditional are plain character pointers.
    s += (i == 0 ? "<DrawingFile path=\"$DIBUJO\">" : "") + std::string("<Entity index=\"") +
         std::to_string(entidades[i]) + "\" />\n";
  }
  return s + "</DrawingFile></ZoomEntity>\n";
}

TEST(ControlesEjes, AxesAreJoinedOrientedAndChecked) {
  const std::string salto = "EJE con diferencia de Z en tramos consecutivos ";
  struct Caso {
    const char* nombre;
    std::string antes, despues, items;
  } casos[] = {
      {"three lines of one code at a point: a junction where each axis stops",
       linea("800", {"0 0 0", "10 0 0"}) + linea("800", {"10 0 0", "20 0 0"}) + linea("800", {"10 0 0", "10 10 0"}),
       linea("800", {"0 0 0", "10 0 0"}) + linea("800", {"10 0 0", "20 0 0"}) + linea("800", {"10 0 0", "10 10 0"}),
       ""},
      {"other links: two axes meeting, each reporting the jump",
       linea("800", {"0 0 100", "10 0 100"}, "=", {"5 1 \"\""}) +
           linea("800", {"10 0 200", "20 0 200"}, "=", {"5 2 \"\""}),
       linea("800", {"0 0 100", "10 0 100"}, "=", {"5 1 \"\""}) +
           linea("800", {"10 0 200", "20 0 200"}, "=", {"5 2 \"\""}),
       goto_point(2, "EJES", salto + "Z1=0.200 Z2=0.100", "0.010 0.000 0.100", {0, 1}) +
           goto_point(2, "EJES", salto + "Z1=0.100 Z2=0.200", "0.010 0.000 0.200", {1, 0})},
      {"lines against the axis are turned; unlisted lines do not count",
       linea("800", {"0 0 0", "10 0 0"}) + linea("800", {"20 0 0", "10 0 0"}) + linea("800", {"30 0 0", "20 0 0"}) +
           linea("999", {"0 0 0", "0 10 0"}),
       linea("800", {"10 0 0", "0 0 0"}) + linea("800", {"20 0 0", "10 0 0"}) + linea("800", {"30 0 0", "20 0 0"}) +
           linea("999", {"0 0 0", "0 10 0"}),
       goto_point(0, "EJES", "CORREGIDO:EJE con sentido erroneo", "0.010 0.000 0.000", {0}) +
           zoom("EJE con 2 extremos libres", {2, 1, 0})},
      {"most lines against the chain: the chain is turned instead",
       linea("800", {"10 0 0", "0 0 0"}) + linea("800", {"10 0 0", "20 0 0"}) + linea("800", {"30 0 0", "20 0 0"}),
       linea("800", {"10 0 0", "0 0 0"}) + linea("800", {"20 0 0", "10 0 0"}) + linea("800", {"30 0 0", "20 0 0"}),
       goto_point(0, "EJES", "CORREGIDO:EJE con sentido erroneo", "0.020 0.000 0.000", {1}) +
           zoom("EJE con 2 extremos libres", {2, 1, 0})},
      {"a height jump inside an axis", linea("800", {"0 0 0", "10 0 500"}) + linea("800", {"10 0 700", "20 0 0"}),
       linea("800", {"0 0 0", "10 0 500"}) + linea("800", {"10 0 700", "20 0 0"}),
       goto_point(2, "EJES", salto + "Z1=0.500 Z2=0.700", "0.010 0.000 0.700", {0, 1}) +
           zoom("EJE con 2 extremos libres", {0, 1})},
      {"a closed line: one axis, nothing turned, no free ends",
       linea("800", {"0 0 0", "10 0 0", "10 10 0", "0 0 0"}), linea("800", {"0 0 0", "10 0 0", "10 10 0", "0 0 0"}),
       ""},
      {"a ring of lines drawn one after another: each line once, no free ends",
       linea("800", {"0 0 0", "10 0 0"}) + linea("800", {"10 0 0", "10 10 0"}) + linea("800", {"10 10 0", "0 0 0"}),
       linea("800", {"0 0 0", "10 0 0"}) + linea("800", {"10 0 0", "10 10 0"}) + linea("800", {"10 10 0", "0 0 0"}),
       ""},
      {"a closed line ending at another height: the jump, no free ends",
       linea("800", {"0 0 0", "10 0 0", "10 10 0", "0 0 300"}), linea("800", {"0 0 0", "10 0 0", "10 10 0", "0 0 300"}),
       goto_point(2, "EJES", salto + "Z1=0.000 Z2=0.300", "0.000 0.000 0.300", {0})},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    Ejes e(caso.antes);
    // Findings are not failures: the status is 0 whether or not the case expects items.
    EXPECT_EQ(e.ejecuta(), 0);
    EXPECT_EQ(e.d.resumen(), resumen(caso.despues));
    EXPECT_EQ(e.items(), caso.items);
    // Done for the cases without items too, so the task file is checked even when there is nothing
    // to report.
    red_prueba::valida_xml(e.tareas());
  }
}

// Where several ends lie at one point, a new end joins the first of them in
// file order that takes it.
TEST(ControlesEjes, AnEndJoinsTheFirstEndThatTakesItInFileOrder) {
  const std::string salto = "EJE con diferencia de Z en tramos consecutivos ";
  struct Caso {
    const char* nombre;
    std::string dibujo, items;
  } casos[] = {
      {"other links at the point first: the line joins the later end of its own links",
       linea("800", {"0 0 0", "10 0 0"}, "=", {"5 1 \"\""}) +
           linea("800", {"10 0 100", "20 0 100"}, "=", {"5 2 \"\""}) +
           linea("800", {"10 0 0", "20 5 0"}, "=", {"5 1 \"\""}),
       goto_point(2, "EJES", salto + "Z1=0.000 Z2=0.100", "0.010 0.000 0.100", {1, 0}) +
           zoom("EJE con 2 extremos libres", {0, 2})},
      {"a third line makes a junction; a fourth joins the third, not the first two",
       linea("800", {"0 0 0", "10 0 0"}) + linea("800", {"10 0 0", "20 0 0"}) + linea("800", {"10 0 0", "10 10 0"}) +
           linea("800", {"10 0 0", "10 -10 0"}),
       goto_point(0, "EJES", "CORREGIDO:EJE con sentido erroneo", "0.010 0.010 0.000", {2}) +
           zoom("EJE con 2 extremos libres", {2, 3})},
      {"a closed line from where an open line ends: a junction; a third line joins the closed line's last end",
       linea("800", {"0 0 0", "10 0 0"}) + linea("800", {"10 0 0", "20 0 0", "20 10 0", "10 0 0"}) +
           linea("800", {"10 0 0", "10 -10 0"}),
       goto_point(0, "EJES", "CORREGIDO:EJE con sentido erroneo", "0.010 -0.010 0.000", {2})},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    Ejes e(caso.dibujo);
    EXPECT_EQ(e.ejecuta(), 0);
    EXPECT_EQ(e.items(), caso.items);
  }
}

// One Ejes serves all three runs, so the -7 checked after the two refusals proves that neither of
// them wrote the count.
TEST(ControlesEjes, TheCountIsSetOnlyOnSuccess) {
  Ejes e(linea("800", {"0 0 0", "10 0 0"}));
  // Zero units are refused with 96, a status distinct from the 97 of a code list that cannot be
  // read.
  EXPECT_EQ(e.ejecuta(0), 96);
  std::remove(e.codigos.c_str());
  EXPECT_EQ(e.ejecuta(), 97);
  EXPECT_EQ(e.cuenta, -7);
  EXPECT_FALSE(std::filesystem::exists(e.tareas()));
  // Writing the list again is the only repair needed: the earlier refusals left nothing that
  // hinders a good run.
  e.codigos = lista(e.d, {800});
  EXPECT_EQ(e.ejecuta(), 0);
  EXPECT_EQ(e.cuenta, 1);
}

// ---- InsertarVertices --------------------------------------------------------

TEST(ControlesVertices, LineEndsOnOtherLinesBecomeVertices) {
  // Line 0 gets line 1's start (on it) and line 2's start (1 unit off its
  // horizontal segment, inside its stored extents) and is written once;
  // line 3 starts at a vertex of line 0: nothing.
  const std::string horizontal = linea("1", {"0 0 0", "100 0 1000", "100 10 1000"});
  const std::string resto = linea("1", {"50 0 0", "50 20 0"}) + linea("1", {"70 1 0", "70 20 0"}) +
                            linea("1", {"100 0 5", "120 -30 0"});
  Dibujo d(horizontal + resto);
  EXPECT_EQ(InsertarVertices(d.ruta.c_str()), 0);
  // The old record stays in its place with its status changed to a blank, and the longer line is
  // appended after all the others. New heights are interpolated along the segment: 1000 x 50 / 100
  // = 500 and 1000 x 70 / 100 = 700. The second vertex keeps the y = 1 of the end that caused it,
  // so the line bends to meet that end.
  EXPECT_EQ(d.resumen(), resumen(linea("1", {"0 0 0", "100 0 1000", "100 10 1000"}, " ") + resto +
                                 linea("1", {"0 0 0", "50 0 500", "70 1 700", "100 0 1000", "100 10 1000"})));
}

// The limit is 15000 points. With 14999, the two new vertices would make 15001, and the line is
// not given just one of them: it is all or nothing, with status 2.
TEST(ControlesVertices, ALineOfTheMostPointsTakesNoMore) {
  for (const int n : {15000, 14999}) {
    SCOPED_TRACE(n);
    // Full, or with room for one of the two ends offered: the line stays
    // as it is either way.
    std::vector<std::string> puntos;
    // Vertices lie every 10 units, so the ends offered at x = 55 and x = 75 fall inside segments
    // and are not vertices already.
    for (int i = 0; i < n; ++i) puntos.push_back(std::to_string(i * 10) + " 0 0");
    Dibujo d(linea("1", puntos) + linea("1", {"55 0 0", "55 20 0"}) + linea("1", {"75 0 0", "75 20 0"}));
    // Bytes rather than the summary, so that even a changed status mark or an appended record
    // would be noticed.
    const std::string antes = d.bytes();
    EXPECT_EQ(InsertarVertices(d.ruta.c_str()), 2);
    EXPECT_EQ(d.bytes(), antes);
  }
  // Only the folder of this drawing is used, to name a file that does not exist there.
  Dibujo d(linea("1", {"0 0 0", "10 0 0"}));
  EXPECT_EQ(InsertarVertices(d.dir.file("no.bin").c_str()), 1);
}

// ---- Folquet -----------------------------------------------------------------

TEST(ControlesFolquet, NodesOfTheListedLineEndsInTheDrawingsFolder) {
  // Folquet takes no units and here writes coordinates divided by 100: 1000 becomes 10.00. Each
  // row is a node with its position and, after the asterisks, the node at the other end of each
  // line, the height there and the length. Node 2 keeps the height of the first line to reach it,
  // 2.00, though the second starts at 3.00; node 3 shows that 3.00, the line's own height. The
  // closed line meets its node with both ends, so it is listed twice.
  Dibujo d(linea("100", {"0 0 100", "1000 0 200"}) + linea("100", {"1000 0 300", "1000 1000 400"}) +
           linea("100", {"5000 5000 0", "6000 5000 0", "5000 5000 0"}) + linea("7", {"0 0 0", "1000 0 0"}));
  const std::string codigos = lista(d, {100});
  EXPECT_EQ(Folquet(d.ruta.c_str(), codigos.c_str()), 0);
  EXPECT_EQ(testsupport::read_file(d.dir.file("folquet.txt")),
            "\r\n1 0.00 0.00 1.00 *** [2]<2.00><10.0>"
            "\r\n2 10.00 0.00 2.00 *** [1]<1.00><10.0> [3]<4.00><10.0>"
            "\r\n3 10.00 10.00 4.00 *** [2]<3.00><10.0>"
            "\r\n4 50.00 50.00 0.00 *** [4]<0.00><20.0> [4]<0.00><20.0>");
  // A readable list whose codes match no line gives 7, unlike a missing list (97) or a missing
  // drawing (1).
  const std::string otra = lista(d, {5}, "otra.tab");
  EXPECT_EQ(Folquet(d.ruta.c_str(), otra.c_str()), 7);
  EXPECT_EQ(Folquet(d.ruta.c_str(), d.dir.file("no.tab").c_str()), 97);
  EXPECT_EQ(Folquet(d.dir.file("no.bin").c_str(), codigos.c_str()), 1);
}

// Two analyses at once, each of a network of its own, give the nodes each
// gives alone: the node numbering belongs to the call.
TEST(ControlesFolquetHilos, TwoAnalysesAtOnceEachGiveTheirOwnNodes) {
  // Builds a grid: from each of n x n points one line goes one step in x and one in y. For n = 40
  // that is 3200 lines meeting at 1680 distinct points, enough numbering work for two calls to
  // overlap.
  auto red = [](int n, int paso) {
    std::string t;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const std::string p = std::to_string(paso * i) + " " + std::to_string(paso * j) + " " + std::to_string(i + j);
        t += linea("100", {p, std::to_string(paso * i + paso) + " " + std::to_string(paso * j) + " 0"});
        t += linea("100", {p, std::to_string(paso * i) + " " + std::to_string(paso * j + paso) + " 0"});
      }
    return t;
  };
  // Networks of one size, so that the two calls number their nodes at
  // the same time.
  Dibujo dibujos[] = {Dibujo(red(40, 1000)), Dibujo(red(40, 700))};
  std::string codigos[2], solo[2];
  int32_t estados[2] = {-1, -1};
  for (int k = 0; k < 2; ++k) {
    codigos[k] = lista(dibujos[k], {100});
    ASSERT_EQ(Folquet(dibujos[k].ruta.c_str(), codigos[k].c_str()), 0);
    // The reference results come from runs made one after the other, before any threads start.
    solo[k] = testsupport::read_file(dibujos[k].dir.file("folquet.txt"));
  }
  // If both networks gave the same text, nodes mixed up between the calls could pass unnoticed.
  ASSERT_NE(solo[0], solo[1]);
  // Overlap depends on scheduling, hence the many rounds; the loop ends at the first failing one
  // to avoid repeating the same report.
  for (int vuelta = 0; vuelta < 40 && !HasFailure(); ++vuelta) {
    SCOPED_TRACE(vuelta);
    // Each call has its own drawing, folder, code list and status slot, so the two share nothing
    // on the test's side.
    testsupport::run_at_once({[&] { estados[0] = Folquet(dibujos[0].ruta.c_str(), codigos[0].c_str()); },
                              [&] { estados[1] = Folquet(dibujos[1].ruta.c_str(), codigos[1].c_str()); }});
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(estados[k], 0);
      // Compared inside EXPECT_TRUE so that a failure prints the index and not two whole reports.
      EXPECT_TRUE(testsupport::read_file(dibujos[k].dir.file("folquet.txt")) == solo[k]) << k;
    }
  }
}

// ---- numbers under a Spanish locale -----------------------------------------

TEST(ControlesEnEspanol, TextsAreReadAndNumbersWrittenWithAFullStop) {
  // Copied into a string at once: the pointer setlocale returns may be overwritten by the next
  // call.
  const std::string anterior = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "es_ES.UTF-8"), nullptr) << "locale es_ES.UTF-8 missing (locales-all)";
  // Restores the locale in its destructor, so it comes back however the test ends and the tests
  // that follow in the process are not affected.
  struct Restaura {
    std::string locale;
    ~Restaura() { std::setlocale(LC_ALL, locale.c_str()); }
  } restaura{anterior};
  {
    // A height text read as 123.45 m, its tolerance written as 0.6.
    Dibujo d("record kind=T code=\"60\"\n  words 100 0 0\n  point 0 0 123000\n  text \"123.45\"\nend\n" +
             linea("50", {"50 0 123450"}));
    // The text lies at height 123000 but says 123.45. A reading that stopped at the full stop
    // would give 123, exactly the height it lies at, and the first expected item would vanish.
    const std::string puntos = lista(d, {50}, "p.tab"), textos = lista(d, {60}, "t.tab");
    const std::string tareas = d.ruta + ".PtT1.task.xml";
    int32_t cuenta = 0, decimales = 2;
    EXPECT_EQ(ControlPuntoYTextoDeCota(d.ruta.c_str(), tareas.c_str(), puntos.c_str(), textos.c_str(), &cuenta,
                                       &kUnidades, &kDesplazamiento, &decimales),
              0);
    EXPECT_EQ(red_prueba::items(tareas, d.ruta),
              goto_point(2, "ZFija", "Error no coincide la Z del texto y el texto rotulado tolZ=6.0",
                         "0.000 0.000 123.000", {0}) +
                  goto_point(2, "ZFija", "Error no coincide la Z del punto y del Texto", "0.050 0.000 123.450",
                             {1, 0}) +
                  goto_point(2, "ZFija", "Error punto sin texto asociado", "0.050 0.000 123.450", {1}));
  }
  {
    // The second line climbs from 9000 to 11200 and crosses the first at its midpoint, at 9000 +
    // 2200 / 2 = 10100, against 10000. The difference of 100 is above error (50) and below
    // correccion (200), and is expected as a correction from 10.100 to 10.000.
    Dibujo d(linea("200", {"0 50 10000", "100 50 10000"}) + linea("300", {"50 0 9000", "50 100 11200"}));
    const std::string codigos = lista(d, {200, 300});
    int32_t cuenta = 0, equidistancia = 5000;
    double correccion = 200, error = 50;
    EXPECT_EQ(ErroresZ2(d.ruta.c_str(), codigos.c_str(), "errZalti1", &correccion, &error, &cuenta, &kUnidades,
                        &kDesplazamiento, &equidistancia),
              0);
    // ErroresZ2 receives only the middle part of the name, errZalti1, and puts it between the
    // drawing's path and the ending.
    EXPECT_EQ(red_prueba::items(d.ruta + ".errZalti1.task.xml", d.ruta),
              goto_point(0, "SEGMARU", "CORREGIDA=1 diferencia en Z. DE Z=10.100 a Zm=10.000 ", "0.050 0.050 10.100",
                         {1}));
  }
}

// ---- drawings whose load stops early -----------------------------------------

TEST(ControlesDibujoDanado, EditingExportsDoNotWriteIntoADamagedDrawing) {
  // The drawing holds work for the exports under test: code 800 has two lines that both start at
  // 20 0, so one must be turned, and the line of code 1 starts at 5 0, halfway along the line of
  // code 2, where a vertex would be inserted.
  Dibujo d(linea("2", {"0 0 1000", "10 0 2000"}) + linea("800", {"20 0 0", "10 0 0"}) +
           linea("800", {"20 0 0", "30 0 0"}) + linea("20", {"0 0 7500", "10 0 7500"}) +
           linea("1", {"5 0 0", "5 10 0"}) + linea("100", {"0 -5 0", "0 5 0"}) + linea("100", {"-5 0 0", "5 0 0"}));
  // The records stay whole; the 20 bytes appended after them are what stops the load early.
  const std::string ruta = d.escribe("cortado.bin", d.bytes() + std::string(20, 'C'));
  const std::string antes = testsupport::read_file(ruta);
  const std::string l2 = lista(d, {2}, "l2.tab"), l800 = lista(d, {800}, "l800.tab"),
                    l20 = lista(d, {20}, "l20.tab"), l100 = lista(d, {100}, "l100.tab");
  int32_t cuenta = 0, tolerancia = 100, equidistancia = 5000;
  double t1 = 50, t2 = 50;
  // The exports run while this array is being initialised, one after another on the same file. The
  // loop below only compares the statuses already collected, and each export has its own status
  // for a damaged drawing.
  struct Caso {
    const char* nombre;
    int32_t resultado, esperado;
  } casos[] = {
      {"BajaZ", BajaZ(ruta.c_str(), l2.c_str(), &cuenta, &kUnidades, &kDesplazamiento, &tolerancia), 98},
      {"ControlEjes", ControlEjes(ruta.c_str(), l800.c_str(), &cuenta, &kUnidades, &kDesplazamiento), 98},
      {"ZFija2", ZFija2(ruta.c_str(), l20.c_str(), l20.c_str(), (ruta + ".Z.task.xml").c_str(), &cuenta, &kUnidades,
                        &kDesplazamiento, &equidistancia), 98},
      {"InsertarVertices", InsertarVertices(ruta.c_str()), 1},
      {"ErroresZ2", ErroresZ2(ruta.c_str(), l100.c_str(), "z", &t1, &t2, &cuenta, &kUnidades, &kDesplazamiento,
                              &equidistancia), 100},
      {"BuscarArcosColgantes", BuscarArcosColgantes(ruta.c_str(), l100.c_str(), "e", &t1, &t2, &cuenta, &kUnidades,
                                                    &kDesplazamiento), 100},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(c.resultado, c.esperado);
  }
  // One comparison after all six runs is enough: a write by any of them would still show here.
  EXPECT_EQ(testsupport::read_file(ruta), antes);
}

}  // namespace
