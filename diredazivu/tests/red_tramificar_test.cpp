// TRAMIFICAR: listed lines split into arcs at their crossings, by mode.
#include <gtest/gtest.h>

#include <algorithm>

#include "hoja_generada.h"
#include "red/tramificador.h"
#include "red_prueba.h"
#include "vexo/codec.h"

namespace {

using red_prueba::Dibujo;
using red_prueba::linea;
using red_prueba::lista;
using red_prueba::resumen;

// One drawing before and after a run. In despues a split line keeps its place with status " ", and
// its pieces are appended after the input records, so the order of the text is part of what is
// checked.
struct Caso {
  const char* nombre;
  int32_t modo;
  std::vector<int> codigos;
  std::string antes;
  std::string despues;
};

// The first side, y = x, and the last, x + y = 10, cross at (5, 5), inside both.
const std::string kPlanaCruzada = linea("100", {"0 0 0", "10 10 0", "10 0 0", "0 10 0"});
// The line passes (5, 5) twice and so falls into three pieces. The middle one starts and ends at
// that point, which makes it a closed line.
const std::string kPlanaCruzadaPartida = linea("100", {"0 0 0", "5 5 0"}) +
                                         linea("100", {"5 5 0", "10 10 0", "10 0 0", "5 5 0"}) +
                                         linea("100", {"5 5 0", "0 10 0"});

// Runs a table of small drawings through TRAMIFICAR, one rule to a row, and compares the whole
// result, deleted originals included. The rows cover the modes, shared vertices, snapping,
// overlaps and lines that cross themselves.
TEST(RedTramificar, SplitsTheListedLinesAtTheirCrossings) {
  const std::string extremo_a = linea("100", {"0 0 0", "10 0 0"});
  const std::string extremo_b = linea("100", {"10 0 0", "20 5 0"});
  // What a crossing at a shared end does: neither line has anything to cut, yet both originals are
  // marked deleted and whole copies are appended.
  const std::string extremos_partidos = linea("100", {"0 0 0", "10 0 0"}, " ") +
                                        linea("100", {"10 0 0", "20 5 0"}, " ") + extremo_a + extremo_b;
  // Two separate crossings: this line meets cruza_limite at (50, 0), and b meets c at (5, 0), far
  // from it. Mode -2 with 900 first in the list has to split the former pair and leave b and c
  // alone.
  const std::string limite = linea("900", {"50 -10 0", "50 10 0"});
  const std::string cruza_limite = linea("100", {"40 0 0", "60 0 0"});
  const std::string b = linea("100", {"0 -5 0", "10 5 0"});
  const std::string c = linea("100", {"0 5 0", "10 -5 0"});

  // In the snapping row the climbing line is at x = 11 when y = 0, with height 100; the node goes
  // to the other line's end (10, 0) and the height there comes out as 101, while the other line
  // keeps its 50. Heights thus stay with their line. The self-crossing row shows the same within
  // one line: 50 on the first pass through (5, 5), 150 on the second.
  const Caso casos[] = {
      {"a closed line crossing nothing is left alone", 0, {100},
       linea("100", {"0 0 0", "10 0 0", "10 10 0", "0 0 0"}),
       linea("100", {"0 0 0", "10 0 0", "10 10 0", "0 0 0"})},
      {"a shared vertex is one crossing on each line, in the order of the lowest y", -1, {100},
       linea("100", {"0 10 0", "10 10 0", "20 10 0"}) + linea("100", {"10 0 0", "10 10 0", "10 20 0"}),
       linea("100", {"0 10 0", "10 10 0", "20 10 0"}, " ") + linea("100", {"10 0 0", "10 10 0", "10 20 0"}, " ") +
           linea("100", {"10 0 0", "10 10 0"}) + linea("100", {"10 10 0", "10 20 0"}) +
           linea("100", {"0 10 0", "10 10 0"}) + linea("100", {"10 10 0", "20 10 0"})},
      {"an end 1 unit off a segment snaps and splits it with its interpolated height", -1, {100},
       linea("100", {"0 0 0", "10 0 50"}) + linea("100", {"12 -10 0", "10 10 200"}),
       linea("100", {"0 0 0", "10 0 50"}, " ") + linea("100", {"12 -10 0", "10 10 200"}, " ") +
           linea("100", {"12 -10 0", "10 0 101"}) + linea("100", {"10 0 101", "10 10 200"}) +
           linea("100", {"0 0 0", "10 0 50"})},
      {"lines whose extents do not meet are not searched, however near", -1, {100},
       linea("100", {"0 0 0", "10 0 50"}) + linea("100", {"11 -10 0", "11 10 200"}),
       linea("100", {"0 0 0", "10 0 50"}) + linea("100", {"11 -10 0", "11 10 200"})},
      {"mode -1: lines meeting end to end do not cross", -1, {100}, extremo_a + extremo_b, extremo_a + extremo_b},
      {"mode 1 as -1", 1, {100}, extremo_a + extremo_b, extremo_a + extremo_b},
      {"mode 0: end to end is a crossing; lines are copied whole", 0, {100}, extremo_a + extremo_b,
       extremos_partidos},
      {"other modes as 0", 5, {100}, extremo_a + extremo_b, extremos_partidos},
      {"mode -2: only pairs with a line of the first code", -2, {900, 100}, limite + b + c + cruza_limite,
       linea("900", {"50 -10 0", "50 10 0"}, " ") + b + c + linea("100", {"40 0 0", "60 0 0"}, " ") +
           linea("900", {"50 -10 0", "50 0 0"}) + linea("900", {"50 0 0", "50 10 0"}) +
           linea("100", {"40 0 0", "50 0 0"}) + linea("100", {"50 0 0", "60 0 0"})},
      {"mode 0 splits the same lines and the other pair", 0, {900, 100}, limite + b + c + cruza_limite,
       linea("900", {"50 -10 0", "50 10 0"}, " ") + linea("100", {"0 -5 0", "10 5 0"}, " ") +
           linea("100", {"0 5 0", "10 -5 0"}, " ") + linea("100", {"40 0 0", "60 0 0"}, " ") +
           linea("900", {"50 -10 0", "50 0 0"}) + linea("900", {"50 0 0", "50 10 0"}) +
           linea("100", {"0 -5 0", "5 0 0"}) + linea("100", {"5 0 0", "10 5 0"}) +
           linea("100", {"0 5 0", "5 0 0"}) + linea("100", {"5 0 0", "10 -5 0"}) +
           linea("100", {"40 0 0", "50 0 0"}) + linea("100", {"50 0 0", "60 0 0"})},
      {"collinear overlap: one crossing at the other line's start in the box", 0, {100},
       linea("100", {"0 0 0", "10 0 0"}) + linea("100", {"5 0 0", "15 0 0"}),
       linea("100", {"0 0 0", "10 0 0"}, " ") + linea("100", {"5 0 0", "15 0 0"}, " ") +
           linea("100", {"0 0 0", "5 0 0"}) + linea("100", {"5 0 0", "10 0 0"}) +
           linea("100", {"5 0 0", "15 0 0"})},
      {"collinear overlap: else at its end", 0, {100},
       linea("100", {"0 0 0", "10 0 0"}) + linea("100", {"15 0 0", "5 0 0"}),
       linea("100", {"0 0 0", "10 0 0"}, " ") + linea("100", {"15 0 0", "5 0 0"}, " ") +
           linea("100", {"0 0 0", "5 0 0"}) + linea("100", {"5 0 0", "10 0 0"}) +
           linea("100", {"15 0 0", "5 0 0"})},
      {"a self-crossing line ends and starts pieces there", -1, {100},
       linea("100", {"0 0 0", "10 10 100", "10 0 100", "0 10 200"}),
       linea("100", {"0 0 0", "10 10 100", "10 0 100", "0 10 200"}, " ") + linea("100", {"0 0 0", "5 5 50"}) +
           linea("100", {"5 5 50", "10 10 100", "10 0 100", "5 5 150"}) + linea("100", {"5 5 150", "0 10 200"})},
      // At one height the two passes are equal but for their segments: both
      // split the line, as on a line that climbs.
      {"a flat self-crossing splits at both passes", -1, {100}, kPlanaCruzada,
       linea("100", {"0 0 0", "10 10 0", "10 0 0", "0 10 0"}, " ") + kPlanaCruzadaPartida},
      {"unlisted lines and an empty list change nothing", 0, {}, extremo_a + extremo_b, extremo_a + extremo_b},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    Dibujo d(caso.antes);
    const std::string codigos = lista(d, caso.codigos);
    // The result is 0 in the rows that change nothing as well, including the empty list, so it
    // does not tell whether a line was split.
    EXPECT_EQ(TRAMIFICAR(d.ruta.c_str(), codigos.c_str(), &caso.modo), 0);
    EXPECT_EQ(d.resumen(), resumen(caso.despues));
  }
}

// The pieces of one run cross nothing: a second run leaves the drawing as
// it is.
TEST(RedTramificar, OneRunIsFinal) {
  Dibujo d(kPlanaCruzada);
  const std::string codigos = lista(d, {100});
  // The mode matters here: the pieces meet end to end at (5, 5), which -1 does not take as a
  // crossing. Mode 0 does, and would delete and copy them again on the second run.
  const int32_t modo = -1;
  ASSERT_EQ(TRAMIFICAR(d.ruta.c_str(), codigos.c_str(), &modo), 0);
  const std::string una = d.resumen();
  ASSERT_EQ(TRAMIFICAR(d.ruta.c_str(), codigos.c_str(), &modo), 0);
  EXPECT_EQ(d.resumen(), una);
}

// Status and points of every record, each point moved by (-dx, -dy).
std::string movido_atras(const Dibujo& d, int64_t dx, int64_t dy) {
  // Held in a named string because the records are read through a pointer into its bytes. Deleted
  // records are written out too, with their status first, so a difference in which originals were
  // replaced also shows.
  const std::string datos = d.bytes();
  std::string salida;
  for (const vexo::Record& r : vexo::read_records({reinterpret_cast<const unsigned char*>(datos.data()), datos.size()})) {
    salida += static_cast<char>(r.header.status);
    for (const vexo::Point& p : r.points) {
      salida += " " + std::to_string(p.x - dx) + " " + std::to_string(p.y - dy) + " " + std::to_string(p.z);
    }
    salida += "\n";
  }
  return salida;
}

// Several thousand lines that cross and meet end to end are split the same
// way at the origin and at a job's coordinates.
TEST(RedTramificar, AMovedSheetIsSplitTheSameWay) {
  for (int32_t modo : {-1, 0}) {
    SCOPED_TRACE(modo);
    std::string en_origen;
    // The origin has to come first: its pass fills en_origen, which the second pass is compared
    // with. Products of two coordinates of the moved sheet reach about 2.5e17, beyond the 2^53
    // (about 9.0e15) up to which a double holds every integer, so arithmetic on absolute positions
    // could give other crossings there.
    for (const auto& [dx, dy] : {std::pair<int64_t, int64_t>{0, 0}, {430000000, 580000000}}) {
      Dibujo d(testsupport::hoja_generada(4000, "100", dx, dy));
      const std::string codigos = lista(d, {100});
      ASSERT_EQ(TRAMIFICAR(d.ruta.c_str(), codigos.c_str(), &modo), 0);
      const std::string partida = movido_atras(d, dx, dy);
      if (dx == 0) {
        en_origen = partida;
        // One text line stands for one record, so this proves that the sheet was really split; two
        // untouched sheets would also compare equal.
        EXPECT_GT(std::count(partida.begin(), partida.end(), '\n'), 8000);
      } else {
        EXPECT_EQ(testsupport::primera_diferencia(partida, en_origen), "");
      }
    }
  }
}

// Four lines whose crossings lie 1 or 2 units apart, with the nodes and pieces expected from them.
// The comments number the lines from 1 in file order. Changing the order in which nodes are
// registered or looked up can change this result.
TEST(RedTramificar, NodesSnapWithinTwoUnitsInTheOrderOfTheSearch) {
  // Points within 2 units of each other share a node only when the later
  // one meets the earlier on its path down the tree, which the line ends
  // (registered first) and the search order shape.
  Dibujo d(linea("100", {"0 0 0", "20 0 0"}) + linea("100", {"10 -5 0", "10 5 0"}) +
           linea("100", {"12 -4 0", "12 6 0"}) + linea("100", {"0 1 0", "20 1 0"}));
  const std::string codigos = lista(d, {100});
  const int32_t modo = -1;
  EXPECT_EQ(TRAMIFICAR(d.ruta.c_str(), codigos.c_str(), &modo), 0);
  // Sorted by lowest y: line 2 (-5), line 3 (-4), line 1 (0), line 4 (1).
  // Line 2 meets line 1 at (10, 0), a new node, and line 4 at (10, 1),
  // which finds it and takes it; line 3 meets line 1 at (12, 0), whose path
  // goes right of the root and never meets (10, 0): a node of its own, which
  // (12, 1) then takes.
  const std::string esperado =
      linea("100", {"0 0 0", "20 0 0"}, " ") + linea("100", {"10 -5 0", "10 5 0"}, " ") +
      linea("100", {"12 -4 0", "12 6 0"}, " ") + linea("100", {"0 1 0", "20 1 0"}, " ") +
      linea("100", {"10 -5 0", "10 0 0"}) + linea("100", {"10 0 0", "10 5 0"}) +
      linea("100", {"12 -4 0", "12 0 0"}) + linea("100", {"12 0 0", "12 6 0"}) +
      linea("100", {"0 0 0", "10 0 0"}) + linea("100", {"10 0 0", "12 0 0"}) + linea("100", {"12 0 0", "20 0 0"}) +
      linea("100", {"0 1 0", "10 0 0"}) + linea("100", {"10 0 0", "12 0 0"}) + linea("100", {"12 0 0", "20 1 0"});
  EXPECT_EQ(d.resumen(), resumen(esperado));
}

// A missing or null drawing path gives 100, as a drawing with a damaged tail does, and a missing
// code list gives 101.
TEST(RedTramificar, RefusesMissingInputsAndDamagedDrawings) {
  Dibujo d(linea("100", {"0 0 0", "10 10 0"}) + linea("100", {"0 10 0", "10 0 0"}));
  const std::string codigos = lista(d, {100});
  const int32_t modo = 0;
  EXPECT_EQ(TRAMIFICAR(d.dir.file("no.bin").c_str(), codigos.c_str(), &modo), 100);
  EXPECT_EQ(TRAMIFICAR(d.ruta.c_str(), d.dir.file("no.tab").c_str(), &modo), 101);
  EXPECT_EQ(TRAMIFICAR(nullptr, codigos.c_str(), &modo), 100);

  // A drawing whose load stops at a cut record is not written into.
  const std::string cortado = d.escribe("cortado.bin", d.bytes() + std::string(20, '\x43'));
  // The leading records are whole and cross at (5, 5), so a run that went on with what it had
  // loaded would split them and change these bytes.
  const std::string antes = testsupport::read_file(cortado);
  EXPECT_EQ(TRAMIFICAR(cortado.c_str(), codigos.c_str(), &modo), 100);
  EXPECT_EQ(testsupport::read_file(cortado), antes);
}

}  // namespace
