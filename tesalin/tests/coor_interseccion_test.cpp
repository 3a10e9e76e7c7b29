// Plan crossings of segments and lines, their heights, and the vertical planes.
#include <gtest/gtest.h>

#include <cmath>

#include "ayuda_geometria.h"
#include "coor.h"

using namespace Nodera;
using prueba::Expect3D;
using prueba::ExpectPlano;

template <class T>
class Interseccion : public ::testing::Test {};
TYPED_TEST_SUITE(Interseccion, prueba::Gemelos);

TYPED_TEST(Interseccion, SegmentPairs) {
  using C2 = CCoor2D<TypeParam>;
  struct Caso {
    const char* nombre;
    C2 a, b, c, d;
    bool solo;
    short codigo;
    double x, y;  // ignored for code 0 (the object must stay unchanged)
  } casos[] = {
      {"crossing", C2(0, 0), C2(10, 0), C2(5, -5), C2(5, 5), true, 1, 5, 0},
      {"T junction", C2(0, 0), C2(10, 0), C2(5, 0), C2(5, 5), true, 2, 5, 0},
      {"shared end", C2(0, 0), C2(10, 0), C2(10, 0), C2(10, 10), true, 2, 10, 0},
      {"shared end, overlap", C2(0, 0), C2(10, 0), C2(0, 0), C2(4, 0), true, 2, 4, 0},
      {"shared end, overlap beyond", C2(0, 0), C2(4, 0), C2(0, 0), C2(10, 0), true, 2, 4, 0},
      {"same segment", C2(0, 0), C2(10, 0), C2(0, 0), C2(10, 0), true, 2, 0, 0},
      {"same segment reversed", C2(3, 1), C2(10, 0), C2(10, 0), C2(3, 1), false, 2, 3, 1},
      // Collinear overlaps answer alike whatever the direction of the line.
      {"slanted overlap", C2(0, 0), C2(10, 10), C2(5, 5), C2(15, 15), true, 2, 5, 5},
      {"level overlap", C2(0, 0), C2(10, 0), C2(5, 0), C2(15, 0), false, 2, 5, 0},
      {"level overlap, inside only", C2(0, 0), C2(10, 0), C2(5, 0), C2(15, 0), true, 2, 5, 0},
      {"vertical overlap", C2(0, 10), C2(0, 0), C2(0, 15), C2(0, 5), true, 2, 0, 5},
      {"slanted, one inside the other", C2(0, 0), C2(10, 10), C2(2, 2), C2(8, 8), true, 2, 2, 2},
      {"level, one inside the other", C2(0, 0), C2(10, 0), C2(2, 0), C2(8, 0), true, 2, 2, 0},
      {"slanted, the other around it", C2(2, 2), C2(8, 8), C2(0, 0), C2(10, 10), false, 1, 5, 5},
      {"level, the other around it", C2(2, 0), C2(8, 0), C2(0, 0), C2(10, 0), false, 1, 5, 0},
      {"level, the other around it, inside only", C2(2, 0), C2(8, 0), C2(0, 0), C2(10, 0), true, 0, 0, 0},
      {"parallel", C2(0, 0), C2(10, 0), C2(0, 1), C2(10, 1), false, 0, 0, 0},
      {"parallel, inside only", C2(0, 0), C2(10, 0), C2(0, 1), C2(10, 1), true, 0, 0, 0},
      {"lines cross outside", C2(0, 0), C2(1, 0), C2(5, -1), C2(5, 1), true, 0, 0, 0},
      {"lines cross outside, whole lines", C2(0, 0), C2(1, 0), C2(5, -1), C2(5, 1), false, 3, 5, 0},
      {"at A, outside CD", C2(0, 0), C2(10, 0), C2(-5, 5), C2(-1, 1), false, 2, 0, 0},
      {"at A, outside CD, inside only", C2(0, 0), C2(10, 0), C2(-5, 5), C2(-1, 1), true, 0, 0, 0},
      {"zero-length first", C2(5, 0), C2(5, 0), C2(0, 0), C2(10, 0), false, 0, 0, 0},
      {"zero-length second", C2(0, 0), C2(10, 0), C2(5, 0), C2(5, 0), false, 0, 0, 0},
  };
  for (const Caso& c : casos) {
    C2 p(77, 88, 6);
    EXPECT_EQ(p.InterSegmentoXY(c.a, c.b, c.c, c.d, c.solo), c.codigo) << c.nombre;
    if (c.codigo == 0)
      ExpectPlano(p, 77, 88, c.nombre);
    else
      ExpectPlano(p, c.x, c.y, c.nombre);
    EXPECT_EQ(p.Num(), 6) << c.nombre;
  }
}

// On whole coordinates a point on a segment's line, and a crossing on both
// segments, are decided exactly: (267914296, 165580141) lies a unit of
// cross product off the line from the origin to (433494437, 267914296),
// whose coordinate products doubles round to equal. A segment from it that
// shares the other's end meets it there only; one that runs away from the
// line does not meet it; moved by whole units, the answers move with them.
TEST(InterseccionEntera, NearlyCollinearPiecesAcrossTheRange) {
  using C2 = CCoor2D<int>;
  struct Caso {
    const char* nombre;
    C2 a, b, c, d;
    short codigo;
    int x, y;
  } casos[] = {
      {"shared end", C2(0, 0), C2(433494437, 267914296), C2(0, 0), C2(267914296, 165580141), 2, 0, 0},
      {"shared end, the other way", C2(0, 0), C2(267914296, 165580141), C2(433494437, 267914296), C2(0, 0), 2, 0, 0},
      {"end beside the segment", C2(0, 0), C2(433494437, 267914296), C2(267914296, 165580141),
       C2(267914296, 165581141), 0, 0, 0},
      {"end on the segment", C2(0, 0), C2(433494436, 267914296), C2(216747218, 133957148), C2(216747218, 133958148), 2,
       216747218, 133957148},
  };
  for (const Caso& c : casos)
    for (const std::pair<int, int>& movido : {std::pair{0, 0}, std::pair{-1500000000, 1700000000}}) {
      const int mx = movido.first, my = movido.second;
      auto m = [&](const C2& p) { return C2(p.x + mx, p.y + my); };
      C2 p(77, 88);
      EXPECT_EQ(p.InterSegmentoXY(m(c.a), m(c.b), m(c.c), m(c.d), true), c.codigo) << c.nombre << " " << mx;
      if (c.codigo != 0) ExpectPlano(p, c.x + mx, c.y + my, c.nombre);
    }
}

// A crossing at half units rounds halves upwards on both sides of zero, so
// the sheet moved by whole units, also across zero, gives the point moved.
TEST(InterseccionEntera, CrossingsAtHalfUnitsMoveWithTheSheet) {
  using C2 = CCoor2D<int>;
  for (const std::pair<int, int>& movido :
       {std::pair{0, 0}, std::pair{-100, -100}, std::pair{-1000000000, 7}, std::pair{2000000000, -2000000000}}) {
    const int mx = movido.first, my = movido.second;
    auto m = [&](int x, int y) { return C2(x + mx, y + my); };
    C2 p;
    EXPECT_EQ(p.InterSegmentoXY(m(0, 0), m(3, 3), m(0, 3), m(3, 0), true), 1) << mx;
    ExpectPlano(p, 2 + mx, 2 + my);
    EXPECT_EQ(p.InterSegmentoXY(m(0, 0), m(1, 1), m(0, 1), m(1, 0), true), 2) << mx;
    ExpectPlano(p, 1 + mx, 1 + my);
    EXPECT_EQ(p.InterSegmentoXY(m(0, 0), m(10, 1), m(3, -2), m(4, 5), true), 1) << mx;
    ExpectPlano(p, 3 + mx, 0 + my);
  }
}

TYPED_TEST(Interseccion, HeightOfTheCrossing) {
  using C3 = CCoor3D<TypeParam>;
  const bool entero = std::is_same_v<TypeParam, int>;
  const C3 a(0, 0, 0), b(10, 0, 10), c(5, -5, 100), d(5, 5, 200);
  const C3 s1(0, 0, 1), s2(10, 0, 11), t1(0, 0, 3), t2(0, 10, 13);
  struct Caso {
    int modo;
    double zCruce, zComun;
  } casos[] = {{0, 5, 1}, {1, 150, 3}, {2, entero ? 78 : 77.5, 2}, {3, 5, 1},
               {4, 150, 3}, {5, 5, 1},  {17, 5, 1}};
  for (const Caso& k : casos) {
    C3 p(0, 0, 0, 2);
    EXPECT_EQ(p.InterSegmentoXY(a, b, c, d, static_cast<ZCorteLineas>(k.modo), true), 1);
    Expect3D(p, 5, 0, k.zCruce, "crossing");
    EXPECT_EQ(p.Num(), 2);
    EXPECT_EQ(p.InterSegmentoXY(s1, s2, t1, t2, static_cast<ZCorteLineas>(k.modo), true), 2);
    Expect3D(p, 0, 0, k.zComun, "shared end");
  }
  // The far end of an overlapping segment: its own z for that piece, the
  // other piece interpolated there.
  C3 p;
  EXPECT_EQ(p.InterSegmentoXY(C3(0, 0, 0), C3(10, 0, 100), C3(0, 0, 7), C3(4, 0, 9), ZSegunda, true), 2);
  Expect3D(p, 4, 0, 9);
  EXPECT_EQ(p.InterSegmentoXY(C3(0, 0, 0), C3(10, 0, 100), C3(0, 0, 7), C3(4, 0, 9), ZPrimera, true), 2);
  Expect3D(p, 4, 0, 40);
  // Outside the segments the heights are extrapolated.
  EXPECT_EQ(p.InterSegmentoXY(C3(0, 0, 0), C3(1, 0, 1), C3(5, -1, 0), C3(5, 1, 0), ZPrimera, false), 3);
  Expect3D(p, 5, 0, 5);
}

TYPED_TEST(Interseccion, VerticalPlanes) {
  using C3 = CCoor3D<TypeParam>;
  C3 p(0, 0, 0, 4);
  EXPECT_EQ(p.InterSegmentoXZ(C3(0, 0, 0), C3(10, 2, 10), C3(0, 10, 10), C3(10, 20, 0)), 1);
  Expect3D(p, 5, 8, 5);
  EXPECT_EQ(p.Num(), 4);
  C3 q(1, 1, 1);
  EXPECT_EQ(q.InterSegmentoYZ(C3(0, 0, 0), C3(2, 10, 10), C3(10, 0, 10), C3(20, 10, 0)), 1);
  Expect3D(q, 8, 5, 5);
  C3 r(1, 1, 1);
  EXPECT_EQ(r.InterSegmentoXZ(C3(0, 0, 0), C3(1, 0, 1), C3(5, 0, -1), C3(5, 0, 1)), 0);  // never 3
  Expect3D(r, 1, 1, 1);
}

TYPED_TEST(Interseccion, AzimuthForms) {
  using C2 = CCoor2D<TypeParam>;
  using C3 = CCoor3D<TypeParam>;
  C2 p(50, 50);
  EXPECT_EQ(p.InterSegmentoXY(C2(0, 0), C2(10, 0), C2(5, -5), 0.0, true), 1);
  ExpectPlano(p, 5, 0);
  EXPECT_EQ(p.InterSegmentoXY(C2(0, 0), C2(10, 0), C2(20, -5), 0.0, true), 0);
  EXPECT_EQ(p.InterSegmentoXY(C2(0, 0), C2(10, 0), C2(20, -5), 0.0, false), 3);
  ExpectPlano(p, 20, 0);
  EXPECT_EQ(p.InterSegmentoXY(C2(0, 0), C2(10, 0), C2(10, 0), 1.0, true), 2);
  ExpectPlano(p, 10, 0);
  EXPECT_EQ(p.InterSegmentoXY(C2(0, 0), C2(10, 0), C2(0, 5), kPi / 2, true), 0);  // parallel
  EXPECT_EQ(p.InterSegmentoXY(C2(0, 0), C2(10, 0), C2(17, 0), kPi / 2, false), 1);  // collinear: the mean
  ExpectPlano(p, 9, 0);
  // Collinear through a point inside the segment: that point, level or slanted.
  EXPECT_EQ(p.InterSegmentoXY(C2(0, 0), C2(10, 0), C2(3, 0), kPi / 2, true), 2);
  ExpectPlano(p, 3, 0);
  EXPECT_EQ(p.InterSegmentoXY(C2(0, 0), C2(10, 10), C2(3, 3), kPi / 4, true), 2);
  ExpectPlano(p, 3, 3);
  // An azimuth of 5 pi fails the direction test: the point is still written.
  C2 q(50, 50);
  EXPECT_EQ(q.InterSegmentoXY(C2(0, 0), C2(10, 0), C2(5, -5), 5 * kPi, false), 3);
  ExpectPlano(q, 5, 0);
  C2 q2(50, 50);
  EXPECT_EQ(q2.InterSegmentoXY(C2(0, 0), C2(10, 0), C2(5, -5), 5 * kPi, true), 0);
  ExpectPlano(q2, 5, 0);

  C2 l;
  EXPECT_EQ(l.InterSegmentoXY(C2(0, 0), kPi / 2, C2(5, -5), 0.0, true), 1);
  ExpectPlano(l, 5, 0);
  EXPECT_EQ(l.InterSegmentoXY(C2(0, 0), kPi / 2, C2(0, 5), kPi / 2, true), 0);  // parallel
  EXPECT_EQ(l.InterSegmentoXY(C2(0, 0), kPi / 2, C2(6, 0), 3 * kPi / 2, true), 1);  // one line: midpoint
  ExpectPlano(l, 3, 0);
  EXPECT_EQ(l.InterSegmentoXY(C2(2, 2), 1.0, C2(2, 2), 2.0, true), 2);
  EXPECT_EQ(l.InterSegmentoXY(C2(0, 0), 7 * kPi, C2(5, -5), kPi / 2, false), 3);  // direction test fails
  ExpectPlano(l, 0, -5);

  C3 z;
  EXPECT_EQ(z.InterSegmentoXY(C3(0, 0, 0), C3(10, 0, 10), C3(5, -5, 100), 0.0, ZMedia, true), 1);
  Expect3D(z, 5, 0, 52.5 + (std::is_same_v<TypeParam, int> ? 0.5 : 0));
  EXPECT_EQ(z.InterSegmentoXY(C3(0, 0, 1), kPi / 2, C3(5, -5, 3), 0.0, ZMayor, true), 1);
  Expect3D(z, 5, 0, 3);
}

TEST(InterseccionEntera, CrossingIsRoundedBeforeTheEndPointTest) {
  // The exact crossing (0.4, 0) rounds onto A: an end point, code 2.
  CCoor2D<int> p;
  EXPECT_EQ(p.InterSegmentoXY(CCoor2D<int>(0, 0), CCoor2D<int>(10, 0), CCoor2D<int>(0, -5),
                              CCoor2D<int>(2, 20), true),
            2);
  ExpectPlano(p, 0, 0);
  CCoor2D<double> d;
  EXPECT_EQ(d.InterSegmentoXY(CCoor2D<double>(0, 0), CCoor2D<double>(10, 0), CCoor2D<double>(0, -5),
                              CCoor2D<double>(2, 20), true),
            1);
  ExpectPlano(d, 0.4, 0);
}
