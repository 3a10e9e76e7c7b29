#include <gtest/gtest.h>

#include "ayuda_geometria.h"
#include "ayuda_lineas.h"
#include "linea.h"

using namespace Nodera;
using prueba::ConAtr;
using prueba::Linea;
using prueba::Texto;

template <class T>
class PuntosDeCorteGemelos : public ::testing::Test {};
TYPED_TEST_SUITE(PuntosDeCorteGemelos, prueba::Gemelos);

// This line at height 100 along x, the other at 110 along y, crossing at
// (cx, 5); by the mode and the links, one of them takes a vertex there.
TYPED_TEST(PuntosDeCorteGemelos, ModesAndLinks) {
  using T = TypeParam;
  struct Caso {
    const char* que;
    int atrEste, atrOtra;  // 0: no link
    int modo;
    T umbral;
    double cx, periodo;
    const char* este;
    const char* otra;
  };
  const Caso casos[] = {
      {"record only", 5, 9, 0, T(100), 4, 1, "(0,5,100) (10,5,100)", "(4,0,110) (4,10,110)"},
      {"mode 2, the other yields", 5, 9, 2, T(0), 4, 1, "(0,5,100) (10,5,100)",
       "(4,0,110) (4,5,100) (4,10,110)"},
      {"mode 2, equal links: the other yields", 5, 5, 2, T(0), 4, 1, "(0,5,100) (10,5,100)",
       "(4,0,110) (4,5,100) (4,10,110)"},
      {"mode 2, this line yields", 9, 5, 2, T(0), 4, 1, "(0,5,100) (4,5,110) (10,5,100)",
       "(4,0,110) (4,10,110)"},
      {"only this line has links", 9, 0, 2, T(0), 4, 1, "(0,5,100) (10,5,100)",
       "(4,0,110) (4,5,100) (4,10,110)"},
      {"only the other has links", 0, 9, 2, T(0), 4, 1, "(0,5,100) (4,5,110) (10,5,100)",
       "(4,0,110) (4,10,110)"},
      {"no links", 0, 0, 2, T(0), 4, 1, "(0,5,100) (10,5,100)", "(4,0,110) (4,10,110)"},
      {"mode 1, difference equal to the threshold", 5, 9, 1, T(10), 4, 1, "(0,5,100) (10,5,100)",
       "(4,0,110) (4,10,110)"},
      {"mode 1, difference below", 5, 9, 1, T(11), 4, 1, "(0,5,100) (10,5,100)",
       "(4,0,110) (4,5,100) (4,10,110)"},
      {"mode 3, difference below the threshold", 5, 9, 3, T(20), 4, 1, "(0,5,100) (10,5,100)",
       "(4,0,110) (4,10,110)"},
      {"mode 4", 5, 9, 4, T(0), 4, 1, "(0,5,100) (10,5,100)", "(4,0,110) (4,10,110)"},
      // Modes 1 and 2 do not use the period; mode 3 without one only records.
      {"mode 2, a period of 0", 5, 9, 2, T(0), 4, 0, "(0,5,100) (10,5,100)",
       "(4,0,110) (4,5,100) (4,10,110)"},
      {"mode 1, a negative period", 5, 9, 1, T(11), 4, -1, "(0,5,100) (10,5,100)",
       "(4,0,110) (4,5,100) (4,10,110)"},
      {"mode 3, a period of 0", 5, 9, 3, T(10), 4, 0, "(0,5,100) (10,5,100)",
       "(4,0,110) (4,10,110)"},
      {"mode 3, a negative period", 5, 9, 3, T(10), 4, -1, "(0,5,100) (10,5,100)",
       "(4,0,110) (4,10,110)"},
  };
  for (const Caso& c : casos) {
    CLinea<T> este = Linea<T>({{0, 5, 100}, {10, 5, 100}});
    CLinea<T> otra = Linea<T>({{c.cx, 0, 110}, {c.cx, 10, 110}});
    if (c.atrEste) este = ConAtr(este, c.atrEste);
    if (c.atrOtra) otra = ConAtr(otra, c.atrOtra);
    std::vector<CPunto<T>> puntos;
    std::vector<T> diferencias;
    EXPECT_EQ(este.PuntosDeCorte(otra, puntos, c.periodo, &diferencias, c.umbral, c.modo), 1) << c.que;
    ASSERT_EQ(puntos.size(), 1u) << c.que;
    prueba::Expect3D(puntos[0], c.cx, 5, 100, c.que);
    ASSERT_EQ(diferencias.size(), 1u);
    EXPECT_EQ(diferencias[0], T(10));
    EXPECT_EQ(Texto(este), c.este) << c.que;
    EXPECT_EQ(Texto(otra), c.otra) << c.que;
  }
}

// Mode 3: the yielding line keeps its side, moved by the spread of x in the
// period (0 at the middle, the threshold at the ends).
TEST(PuntosDeCorte, SpreadOfModeThree) {
  struct Caso {
    double cx, esperado;
  };
  for (const Caso& c : {Caso{2.5, 100}, Caso{2.25, 101}, Caso{2.75, 101}, Caso{3.0, 101.96}}) {
    CLinea<double> este = ConAtr(Linea<double>({{0, 5, 100}, {10, 5, 100}}), 1);
    CLinea<double> otra = ConAtr(Linea<double>({{c.cx, 0, 110}, {c.cx, 10, 110}}), 2);
    std::vector<CPunto<double>> puntos;
    este.PuntosDeCorte(otra, puntos, 1.0, nullptr, 2.0, 3);
    ASSERT_EQ(otra.NPuntos(), 3u) << c.cx;
    EXPECT_NEAR(otra.Punto(1).z, c.esperado, 1e-9) << c.cx;
  }
  // The int twin truncates the spread.
  CLinea<int> este = ConAtr(Linea<int>({{0, 5, 100}, {10, 5, 100}}), 1);
  CLinea<int> otra = ConAtr(Linea<int>({{3, 0, 110}, {3, 10, 110}}), 2);
  std::vector<CPunto<int>> puntos;
  este.PuntosDeCorte(otra, puntos, 1.0, nullptr, 2, 3);
  EXPECT_EQ(otra.Punto(1).z, 101);
}

TYPED_TEST(PuntosDeCorteGemelos, ManySegments) {
  using T = TypeParam;
  // A zigzag crossed by a horizontal line four times, in both halves: the
  // zigzag (whose link yields) takes the line's height at each crossing.
  CLinea<T> zig = ConAtr(Linea<T>({{0, 0, 50}, {10, 10, 50}, {20, 0, 50}, {30, 10, 50}, {40, 0, 50}}), 9);
  CLinea<T> recta = ConAtr(Linea<T>({{-5, 5, 20}, {45, 5, 20}}), 1);
  std::vector<CPunto<T>> puntos;
  EXPECT_EQ(recta.PuntosDeCorte(zig, puntos, 1.0, nullptr, T(0), 2), 1);
  ASSERT_EQ(puntos.size(), 4u);
  EXPECT_EQ(Texto(zig), "(0,0,50) (5,5,20) (10,10,50) (15,5,20) (20,0,50) (25,5,20) (30,10,50) (35,5,20) (40,0,50)");
  EXPECT_EQ(recta.NPuntos(), 2u);
  // Lines apart or too short: 0 and nothing recorded.
  std::vector<CPunto<T>> nada;
  CLinea<T> lejos = Linea<T>({{100, 100}, {110, 110}});
  EXPECT_EQ(recta.PuntosDeCorte(lejos, nada, 1.0, nullptr, T(0), 2), 0);
  CLinea<T> uno = Linea<T>({{0, 5}});
  EXPECT_EQ(recta.PuntosDeCorte(uno, nada, 1.0, nullptr, T(0), 2), 0);
  EXPECT_TRUE(nada.empty());
}
