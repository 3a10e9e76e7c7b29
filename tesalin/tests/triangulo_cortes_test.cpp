// One triangle against lines, polygons and other triangles, and its
// break-line sides as lines of a drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ayuda_locale.h"
#include "dibujo.h"
#include "linea.h"
#include "mensajes.h"
#include "triangulo.h"
#include "vexo_tab.h"

using namespace Nodera;

namespace {

struct P {
  int x, y, z;
};

// Owns the three vertices and a triangle built on their addresses. v has to stay declared before
// t: members are initialised in declaration order, and t's constructor must receive vertices that
// already exist.
struct Fijo {
  CCoor3D<int> v[3];
  CTriangulo t;
  Fijo(P a, P b, P c) : v{{a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z}}, t(&v[0], &v[1], &v[2]) {}
};

CLinea<int> Linea(const std::vector<P>& puntos, const std::string& codigo = "L") {
  CLinea<int> l(codigo);
  for (const P& p : puntos) l << CPunto<int>(p.x, p.y, p.z);
  return l;
}

// A closed ring of five points, the last repeating the first, because Dentro answers differently
// for an open line. The first element spells out std::pair so that the list's element type can be
// deduced; the bare braces after it convert to that type.
CLinea<double> Cuadrado(double a, double b) {
  CLinea<double> l("C");
  for (auto [x, y] : {std::pair{a, a}, {b, a}, {b, b}, {a, b}, {a, a}}) l << CPunto<double>(x, y, 0.0);
  return l;
}

}  // namespace

// Interseccion is expected to give 0 for a hit, 1 for a line of one point, 2 when the line does
// not cross the plane at one point, 3 for a miss and 4 for a missing vertex. A miss may still
// write the point where the line meets the plane, which is why escrito is separate from resultado.
// On the sloping plane the height at (300, 300) is 0.1 * 300 + 0.2 * 300 = 90.
TEST(TrianguloCortes, PiercingPointOfALine) {
  struct Caso {
    const char* que;
    P a, b, c;
    std::vector<P> linea;
    int resultado;
    bool escrito;
    double x, y, z;
  };
  const P h1{0, 0, 0}, h2{1000, 0, 0}, h3{0, 1000, 0};          // horizontal at 0
  const P s1{0, 0, 0}, s2{1000, 0, 100}, s3{0, 1000, 200};      // z = 0.1 x + 0.2 y
  // The margin cases differ in where z reaches 0. Going from y -1, z -1 to y 0, z 4 it does so a
  // fifth of the way, at y -0.8, which still counts as a hit; from y -2, z -1 to y 0, z 3 it is a
  // quarter, at y -1.5, a miss. Both vertical triangles contain (50, 0, 50) in space, yet the
  // result is 0 just where a vertex also stands at x 50 in plan.
  const Caso casos[] = {
      {"vertical line inside", s1, s2, s3, {{300, 300, -7}, {300, 300, 900}}, 0, true, 300, 300, 90},
      {"two equal points", s1, s2, s3, {{300, 300, 5}, {300, 300, 5}}, 2, false, 0, 0, 0},
      {"parallel to the plane", s1, s2, s3, {{0, 0, 500}, {1000, 0, 600}}, 2, false, 0, 0, 0},
      {"0.8 outside a side", h1, h2, h3, {{500, -1, -1}, {500, 0, 4}}, 0, true, 500, -0.8, 0},
      {"1.5 outside a side", h1, h2, h3, {{500, -2, -1}, {500, 0, 3}}, 3, true, 500, -1.5, 0},
      {"far outside", h1, h2, h3, {{900, 900, -1}, {900, 900, 1}}, 3, true, 900, 900, 0},
      {"at a vertex", h1, h2, h3, {{1000, 0, -5}, {1000, 0, 5}}, 0, true, 1000, 0, 0},
      {"one point", h1, h2, h3, {{1, 1, 1}}, 1, false, 0, 0, 0},
      {"vertical triangle", {0, 0, 0}, {100, 0, 0}, {40, 0, 100}, {{50, -10, 50}, {50, 10, 50}}, 3, true, 50, 0, 50},
      {"on a vertical triangle's vertex in plan", {0, 0, 0}, {100, 0, 0}, {50, 0, 100}, {{50, -10, 50}, {50, 10, 50}},
       0, true, 50, 0, 50},
      {"two equal vertices", {0, 0, 0}, {0, 0, 0}, {50, 50, 100}, {{10, 10, -5}, {10, 10, 5}}, 3, false, 0, 0, 0},
  };
  for (const Caso& c : casos) {
    Fijo f(c.a, c.b, c.c);
    // The -1 coordinates and the number 12 are markers: unwritten cases must leave the -1 in
    // place, and the number must survive whether or not a point is written.
    CCoor3D<double> p(-1, -1, -1, 12);
    EXPECT_EQ(f.t.Interseccion(Linea(c.linea), p), c.resultado) << c.que;
    if (c.escrito) {
      EXPECT_NEAR(p.x, c.x, 1e-9) << c.que;
      EXPECT_NEAR(p.y, c.y, 1e-9) << c.que;
      EXPECT_NEAR(p.z, c.z, 1e-9) << c.que;
    } else {
      EXPECT_EQ(p.x, -1) << c.que;
      EXPECT_EQ(p.z, -1) << c.que;
    }
    EXPECT_EQ(p.Num(), 12);
  }
  CCoor3D<int> v(0, 0, 0);
  // The two vertices present are one and the same object. Equal vertices gave 3 in the table, so
  // the 4 shows that a missing vertex is reported ahead of equal ones.
  CTriangulo sinVertice(&v, nullptr, &v);
  CCoor3D<double> p;
  EXPECT_EQ(sinVertice.Interseccion(Linea({{0, 0, 0}, {0, 0, 1}}), p), 4);
}

// Dentro gives 2 for inside, 1 for cut and 0 for outside. With porPunto a single point decides, so
// 1 gives way to 2 or 0: the triangle with a corner at x 1100 has its centroid near (967, 183) and
// its incentre near (961, 178), both inside, while the one reaching x 1300 has its centroid at x
// 1093, outside. A triangle with two equal vertices gives 0 even though it lies within the square.
TEST(TrianguloCortes, TriangleAgainstAPolygon) {
  struct Caso {
    const char* que;
    P a, b, c;
    bool ensancha, porPunto, centroide;
    int resultado;
  };
  const Caso casos[] = {
      {"inside", {100, 100, 0}, {300, 100, 0}, {100, 300, 0}, false, false, false, 2},
      {"cuts a side", {900, 100, 0}, {1200, 100, 0}, {900, 300, 0}, false, false, false, 1},
      {"far away", {5000, 5000, 0}, {5100, 5000, 0}, {5000, 5100, 0}, false, false, false, 0},
      {"a corner sticks out", {0, 100, 0}, {300, 100, 0}, {100, 300, 0}, false, false, false, 1},
      {"the same, polygon grown", {0, 100, 0}, {300, 100, 0}, {100, 300, 0}, true, false, false, 2},
      {"corner out, centroid in", {900, 100, 0}, {1100, 150, 0}, {900, 300, 0}, false, true, true, 2},
      {"corner out, incentre in", {900, 100, 0}, {1100, 150, 0}, {900, 300, 0}, false, true, false, 2},
      {"centroid outside", {990, 100, 0}, {1300, 150, 0}, {990, 300, 0}, false, true, true, 0},
      {"two equal vertices", {100, 100, 0}, {100, 100, 0}, {100, 300, 0}, false, false, false, 0},
  };
  // Sides at half units cannot pass through an integer vertex, so no case rests on a tie. The
  // corner at x 0 is half a unit out, which is what ensancha has to absorb.
  const CLinea<double> cuadrado = Cuadrado(0.5, 999.5);
  for (const Caso& c : casos) {
    Fijo f(c.a, c.b, c.c);
    EXPECT_EQ(f.t.Dentro(cuadrado, c.ensancha, c.porPunto, c.centroide), c.resultado) << c.que;
  }
  // The integer variant: the same square in whole units.
  Fijo f({100, 100, 0}, {300, 100, 0}, {100, 300, 0});
  const CLinea<int> entero = Linea({{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}, {0, 0, 0}});
  EXPECT_EQ(f.t.Dentro(entero, false, false, false), 2);
  Fijo corta({900, 100, 0}, {1200, 100, 0}, {900, 300, 0});
  EXPECT_EQ(corta.t.Dentro(entero, false, false, false), 1);
  // Not a closed polygon: inside, whatever the triangle.
  Fijo lejos({5000, 5000, 0}, {5100, 5000, 0}, {5000, 5100, 0});
  EXPECT_EQ(lejos.t.Dentro(Linea({{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}}), false, false, false), 2);
  // First and last point agree here, but two points enclose nothing, so the answer is the same 2
  // as for the open line.
  EXPECT_EQ(lejos.t.Dentro(Linea({{0, 0, 0}, {0, 0, 0}}), false, false, false), 2);
}

TEST(TrianguloCortes, SegmentBoxesAgainstTheTriangleBox) {
  Fijo f({100, 100, 0}, {300, 100, 0}, {100, 300, 0});
  // The point lies within the triangle's box, 100..300 both ways, but a single point forms no
  // segment to compare.
  EXPECT_FALSE(f.t.InterMax(Linea({{200, 200, 0}})));
  EXPECT_TRUE(f.t.InterMax(Linea({{0, 0, 0}, {100, 100, 0}})));          // touches a corner
  EXPECT_FALSE(f.t.InterMax(Linea({{0, 0, 0}, {99, 99, 0}})));
  EXPECT_TRUE(f.t.InterMax(Linea({{0, 0, 0}, {50, 0, 0}, {500, 250, 9}})));  // second segment
  Fijo malo({0, 0, 0}, {0, 0, 0}, {5, 5, 5});
  // The segment's box covers all three vertices, so the refusal comes from the two equal vertices.
  EXPECT_FALSE(malo.t.InterMax(Linea({{0, 0, 0}, {9, 9, 0}})));
}

// The expected ends are where two sides of the second triangle pierce the first. In the sloping
// case the side from (100, 50, -50) to (200, 150, 50) meets z = 0.1 x when -50 + 100 t = 10 + 10
// t, so t = 2/3 and the point is (166.67, 116.67, 16.67).
TEST(TrianguloCortes, TwoTrianglesCuttingEachOther) {
  CDataSemilla semilla(2);
  struct Caso {
    const char* que;
    P a, b, c;       // the cut triangle
    P d, e, g;       // the other
    double x1, y1, z1, x2, y2, z2;  // the shared stretch
  };
  const Caso casos[] = {
      // A horizontal plane: the common line is horizontal too.
      {"horizontal", {0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}, {100, 50, -50}, {300, 50, -50}, {200, 150, 50},
       150, 100, 0, 250, 100, 0},
      // z = 0.1 x against z = y - 100.
      {"sloping", {0, 0, 0}, {1000, 0, 100}, {0, 1000, 0}, {100, 50, -50}, {300, 50, -50}, {200, 150, 50},
       166.67, 116.67, 16.67, 227.27, 122.73, 22.73},
  };
  for (const Caso& c : casos) {
    Fijo t(c.a, c.b, c.c), o(c.d, c.e, c.g);
    CMensajes mensajes;
    // Without a drawing the call just answers whether the triangles cut each other. It must leave
    // mensajes empty, or the count of one message after the second call would be wrong.
    ASSERT_TRUE(t.t.Interseccion(o.t, nullptr, &mensajes)) << c.que;
    EXPECT_TRUE(mensajes.Textos().empty());
    CDibujo<int> dibujo(&semilla);
    ASSERT_TRUE(t.t.Interseccion(o.t, &dibujo, &mensajes)) << c.que;
    ASSERT_EQ(dibujo.Cantidad(), 3u);
    const auto& tramo = static_cast<const CLinea<int>&>(*dibujo[0]);
    EXPECT_EQ(tramo.GetCodigo(), "1");
    EXPECT_EQ(dibujo[1]->GetCodigo(), "nuevo");
    ASSERT_EQ(tramo.NPuntos(), 2u) << c.que;
    const CPunto<int>&p = tramo.Punto(0), &q = tramo.Punto(1);
    // The direction of the stretch is left open, so its ends are sorted by x before the
    // comparison. The tolerance of 1 covers the loss of decimals in integer coordinates.
    const bool alReves = p.x > q.x;
    const CPunto<int>& a = alReves ? q : p;
    const CPunto<int>& b = alReves ? p : q;
    EXPECT_NEAR(a.x, c.x1, 1) << c.que;
    EXPECT_NEAR(a.y, c.y1, 1) << c.que;
    EXPECT_NEAR(a.z, c.z1, 1) << c.que;
    EXPECT_NEAR(b.x, c.x2, 1) << c.que;
    EXPECT_NEAR(b.y, c.y2, 1) << c.que;
    EXPECT_NEAR(b.z, c.z2, 1) << c.que;
    ASSERT_EQ(mensajes.Textos().size(), 1u) << c.que;
    const std::string& informe = mensajes.Textos()[0];
    // rfind with position 0 can match at the start of the text and nowhere else, so this tests the
    // prefix.
    EXPECT_EQ(informe.rfind("1\n", 0), 0u) << informe;
    EXPECT_NE(informe.find("borrado\n"), std::string::npos);
    EXPECT_NE(informe.find("\n2\n"), std::string::npos);
    // The report's coordinates keep their full stop under a comma locale.
    {
      // The block limits the life of coma, and the repeat uses a fresh drawing and message list so
      // that earlier results cannot affect the comparison.
      const prueba::ConComaDecimal coma;
      ASSERT_TRUE(coma.puesta) << "the es_ES.UTF-8 locale is missing (locales-all)";
      CDibujo<int> otro(&semilla);
      CMensajes bajoComa;
      ASSERT_TRUE(t.t.Interseccion(o.t, &otro, &bajoComa)) << c.que;
      ASSERT_EQ(bajoComa.Textos().size(), 1u) << c.que;
      EXPECT_EQ(bajoComa.Textos()[0], informe) << c.que;
    }
    EXPECT_EQ(informe.find(','), std::string::npos) << informe;
  }
  // Sharing a side, coplanar, or boxes apart: no stretch and no message.
  Fijo t({0, 0, 0}, {1000, 0, 0}, {0, 1000, 0});
  Fijo lado({0, 0, 0}, {1000, 0, 0}, {500, -500, 300});
  // Lies wholly over t in the same plane z = 0, so there is overlap but no common line.
  Fijo plano({100, 100, 0}, {400, 100, 0}, {100, 400, 0});
  Fijo aparte({5000, 0, -9}, {6000, 0, 9}, {5000, 1000, 0});
  // Shared by the three refused calls: staying empty to the end shows that none of them added
  // anything.
  CDibujo<int> dibujo(&semilla);
  CMensajes mensajes;
  EXPECT_FALSE(t.t.Interseccion(lado.t, &dibujo, &mensajes));
  EXPECT_FALSE(t.t.Interseccion(plano.t, &dibujo, &mensajes));
  EXPECT_FALSE(t.t.Interseccion(aparte.t, &dibujo, &mensajes));
  EXPECT_EQ(dibujo.Cantidad(), 0u);
  EXPECT_TRUE(mensajes.Textos().empty());
}

// A side's break code is a position in codigos, counted from 0 in order of insertion: 0 is CURVA
// and 1 is TALUD. Sides come out in the order 1, 2, 3, and side 3 runs from p3 back to p1, hence
// its y from 2000 to 0.
TEST(TrianguloCortes, BreakSidesAsLines) {
  CDataSemilla semilla(2);
  CVexoTab codigos;
  codigos.Inserta(CElementoVexoTab(CTipoDat::Grafico, "CURVA"), false);
  codigos.Inserta(CElementoVexoTab(CTipoDat::Grafico, "TALUD"), false);
  Fijo f({0, 0, 10}, {2000, 0, 20}, {0, 2000, 30});

  CDibujo<int> nada(&semilla);
  f.t.Rupturas(nada, codigos, nullptr, true);
  EXPECT_EQ(nada.Cantidad(), 0u);

  f.t.Ruptura1(1);  // TALUD
  f.t.Ruptura2(2);  // beyond the table: skipped
  f.t.Ruptura3(0);  // CURVA
  CDibujo<int> todo(&semilla);
  f.t.Rupturas(todo, codigos, nullptr, true);
  ASSERT_EQ(todo.Cantidad(), 2u);
  const auto& l1 = static_cast<const CLinea<int>&>(*todo[0]);
  const auto& l3 = static_cast<const CLinea<int>&>(*todo[1]);
  EXPECT_EQ(l1.GetCodigo(), "TALUD");
  EXPECT_EQ(l1.Punto(0).x, 0);
  EXPECT_EQ(l1.Punto(1).x, 2000);
  EXPECT_EQ(l1.Punto(1).z, 20);
  EXPECT_EQ(l3.GetCodigo(), "CURVA");
  EXPECT_EQ(l3.Punto(0).y, 2000);
  EXPECT_EQ(l3.Punto(1).y, 0);

  // Clipped by a square over x, y in 0..1000: the pieces inside, or outside.
  CDibujo<int> limite(&semilla);
  // The ring really starts at -500, so the two sides lying on the axes cross it once, at 1000, and
  // do not run along its border.
  limite.Inserta(Linea({{-500, -500, 0}, {1000, -500, 0}, {1000, 1000, 0}, {-500, 1000, 0}, {-500, -500, 0}}, "LIM"));
  CDibujo<int> dentro(&semilla), fuera(&semilla);
  f.t.Rupturas(dentro, codigos, &limite, true);
  f.t.Rupturas(fuera, codigos, &limite, false);
  ASSERT_EQ(dentro.Cantidad(), 2u);
  int largoDentro = 0;
  for (unsigned int i = 0; i < dentro.Cantidad(); ++i) {
    const auto& l = static_cast<const CLinea<int>&>(*dentro[i]);
    for (unsigned int k = 0; k < l.NPuntos(); ++k) {
      EXPECT_LE(l.Punto(static_cast<int>(k)).x, 1000);
      EXPECT_LE(l.Punto(static_cast<int>(k)).y, 1000);
    }
    // Each inner piece is 1000 long in plan and rises 10 at most, which would add about 0.05 to a
    // length in space; the cast drops that, so the sum is exactly 2000.
    largoDentro += static_cast<int>(l.Distancia());
  }
  EXPECT_EQ(largoDentro, 2000);
  ASSERT_EQ(fuera.Cantidad(), 2u);
  EXPECT_EQ(static_cast<const CLinea<int>&>(*fuera[0]).GetCodigo(), "TALUD");
}
