#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ayuda_lineas.h"
#include "dibujo.h"

using namespace Nodera;
using prueba::Linea;
using prueba::Texto;

TEST(DibujoBusqueda, FindsAndRestoresDirection) {
  CDibujo<int> d;
  d.Inserta(Linea<int>({{0, 0}, {5, 5}, {9, 0}}, "A"));
  d.Inserta(Linea<int>({{0, 0}, {5, 6}, {9, 0}}, "B"));
  d.Inserta(CTexto<int>(CCoor3D<int>(1, 1, 0), "rio", "T", 9, 0, 0, CTexto<int>::Principio, CTexto<int>::Base));
  // A reversed copy is found and leaves the stored line reversed.
  EXPECT_EQ(d.Busca(Linea<int>({{9, 0}, {5, 5}, {0, 0}}, "A*"), false), 0);
  EXPECT_EQ(Texto(static_cast<const CLinea<int>&>(*d[0])), "(9,0,0) (5,5,0) (0,0,0)");
  // A reversal that does not lead to a match is undone.
  EXPECT_EQ(d.Busca(Linea<int>({{9, 0}, {5, 7}, {0, 0}}, "*"), false), -1);
  EXPECT_EQ(Texto(static_cast<const CLinea<int>&>(*d[1])), "(0,0,0) (5,6,0) (9,0,0)");
  EXPECT_EQ(d.Busca(Linea<int>({{0, 0}, {5, 6}, {9, 0}}, "C"), false), -1);
  EXPECT_EQ(d.Busca(CTexto<int>(CCoor3D<int>(7, 7, 0), "rio", "T", 9, 0, 0, CTexto<int>::Principio, CTexto<int>::Base), false), 2);
  EXPECT_EQ(d.Busca(CLinea<int>("A"), false), -1);
  d.Sort(2, true);
  EXPECT_EQ(d.Busca(Linea<int>({{0, 0}, {5, 6}, {9, 0}}, "B"), true), 1);
  EXPECT_EQ(d.HayOrden(), 1u);
}

TEST(DibujoBusqueda, Duplicates) {
  struct Caso {
    bool ambas;
    std::vector<std::vector<prueba::Xyz>> lineas;
    unsigned quedan;
  };
  const std::vector<prueba::Xyz> a{{0, 0, 1}, {1, 1}, {2, 0}};
  const std::vector<prueba::Xyz> a_alto{{0, 0, 9}, {1, 1, 9}, {2, 0, 9}};
  const std::vector<prueba::Xyz> a_rev{{2, 0}, {1, 1}, {0, 0}};
  // Ends differing in x and in y: a first point is matched with the other's
  // first or last point in both coordinates.
  const std::vector<prueba::Xyz> b{{0, 0}, {1, 1}, {2, 3}};
  const std::vector<prueba::Xyz> b_rev{{2, 3}, {1, 1}, {0, 0}};
  const Caso casos[] = {
      {false, {a, a, a}, 1}, {true, {a, a, a}, 1}, {true, {a, a_rev, a_rev}, 0},
      {false, {a, a_alto}, 1}, {false, {a, {{0, 0}, {1, 2}, {2, 0}}}, 2},
      {false, {b, b}, 1}, {false, {b, b_rev}, 1}, {false, {b, {{2, 3}, {1, 2}, {0, 0}}}, 2},
  };
  for (const Caso& c : casos) {
    CDibujo<int> d;
    for (const auto& l : c.lineas) {
      CLinea<int> linea("A");
      for (const auto& p : l) linea << CPunto<int>(int(p.x), int(p.y), int(p.z));
      d.Inserta(linea);
    }
    EXPECT_EQ(d.BuscaDuplicadas(c.ambas), 1);
    EXPECT_EQ(d.CantidadTotal(), c.quedan) << c.ambas << " " << c.lineas.size();
  }
  // A line without points (stored by Modifica) is skipped.
  CDibujo<int> vacias;
  for (int i = 0; i < 4; ++i) vacias.Inserta(Linea<int>({{0, 0}, {1, 1}}));
  vacias.Modifica(0, CLinea<int>("100"));
  vacias.Modifica(2, CLinea<int>("100"));
  EXPECT_EQ(vacias.BuscaDuplicadas(false), 1);
  ASSERT_EQ(vacias.CantidadTotal(), 1u);  // the compression drops the empty ones
  EXPECT_EQ(vacias[0]->NPuntos(), 2u);
  // A single entity: nothing happens, not even a compression.
  CDibujo<int> una;
  CLinea<int> borrada = Linea<int>({{0, 0}, {1, 1}});
  borrada.SetEstado(' ');
  una.Inserta(borrada);
  una.BuscaDuplicadas(true);
  EXPECT_EQ(una.CantidadTotal(), 1u);
  // Texts: same insertion point and string, codes aside.
  CDibujo<int> t;
  t.Inserta(CTexto<int>(CCoor3D<int>(1, 1, 0), "x", "T1", 9, 0, 0, CTexto<int>::Principio, CTexto<int>::Base));
  t.Inserta(CTexto<int>(CCoor3D<int>(1, 1, 0), "x", "T2", 9, 0, 0, CTexto<int>::Principio, CTexto<int>::Base));
  t.BorraDuplicadas(true, false);
  EXPECT_EQ(t.CantidadTotal(), 1u);
}

TEST(DibujoBusqueda, FreeEnds) {
  CDibujo<int> d;
  d.Inserta(Linea<int>({{0, 0}, {5, 5}}));
  d.Inserta(Linea<int>({{5, 5, 3}, {9, 0}}));
  d.Inserta(Linea<int>({{20, 20}, {30, 20}, {20, 30}, {20, 20}}));
  std::vector<CPunto<int>> extremos{CPunto<int>(-1, -1, -1)};
  d.DameExtremos(extremos);
  ASSERT_EQ(extremos.size(), 3u);
  EXPECT_EQ(extremos[1].x, 0);
  EXPECT_EQ(extremos[2].x, 9);

  // The double twin groups ends exactly, as the removal of dangling lines
  // does: ends 5e-8 apart are both free.
  CDibujo<double> casi;
  casi.Inserta(Linea<double>({{0, 0}, {5, 5}}));
  casi.Inserta(Linea<double>({{5 + 5e-8, 5}, {9, 0}}));
  std::vector<CPunto<double>> libres;
  casi.DameExtremos(libres);
  EXPECT_EQ(libres.size(), 4u);
  casi.BorraLineasNoConexas();
  EXPECT_EQ(casi[0]->GetEstado(), ' ');
  EXPECT_EQ(casi[1]->GetEstado(), ' ');
}
