/*
 * Exercises two clean-up passes over drawings of integer lines and reads the verdict from the
 * status of each survivor, '=' for live and a blank for deleted. The duplicate pass removes
 * entities, so counts and indices change after it. The connection pass only marks them, so the
 * original indices stay valid.
 */
#include <gtest/gtest.h>

#include "ayuda_lineas.h"
#include "dibujo.h"

using namespace Nodera;
using prueba::Linea;

TEST(DibujoRed, KeepsOnlyDuplicatedLines) {
  CDibujo<int> d;
  // The lines differ only in the z of their first point, yet count as duplicates; two of the three
  // remain.
  for (int i = 0; i < 3; ++i) d.Inserta(Linea<int>({{0, 0, double(i)}, {5, 5}}, "A"));
  d.Inserta(Linea<int>({{5, 5}, {0, 0}}, "B"));  // another code
  d.Inserta(CTexto<int>(CCoor3D<int>(0, 0, 0), "t", "T", 9, 0, 0, CTexto<int>::Principio, CTexto<int>::Base));
  EXPECT_EQ(d.BorraLineasNoDuplicadas(), 1);
  ASSERT_EQ(d.CantidadTotal(), 2u);
  EXPECT_EQ(d[0]->GetCodigo(), "A");
  EXPECT_EQ(d[1]->GetCodigo(), "A");
  EXPECT_EQ(d[0]->GetEstado(), '=');
  EXPECT_EQ(d[1]->GetEstado(), '=');
  CDibujo<int> sin;
  sin.Inserta(Linea<int>({{0, 0}, {5, 5}}));
  sin.Inserta(Linea<int>({{0, 0}, {5, 6}}));
  sin.BorraLineasNoDuplicadas();
  EXPECT_EQ(sin.CantidadTotal(), 0u);
}

TEST(DibujoRed, DanglingLines) {
  // An open chain falls whole, even its middle line, which touches a neighbour at both ends.
  CDibujo<int> cadena;
  cadena.Inserta(Linea<int>({{0, 0}, {1, 0}}));
  cadena.Inserta(Linea<int>({{1, 0}, {2, 0}}));
  cadena.Inserta(Linea<int>({{2, 0}, {3, 0}}));
  cadena.BorraLineasNoConexas();
  for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(cadena[i]->GetEstado(), ' ');
  CDibujo<int> triangulo;
  triangulo.Inserta(Linea<int>({{0, 0}, {10, 0}}));
  triangulo.Inserta(Linea<int>({{10, 0}, {5, 5}}));
  triangulo.Inserta(Linea<int>({{5, 5}, {0, 0}}));
  triangulo.Inserta(Linea<int>({{10, 0}, {20, 0}}));  // dangling, its free end the greatest x
  triangulo.BorraLineasNoConexas();
  for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(triangulo[i]->GetEstado(), '=');
  EXPECT_EQ(triangulo[3]->GetEstado(), ' ');
}
