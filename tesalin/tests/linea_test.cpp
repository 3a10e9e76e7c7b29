/*
 * Checks the point, box, code and attribute handling of CLinea against small lines written out by
 * hand. The typed tests run the same cases for each twin in prueba::Gemelos, while the plain tests
 * at the end fix one coordinate type where rounding, tolerance or scale matters. A test builds its
 * line with prueba::Linea, calls the operation and compares Texto, which prints coordinates alone,
 * so point types, the Min/Max box, the code and the status need checks of their own. Tests share
 * no state, but steps within one often work on the line the previous step left.
 */
#include "linea.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "ayuda_geometria.h"
#include "ayuda_lineas.h"

using namespace Nodera;
using prueba::Linea;
using prueba::Texto;

template <class T>
class LineaGemelos : public ::testing::Test {};
TYPED_TEST_SUITE(LineaGemelos, prueba::Gemelos);

TYPED_TEST(LineaGemelos, BuildAndDefaults) {
  using T = TypeParam;
  CLinea<T> vacia("");
  EXPECT_EQ(vacia.GetCodigo(), "nuevo");
  EXPECT_EQ(vacia.GetCaracterTipo(), 'C');
  EXPECT_EQ(vacia.GetEstado(), '=');
  EXPECT_TRUE(vacia.EstanVacias());
  CLinea<T> l = Linea<T>({{1, 2, 3}, {4, 5, 6}});
  EXPECT_EQ(&l.end(), &l.Punto(1));  // the last point, not past it
  EXPECT_EQ(l.Min.x, 1);
  EXPECT_EQ(l.Max.z, 6);
}

// Within a run of equal points the last one stays, but it takes the latest non-zero type of the
// run: types 0, 5, 0 leave 5, and 7, 0, 9 leave 9.
TYPED_TEST(LineaGemelos, RepeatedPointsKeepTheLastWithTheType) {
  using T = TypeParam;
  struct Caso {
    std::initializer_list<prueba::Xyz> puntos;
    // With true the height counts in the comparison, so three points at one place with z 1, 2 and
    // 3 all stay; with false they collapse to the one at z 3.
    bool conZ;
    const char* queda;
    short tipoPrimero;
  };
  const Caso casos[] = {
      {{{0, 0}, {0, 0, 0, 5}, {0, 0}, {1, 1}}, false, "(0,0,0) (1,1,0)", 5},
      {{{0, 0, 1}, {0, 0, 2}, {0, 0, 3}}, true, "(0,0,1) (0,0,2) (0,0,3)", 0},
      {{{0, 0, 1}, {0, 0, 2}, {0, 0, 3}}, false, "(0,0,3)", 0},
      {{{0, 0, 0, 7}, {0, 0, 0, 0}, {0, 0, 0, 9}}, false, "(0,0,0)", 9},
      {{{2, 2}}, false, "(2,2,0)", 0},
  };
  for (const Caso& c : casos) {
    CLinea<T> l = Linea<T>(c.puntos);
    l.BorraPuntosDobles(c.conZ);
    EXPECT_EQ(Texto(l), c.queda);
    EXPECT_EQ(l.Punto(0).GetTipo(), c.tipoPrimero) << c.queda;
    // This works because in each case the last point left is also the highest; a new case has to
    // keep to that.
    EXPECT_EQ(l.Max.z, l.Puntos().back().z);  // box recomputed
  }
}

TYPED_TEST(LineaGemelos, DeletingPoints) {
  using T = TypeParam;
  CLinea<T> l = Linea<T>({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
  // The second index is the last point to delete, inclusive, and 0 there means just the one point.
  // A range that runs backwards, or a first index outside the line, deletes nothing.
  EXPECT_FALSE(l.BorraPunto(3, 1));
  EXPECT_FALSE(l.BorraPunto(5, 0));
  EXPECT_FALSE(l.BorraPunto(-1, 0));
  EXPECT_TRUE(l.BorraPunto(2, 0));
  EXPECT_EQ(Texto(l), "(0,0,0) (1,1,0) (3,3,0) (4,4,0)");
  // Four points are left here, and 1 to 3 removes all but (0,0), so the box has to shrink from 4
  // to 0 in x.
  EXPECT_TRUE(l.BorraPunto(1, 3));
  EXPECT_EQ(l.Max.x, 0);
  // Deleting the only point left also blanks the status and leaves the box empty.
  EXPECT_TRUE(l.BorraPunto(0, 0));
  EXPECT_EQ(l.GetEstado(), ' ');
  EXPECT_TRUE(l.EstanVacias());
}

TYPED_TEST(LineaGemelos, InsertAtDistance) {
  using T = TypeParam;
  // The distance is measured in plan: 30 and 40 give 50, whatever the 10 of height. That is why
  // 50.5 is off the segment though the length in space is about 50.99, and why 25 falls halfway,
  // at (15,20,5).
  CLinea<T> l = Linea<T>({{0, 0, 0}, {30, 40, 10}});
  // A distance that falls on an end gives back the point already there and adds none, as the count
  // of 2 below confirms.
  EXPECT_EQ(l.Inserta(0, 50.0), &l.Punto(1));
  EXPECT_EQ(l.Inserta(0, 0.0), &l.Punto(0));
  EXPECT_EQ(l.Inserta(0, 50.5), nullptr);
  EXPECT_EQ(l.Inserta(0, -5.0), nullptr);  // before point 0: off the segment
  EXPECT_EQ(l.NPuntos(), 2u);
  // Point 1 is the last one, so no segment starts at it.
  EXPECT_EQ(l.Inserta(1, 1.0), nullptr);
  EXPECT_EQ(l.Inserta(-1, 1.0), nullptr);
  const CPunto<T>* p = l.Inserta(0, 25.0);
  ASSERT_NE(p, nullptr);
  prueba::Expect3D(*p, 15, 20, 5);
  EXPECT_EQ(l.NPuntos(), 3u);
  // A segment without length has no direction to measure along: distance 0 gives its first point
  // and any other distance tested gives null.
  CLinea<T> cero = Linea<T>({{5, 5}, {5, 5}});
  EXPECT_EQ(cero.Inserta(0, 0.0), &cero.Punto(0));
  EXPECT_EQ(cero.Inserta(0, 1.0), nullptr);
}

TYPED_TEST(LineaGemelos, IndexesOutOfRangeDoNothing) {
  using T = TypeParam;
  CLinea<T> l = Linea<T>({{1, 1}, {2, 2}});
  EXPECT_EQ(l.PunteroAPunto(2), nullptr);
  EXPECT_EQ(l.PunteroAPunto(-1), nullptr);
  // Reading by reference outside the line gives a point with zero coordinates, where PunteroAPunto
  // gives null.
  EXPECT_EQ(l.Punto(7).x, 0);
  EXPECT_EQ(l.Punto(-3).y, 0);
  // The point goes in after the given index, so a line of two points takes -1 (the front) to 1; 2
  // and -2 are refused.
  EXPECT_EQ(l.Inserta(2, CPunto<T>(9, 9, 9)), nullptr);
  EXPECT_EQ(l.Inserta(-2, CPunto<T>(9, 9, 9)), nullptr);
  l.ModificaPunto(5, CPunto<T>(9, 9, 9), true);
  l.ModificaTipoPunto(-1, 3);
  EXPECT_EQ(Texto(l), "(1,1,0) (2,2,0)");
  EXPECT_EQ(l.Max.x, 2);
  CLinea<T> a("A"), b("B");
  l.ParteEnDos(a, b, 2);
  l.ParteEnDos(a, b, 99);
  EXPECT_EQ(a.NPuntos() + b.NPuntos(), 0u);
  // As a split index -1 asks for the middle point, which an empty line does not have.
  CLinea<T> vacia;
  vacia.ParteEnDos(a, b, -1);
  EXPECT_EQ(a.NPuntos(), 0u);
  // Inserting at the front and after the last point are in range.
  EXPECT_NE(l.Inserta(-1, CPunto<T>(0, 0, 0)), nullptr);
  // Index 2, refused above, is valid now because the insertion at the front made the line three
  // points long.
  EXPECT_NE(l.Inserta(2, CPunto<T>(3, 3, 0)), nullptr);
  EXPECT_EQ(Texto(l), "(0,0,0) (1,1,0) (2,2,0) (3,3,0)");
}

TYPED_TEST(LineaGemelos, RestartRing) {
  using T = TypeParam;
  struct Caso {
    std::initializer_list<prueba::Xyz> puntos;
    // Index of the point to start from. The old closing point is dropped and the new start
    // repeated at the end, so the count stays at 5. Index 4 is the closing point, equal to point
    // 0: the call succeeds and the ring reads the same.
    unsigned k;
    bool hecho;
    const char* queda;
  };
  const Caso casos[] = {
      {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 2, true, "(1,1,0) (0,1,0) (0,0,0) (1,0,0) (1,1,0)"},
      {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 4, true, "(0,0,0) (1,0,0) (1,1,0) (0,1,0) (0,0,0)"},
      {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 0, false, "(0,0,0) (1,0,0) (1,1,0) (0,1,0) (0,0,0)"},
      {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 5, false, "(0,0,0) (1,0,0) (1,1,0) (0,1,0) (0,0,0)"},
      {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 2, false, "(0,0,0) (1,0,0) (1,1,0) (0,1,0)"},
  };
  for (const Caso& c : casos) {
    CLinea<T> l = Linea<T>(c.puntos);
    EXPECT_EQ(l.CambiaOrigen(c.k), c.hecho) << c.k;
    EXPECT_EQ(Texto(l), c.queda) << c.k;
  }
}

TYPED_TEST(LineaGemelos, Join) {
  using T = TypeParam;
  struct Caso {
    std::initializer_list<prueba::Xyz> esta, otra;
    bool alFinal;
    const char* queda;
  };
  // The joint point is dropped once when both lines have it with the same height; in the second
  // case z is 0 against 5, so both points stay. An empty line on either side adds nothing.
  const Caso casos[] = {
      {{{0, 0}, {1, 0}, {2, 0}}, {{2, 0}, {3, 0}, {4, 0}}, true,
       "(0,0,0) (1,0,0) (2,0,0) (3,0,0) (4,0,0)"},
      {{{0, 0}, {1, 0}, {2, 0}}, {{2, 0, 5}, {3, 0}, {4, 0}}, true,
       "(0,0,0) (1,0,0) (2,0,0) (2,0,5) (3,0,0) (4,0,0)"},
      {{{2, 0}, {3, 0}}, {{0, 0}, {1, 0}, {2, 0}}, false, "(0,0,0) (1,0,0) (2,0,0) (3,0,0)"},
      {{{5, 5}}, {{0, 0}, {1, 0}}, true, "(5,5,0) (0,0,0) (1,0,0)"},
      {{}, {{0, 0}, {1, 0}}, true, "(0,0,0) (1,0,0)"},
      {{{0, 0}, {1, 0}}, {}, true, "(0,0,0) (1,0,0)"},
  };
  for (const Caso& c : casos) {
    CLinea<T> l = Linea<T>(c.esta, "A");
    const CLinea<T> o = Linea<T>(c.otra, "B");
    l.Une(o, c.alFinal);
    EXPECT_EQ(Texto(l), c.queda);
    EXPECT_EQ(l.GetCodigo(), "A");
    // The box is recomputed on a copy, so that the one Une left in the line can be compared with
    // it.
    CLinea<T> caja(l);
    caja.CalculaMaximas();
    EXPECT_TRUE(caja.Max == l.Max && caja.Min == l.Min) << c.queda;
  }
  // A dropped joint point passes its type on, at either end.
  CLinea<T> a = Linea<T>({{0, 0}, {1, 0}});
  a.Une(Linea<T>({{1, 0, 0, 4}, {2, 0}}), true);
  EXPECT_EQ(a.Punto(1).GetTipo(), 4);
  CLinea<T> b = Linea<T>({{1, 0, 0, 6}, {2, 0}});
  b.Une(Linea<T>({{0, 0}, {1, 0}}), false);
  EXPECT_EQ(b.Punto(1).GetTipo(), 6);
  // A line joined to itself doubles.
  CLinea<T> c = Linea<T>({{0, 0}, {1, 0}});
  // The last point (1,0) differs from the first (0,0), so no joint is dropped; the points being
  // read belong to the line that is growing.
  c.Une(c, true);
  EXPECT_EQ(Texto(c), "(0,0,0) (1,0,0) (0,0,0) (1,0,0)");
}

// A line about to go lends its points when it is the longer: the join gives
// the line, types and box that copying its points gives.
TYPED_TEST(LineaGemelos, JoinTakingTheOtherLinesPointsAsCopyingThem) {
  using T = TypeParam;
  struct Caso {
    std::initializer_list<prueba::Xyz> esta, otra;
  };
  // Each case is joined at both ends, and the lines share a joint point at one end at most.
  // Between them they cover types on both sides, on one side, heights that differ, and another
  // line that is the shorter.
  const Caso casos[] = {
      {{{0, 0}, {1, 0, 0, 3}}, {{1, 0, 0, 5}, {2, 0}, {3, 1}, {4, 1}}},
      {{{0, 0}, {1, 0, 0, 3}}, {{1, 0}, {2, 0}, {3, 1}, {4, 1}}},
      {{{0, 0}, {1, 0}}, {{1, 0, 2, 5}, {2, 0}, {3, 1}}},
      {{{9, 9, 0, 7}, {8, 8}}, {{0, 0}, {1, 0}, {2, 0}, {9, 9, 0, 4}}},
      {{{9, 9}, {8, 8}}, {{0, 0}, {1, 0}, {2, 0}, {9, 9, 0, 4}}},
      {{{9, 9, 0, 7}, {8, 8}}, {{0, 0}, {1, 0}, {2, 0}, {9, 9, 1}}},
      {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{3, 0, 0, 2}, {4, 0}}},
      {{{5, 5}}, {{0, 0}, {1, 0}}},
  };
  for (const Caso& c : casos)
    for (const bool alFinal : {true, false}) {
      CLinea<T> copiando = Linea<T>(c.esta, "A"), tomando = Linea<T>(c.esta, "A");
      const CLinea<T> otra = Linea<T>(c.otra, "B");
      copiando.Une(otra, alFinal);
      // The temporary copy is what may give up its points; otra itself stays whole.
      tomando.Une(CLinea<T>(otra), alFinal);
      SCOPED_TRACE(Texto(copiando) + (alFinal ? " at the end" : " in front"));
      EXPECT_EQ(Texto(tomando), Texto(copiando));
      ASSERT_EQ(tomando.NPuntos(), copiando.NPuntos());
      for (unsigned int k = 0; k < copiando.NPuntos(); ++k)
        EXPECT_EQ(tomando.Punto(k).GetTipo(), copiando.Punto(k).GetTipo()) << k;
      EXPECT_TRUE(tomando.Max == copiando.Max && tomando.Min == copiando.Min);
    }
}

TYPED_TEST(LineaGemelos, CloseAndClosedTest) {
  using T = TypeParam;
  CLinea<T> dos = Linea<T>({{0, 0}, {4, 0}});
  EXPECT_FALSE(dos.EsCerrada());
  EXPECT_TRUE(dos.Cierra());
  EXPECT_TRUE(dos.EsCerrada());
  EXPECT_EQ(dos.NPuntos(), 3u);
  // Both points share x and y and differ in height alone: there is nothing to close, and the line
  // does not count as closed either.
  CLinea<T> iguales = Linea<T>({{1, 1, 0}, {1, 1, 9}});
  EXPECT_FALSE(iguales.Cierra());
  EXPECT_FALSE(iguales.EsCerrada());
  EXPECT_FALSE(Linea<T>({{0, 0}}).Cierra());
}

TYPED_TEST(LineaGemelos, SplitInTwo) {
  using T = TypeParam;
  CLinea<T> l = Linea<T>({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
  l.InsertaAtr(CAtrVexo(3, 7, ""));
  struct Caso {
    // The point at this index ends the first part and starts the second. With -1 it is the middle
    // one, point 2 of five.
    int k;
    const char* primera;
    const char* segunda;
  };
  const Caso casos[] = {
      {-1, "(0,0,0) (1,0,0) (2,0,0)", "(2,0,0) (3,0,0) (4,0,0)"},
      {0, "(0,0,0)", "(0,0,0) (1,0,0) (2,0,0) (3,0,0) (4,0,0)"},
      {4, "(0,0,0) (1,0,0) (2,0,0) (3,0,0) (4,0,0)", "(9,9,0)"},
  };
  for (const Caso& c : casos) {
    CLinea<T> a("A");
    // The point at (9,9) shows whether the second part was written: splitting at the last point
    // leaves it in place, though the attribute still arrives.
    CLinea<T> b = Linea<T>({{9, 9}}, "B");
    l.ParteEnDos(a, b, c.k);
    EXPECT_EQ(Texto(a), c.primera) << c.k;
    EXPECT_EQ(Texto(b), c.segunda) << c.k;
    EXPECT_EQ(a.NAtr(), 1u);
    EXPECT_EQ(b.NAtr(), 1u);
    EXPECT_EQ(a.GetCodigo(), "A");
    EXPECT_EQ(a.Max.x, a.Puntos().back().x);
  }
}

TYPED_TEST(LineaGemelos, CopiesCompareAndUpdate) {
  using T = TypeParam;
  using O = GemeloDe<T>;
  CLinea<T> l = Linea<T>({{1, 2, 3}, {4, 5, 6}}, "7");
  l.InsertaAtr(CAtrVexo(2, 9, "X"));
  CLinea<T> otra(l);
  EXPECT_TRUE(otra == l);
  otra.PunteroAPunto(0)->Tipo(0x55);  // words are not compared
  otra.PunteroAPunto(0)->Num(8);
  EXPECT_TRUE(otra == l);
  otra.SetCodigo("8");
  EXPECT_FALSE(otra == l);
  // Going to the other twin and back loses nothing here because the coordinates are whole numbers.
  const CLinea<O> gemela(l);
  const CLinea<T> vuelta(gemela);
  EXPECT_TRUE(vuelta == l);
  const CLinea<T>& misma = l;  // assigned to itself through another name
  l = misma;
  EXPECT_EQ(l.NPuntos(), 2u);
  // Updating from a pattern code keeps this code; the status is normalised.
  CLinea<T> destino("55");
  CLinea<T> patron = Linea<T>({{0, 0}, {1, 1}}, "5*");
  patron.SetEstado('x');
  destino.Actualiza(patron, 1.0);
  EXPECT_EQ(destino.GetCodigo(), "55");
  EXPECT_EQ(destino.GetEstado(), ' ');
  EXPECT_EQ(Texto(destino), "(0,0,0) (1,1,0)");
}

TEST(Linea, UpdateBetweenTwinsScales) {
  CLinea<double> d = prueba::Linea<double>({{1.234, -2.005, 3.0}});
  d.PunteroAPunto(0)->Num(4);
  CLinea<int> i("0");
  i.Actualiza(d, 100.0);
  EXPECT_EQ(prueba::Texto(i), "(123,-201,300)");  // x100, half away from zero
  EXPECT_EQ(i.Punto(0).Num(), 4);
  EXPECT_EQ(i.Max.y, -201);
  CLinea<double> vuelta("0");
  // Towards double the same factor divides: 123 / 100 gives 1.23, the third decimal of 1.234 being
  // lost in the rounding before.
  vuelta.Actualiza(i, 100.0);
  EXPECT_DOUBLE_EQ(vuelta.Punto(0).x, 1.23);
  // Converting without a scale rounds half away from zero.
  const CLinea<int> r(prueba::Linea<double>({{2.5, -2.5, 0.49}}));
  EXPECT_EQ(prueba::Texto(r), "(3,-3,0)");
  CLinea<int> e = prueba::Linea<int>({{10, -10, 3}});
  // 10 and -10 by 0.25 give 2.5 and -2.5, rounded to 3 and -3; z has its own factor, 3 x 2 = 6.
  e.Escalar(0.25, 0.25, 2);
  EXPECT_EQ(prueba::Texto(e), "(3,-3,6)");
}

TEST(Linea, SwapBetweenTwins) {
  CLinea<int> a = prueba::Linea<int>({{1, 1}, {2, 2}}, "A");
  CLinea<double> b = prueba::Linea<double>({{0.4, 0.6}, {7.5, 8}}, "B");
  // Code, points and box all change sides, and the values rounded are those entering the int line:
  // 0.4 to 0, 0.6 to 1, 7.5 to 8.
  a.swap(b);
  EXPECT_EQ(a.GetCodigo(), "B");
  EXPECT_EQ(prueba::Texto(a), "(0,1,0) (8,8,0)");
  EXPECT_EQ(b.GetCodigo(), "A");
  EXPECT_EQ(prueba::Texto(b), "(1,1,0) (2,2,0)");
  EXPECT_EQ(b.Max.x, 2.0);
}

TEST(Linea, SearchPoints) {
  const CLinea<int> l = prueba::Linea<int>({{0, 0}, {5, 5, 1}, {10, 10}, {5, 5, 2}});
  CMaximas<int> caja;
  caja.Nuevo(CCoor3D<int>(4, 4, 0));
  caja.Nuevo(CCoor3D<int>(10, 10, 0));
  // The 99 already in the vector shows that found indexes are appended. The box is tested in plan
  // with its edges included: points at z 1 and 2 match a box at z 0, and (10,10) lies on its
  // corner.
  std::vector<unsigned> encontrados{99};
  l.BuscaPunto(caja, encontrados);
  EXPECT_EQ(encontrados, (std::vector<unsigned>{99, 1, 2, 3}));
  // The number is the index to search from, itself included; starting past the last point gives
  // -1.
  EXPECT_EQ(l.BuscaPunto(caja, 2u), 2);
  EXPECT_EQ(l.BuscaPunto(caja, 4u), -1);
  EXPECT_EQ(l.BuscaPunto(CPunto<int>(5, 5, 2), true), 3);
  EXPECT_EQ(l.BuscaPunto(CPunto<int>(5, 5, 2), false), 1);
  EXPECT_EQ(l.BuscaPunto(CPunto<int>(5, 6, 2), false), -1);
}

TEST(Linea, DoubleTwinComparesWithinTheTolerance) {
  CLinea<double> l = prueba::Linea<double>({{0, 0}, {1, 0}, {1, 1}});
  // An offset of 1e-7 in both x and y still closes the ring, while 2e-7 in x alone, below, does
  // not.
  l << CPunto<double>(1e-7, -1e-7, 0);
  EXPECT_TRUE(l.EsCerrada());
  CLinea<double> m = prueba::Linea<double>({{0, 0}, {1, 0}, {1, 1}});
  m << CPunto<double>(2e-7, 0, 0);
  EXPECT_FALSE(m.EsCerrada());
  CLinea<double> d = prueba::Linea<double>({{0, 0}, {5e-8, 0}, {1, 0}});
  d.BorraPuntosDobles(false);
  EXPECT_EQ(d.NPuntos(), 2u);
}

TEST(Linea, LengthAndArea) {
  const CLinea<int> anillo = prueba::Linea<int>({{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}});
  EXPECT_DOUBLE_EQ(anillo.Area(1, false, true), 1.0);  // clockwise is positive
  CLinea<int> contrario(anillo);
  contrario.Voltea();
  EXPECT_DOUBLE_EQ(contrario.Area(1, false, true), -1.0);
  EXPECT_DOUBLE_EQ(contrario.Area(), 1.0);
  // The area is divided by the scale squared: 1 / 100^2 = 1e-4. A scale as near to 1 as 1.00000005
  // counts as 1, otherwise the next result would be about 0.9999999.
  EXPECT_DOUBLE_EQ(anillo.Area(100, false, false), 1e-4);
  EXPECT_DOUBLE_EQ(anillo.Area(1.00000005, false, false), 1.0);
  const CLinea<int> abierta = prueba::Linea<int>({{0, 0}, {0, 2}, {2, 2}});
  EXPECT_EQ(abierta.Area(), 0.0);
  // The second argument closes an open line for the calculation: the triangle of legs 2 and 2 has
  // area 2, where the plain call gives 0.
  EXPECT_DOUBLE_EQ(abierta.Area(1, true, false), 2.0);
  EXPECT_EQ(prueba::Linea<int>({{0, 0}, {3, 4}}).Area(1, true, false), 0.0);
  EXPECT_DOUBLE_EQ(anillo.Distancia(), 4.0);
  // The last two arguments are the first and last point of the stretch; on a ring, equal ones mean
  // the whole turn.
  EXPECT_DOUBLE_EQ(anillo.Distancia(1, false, 2, 2), 4.0);
  EXPECT_DOUBLE_EQ(anillo.Distancia(1, false, 3, 1), 2.0);  // wraps past the end
  // An open line does not wrap: with the start after the end the result is the whole length, 2 +
  // 2.
  EXPECT_DOUBLE_EQ(abierta.Distancia(1, false, 2, 1), 4.0);
  EXPECT_DOUBLE_EQ(abierta.Distancia(2, false, 0, 1), 1.0);
  const CLinea<int> sube = prueba::Linea<int>({{0, 0, 0}, {0, 0, 7}});
  // A vertical segment has no length in plan; the second argument set to true brings the height
  // in.
  EXPECT_EQ(sube.Distancia(), 0.0);
  EXPECT_DOUBLE_EQ(sube.Distancia(1, true), 7.0);
}
