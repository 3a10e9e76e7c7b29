/*
 * Cuts lines and texts with closed rings and checks what is kept inside or outside. CortaConLimite
 * takes one ring or a drawing of rings, while CortaConCodigosDeLimite tells exterior from interior
 * rings by their codes. Both append their pieces to the drawing they are called on, so most checks
 * start from an empty one and compare its content as text, where the order of the pieces matters.
 * The last test compares kept lengths with GEOS on random data.
 */
#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ayuda_geometria.h"
#include "ayuda_lineas.h"
#include "dibujo.h"

using namespace Nodera;
using prueba::Linea;
using prueba::Texto;

namespace {

// The first corner is repeated as the fifth vertex, since only a closed line acts as a limit.
template <class T>
CLinea<T> Cuadro(double x0, double y0, double x1, double y1, const std::string& codigo = "L") {
  return Linea<T>({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}, codigo);
}

// A text adds its separator but no points, so a text after two lines shows as a trailing " | ".
// Nothing shows for a text that comes first, which is why tests with texts also check counts or
// EsTexto.
template <class T>
std::string Lineas(const CDibujo<T>& d) {
  std::string s;
  for (unsigned i = 0; i < d.CantidadTotal(); ++i) {
    if (!s.empty()) s += " | ";
    if (d[i]->EsGrafico()) s += Texto(static_cast<const CLinea<T>&>(*d[i]));
  }
  return s;
}

template <class T>
CTexto<T> Rotulo(double x, double y) {
  return CTexto<T>(CCoor3D<T>(T(x), T(y), 0), "t", "T", 9, 0, 0, CTexto<T>::Principio, CTexto<T>::Base);
}

}  // namespace

template <class T>
class LimitesGemelos : public ::testing::Test {};
// Each test body runs once for every number type in the list against the same expected strings, so
// the crossings in these tests fall on whole coordinates.
TYPED_TEST_SUITE(LimitesGemelos, prueba::Gemelos);

TYPED_TEST(LimitesGemelos, LinesAgainstASquare) {
  using T = TypeParam;
  const CLinea<T> anillo = Cuadro<T>(0, 0, 10, 10);
  struct Caso {
    const char* que;
    CLinea<T> linea;
    bool dentro, borde;
    const char* esperado;
  };
  // Heights are interpolated at a crossing: from (5,5,0) to (15,5,10) the edge x = 10 is halfway,
  // so z is 5. A stretch along an edge follows the boundary flag alone, kept on both sides when it
  // is true and dropped on both when false. A line that only touches a vertex leaves no one-point
  // piece inside, while a real point feature on the boundary counts as inside.
  const Caso casos[] = {
      {"crossing once, inside", Linea<T>({{5, 5, 0}, {15, 5, 10}}), true, true, "(5,5,0) (10,5,5)"},
      {"crossing once, outside", Linea<T>({{5, 5, 0}, {15, 5, 10}}), false, true, "(10,5,5) (15,5,10)"},
      {"through, inside", Linea<T>({{-5, 4}, {15, 4}}), true, false, "(0,4,0) (10,4,0)"},
      {"through, outside", Linea<T>({{-5, 4}, {15, 4}}), false, false,
       "(-5,4,0) (0,4,0) | (10,4,0) (15,4,0)"},
      {"along an edge, inside, boundary kept", Linea<T>({{-5, 0}, {0, 0}, {10, 0}, {15, 0}}), true, true,
       "(0,0,0) (10,0,0)"},
      {"along an edge, inside, boundary dropped", Linea<T>({{-5, 0}, {0, 0}, {10, 0}, {15, 0}}), true, false,
       ""},
      {"along an edge, outside, boundary kept", Linea<T>({{-5, 0}, {0, 0}, {10, 0}, {15, 0}}), false, true,
       "(-5,0,0) (0,0,0) (10,0,0) (15,0,0)"},
      {"along an edge, outside, boundary dropped", Linea<T>({{-5, 0}, {0, 0}, {10, 0}, {15, 0}}), false,
       false, "(-5,0,0) (0,0,0) | (10,0,0) (15,0,0)"},
      {"touching a vertex from outside", Linea<T>({{-5, 15}, {0, 10}, {-5, 5}}), true, true, ""},
      {"a chord between two boundary points", Linea<T>({{0, 5}, {10, 5}}), true, false, "(0,5,0) (10,5,0)"},
      {"a chord, outside", Linea<T>({{0, 5}, {10, 5}}), false, true, ""},
      {"point feature on the boundary, inside", Linea<T>({{10, 3, 7}}), true, true, "(10,3,7)"},
      {"point feature on the boundary, outside", Linea<T>({{10, 3, 7}}), false, true, ""},
      {"point feature outside, outside", Linea<T>({{20, 3}}), false, true, "(20,3,0)"},
      {"beyond the box, inside", Linea<T>({{20, 20}, {30, 30}}), true, true, ""},
      {"beyond the box, outside", Linea<T>({{20, 20}, {30, 25}, {30, 30}}), false, true,
       "(20,20,0) (30,25,0) (30,30,0)"},
  };
  for (const Caso& c : casos) {
    CDibujo<T> r;
    r.CortaConLimite(anillo, c.linea, c.dentro, c.borde);
    EXPECT_EQ(Lineas(r), c.esperado) << c.que;
    // Vertices of the pieces, new crossings included, must come out with type 0.
    for (unsigned i = 0; i < r.CantidadTotal(); ++i)
      for (const auto& p : static_cast<const CLinea<T>&>(*r[i]).Puntos())
        EXPECT_EQ(p.GetTipo(), 0) << c.que;
  }
}

TYPED_TEST(LimitesGemelos, PiecesTakeTheLinksAndStatusOfTheLine) {
  using T = TypeParam;
  CLinea<T> linea = Linea<T>({{-5, 5}, {5, 5}, {5, 15}}, "R");
  linea.InsertaAtr(CAtrVexo(3, 7, "x"));
  CDibujo<T> origen;
  origen.Inserta(linea);
  origen.Inserta(Rotulo<T>(10, 10));  // on the boundary
  origen.Inserta(Rotulo<T>(20, 20));
  origen.Inserta(Linea<T>({{1, 1}, {2, 2}}, "S"));
  origen[3]->SetEstado(' ');
  CDibujo<T> dentro;
  EXPECT_EQ(dentro.CortaConLimite(Cuadro<T>(0, 0, 10, 10), origen, true, true), 1);
  // One piece of R, the text on the corner (10,10) and the piece of S; the text at (20,20) is left
  // out.
  ASSERT_EQ(dentro.CantidadTotal(), 3u);
  EXPECT_EQ(Texto(static_cast<const CLinea<T>&>(*dentro[0])), "(0,5,0) (5,5,0) (5,10,0)");
  EXPECT_EQ(dentro[0]->GetCodigo(), "R");
  EXPECT_EQ(dentro[0]->NAtr(), 1u);
  EXPECT_TRUE(dentro[1]->EsTexto());
  EXPECT_EQ(dentro[2]->GetEstado(), ' ');  // the deleted line's piece stays deleted
  EXPECT_EQ(dentro[2]->GetCodigo(), "S");
  CDibujo<T> fuera;
  fuera.CortaConLimite(Cuadro<T>(0, 0, 10, 10), origen, false, true);
  // R leaves the ring at both ends and gives two pieces, and the text at (20,20) follows. S lies
  // wholly inside and adds nothing.
  ASSERT_EQ(fuera.CantidadTotal(), 3u);
  EXPECT_EQ(Lineas(fuera), "(-5,5,0) (0,5,0) | (5,10,0) (5,15,0) | ");
  EXPECT_EQ(fuera[1]->NAtr(), 1u);
  EXPECT_TRUE(fuera[2]->EsTexto());
  EXPECT_EQ(fuera[2]->Punto(0).x, T(20));
}

TYPED_TEST(LimitesGemelos, LimitsDrawing) {
  using T = TypeParam;
  CDibujo<T> limites;
  limites.Inserta(Cuadro<T>(0, 0, 10, 10));
  limites.Inserta(Cuadro<T>(5, 0, 15, 10));                   // overlapping the first
  limites.Inserta(Linea<T>({{0, 20}, {10, 20}, {10, 30}}));  // open: ignored
  // This ring holds the whole line, so if its status were not respected, the line would also come
  // back uncut inside and nothing would be left outside.
  limites.Inserta(Cuadro<T>(-100, -100, 100, 100));
  limites[3]->SetEstado(' ');  // deleted: ignored
  const CLinea<T> linea = Linea<T>({{-5, 5}, {20, 5}});
  CDibujo<T> dentro;
  dentro.CortaConLimite(limites, linea, true, true);
  // Pieces inside overlapping rings come once per ring.
  EXPECT_EQ(Lineas(dentro), "(0,5,0) (10,5,0) | (5,5,0) (15,5,0)");
  CDibujo<T> fuera;
  // Outside means outside all the live rings together: they cover x from 0 to 15, which leaves -5
  // to 0 and 15 to 20.
  fuera.CortaConLimite(limites, linea, false, true);
  EXPECT_EQ(Lineas(fuera), "(-5,5,0) (0,5,0) | (15,5,0) (20,5,0)");
  // Without rings: nothing inside, everything outside.
  CDibujo<T> vacio, d1, d2;
  d1.CortaConLimite(vacio, linea, true, true);
  d2.CortaConLimite(vacio, linea, false, true);
  EXPECT_EQ(d1.CantidadTotal(), 0u);
  EXPECT_EQ(Lineas(d2), "(-5,5,0) (20,5,0)");
  // The drawing already holds one line from the call before; a line without points adds nothing,
  // so the count stays 1.
  d2.CortaConLimite(vacio, CLinea<T>("vacia"), false, true);
  EXPECT_EQ(d2.CantidadTotal(), 1u);
}

TYPED_TEST(LimitesGemelos, TextsOnTheBoundary) {
  using T = TypeParam;
  const CLinea<T> anillo = Cuadro<T>(0, 0, 10, 10);
  // The corner (0,10), a point on the top edge and a point well away: a text on the boundary
  // belongs to the inside and never to both sides.
  for (double x : {0.0, 5.0, 20.0}) {
    CDibujo<T> dentro, fuera;
    dentro.CortaConLimite(anillo, Rotulo<T>(x, 10), true);
    fuera.CortaConLimite(anillo, Rotulo<T>(x, 10), false);
    EXPECT_EQ(dentro.CantidadTotal(), x < 20 ? 1u : 0u) << x;
    EXPECT_EQ(fuera.CantidadTotal(), x < 20 ? 0u : 1u) << x;
  }
}

TYPED_TEST(LimitesGemelos, ExteriorAndInteriorCodes) {
  using T = TypeParam;
  CDibujo<T> limites;
  limites.Inserta(Cuadro<T>(0, 0, 100, 100, "LIMEXT"));
  limites.Inserta(Cuadro<T>(40, 0, 60, 100, "LIMINT"));
  limites.Inserta(Cuadro<T>(0, 0, 100, 100, "limext"));  // codes are case-sensitive
  CDibujo<T> entidades;
  entidades.Inserta(Linea<T>({{-20, 50}, {120, 50}}, "V"));
  entidades.Inserta(Rotulo<T>(50, 50));
  CDibujo<T> dentro;
  // Inside means within the exterior limit but not within the interior one: 0 to 100 without 40 to
  // 60.
  dentro.CortaConCodigosDeLimite(limites, entidades, true);
  EXPECT_EQ(Lineas(dentro), "(0,50,0) (40,50,0) | (60,50,0) (100,50,0)");
  CDibujo<T> fuera;
  // The outside is the complement: first the pieces beyond the exterior limit, then the piece
  // within the interior one, in that order.
  fuera.CortaConCodigosDeLimite(limites, entidades, false);
  EXPECT_EQ(Lineas(fuera), "(-20,50,0) (0,50,0) | (100,50,0) (120,50,0) | (40,50,0) (60,50,0)");

  // No exterior limit: nothing is kept inside.
  CDibujo<T> soloInterior;
  soloInterior.Inserta(Cuadro<T>(40, 0, 60, 100, "LIMINT"));
  CDibujo<T> nada;
  nada.CortaConCodigosDeLimite(soloInterior, entidades, true);
  EXPECT_EQ(nada.CantidadTotal(), 0u);

  // A line wholly outside the one exterior limit comes back unchanged; the
  // interior limit around it is not consulted.
  CDibujo<T> lejos;
  lejos.Inserta(Cuadro<T>(0, 0, 10, 10, "LIMEXT"));
  lejos.Inserta(Cuadro<T>(100, 100, 200, 200, "LIMINT"));
  CDibujo<T> r;
  r.CortaConCodigosDeLimite(lejos, Linea<T>({{120, 120}, {150, 150}}, "V"), false);
  EXPECT_EQ(Lineas(r), "(120,120,0) (150,150,0)");

  // A single line cut by the exterior limit into one piece of as many
  // points is not taken as unchanged: its piece inside the interior limit
  // is kept as well.
  CDibujo<T> anidados;
  anidados.Inserta(Cuadro<T>(0, 0, 100, 100, "LIMEXT"));
  anidados.Inserta(Cuadro<T>(40, 40, 60, 60, "LIMINT"));
  CDibujo<T> trozos;
  // The line and its piece beyond x = 100 both have three points, but the piece starts at the
  // crossing (100,50) instead of (50,50), so comparing point counts would not tell them apart.
  trozos.CortaConCodigosDeLimite(anidados, Linea<T>({{50, 50}, {150, 50}, {150, 80}}, "V"), false);
  EXPECT_EQ(Lineas(trozos), "(100,50,0) (150,50,0) (150,80,0) | (50,50,0) (60,50,0)");

  // A single text by the same rule as the lines.
  CDibujo<T> t1, t2, t3;
  // (20,50) lies between the limits and is kept inside; (50,50) lies within the interior limit and
  // so counts as outside.
  t1.CortaConCodigosDeLimite(limites, Rotulo<T>(20, 50), true);
  t2.CortaConCodigosDeLimite(limites, Rotulo<T>(50, 50), true);
  t3.CortaConCodigosDeLimite(limites, Rotulo<T>(50, 50), false);
  EXPECT_EQ(t1.CantidadTotal(), 1u);
  EXPECT_EQ(t2.CantidadTotal(), 0u);
  EXPECT_EQ(t3.CantidadTotal(), 1u);
}

TEST(Limites, IntCrossingsRoundHalfAwayFromZero) {
  CDibujo<int> r;
  // Crossings at (10, 5.5) and (-10, -5.5).
  r.CortaConLimite(Cuadro<int>(-10, -10, 10, 10), Linea<int>({{6, 5}, {14, 6}}), true, true);
  // The negative twin tells the rounding rules apart: -5.5 must become -6, where adding a half and
  // taking the floor would give -5. The piece is appended after the first one.
  r.CortaConLimite(Cuadro<int>(-10, -10, 10, 10), Linea<int>({{-6, -5}, {-14, -6}}), true, true);
  EXPECT_EQ(Lineas(r), "(6,5,0) (10,6,0) | (-6,-5,0) (-10,-6,0)");
}

namespace {

// Plan length of the lines of a drawing.
template <class T>
double Longitud(const CDibujo<T>& d) {
  double s = 0;
  for (unsigned i = 0; i < d.CantidadTotal(); ++i)
    if (d[i]->EsGrafico()) s += static_cast<const CLinea<T>&>(*d[i]).Distancia();
  return s;
}

}  // namespace

// Random lines against random star-shaped rings: the length kept inside and
// outside equals the length of GEOS's intersection and difference.
TEST(Limites, LengthsAgreeWithGeos) {
  GEOSContextHandle_t ctx = GEOS_init_r();
  std::mt19937 rng(7);
  // The rings lie around (5000,5000) with radii from 200 to 1000 and the lines roam a square of
  // side 3000 about the same centre, so many lines cross their ring.
  std::uniform_real_distribution<double> radio(200, 1000), coord(3500, 6500);
  int cortadas = 0;
  for (int n = 0; n < 100; ++n) {
    const int vertices = 3 + n % 15;
    CLinea<double> anillo("L");
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(ctx, vertices + 1, 2);
    for (int i = 0; i <= vertices; ++i) {
      // Evenly spaced angles with a random radius give a ring that does not cross itself, as a
      // valid GEOS polygon requires.
      const double a = kDosPi * (i % vertices) / vertices, r = radio(rng);
      // The last vertex copies the first instead of being computed again, because its newly drawn
      // radius would leave the ring open.
      const CPunto<double> p = i < vertices ? CPunto<double>(5000 + r * std::cos(a), 5000 + r * std::sin(a), 0)
                                            : anillo.Punto(0);
      anillo << p;
      GEOSCoordSeq_setXY_r(ctx, s, i, p.x, p.y);
    }
    // The ring takes over the coordinate sequence and the polygon takes over the ring, so only the
    // polygon is destroyed at the end of the round.
    GEOSGeometry* poligono = GEOSGeom_createPolygon_r(ctx, GEOSGeom_createLinearRing_r(ctx, s), nullptr, 0);
    CLinea<double> linea("V");
    GEOSCoordSequence* ls = GEOSCoordSeq_create_r(ctx, 12, 2);
    for (unsigned i = 0; i < 12; ++i) {
      const CPunto<double> p(coord(rng), coord(rng), 0);
      linea << p;
      GEOSCoordSeq_setXY_r(ctx, ls, i, p.x, p.y);
    }
    GEOSGeometry* g = GEOSGeom_createLineString_r(ctx, ls);
    GEOSGeometry* inter = GEOSIntersection_r(ctx, g, poligono);
    GEOSGeometry* dif = GEOSDifference_r(ctx, g, poligono);
    double largoDentro = 0, largoFuera = 0;
    GEOSLength_r(ctx, inter, &largoDentro);
    GEOSLength_r(ctx, dif, &largoFuera);
    CDibujo<double> dentro, fuera;
    dentro.CortaConLimite(anillo, linea, true, true);
    fuera.CortaConLimite(anillo, linea, false, true);
    // Lengths are compared because the two sides may split or order their pieces differently.
    EXPECT_NEAR(Longitud(dentro), largoDentro, 1e-6) << n;
    EXPECT_NEAR(Longitud(fuera), largoFuera, 1e-6) << n;
    if (largoDentro > 0 && largoFuera > 0) ++cortadas;
    for (GEOSGeometry* x : {poligono, g, inter, dif}) GEOSGeom_destroy_r(ctx, x);
  }
  GEOS_finish_r(ctx);
  // Guards against an empty comparison: more than 40 of the 100 lines must have length on both
  // sides of their ring.
  EXPECT_GT(cortadas, 40);
}
