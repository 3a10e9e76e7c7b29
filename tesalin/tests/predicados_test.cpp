// The exact decisions of the break-line splits: whether a node sees two
// points at more than 0.9 pi, and distances to lines and segments against
// reaches and each other. The cases lie within 1e-9 of their bound, or are
// equal, with coordinates of up to 2^31, where products of coordinate
// differences are no longer whole numbers in doubles.
#include "predicados.h"

#include <gtest/gtest.h>

#include <boost/multiprecision/cpp_int.hpp>
#include <random>

using namespace Nodera;

namespace {

using P = CCoor3D<int>;

P Mueve(const P& p, int dx, int dy) { return P(p.x + dx, p.y + dy, p.z); }

// (x, y) turned a quarter anticlockwise about o: angles and distances stay.
P Gira(const P& p, const P& o) { return P(o.x - (p.y - o.y), o.y + (p.x - o.x), p.z); }

}  // namespace

// From the origin, a to the west and b at (q, p), p / q a close
// approximation of tan(pi / 10) from either side: the angle at the origin
// is within 1e-14 of 0.9 pi, for most by less than 1e-16.
TEST(Predicados, SeeingTwoPointsAtMoreThanNineTenthsOfPiNearTheBound) {
  const struct {
    P b;
    bool ve;
  } casos[] = {
      {P(7738429, 2514368), false},     {P(8235915, 2676011), true},      {P(24210259, 7866390), false},
      {P(56656433, 18408791), true},    {P(80866692, 26275181), false},   {P(218389817, 70959153), true},
      {P(299256509, 97234334), false},  {P(517646326, 168193487), true},
  };
  const P n(0, 0), a(-1000, 0);
  for (const auto& c : casos) {
    EXPECT_EQ(SeVeEntre(n, a, c.b), c.ve) << c.b.x;
    EXPECT_EQ(SeVeEntre(n, c.b, a), c.ve) << c.b.x;
    EXPECT_EQ(SeVeEntre(Gira(n, P(5, -9)), Gira(a, P(5, -9)), Gira(c.b, P(5, -9))), c.ve) << c.b.x;
    const int dx = -2147483000 + 1000, dy = 1000000000;
    EXPECT_EQ(SeVeEntre(Mueve(n, dx, dy), Mueve(a, dx, dy), Mueve(c.b, dx, dy)), c.ve) << c.b.x;
  }
  // Not between: on one side, on a or b, or in line beyond them.
  EXPECT_FALSE(SeVeEntre(P(0, 0), P(10, 0), P(10, 1)));
  EXPECT_FALSE(SeVeEntre(P(0, 0), P(0, 0), P(10, 0)));
  EXPECT_FALSE(SeVeEntre(P(20, 0), P(0, 0), P(10, 0)));
  EXPECT_TRUE(SeVeEntre(P(5, 0), P(0, 0), P(10, 0)));
}

// Points near the line or segment a-b across half the coordinate range, at a
// distance within 1e-9 of the reach on either side.
TEST(Predicados, ReachesOfLinesAndSegmentsNearTheBound) {
  const Alcance otrasLineas{2, -1}, medioDiagonal{0, 1};
  const struct {
    P p, a, b;
    Alcance alcance;
    bool recta;
    bool dentro;
  } casos[] = {
      {P(71899178, 27821570), P(-1073741010, -536870205), P(796488532, 384975282), otrasLineas, true, false},
      {P(-886886144, -485982555), P(-1073740964, -536870436), P(1011949142, 31144599), otrasLineas, true, true},
      {P(-469237201, -372240404), P(-1073740964, -536870436), P(1011949142, 31144599), otrasLineas, true, false},
      {P(-132123246, -139721165), P(-1073741160, -536870859), P(833179829, 267418306), medioDiagonal, false, true},
      {P(-229371080, -180737746), P(-1073741160, -536870859), P(833179829, 267418306), medioDiagonal, false, false},
      {P(223478014, 28683066), P(-1073741237, -536870657), P(408836286, 109494432), medioDiagonal, false, true},
      {P(-589286091, -325660862), P(-1073741237, -536870657), P(408836286, 109494432), medioDiagonal, false, false},
      // Exactly at the reach, and beyond the segment's ends.
      {P(3, 1), P(0, 0), P(10, 0), Alcance{1, 0}, true, true},
      {P(3, 0), P(0, 0), P(10, 0), Alcance{0, 0}, true, true},
      {P(3, 1), P(0, 0), P(10, 0), Alcance{0, 0}, true, false},
      {P(11, 1), P(0, 0), P(10, 0), medioDiagonal, false, false},
      {P(11, 1), P(0, 0), P(10, 0), Alcance{0, 2}, false, true},
      {P(12, 1), P(0, 0), P(10, 0), Alcance{1, 0}, true, true},
      {P(12, 1), P(0, 0), P(10, 0), Alcance{2, 0}, false, false},
      {P(7, 7), P(5, 5), P(5, 5), Alcance{2, 1}, true, false},
      {P(7, 7), P(5, 5), P(5, 5), Alcance{2, 2}, true, true},
  };
  for (const auto& c : casos) {
    const DistanciaCuadrada d = c.recta ? DistanciaCuadradaARecta(c.p, c.a, c.b) : DistanciaCuadradaASegmento(c.p, c.a, c.b);
    const DistanciaCuadrada e = c.recta ? DistanciaCuadradaARecta(c.p, c.b, c.a) : DistanciaCuadradaASegmento(c.p, c.b, c.a);
    EXPECT_EQ(DentroDelAlcance(d, c.alcance), c.dentro) << c.p.x << " " << c.p.y;
    EXPECT_EQ(DentroDelAlcance(e, c.alcance), c.dentro) << c.p.x << " " << c.p.y;
  }
}

// Distances that are equal, measured from either end of segments across
// the coordinate range (doubles give them apart by up to 1e-7 units), or
// as a whole number and as a quotient.
TEST(Predicados, DistancesToSegmentsCompareExactly) {
  const struct {
    P p, a, b;
  } casos[] = {
      {P(-125775026, -59357113), P(-1073741661, -536870132), P(822191604, 418155912)},
      {P(-17950348, -62693888), P(-1073741519, -536870890), P(1037840826, 411483115)},
      {P(-261725796, -77956766), P(-1073740910, -536870375), P(550289320, 380956837)},
  };
  for (const auto& c : casos) {
    const DistanciaCuadrada d = DistanciaCuadradaASegmento(c.p, c.a, c.b);
    EXPECT_EQ(Compara(d, DistanciaCuadradaASegmento(c.p, c.b, c.a)), 0) << c.p.x;
    EXPECT_EQ(Compara(d, DistanciaCuadradaASegmento(Mueve(c.p, 5, -3), Mueve(c.b, 5, -3), Mueve(c.a, 5, -3))), 0) << c.p.x;
  }
  // The same squared distance as a whole number and as a quotient.
  EXPECT_EQ(Compara(DistanciaCuadradaASegmento(P(0, 5), P(3, 1), P(3, 1)),
                    DistanciaCuadradaASegmento(P(0, 5), P(-10, 0), P(10, 0))),
            0);
  EXPECT_LT(Compara(DistanciaCuadradaARecta(P(0, 1), P(-7, 0), P(7, 1)), DistanciaCuadradaARecta(P(0, 1), P(-7, 0), P(7, 0))), 0);
}

// Orientation and the in-circle test give the sign of the exact
// determinant, in one word or in 128 bits, for points a few units apart
// (ties and collinear points), around the 2^30 differences where the word
// gives way to 128 bits, and across the whole 32-bit range; and they give
// it again with the points moved by a whole offset.
TEST(Predicados, OrientationAndInCircleAreExactOnEveryScale) {
  using G = boost::multiprecision::int256_t;
  auto giro = [](const P& a, const P& b, const P& c) {
    const G g = G(G(b.x) - a.x) * (G(c.y) - a.y) - G(G(b.y) - a.y) * (G(c.x) - a.x);
    return g.sign();
  };
  auto circulo = [](const P& a, const P& b, const P& c, const P& d) {
    auto fila = [&](const P& p, G& x, G& y, G& l) {
      x = G(p.x) - d.x;
      y = G(p.y) - d.y;
      l = x * x + y * y;
    };
    G ax, ay, al, bx, by, bl, cx, cy, cl;
    fila(a, ax, ay, al);
    fila(b, bx, by, bl);
    fila(c, cx, cy, cl);
    return G(al * (bx * cy - cx * by) + bl * (cx * ay - ax * cy) + cl * (ax * by - bx * ay)).sign();
  };
  struct Escala {
    const char* nombre;
    long long centro, radio;
  };
  const Escala escalas[] = {
      {"a few units", 0, 3},
      {"around 2^30 differences", 0, (1ll << 29) + 2},
      {"beyond 2^30 differences", 0, (1ll << 30) + 5},
      {"the whole 32-bit range", 0, (1ll << 31) - 1},
      {"far from the origin, a few units", 2000000000, 4},
  };
  std::mt19937_64 azar(76031);
  for (const Escala& e : escalas) {
    SCOPED_TRACE(e.nombre);
    std::uniform_int_distribution<long long> d(std::max<long long>(INT32_MIN, e.centro - e.radio),
                                               std::min<long long>(INT32_MAX, e.centro + e.radio));
    int ceros = 0;
    for (int i = 0; i < 20000; ++i) {
      auto punto = [&] { return P(static_cast<int>(d(azar)), static_cast<int>(d(azar)), 0); };
      const P a = punto(), b = punto(), c = punto(), q = punto();
      const int g = giro(a, b, c);
      ceros += g == 0;
      ASSERT_EQ(Giro(a, b, c), g) << a.x << " " << a.y << " " << b.x << " " << b.y << " " << c.x << " " << c.y;
      ASSERT_EQ(Cruz(a, b, c) > 0, g > 0);
      ASSERT_EQ(Cruz(a, b, c) < 0, g < 0);
      const int k = circulo(a, b, c, q);
      ASSERT_EQ(EnCirculo(a, b, c, q), k);
      ASSERT_EQ(DentroDelCirculo(a.x, a.y, b.x, b.y, c.x, c.y, q.x, q.y), g == 0 ? -1 : g * k);
      // Moved by a whole offset, within the coordinates' range.
      if (e.radio < 1000 && e.centro == 0) {
        const int dx = -1000000000 + static_cast<int>(azar() % 7), dy = 999999937;
        ASSERT_EQ(Giro(Mueve(a, dx, dy), Mueve(b, dx, dy), Mueve(c, dx, dy)), g);
      }
    }
    if (e.radio < 1000) {
      EXPECT_GT(ceros, 100);
    }
  }
}
