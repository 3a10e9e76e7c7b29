// Division of one triangle: centroid, level zero and vertical cuts, the
// canonical vertex order and the contour crossings of a side.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "punto.h"
#include "triangulo.h"

using namespace Nodera;

namespace {

// The defaulted comparison goes by x, then y, then z and also supplies equality. The tests rely on
// that order both for sorting and for finding the least vertex of a canonical triangle.
struct P {
  int x, y, z;
  auto operator<=>(const P&) const = default;
};

// Dereferences without a check, so Vertices may be used just on triangles whose three vertices are
// set.
P De(const CCoor3D<int>* v) { return {v->x, v->y, v->z}; }

std::vector<P> Vertices(const CTriangulo& t) { return {De(t.P1()), De(t.P2()), De(t.P3())}; }

// Sorting a copy lets two triangles be compared regardless of starting vertex and turn. Repeated
// points are kept, so a degenerate triangle such as {d, d, r} still has to match in full.
std::vector<P> Ordenados(std::vector<P> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Three vertices owned by the test and a triangle on them.
struct Fijo {
  CCoor3D<int> v[3];
  CTriangulo t;
  Fijo(P a, P b, P c) : v{{a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z}}, t(&v[0], &v[1], &v[2]) {}
};

// Names the vertices of an output triangle: "1", "2", "3" for the divided
// triangle's vertex objects, "q1", "q2" for the output points.
std::string Nombres(const CTriangulo& t, const Fijo& f, const CPunto<int>& q1, const CPunto<int>& q2) {
  // Compares addresses, not coordinates. When a cut passes through p1, q1 has the same coordinates
  // as p1 and must still be told apart from it as "q1"; a pointer to anything else shows up as
  // "?".
  std::string s;
  for (const CCoor3D<int>* v : {t.P1(), t.P2(), t.P3()}) {
    if (!s.empty()) s += ",";
    if (v == &f.v[0]) s += "1";
    else if (v == &f.v[1]) s += "2";
    else if (v == &f.v[2]) s += "3";
    else if (v == &q1) s += "q1";
    else if (v == &q2) s += "q2";
    else s += "?";
  }
  return s;
}

// Six zero extremes mark an invalid triangle. A valid one cannot have them, since all its vertices
// would then coincide at the origin.
bool SinExtremos(const CTriangulo& t) {
  return t.GetMinX() == 0 && t.GetMaxX() == 0 && t.GetMinY() == 0 && t.GetMaxY() == 0 && t.GetMinZ() == 0 &&
         t.GetMaxZ() == 0;
}

// The using declarations make CortaLado callable from the tests and inherit the constructors, so a
// side can be cut without going through a whole triangle operation.
class Lados : public CTriangulo {
 public:
  using CTriangulo::CortaLado;
  using CTriangulo::CTriangulo;
};

}  // namespace

// The outputs are filled in place: vertices, extremes, break codes and visibility are set anew,
// while the deleted mark and the limit bits that the caller had set stay. The centroid's height is
// (10 + 20 + 40) / 3 = 23.33, stored as 23.
TEST(TrianguloDivision, CentroidDivisionKeepsTheCallersOtherFlags) {
  Fijo f({0, 0, 10}, {300, 0, 20}, {0, 300, 40});
  // Side 1 of t1 is this very edge, yet t1 must come out with -1: break codes are not handed down
  // to the parts.
  f.t.Ruptura1(4);
  CTriangulo t1, t2, t3;
  t1.SetBorrado(true);
  t1.SetLim2(true);
  t1.SetVer3(false);
  t2.Ruptura2(7);
  CPunto<int> p(0, 0, 0, 55);
  p.SetCodigo(9);
  ASSERT_TRUE(f.t.DivideTriangulo(t1, t2, t3, p));
  EXPECT_EQ((P{p.x, p.y, p.z}), (P{100, 100, 23}));
  EXPECT_EQ(p.Num(), 55);
  EXPECT_EQ(p.GetCodigo(), 9);
  // Fills the q2 parameter of Nombres, as this division yields a single new point; no vertex can
  // match its address.
  CPunto<int> nadie;
  EXPECT_EQ(Nombres(t1, f, p, nadie), "1,2,q1");
  EXPECT_EQ(Nombres(t2, f, p, nadie), "2,3,q1");
  EXPECT_EQ(Nombres(t3, f, p, nadie), "3,1,q1");
  for (const CTriangulo* t : {&t1, &t2, &t3})
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(t->Ruptura(k), -1);
      EXPECT_TRUE(t->Ver(k));
    }
  EXPECT_TRUE(t1.Borrado());
  // Lim, Ruptura and Ver count sides from 0, so Lim(1) reads what SetLim2 wrote.
  EXPECT_TRUE(t1.Lim(1));
  EXPECT_EQ(t1.GetMaxX(), 300);
  // The divided triangle is untouched; an invalid one writes nothing.
  EXPECT_EQ(f.t.Ruptura1(), 4);
  // Two equal vertices make the triangle invalid. The call must then return false before touching
  // the outputs, so u1 keeps its null vertices.
  Fijo malo({0, 0, 1}, {0, 0, 1}, {5, 5, 5});
  CTriangulo u1, u2, u3;
  EXPECT_FALSE(malo.t.DivideTriangulo(u1, u2, u3, p));
  EXPECT_EQ(u1.P1(), nullptr);
}

// With one vertex alone on its side of level 0, t1 is the tip and t2 and t3 split the rest. From
// (0, 0, 10) to (0, 300, -30) the level is reached at 10/40 of the way, y 75; from (300, 0, 20) to
// (0, 300, -30) at 20/50, which is (180, 120).
TEST(TrianguloDivision, LevelZeroCutCases) {
  struct Caso {
    P a, b, c;
    P q1, q2;
    const char *t1, *t2, *t3;
  };
  const Caso casos[] = {
      // p3 alone, p2 alone, p1 alone
      {{0, 0, 10}, {300, 0, 20}, {0, 300, -30}, {0, 75, 0}, {180, 120, 0}, "3,q1,q2", "1,2,q2", "1,q1,q2"},
      {{0, 0, 10}, {0, 300, -30}, {300, 0, 20}, {0, 75, 0}, {180, 120, 0}, "2,q1,q2", "1,3,q2", "1,q1,q2"},
      {{0, 300, -30}, {0, 0, 10}, {300, 0, 20}, {0, 75, 0}, {180, 120, 0}, "1,q1,q2", "2,3,q1", "3,q1,q2"},
      // a vertex at 0
      {{0, 0, 0}, {300, 0, 10}, {0, 300, -20}, {0, 0, 0}, {200, 100, 0}, "1,q1,q2", "1,2,q2", "1,3,q2"},
      {{300, 0, 10}, {0, 0, 0}, {0, 300, -20}, {0, 0, 0}, {200, 100, 0}, "2,q1,q2", "2,1,q2", "2,3,q2"},
      {{300, 0, 10}, {0, 300, -20}, {0, 0, 0}, {0, 0, 0}, {200, 100, 0}, "3,q1,q2", "3,2,q2", "3,1,q2"},
      // p1 and p2 at 0: q2 lies on p2, t3 is the whole triangle
      {{0, 0, 0}, {300, 0, 0}, {0, 300, 50}, {0, 0, 0}, {300, 0, 0}, "1,q1,q2", "1,2,q2", "1,3,q2"},
  };
  for (const Caso& c : casos) {
    Fijo f(c.a, c.b, c.c);
    CTriangulo t1, t2, t3;
    // The 9s must be overwritten, while the point numbers 3 and 4 belong to the caller; the number
    // of q1 is checked below.
    CPunto<int> q1(9, 9, 9, 3), q2(9, 9, 9, 4);
    f.t.DivideTriangulo(t1, t2, t3, q1, q2);
    const std::string que = std::to_string(c.a.z) + "/" + std::to_string(c.b.z) + "/" + std::to_string(c.c.z);
    EXPECT_EQ((P{q1.x, q1.y, q1.z}), c.q1) << que;
    EXPECT_EQ((P{q2.x, q2.y, q2.z}), c.q2) << que;
    EXPECT_EQ(q1.Num(), 3);
    EXPECT_EQ(Nombres(t1, f, q1, q2), c.t1) << que;
    EXPECT_EQ(Nombres(t2, f, q1, q2), c.t2) << que;
    EXPECT_EQ(Nombres(t3, f, q1, q2), c.t3) << que;
    // With a vertex at 0, q1 falls on that vertex, so t1 has two equal corners and is invalid. It
    // still receives its three pointers, but its extremes are 0.
    if (c.a.z == 0 || c.b.z == 0 || c.c.z == 0) {
      EXPECT_FALSE(t1.EsValido()) << que;
      EXPECT_TRUE(SinExtremos(t1)) << que;
    }
  }
  // The two valid halves of a vertex case cover the triangle's area.
  Fijo f({0, 0, 0}, {300, 0, 10}, {0, 300, -20});
  CTriangulo t1, t2, t3;
  CPunto<int> q1, q2;
  f.t.DivideTriangulo(t1, t2, t3, q1, q2);
  // The cut runs from p1 to (200, 100), leaving plan areas of 15000 and 30000, which add up to the
  // whole 45000.
  EXPECT_DOUBLE_EQ(t2.CalculaSuperficie(1) + t3.CalculaSuperficie(1), f.t.CalculaSuperficie(1));
}

TEST(TrianguloDivision, LevelZeroCutOfATriangleTheLevelDoesNotCrossWritesNothing) {
  // In the last triangle one vertex touches the level but the other two are both above it, so the
  // level does not pass through the interior.
  const P casos[][3] = {{{0, 0, 10}, {300, 0, 20}, {0, 300, 30}},
                        {{0, 0, -10}, {300, 0, -20}, {0, 300, -30}},
                        {{0, 0, 0}, {300, 0, 20}, {0, 300, 20}}};  // touches at p1; equal heights
  for (const auto& c : casos) {
    Fijo f(c[0], c[1], c[2]);
    CTriangulo t1, t2, t3;
    CPunto<int> q1(7, 7, 7), q2(8, 8, 8);
    f.t.DivideTriangulo(t1, t2, t3, q1, q2);
    EXPECT_EQ(t1.P1(), nullptr);
    EXPECT_EQ(q1.x, 7);
    EXPECT_EQ(q2.x, 8);
  }
}

// Cutting at x 100 halves both sides that leave a, giving (100, 50, 15) and (100, -50, 25). In the
// second case d already stands on the plane, so it doubles as the first cut point and t1 collapses
// to {d, d, r}.
TEST(TrianguloDivision, VerticalCutGivesCanonicalClockwiseTriangles) {
  struct Caso {
    P a, b, c;
    int X;
    P q1, q2;
    std::vector<P> t1, t2, t3;  // vertex sets
    int invalido;               // 1..3, 0 none
  };
  const P a{0, 0, 10}, b{200, 100, 20}, c{200, -100, 40}, q1{100, 50, 15}, q2{100, -50, 25};
  const P d{100, 0, 10}, e{0, 100, 20}, g{200, 150, 40}, r{100, 125, 30};
  const Caso casos[] = {
      {a, b, c, 100, q1, q2, {a, q1, q2}, {b, q1, q2}, {b, c, q2}, 0},
      {d, e, g, 100, d, r, {d, d, r}, {e, d, r}, {d, g, r}, 1},
  };
  for (const Caso& k : casos) {
    Fijo f(k.a, k.b, k.c);
    CTriangulo t1, t2, t3;
    CPunto<int> p1, p2;
    ASSERT_TRUE(f.t.DivideTrianguloX(t1, t2, t3, k.X, p1, p2));
    EXPECT_EQ((P{p1.x, p1.y, p1.z}), k.q1);
    EXPECT_EQ((P{p2.x, p2.y, p2.z}), k.q2);
    const CTriangulo* ts[3] = {&t1, &t2, &t3};
    const std::vector<P>* esperados[3] = {&k.t1, &k.t2, &k.t3};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Ordenados(Vertices(*ts[i])), Ordenados(*esperados[i])) << i;
      // invalido counts from 1 and i from 0. A collapsed triangle has no area and hence no turn,
      // so the order checks are skipped for it.
      if (i + 1 == k.invalido) {
        EXPECT_TRUE(SinExtremos(*ts[i]));
        continue;
      }
      // Least vertex first, clockwise in plan.
      const std::vector<P> v = Vertices(*ts[i]);
      EXPECT_EQ(v[0], *std::min_element(v.begin(), v.end())) << i;
      // Twice the signed plan area, negative when clockwise. For (0, 0), (100, 50), (100, -50) it
      // is 100 * -50 - 50 * 100 = -10000. The casts come before the products so that large
      // coordinates do not overflow int.
      const long long giro = static_cast<long long>(v[1].x - v[0].x) * (v[2].y - v[0].y) -
                             static_cast<long long>(v[1].y - v[0].y) * (v[2].x - v[0].x);
      EXPECT_LT(giro, 0) << i;
      EXPECT_EQ(ts[i]->GetMinX(), std::min({v[0].x, v[1].x, v[2].x}));
    }
  }
}

TEST(TrianguloDivision, VerticalPlanesThatDoNotDivideWriteNothing) {
  Fijo f({0, 0, 10}, {200, 100, 20}, {200, -100, 40});
  for (int X : {200, 0, 300, -5}) {  // two vertices, one extreme vertex, outside
    CTriangulo t1, t2, t3;
    // Distinct starting coordinates reveal any write to the cut points in a refused division.
    CPunto<int> q1(1, 2, 3), q2(4, 5, 6);
    EXPECT_FALSE(f.t.DivideTrianguloX(t1, t2, t3, X, q1, q2)) << X;
    EXPECT_EQ(t1.P1(), nullptr);
    EXPECT_EQ(q1.x, 1);
    EXPECT_EQ(q2.x, 4);
  }
  // The plane x = 2 does pass between the vertices at 0 and 5, so the refusal is due to the two
  // equal vertices.
  Fijo malo({0, 0, 1}, {0, 0, 1}, {5, 5, 5});
  CTriangulo t1, t2, t3;
  CPunto<int> q1, q2;
  EXPECT_FALSE(malo.t.DivideTrianguloX(t1, t2, t3, 2, q1, q2));
}

TEST(TrianguloDivision, CutAlongYIsTheCutAlongXMirrored) {
  Fijo f({0, 0, 10}, {200, 100, 20}, {200, -100, 40});
  Fijo m({0, 0, 10}, {100, 200, 20}, {-100, 200, 40});
  CTriangulo a1, a2, a3, b1, b2, b3;
  CPunto<int> p1, p2, r1, r2;
  ASSERT_TRUE(f.t.DivideTrianguloX(a1, a2, a3, 100, p1, p2));
  ASSERT_TRUE(m.t.DivideTrianguloY(b1, b2, b3, 100, r1, r2));
  EXPECT_EQ((P{r1.x, r1.y, r1.z}), (P{p1.y, p1.x, p1.z}));
  EXPECT_EQ((P{r2.x, r2.y, r2.z}), (P{p2.y, p2.x, p2.z}));
  // Swapping x and y reverses the turn, so the canonical vertex order of the two cuts differs;
  // sorting after the swap leaves just the vertex sets to compare.
  auto espejo = [](std::vector<P> v) {
    for (P& p : v) std::swap(p.x, p.y);
    return Ordenados(v);
  };
  EXPECT_EQ(espejo(Vertices(a1)), Ordenados(Vertices(b1)));
  EXPECT_EQ(espejo(Vertices(a2)), Ordenados(Vertices(b2)));
  EXPECT_EQ(espejo(Vertices(a3)), Ordenados(Vertices(b3)));
}

// ColocaPuntos brings the least vertex to the front, by x and then y, and makes the turn clockwise
// unless mantiene keeps it as it was. Side k runs from vertex k to the next, so codes must follow
// edges, not positions. Order 1,3,2 makes the sides 1-3, 3-2 and 2-1, which are old sides 3, 2 and
// 1, hence "2,1,0".
TEST(TrianguloDivision, CanonicalOrderMovesSideAttributesWithTheirEdges) {
  struct Caso {
    P a, b, c;
    bool mantiene;
    const char* orden;     // new vertices as old numbers
    const char* rupturas;  // new sides' break codes (old side k had code k)
  };
  const Caso casos[] = {
      {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, false, "1,3,2", "2,1,0"},    // counter-clockwise: swap p2, p3
      {{100, 0, 0}, {0, 0, 0}, {0, 100, 0}, false, "2,3,1", "1,2,0"},    // least p2, clockwise: rotate
      {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, true, "1,2,3", "0,1,2"},     // keeps the turn: nothing
      {{100, 0, 0}, {0, 100, 0}, {0, 0, 0}, true, "3,1,2", "2,0,1"},     // least p3 rotates first
      {{100, 0, 0}, {0, 100, 0}, {0, 0, 0}, false, "3,2,1", "1,0,2"},    // least p3, counter-clockwise
      {{0, 100, 0}, {0, 0, 0}, {100, 0, 0}, false, "2,1,3", "0,2,1"},    // least p2, counter-clockwise
  };
  for (const Caso& c : casos) {
    Fijo f(c.a, c.b, c.c);
    f.t.Ruptura1(0);
    f.t.Ruptura2(1);
    f.t.Ruptura3(2);
    f.t.SetLim1(true);
    f.t.ColocaPuntos(c.mantiene);
    std::string orden, rupturas;
    int lim = -1;
    for (int k = 0; k < 3; ++k) {
      const CCoor3D<int>* v = k == 0 ? f.t.P1() : k == 1 ? f.t.P2() : f.t.P3();
      // The vertex pointers still lead into f.v after the reordering, so their distance from its
      // start gives the old vertex number.
      orden += (k ? "," : "") + std::to_string(v - &f.v[0] + 1);
      rupturas += (k ? "," : "") + std::to_string(f.t.Ruptura(k));
      if (f.t.Lim(k)) lim = k;
    }
    EXPECT_EQ(orden, c.orden);
    EXPECT_EQ(rupturas, c.rupturas) << c.orden;
    EXPECT_EQ(f.t.Ruptura(lim), 0) << c.orden;  // the limit bit went with side 1's edge
    EXPECT_EQ(f.t.GetMinX(), 0);
    EXPECT_EQ(f.t.GetMaxY(), 100);
  }
}

// CortaLado appends one point per multiple of the interval between the side's end heights, ends
// included, in ascending height whichever way the side runs: 312 to -130 yields -100 up to 300.
TEST(TrianguloDivision, ContourCrossingsOfASide) {
  struct Caso {
    int za, zb;
    std::vector<int> niveles;
  };
  const Caso casos[] = {
      {95, 312, {100, 200, 300}},
      {312, -130, {-100, 0, 100, 200, 300}},
      {-250, 40, {-200, -100, 0}},
      {200, 200, {200, 200}},  // horizontal at a level: both end points
      {250, 250, {}},          // horizontal between levels
      {-300, -300, {-300, -300}},
  };
  for (const Caso& c : casos) {
    CCoor3D<int> a(0, 0, c.za), b(1000, 500, c.zb), o(0, 900, 0);
    Lados t(&a, &b, &o);
    t.Ruptura1(6);
    // Two points are already present, so the new ones must be added behind them and numbered on
    // from 3.
    std::vector<CPunto<int>> puntos(2);
    t.CortaLado(puntos, 0, 100, true);
    ASSERT_EQ(puntos.size(), 2 + c.niveles.size()) << c.za << " " << c.zb;
    for (std::size_t k = 0; k < c.niveles.size(); ++k) {
      const CPunto<int>& p = puntos[2 + k];
      EXPECT_EQ(p.z, c.niveles[k]);
      EXPECT_EQ(p.Num(), static_cast<int>(3 + k));
      EXPECT_EQ(p.GetCodigo(), 7);
      EXPECT_EQ(p.GetTipo(), 18);
      EXPECT_FALSE(p.EsBorrado());
      if (c.za != c.zb) {
        // Share of the side covered at this level. From 95 to 312, level 100 gives 5/217, so
        // (23.04, 11.52) is rounded to (23, 12). Horizontal sides are left out because za equals
        // zb and the division would be by 0.
        const double f = (c.niveles[k] - c.za) / static_cast<double>(c.zb - c.za);
        EXPECT_EQ(p.x, static_cast<int>(std::lround(1000 * f)));
        EXPECT_EQ(p.y, static_cast<int>(std::lround(500 * f)));
      }
    }
  }
  // Other sides, no mark: side 2 runs p2-p3, any other number is side 3.
  CCoor3D<int> a(0, 0, 0), b(100, 0, 100), o(0, 100, 300);
  Lados t(&a, &b, &o);
  std::vector<CPunto<int>> lado2, lado3;
  t.CortaLado(lado2, 1, 100, false);
  // Side 3 falls from 300 to 0, so both of its ends lie on a level and count: 0, 100, 200 and 300
  // make four points.
  t.CortaLado(lado3, 7, 100, false);
  ASSERT_EQ(lado2.size(), 3u);
  EXPECT_EQ((P{lado2[0].x, lado2[0].y, lado2[0].z}), (P{100, 0, 100}));
  EXPECT_EQ(lado2[0].GetTipo(), 0);
  EXPECT_EQ(lado2[0].GetCodigo(), 0);
  ASSERT_EQ(lado3.size(), 4u);
  EXPECT_EQ(lado3.back().z, 300);
}
