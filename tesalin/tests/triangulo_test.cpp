// The triangle record: plane height with the edge tolerance, break codes,
// vertex replacement, identity, orientation and areas.
#include <gtest/gtest.h>

#include <cmath>

#include "linea.h"
#include "triangulo.h"

using namespace Nodera;

namespace {

// The three vertices lie on the plane z = y, so the expected height at a point is its own y. They
// are declared before t, which is built on their addresses.
struct Plano {
  CCoor3D<int> a{0, 0, 0}, b{100, 0, 0}, c{0, 100, 100};
  CTriangulo t{&a, &b, &c};
};

}  // namespace

// Proyecta gives 2 on or inside the triangle, 1 within a unit of it and 0 beyond, leaving the
// height alone. The hypotenuse is x + y = 100, so (50, 51) is 1/1.414 = 0.71 away and (51, 51) is
// 1.41. Without tolerance there is no such limit: the plane is extended and (1000, 1000) gets
// height 1000.
TEST(Triangulo, ProyectaWithAndWithoutTolerance) {
  struct Caso {
    const char* que;
    int x, y;
    bool tolerancia;
    int resultado;
    int z;  // height written (or the untouched 7)
  };
  const Caso casos[] = {
      {"on a vertex", 0, 100, true, 2, 100},
      {"on a vertex without tolerance", 100, 0, false, 2, 0},
      {"inside", 10, 20, true, 2, 20},
      {"on a side's line", 50, 0, true, 2, 0},
      {"1 unit outside the base", 50, -1, true, 1, -1},
      {"0.7 units outside the hypotenuse", 50, 51, true, 1, 51},
      {"1.4 units outside the hypotenuse", 51, 51, true, 0, 7},
      {"outside the widened box", 50, -2, true, 0, 7},
      {"far outside without tolerance", 1000, 1000, false, 2, 1000},
  };
  for (const Caso& k : casos) {
    Plano p;
    CCoor3D<int> q(k.x, k.y, 7);
    EXPECT_EQ(p.t.Proyecta(q, k.tolerancia), k.resultado) << k.que;
    EXPECT_EQ(q.z, k.z) << k.que;
    EXPECT_EQ(q.x, k.x) << k.que;
  }
  Plano p;
  CCoor3D<double> d(50, -1.5, 7);  // rounds to y -2, outside the widened box
  EXPECT_EQ(p.t.Proyecta(d, true), 0);
  CCoor3D<double> e(10.5, 20.25, 7);
  EXPECT_EQ(p.t.Proyecta(e, true), 2);
  EXPECT_DOUBLE_EQ(e.z, 20.25);  // not rounded
}

TEST(Triangulo, CollinearInPlanGivesNoHeight) {
  CCoor3D<int> a(0, 0, 0), b(10, 10, 5), c(20, 20, 9);
  CTriangulo t(&a, &b, &c);
  // On the line of the vertices in plan, where the plan area is 0 and no single plane height
  // exists.
  CCoor3D<int> q(5, 5, 7);
  EXPECT_EQ(t.Proyecta(q, true), 0);
  EXPECT_EQ(q.z, 7);
  // Heron on a flat triangle never gives a NaN.
  const double s = t.CalculaSuperficieEspacial(1.0);
  EXPECT_FALSE(std::isnan(s));
  EXPECT_GE(s, 0.0);
}

TEST(Triangulo, BreakCodesKeepSixteenBits) {
  Plano p;
  // The values straddle the eight-bit limit, where 300 would come back as 44. In sixteen bits
  // 65535 is the same pattern as -1, the mark for no break, so 65534 is the highest code tried.
  for (int codigo : {-1, 0, 254, 255, 300, 65534}) {
    p.t.Ruptura2(codigo);
    EXPECT_EQ(p.t.Ruptura(1), codigo);
    EXPECT_EQ(p.t.HayRuptura2(), codigo != -1);
  }
  EXPECT_EQ(p.t.Ruptura1(), -1);
}

TEST(Triangulo, VertexReplacementAndIdentity) {
  Plano p;
  CCoor3D<int> copia = p.a;
  // Refused because it would create two equal vertices; null is accepted below but leaves the
  // triangle invalid with its extremes at 0.
  EXPECT_FALSE(p.t.SetPunto2(&copia));  // equal to p1 in x, y, z
  EXPECT_EQ(p.t.P2(), &p.b);
  EXPECT_TRUE(p.t.SetPunto2(nullptr));
  EXPECT_FALSE(p.t.EsValido());
  EXPECT_EQ(p.t.GetMaxX(), 0);

  Plano q;
  // Equality goes by vertex address and ignores the starting vertex, so copies with the same
  // coordinates do not match.
  CTriangulo girado(&q.c, &q.a, &q.b);
  EXPECT_TRUE(q.t == girado);
  CCoor3D<int> a2 = q.a, b2 = q.b, c2 = q.c;
  EXPECT_FALSE(q.t == CTriangulo(&a2, &b2, &c2));

  q.a.Num(1), q.b.Num(2), q.c.Num(3);
  // Vertices 3 and 1 bound the third side, index 2 counting from 0; an unknown number gives -1.
  EXPECT_EQ(q.t.DameLado(3, 1), 2);
  EXPECT_EQ(q.t.DameLado(2, 9), -1);
}

TEST(Triangulo, OrientationAndAreas) {
  CCoor3D<int> a(0, 0, 50), b(100, 0, 50), c(0, 100, 50);
  CTriangulo llano(&a, &b, &c);
  EXPECT_DOUBLE_EQ(llano.Pendiente(), 0.0);
  EXPECT_DOUBLE_EQ(llano.DameOrientacion(), 300.0);
  const CCoor3D<double> n = llano.DameVectorNormal();
  EXPECT_DOUBLE_EQ(n.z, 1.0);
  // Half of 100 * 100 is 5000, divided by the square of the argument, 100.
  EXPECT_DOUBLE_EQ(llano.CalculaSuperficie(100.0), 0.5);

  Plano p;
  // The opposite turn would reverse a plain cross product, so equal normals show that the result
  // is turned to point upwards.
  CTriangulo inverso(&p.a, &p.c, &p.b);
  const CCoor3D<double> n1 = p.t.DameVectorNormal(), n2 = inverso.DameVectorNormal();
  EXPECT_DOUBLE_EQ(n1.x, n2.x);
  EXPECT_DOUBLE_EQ(n1.y, n2.y);
  EXPECT_DOUBLE_EQ(n1.z, n2.z);
  EXPECT_GT(n1.z, 0.0);
  EXPECT_NEAR(p.t.Pendiente(), 45.0, 1e-9);
  EXPECT_NEAR(p.t.DameOrientacion(), 200.0, 1e-9);  // rising to the north: facing south
}

TEST(Triangulo, SidesIntoAPolylineTakeTheSideHeights) {
  CCoor3D<int> a(0, 0, 0), b(100, 0, 100), c(0, 100, 200);
  CTriangulo t(&a, &b, &c, 4, -1, -1);  // only side p1-p2 is a break line
  for (bool todos : {false, true}) {
    // Rebuilt for each pass because Proyecta inserts the crossings into the line itself. Side
    // p2-p3 is met at (50, 50), halfway between heights 100 and 200.
    CLinea<int> l("X");
    l << CPunto<int>(50, -50, 7) << CPunto<int>(50, 150, 7);
    t.Proyecta(l, todos);
    ASSERT_EQ(l.NPuntos(), todos ? 4u : 3u) << todos;
    EXPECT_EQ(l.Punto(1).y, 0);
    EXPECT_EQ(l.Punto(1).z, 50);  // the side's height at x 50
    if (todos) {
      EXPECT_EQ(l.Punto(2).y, 50);
      EXPECT_EQ(l.Punto(2).z, 150);
    }
  }
}
