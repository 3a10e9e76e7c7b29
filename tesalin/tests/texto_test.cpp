/*
 * Checks a text entity in whole and real coordinates: the outline it covers, the point it is drawn
 * from, its point count, and how values pass between the two coordinate types. Many cases share
 * one text placed at (100, 200, 5), so the expected numbers follow from its width. A full
 * character is as wide as the height over 1.5, so five of height 9 take 5 * 9 / 1.5 = 30. Angles
 * are in hundredths of a degree.
 */
#include "texto.h"

#include <gtest/gtest.h>

#include "ayuda_ficheros.h"
#include "ayuda_geometria.h"
#include "ayuda_lineas.h"

using namespace Nodera;

namespace {

template <class T>
CTexto<T> Texto(const std::string& s, T altura, T inclinacion = 0, T orientacion = 0) {
  return CTexto<T>(CCoor3D<T>(100, 200, 5, 3), s, "T1", altura, inclinacion, orientacion,
                   CTexto<T>::Principio, CTexto<T>::Base);
}

}  // namespace

TEST(Texto, OutlineAndLength) {
  struct Caso {
    std::string texto;
    int altura, inclinacion;
    const char* contorno;
  };
  // A slant of 4500 shifts the top edge by the height, 9, since the tangent of 45 degrees is 1.
  // "little" spans 233, that is 3.5 full widths of 100 / 1.5 with the fraction dropped. An empty
  // text keeps five points with no width, while a height of 0 leaves only four, all equal.
  const Caso casos[] = {
      {"AAAAA", 9, 0, "(100,200,5) (130,200,5) (130,209,5) (100,209,5) (100,200,5)"},
      {"AAAAA", 9, 4500, "(100,200,5) (130,200,5) (139,209,5) (109,209,5) (100,200,5)"},
      {"little", 100, 0, "(100,200,5) (333,200,5) (333,300,5) (100,300,5) (100,200,5)"},
      {"AAAAAAAAAA", 100, 0, "(100,200,5) (766,200,5) (766,300,5) (100,300,5) (100,200,5)"},
      {"", 9, 0, "(100,200,5) (100,200,5) (100,209,5) (100,209,5) (100,200,5)"},
      {"AAAAA", 0, 0, "(100,200,5) (100,200,5) (100,200,5) (100,200,5)"},
  };
  for (const Caso& c : casos) {
    const CTexto<int> t = Texto<int>(c.texto, c.altura, c.inclinacion);
    const CLinea<int> l = t.Limites(true);
    EXPECT_EQ(prueba::Texto(l), c.contorno) << c.texto;
    // Corners 0 and 2 carry the 3 given with the insertion point; corner 1 carries 0.
    EXPECT_EQ(l.Punto(0).Num(), 3);
    EXPECT_EQ(l.Punto(1).Num(), 0);
    EXPECT_EQ(l.Punto(2).Num(), 3);
    EXPECT_EQ(t.Min.x, l.Min.x);
    EXPECT_EQ(t.Max.y, l.Max.y);
  }
  // Without narrow characters "little" is 6 full characters: 400.
  EXPECT_EQ(Texto<int>("little", 100).Limites(false).Punto(1).x, 500);
  const CLinea<double> d = Texto<double>("AAAAAAAAAA", 100.0).Limites(true);
  EXPECT_NEAR(d.Punto(1).x, 100 + 1000 / 1.5, 1e-9);
}

TEST(Texto, PointCountsAndAccess) {
  struct Caso {
    int caracteres;
    unsigned enteros, dobles;
  };
  // The counts fit 2 + n / 12 for int and 2 + n / 24 for double, in whole division: 24 characters
  // give 4 and 3.
  for (const Caso& c : {Caso{0, 2, 2}, Caso{11, 2, 2}, Caso{12, 3, 2}, Caso{24, 4, 3}}) {
    EXPECT_EQ(Texto<int>(std::string(c.caracteres, 'x'), 9).NPuntos(), c.enteros);
    EXPECT_EQ(Texto<double>(std::string(c.caracteres, 'x'), 9.0).NPuntos(), c.dobles);
  }
  const CTexto<int> t = Texto<int>("AAAAA", 9);
  EXPECT_EQ(&t.Punto(5), &t.Punto(0));
  EXPECT_EQ(t.Punto(5).x, 100);
  EXPECT_EQ(prueba::Bytes([&](CFile* f) {
              t.Write(f, 100, 0, BinarioEntero, 1, nullptr, nullptr, nullptr, nullptr);
            }),
            "");
}

TEST(Texto, OrientationFlipAndPlacing) {
  CTexto<int> t = Texto<int>("AAAAA", 9);
  // Orientations wrap into one turn: -100 becomes 36000 - 100, and two full turns become 0.
  t.SetOrientacion(-100);
  EXPECT_EQ(t.GetOrientacion(), 35900);
  t.SetOrientacion(72000);
  EXPECT_EQ(t.GetOrientacion(), 0);
  // Half a turn alone would swing the text off its box, so the drawing point also moves to the
  // opposite corner, (100 + 30, 200 + 9).
  t.Voltea();
  EXPECT_EQ(t.GetOrientacion(), 18000);
  prueba::Expect3D(t.PuntoPintar(), 130, 209, 5);
  t.Voltea();
  EXPECT_EQ(t.GetOrientacion(), 0);
  prueba::Expect3D(t.PuntoPintar(), 100, 200, 5);
  EXPECT_EQ(t.PuntoPintar().Tipo(), 0x1000);

  const CTexto<int> centrado(CCoor3D<int>(0, 0, 0, 4), "AAAAA", "X", 9, 0, 0, CTexto<int>::Medio,
                             CTexto<int>::MitadAltura);
  // Half of the height 9 is 4 in whole units; the double case below keeps 4.5.
  prueba::Expect3D(centrado.PuntoPintar(), -15, -4, 0);
  EXPECT_EQ(centrado.PuntoPintar().Num(), 0);
  const CTexto<int> fin(CCoor3D<int>(0, 0, 0, 4), "AAAAA", "", 9, 0, 9000, CTexto<int>::Fin,
                        CTexto<int>::Arriba);
  // The offset for end and top, (-30, -9), turned by 90 degrees becomes (9, -30).
  prueba::Expect3D(fin.PuntoPintar(), 9, -30, 0);
  EXPECT_EQ(fin.GetCodigo(), "nuevo");
  const CTexto<double> doble(CCoor3D<double>(0, 0, 0), "AAAAA", "X", 9.0, 0, 0,
                             CTexto<double>::Medio, CTexto<double>::MitadAltura);
  prueba::Expect3D(doble.PuntoPintar(), -15, -4.5, 0);
}

TEST(Texto, CursorEqualityAndUpdate) {
  const CTexto<int> t = Texto<int>("AAAAA", 9);  // box x 100-130, y 200-209
  // The box edge counts as inside: a line from its corner (130, 209) touches, one starting a unit
  // further right does not.
  const CLinea<int> toca = prueba::Linea<int>({{130, 209}, {140, 220}});
  const CLinea<int> lejos = prueba::Linea<int>({{131, 209}, {140, 220}});
  EXPECT_TRUE(t.DentroCursor(&toca));
  EXPECT_FALSE(t.DentroCursor(&lejos));

  CTexto<int> otro(t);
  EXPECT_TRUE(otro == t);
  otro.SetPunto(CPunto<int>(100, 200, 6, 3));
  EXPECT_FALSE(otro == t);

  CTexto<double> real("R*");
  real.SetPunto(CPunto<double>(1.006, 2.0, 0.5));
  real.SetTexto("abc");
  real.SetAltura(2.5);
  real.SetOrientacion(4500.9);
  CTexto<int> entero("77");
  // From real to whole the factor multiplies. Coordinates round, 1.006 to 101, but the orientation
  // drops its fraction, 4500.9 to 4500.
  entero.Actualiza(real, 100.0);
  EXPECT_EQ(entero.GetCodigo(), "77");  // a pattern code is not taken
  prueba::Expect3D(entero.PuntoPintar(), 101, 200, 50);
  EXPECT_EQ(entero.GetAltura(), 250);
  EXPECT_EQ(entero.GetOrientacion(), 4500);
  EXPECT_EQ(entero.Texto(), "abc");
  CTexto<double> vuelta("9");
  vuelta.Actualiza(entero, 100.0);
  // From whole to real the factor divides, and what rounding lost stays lost: x returns as 1.01,
  // not 1.006.
  EXPECT_DOUBLE_EQ(vuelta.GetAltura(), 2.5);
  EXPECT_DOUBLE_EQ(vuelta.PuntoPintar().x, 1.01);

  CTexto<int> a = Texto<int>("uno", 9);
  CTexto<double> b("B");
  b.SetTexto("dos");
  b.SetPunto(CPunto<double>(1.5, 2.4, 0));
  // Swapping across types applies no scale, only rounding: 1.5 and 2.4 both become 2. Code and
  // extents move along with the text.
  a.swap(b);
  EXPECT_EQ(a.Texto(), "dos");
  prueba::Expect3D(a.PuntoPintar(), 2, 2, 0);
  EXPECT_EQ(b.Texto(), "uno");
  EXPECT_EQ(b.GetCodigo(), "T1");
  EXPECT_DOUBLE_EQ(b.Min.x, 100);
}
