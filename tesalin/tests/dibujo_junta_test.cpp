/*
 * Joins lines that meet at their ends with Junta and compares the surviving lines, as text, with
 * the expected geometry. The cases go from two ends at a node, through chains and the sort and
 * compress flags, to nodes of three and four ends, where the last two arguments choose the pairing
 * rule. The lines are inserted in a fixed order because the earlier line survives a join, keeping
 * its code and direction, and the later one is emptied. Vivas shows only the survivors, so the
 * placeholders are checked through CantidadTotal and the status.
 */
#include <gtest/gtest.h>

#include <string>

#include "ayuda_lineas.h"
#include "dibujo.h"

using namespace Nodera;
using prueba::Linea;
using prueba::Texto;

namespace {

// Live lines of the drawing as "code: points", one a line, in drawing order.
std::string Vivas(const CDibujo<int>& d) {
  std::string s;
  for (unsigned i = 0; i < d.CantidadTotal(); ++i) {
    // An absorbed line stays in the drawing with status ' ' until a compress, so without this test
    // it would show up as a line without points.
    if (d[i]->GetEstado() != '=') continue;
    s += d[i]->GetCodigo() + ": " + Texto(static_cast<const CLinea<int>&>(*d[i])) + "\n";
  }
  return s;
}

}  // namespace

TEST(Junta, TwoEndNodes) {
  struct Caso {
    const char* que;
    std::initializer_list<prueba::Xyz> a, b;
    std::string codigo_a, codigo_b;
    const char* queda;
  };
  // The first line keeps its direction and the other is turned to fit. In "start to start" both
  // begin at (1,0), so b is reversed and put in front: (2,0) (1,0) (0,0). Ends meet by x and y
  // alone: heights 5 and 7 at (1,0) still join, and both vertices stay.
  const Caso casos[] = {
      {"end to start", {{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}, "A", "A", "A: (0,0,0) (1,0,0) (2,0,0)\n"},
      {"start to start", {{1, 0}, {0, 0}}, {{1, 0}, {2, 0}}, "A", "A", "A: (2,0,0) (1,0,0) (0,0,0)\n"},
      {"heights differ", {{0, 0}, {1, 0, 5}}, {{1, 0, 7}, {2, 0}}, "A", "A",
       "A: (0,0,0) (1,0,5) (1,0,7) (2,0,0)\n"},
      {"codes differ", {{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}, "A", "B",
       "A: (0,0,0) (1,0,0)\nB: (1,0,0) (2,0,0)\n"},
      {"pattern", {{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}, "12", "1?", "12: (0,0,0) (1,0,0) (2,0,0)\n"},
      {"pattern reversed", {{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}, "1?", "12",
       "1?: (0,0,0) (1,0,0) (2,0,0)\n"},
      {"empty absorbed code", {{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}, "A", "", "A: (0,0,0) (1,0,0)\n: (1,0,0) (2,0,0)\n"},
      {"empty survivor", {{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}, "", "*1", ": (0,0,0) (1,0,0) (2,0,0)\n"},
      {"ring of two", {{0, 0}, {1, 0}, {1, 1}}, {{1, 1}, {0, 1}, {0, 0}}, "A", "A",
       "A: (1,1,0) (0,1,0) (0,0,0) (1,0,0) (1,1,0)\n"},
  };
  for (const Caso& c : casos) {
    CDibujo<int> d;
    CLinea<int> a = Linea<int>(c.a, c.codigo_a);
    CLinea<int> b = Linea<int>(c.b, c.codigo_b);
    if (c.codigo_a.empty()) a.SetCodigo("");
    if (c.codigo_b.empty()) b.SetCodigo("");
    // Each line has a link of its own, so the count of 2 after a join is the survivor's link plus
    // the absorbed one's.
    a.InsertaAtr(CAtrVexo(1, 0, "P"));
    b.InsertaAtr(CAtrVexo(2, 5, ""));
    d.Inserta(a);
    d.Inserta(b);
    EXPECT_EQ(d.Junta(0, 0, false, false, false, 0, 0), 1);
    EXPECT_EQ(Vivas(d), c.queda) << c.que;
    EXPECT_EQ(d.CantidadTotal(), 2u) << c.que;  // placeholders stay
    // Where the codes do not match, the second line keeps status '=' and these checks do not
    // apply.
    if (d[1]->GetEstado() == ' ') {
      EXPECT_EQ(d[1]->GetCodigo(), "nuevo");
      EXPECT_EQ(d[1]->NPuntos(), 0u);
      EXPECT_EQ(d[0]->NAtr(), 2u);  // the absorbed line's links follow
    }
  }
}

TEST(Junta, ChainsClosedLinesAndFlags) {
  CDibujo<int> d;
  for (int i = 0; i < 6; ++i) d.Inserta(Linea<int>({{double(i), 0}, {double(i + 1), 0}}, "C"));
  d.Inserta(Linea<int>({{10, 10}, {11, 10}, {10, 10}}, "C"));  // closed: never touched
  d.Inserta(Linea<int>({{6, 0}, {6, 0}}, "C"));                 // a point twice: never touched
  d.Junta(0, 0, false, true, true, 0, 0);
  // Eight entities become three: the six unit segments make one line, while the ring and the
  // double point stay as they are.
  EXPECT_EQ(d.CantidadTotal(), 3u);
  EXPECT_EQ(d.HayOrden(), 0u);  // the compress after the sort
  EXPECT_EQ(Texto(static_cast<const CLinea<int>&>(*d[0])), "(0,0,0) (1,0,0) (2,0,0) (3,0,0) (4,0,0) (5,0,0) (6,0,0)");
  CDibujo<int> e;
  e.Inserta(Linea<int>({{5, 0}, {6, 0}}));
  e.Inserta(Linea<int>({{0, 0}, {5, 0}}));
  e.Junta(0, 0, false, true, false, 0, 0);
  // Sorted but not compressed: the two lines have become one, yet the emptied entity still counts.
  EXPECT_EQ(e.HayOrden(), 1u);
  EXPECT_EQ(e.CantidadTotal(), 2u);
  CDibujo<int> uno;
  uno.Inserta(Linea<int>({{5, 0}, {6, 0}}));
  uno.Sort(3, true);
  EXPECT_EQ(uno.Junta(0, 0, false, true, true, 0, 0), 1);
  // Sort(3) gave 4; a sort inside Junta would have left 1 and a compress 0, so the 4 shows that
  // neither ran.
  EXPECT_EQ(uno.HayOrden(), 4u);  // fewer than 2 entities: nothing at all
}

TEST(Junta, ThreeAndFourEndRules) {
  // West, east and north arms at the origin, in that order of ends.
  auto t = [] {
    CDibujo<int> d;
    d.Inserta(Linea<int>({{0, 0}, {-10, 0}}, "W"));
    d.Inserta(Linea<int>({{0, 0}, {10, 0}}, "W"));
    d.Inserta(Linea<int>({{0, 0}, {0, 10}}, "W"));
    return d;
  };
  CDibujo<int> sin = t();
  sin.Junta(0, 0, false, false, false, 0, 0);
  EXPECT_EQ(Vivas(sin), "W: (0,0,0) (-10,0,0)\nW: (0,0,0) (10,0,0)\nW: (0,0,0) (0,10,0)\n");
  CDibujo<int> acimut = t();
  // With 1 as the last argument, west and east, which lie in line, are joined, and north stays
  // apart. With 0, as above, the node is left alone.
  acimut.Junta(0, 0, false, false, false, 0, 1);
  EXPECT_EQ(Vivas(acimut), "W: (10,0,0) (0,0,0) (-10,0,0)\nW: (0,0,0) (0,10,0)\n");

  // North, east, south, west.
  auto cruz = [](double este) {
    // The angle runs clockwise from north in radians, hence sine for x and cosine for y: 1.0 gives
    // about (84,54).
    CDibujo<int> d;
    d.Inserta(Linea<int>({{0, 0}, {0, 100}}, "*"));
    d.Inserta(Linea<int>({{0, 0}, {100 * std::sin(este), 100 * std::cos(este)}}, "*"));
    d.Inserta(Linea<int>({{0, 0}, {0, -100}}, "*"));
    d.Inserta(Linea<int>({{0, 0}, {-100, 0}}, "*"));
    return d;
  };
  struct Caso {
    int regla;
    double este;
    const char* queda;
  };
  // Rule 1 joins opposite arms. Rule 2 joins neighbours: with four right angles, north goes with
  // west and east with south. With the east arm at 1.0, about 57 degrees from north, north goes
  // with east and south with west.
  const Caso casos[] = {
      {1, kPiMedios, "*: (0,-100,0) (0,0,0) (0,100,0)\n*: (-100,0,0) (0,0,0) (100,0,0)\n"},
      {2, kPiMedios, "*: (-100,0,0) (0,0,0) (0,100,0)\n*: (100,0,0) (0,0,0) (0,-100,0)\n"},
      {2, 1.0, "*: (84,54,0) (0,0,0) (0,100,0)\n*: (-100,0,0) (0,0,0) (0,-100,0)\n"},
  };
  for (const Caso& c : casos) {
    CDibujo<int> d = cruz(c.este);
    d.Junta(0, 0, false, false, false, c.regla, 0);
    EXPECT_EQ(Vivas(d), c.queda) << c.regla << " " << c.este;
  }
}

TEST(Junta, DoubleTwinEndsMeetExactly) {
  CDibujo<double> d;
  d.Inserta(Linea<double>({{0, 0}, {1, 0}}));
  // A gap of 1e-9 is enough to keep two ends apart; had they joined, the compress would have left
  // one entity.
  d.Inserta(Linea<double>({{1 + 1e-9, 0}, {2, 0}}));
  d.Junta(0, 0, false, false, true, 0, 0);
  EXPECT_EQ(d.CantidadTotal(), 2u);
  CDibujo<double> cerrada;
  // The ends of this line are 5e-8 apart and it still counts as closed. Otherwise its start,
  // exactly at (0,0), would join the second line and the count would be 1.
  cerrada.Inserta(Linea<double>({{0, 0}, {1, 0}, {1, 1}, {5e-8, 0}}));
  cerrada.Inserta(Linea<double>({{0, 0}, {-1, 0}}));
  cerrada.Junta(0, 0, false, false, true, 0, 0);
  EXPECT_EQ(cerrada.CantidadTotal(), 2u);
}
