#include "delaunay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <span>
#include <vector>

#include <boost/multiprecision/cpp_int.hpp>

#include "a_la_par.h"
#include "ayuda_mdt.h"
#include "ayuda_memoria.h"

using Nodera::CDelaunay;
using prueba::Pt;

namespace {

struct Nube {
  std::vector<Pt> puntos;  // vertex k at k - 1
  CDelaunay d;

  explicit Nube(std::vector<Pt> p) : puntos(std::move(p)) {
    for (std::size_t i = 0; i < puntos.size(); ++i) d.Vertice(static_cast<int>(i + 1), puntos[i].x, puntos[i].y);
  }
  std::vector<int> Numeros(std::size_t desde, std::size_t hasta) const {
    std::vector<int> v;
    for (std::size_t i = desde; i < hasta; ++i) v.push_back(static_cast<int>(i + 1));
    return v;
  }
  bool Triangula(std::size_t cuantos) { return d.Triangula(d.OrdenDeEntrada(Numeros(0, cuantos))); }
  std::vector<int> Anillo(int k) const {
    std::vector<int> a;
    d.Anillo(k, a);
    return a;
  }
  // The triangles the rings give, counter-clockwise, each once; the hull's
  // sides the rings give, each as seen from both of its ends.
  std::set<prueba::Tri> Triangulos(std::size_t cuantos, std::string& fallo) const {
    std::set<prueba::Tri> s;
    std::map<std::pair<int, int>, int> bordes;
    for (int k = 1; k <= static_cast<int>(cuantos); ++k) {
      const std::vector<int> a = Anillo(k);
      if (a.size() < 2) fallo = "a vertex of no triangle";
      for (std::size_t i = 0; i < a.size(); ++i) {
        const int u = a[i], w = a[(i + 1) % a.size()];
        if (u == CDelaunay::kInfinito || w == CDelaunay::kInfinito) continue;
        // Clockwise around k: k, w, u turn counter-clockwise.
        const Pt &p = puntos[static_cast<std::size_t>(k - 1)], &q = puntos[static_cast<std::size_t>(w - 1)],
                 &r = puntos[static_cast<std::size_t>(u - 1)];
        if (Giro(p, q, r) <= 0) fallo = "a triangle clockwise or flat";
        s.insert(prueba::Normal({p, q, r}));
      }
      if (!a.empty() && a.back() == CDelaunay::kInfinito) ++bordes[{std::min(k, a.front()), std::max(k, a.front())}];
      if (!a.empty() && a.back() == CDelaunay::kInfinito && a.size() >= 2)
        ++bordes[{std::min(k, a[a.size() - 2]), std::max(k, a[a.size() - 2])}];
    }
    for (const auto& [lado, veces] : bordes)
      if (veces != 2) fallo = "a hull side seen from one end only";
    return s;
  }
  static int Giro(const Pt& a, const Pt& b, const Pt& c) {
    const __int128 g = (static_cast<__int128>(b.x) - a.x) * (static_cast<__int128>(c.y) - a.y) -
                       (static_cast<__int128>(b.y) - a.y) * (static_cast<__int128>(c.x) - a.x);
    return (g > 0) - (g < 0);
  }
};

// Where d lies against the circle through a, b, c in whichever order they
// turn (positive inside), for any 32-bit coordinates: differences below
// 2^33, products below 2^134.
int EnCirculoAncho(const Pt& a, const Pt& b, const Pt& c, const Pt& d) {
  // In doubles first, where the rounding (below 1e-14 of the sum of the
  // terms' sizes) cannot change the sign.
  {
    const double adx = static_cast<double>(a.x) - d.x, ady = static_cast<double>(a.y) - d.y;
    const double bdx = static_cast<double>(b.x) - d.x, bdy = static_cast<double>(b.y) - d.y;
    const double cdx = static_cast<double>(c.x) - d.x, cdy = static_cast<double>(c.y) - d.y;
    const double al = adx * adx + ady * ady, bl = bdx * bdx + bdy * bdy, cl = cdx * cdx + cdy * cdy;
    const double det = al * (bdx * cdy - cdx * bdy) + bl * (cdx * ady - adx * cdy) + cl * (adx * bdy - bdx * ady);
    const double tamano = al * (std::fabs(bdx * cdy) + std::fabs(cdx * bdy)) +
                          bl * (std::fabs(cdx * ady) + std::fabs(adx * cdy)) +
                          cl * (std::fabs(adx * bdy) + std::fabs(bdx * ady));
    if (std::fabs(det) > 1e-14 * tamano) return (det > 0 ? 1 : -1) * Nube::Giro(a, b, c);
  }
  using G = boost::multiprecision::int256_t;
  const G adx = G(a.x) - d.x, ady = G(a.y) - d.y, bdx = G(b.x) - d.x, bdy = G(b.y) - d.y;
  const G cdx = G(c.x) - d.x, cdy = G(c.y) - d.y;
  const G det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) + (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy) +
                (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
  return det.sign() * Nube::Giro(a, b, c);
}

std::string DefectosLocales(const Nube& nube, std::size_t cuantos);

// Empty circles, checked exactly against every point, and Euler's count of
// a triangulated disc: 2n - 2 - h triangles for n points, h on the hull.
std::string Defectos(const Nube& nube, std::size_t cuantos) {
  std::string fallo;
  const std::set<prueba::Tri> tris = nube.Triangulos(cuantos, fallo);
  if (!fallo.empty()) return fallo;
  for (const prueba::Tri& t : tris)
    for (std::size_t i = 0; i < cuantos; ++i)
      if (EnCirculoAncho(t[0], t[1], t[2], nube.puntos[i]) > 0) return "a point inside a triangle's circle";
  std::size_t casco = 0;
  for (int k = 1; k <= static_cast<int>(cuantos); ++k) {
    const std::vector<int> a = nube.Anillo(k);
    casco += !a.empty() && a.back() == CDelaunay::kInfinito ? 1 : 0;
  }
  if (tris.size() != 2 * cuantos - 2 - casco) return "not a triangulated disc";
  return DefectosLocales(nube, cuantos);
}

// Whether, of the two diagonals u and v of four points on one circle, u is
// the one the ties keep: the smaller -2 x y / (x^2 + y^2) of its direction,
// then the smaller (x^2 - y^2) / (x^2 + y^2); compared across the
// denominators exactly. The south-west to north-east diagonal of a grid's
// cell, the north-south one of a square standing on a corner.
bool GanaEnEmpate(long long ux, long long uy, long long vx, long long vy) {
  using G = boost::multiprecision::int256_t;
  const G u2 = G(ux) * ux + G(uy) * uy, v2 = G(vx) * vx + G(vy) * vy;
  const G a = G(vx) * vy * u2, b = G(ux) * uy * v2;
  if (a != b) return a < b;
  return (G(ux) * ux - G(uy) * uy) * v2 < (G(vx) * vx - G(vy) * vy) * u2;
}

// The same for many points, each circle against the vertices across its
// triangle's sides: a triangulation of the hull whose every side is
// locally Delaunay is a Delaunay triangulation. Each triangle is read from
// the rings of its three vertices, which must agree. A side whose four
// points lie on one circle must be the diagonal the ties keep.
std::string DefectosLocales(const Nube& nube, std::size_t cuantos) {
  // Each side a -> b of a triangle counter-clockwise, and the vertex across
  // it, sorted by side.
  std::vector<std::pair<long long, int>> enfrente;
  auto lado = [](int a, int b) { return static_cast<long long>(a) << 32 | static_cast<unsigned>(b); };
  auto punto = [&](int v) { return nube.puntos[static_cast<std::size_t>(v - 1)]; };
  std::size_t casco = 0;
  for (int k = 1; k <= static_cast<int>(cuantos); ++k) {
    const std::vector<int> a = nube.Anillo(k);
    if (a.size() < 2) return "a vertex of no triangle";
    casco += a.back() == CDelaunay::kInfinito ? 1 : 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const int u = a[i], w = a[(i + 1) % a.size()];
      if (u == CDelaunay::kInfinito || w == CDelaunay::kInfinito) continue;
      if (Nube::Giro(punto(k), punto(w), punto(u)) <= 0) return "a triangle clockwise or flat";
      enfrente.push_back({lado(k, w), u});  // k, w, u
    }
  }
  std::sort(enfrente.begin(), enfrente.end());
  auto busca = [&](int a, int b) {
    const auto e = std::lower_bound(enfrente.begin(), enfrente.end(), std::pair{lado(a, b), INT_MIN});
    return e != enfrente.end() && e->first == lado(a, b) ? e->second : -1;
  };
  for (std::size_t i = 0; i < enfrente.size(); ++i) {
    const auto& [l, u] = enfrente[i];
    const int a = static_cast<int>(l >> 32), b = static_cast<int>(l & 0xffffffff);
    if (i + 1 < enfrente.size() && enfrente[i + 1].first == l) return "a side in two triangles";
    if (busca(b, u) != a || busca(u, a) != b) return "a triangle its vertices' rings disagree on";
    const int otro = busca(b, a);
    if (otro <= 0) continue;
    const int dentro = EnCirculoAncho(punto(a), punto(b), punto(u), punto(otro));
    if (dentro > 0) return "a side not locally Delaunay";
    const Pt &pa = punto(a), &pb = punto(b), &pu = punto(u), &po = punto(otro);
    if (dentro == 0 && !GanaEnEmpate(static_cast<long long>(pb.x) - pa.x, static_cast<long long>(pb.y) - pa.y,
                                     static_cast<long long>(po.x) - pu.x, static_cast<long long>(po.y) - pu.y))
      return "a tie decided against the rule";
  }
  if (enfrente.size() != 3 * (2 * cuantos - 2 - casco)) return "not a triangulated disc";
  return "";
}

// The triangles made, each as its vertices' numbers in order, sorted.
std::vector<std::array<int, 3>> PorNumeros(const CDelaunay& d) {
  std::vector<std::array<int, 3>> v;
  int t[3];
  for (std::size_t s = 0; s < d.Sitios(); ++s)
    if (d.VerticesDe(s, t)) {
      std::array<int, 3> a{t[0], t[1], t[2]};
      std::sort(a.begin(), a.end());
      v.push_back(a);
    }
  std::sort(v.begin(), v.end());
  return v;
}

// The triangles made, each as its corners' places, sorted: comparable
// across numberings and, moved back by (dx, dy), across offsets.
std::vector<std::array<std::pair<int, int>, 3>> PorLugares(const Nube& nube, int dx = 0, int dy = 0) {
  std::vector<std::array<std::pair<int, int>, 3>> v;
  int t[3];
  for (std::size_t s = 0; s < nube.d.Sitios(); ++s)
    if (nube.d.VerticesDe(s, t) && t[2] != CDelaunay::kInfinito) {
      std::array<std::pair<int, int>, 3> a;
      for (int i = 0; i < 3; ++i) {
        const Pt& p = nube.puntos[static_cast<std::size_t>(t[i] - 1)];
        a[static_cast<std::size_t>(i)] = {p.x - dx, p.y - dy};
      }
      std::sort(a.begin(), a.end());
      v.push_back(a);
    }
  std::sort(v.begin(), v.end());
  return v;
}

// The triangulation made without zones: the order's first thousand
// vertices at once, the rest entered one by one.
void UnoAUno(Nube& nube, const std::vector<int>& orden) {
  ASSERT_TRUE(nube.d.Triangula(std::span(orden).first(1000)));
  std::vector<int> tocados;
  for (std::size_t i = 1000; i < orden.size(); ++i) nube.d.Inserta(orden[i], tocados), tocados.clear();
}

std::vector<Pt> Aleatorios(std::mt19937& g, int n, int lado) {
  std::uniform_int_distribution<int> c(0, lado);
  std::set<std::pair<int, int>> vistos;
  std::vector<Pt> v;
  while (static_cast<int>(v.size()) < n) {
    const Pt p{c(g), c(g), 0};
    if (vistos.insert({p.x, p.y}).second) v.push_back(p);
  }
  return v;
}

}  // namespace

// Random points, points of a grid (every cell cocircular), points on a
// circle and collinear runs: the triangulation has empty circles and covers
// the hull once; so does entering the last points one by one, where the
// vertices reported as touched are all whose rings changed.
TEST(Delaunay, TriangulatesAndEntersPointsExactly) {
  std::mt19937 g(2024);
  std::vector<std::vector<Pt>> nubes;
  for (int k = 0; k < 20; ++k) nubes.push_back(Aleatorios(g, 60, k % 2 == 0 ? 1000 : 12));
  std::vector<Pt> rejilla, circulo, filas;
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 7; ++j) rejilla.push_back({i * 10, j * 10, 0});
  // Integer points on the circle of radius 65 about the origin.
  for (int x = -65; x <= 65; ++x)
    for (int y = -65; y <= 65; ++y)
      if (x * x + y * y == 65 * 65) circulo.push_back({x, y, 0});
  circulo.push_back({0, 0, 0});
  // The 180 integer points on the circle of radius 5525 and its centre,
  // entered among the last: a ring far longer than most.
  std::vector<Pt> abanico;
  for (long long x = -5525; x <= 5525; ++x) {
    const long long y2 = 5525LL * 5525 - x * x;
    const auto y = static_cast<long long>(std::llround(std::sqrt(static_cast<double>(y2))));
    if (y * y != y2) continue;
    abanico.push_back({static_cast<int>(x), static_cast<int>(y), 0});
    if (y != 0) abanico.push_back({static_cast<int>(x), static_cast<int>(-y), 0});
  }
  std::shuffle(abanico.begin(), abanico.end(), g);
  abanico.insert(abanico.end() - static_cast<long>(abanico.size() / 8), {0, 0, 0});
  for (int i = 0; i < 30; ++i) filas.push_back({i, i % 3 == 0 ? 0 : 2 * i, 0});
  std::shuffle(rejilla.begin(), rejilla.end(), g);
  nubes.insert(nubes.end(), {rejilla, circulo, filas, abanico});
  for (std::size_t c = 0; c < nubes.size(); ++c) {
    Nube nube(nubes[c]);
    const std::size_t n = nube.puntos.size(), base = n - n / 4;
    ASSERT_TRUE(nube.Triangula(base)) << c;
    EXPECT_EQ(Defectos(nube, base), "") << c;
    for (std::size_t i = base; i < n; ++i) {
      std::vector<std::vector<int>> antes;
      for (std::size_t k = 1; k <= i; ++k) antes.push_back(nube.Anillo(static_cast<int>(k)));
      std::vector<int> tocados;
      ASSERT_TRUE(nube.d.Inserta(static_cast<int>(i + 1), tocados)) << c;
      for (std::size_t k = 1; k <= i; ++k) {
        std::vector<int> a = antes[k - 1], b = nube.Anillo(static_cast<int>(k));
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        if (a != b) {
          EXPECT_NE(std::find(tocados.begin(), tocados.end(), static_cast<int>(k)), tocados.end()) << c << " " << k;
        }
      }
      EXPECT_EQ(Defectos(nube, i + 1), "") << c << " after " << i;
    }
  }
}

// A vertex numbered just past the room reserved widens it by an eighth:
// the arrays (12 bytes a vertex) grow by some 12 kB for 8,000 vertices,
// not by their whole size.
TEST(Delaunay, RoomGrowsByAnEighth) {
  CDelaunay d;
  d.Reserva(8000);
  const std::int64_t antes = prueba::BytesVivos();
  d.Vertice(8001, 1, 1);
  EXPECT_LT(prueba::BytesVivos() - antes, 12 * 8000 / 4);
}

// Points all on one line span no triangle; a point where a vertex stands
// changes nothing.
TEST(Delaunay, LinesAndRepeatedPlaces) {
  Nube linea({{0, 0, 0}, {3, 3, 0}, {1, 1, 0}, {-7, -7, 0}});
  EXPECT_FALSE(linea.Triangula(4));
  Nube nube({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}});
  ASSERT_TRUE(nube.Triangula(4));
  std::vector<int> tocados;
  EXPECT_FALSE(nube.d.Inserta(5, tocados));
  EXPECT_TRUE(tocados.empty());
  EXPECT_EQ(Defectos(nube, 4), "");
}

// The same points moved by a whole offset, out to the ends of the 32-bit
// range, give the same triangles moved: the order of entry and every
// decision depend on the points' relative places alone.
TEST(Delaunay, TheSameTrianglesWhereverThePointsLie) {
  std::mt19937 g(77);
  std::vector<Pt> base = Aleatorios(g, 200, 40);  // many cocircular quadruples
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) base.push_back({100 + 3 * i, 100 + 3 * j, 0});
  std::string fallo;
  Nube origen(base);
  ASSERT_TRUE(origen.Triangula(base.size()));
  const std::set<prueba::Tri> esperado = origen.Triangulos(base.size(), fallo);
  for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{{430000000, 580000000}, {INT_MAX - 200, INT_MIN}}) {
    std::vector<Pt> movidos = base;
    for (Pt& p : movidos) p = {p.x + dx, p.y + dy, 0};
    Nube nube(movidos);
    ASSERT_TRUE(nube.Triangula(movidos.size()));
    std::set<prueba::Tri> vuelta;
    for (prueba::Tri t : nube.Triangulos(movidos.size(), fallo)) {
      for (Pt& p : t) p = {p.x - dx, p.y - dy, 0};
      vuelta.insert(prueba::Normal(t));
    }
    EXPECT_EQ(vuelta, esperado) << dx << ", " << dy;
    EXPECT_EQ(Defectos(nube, movidos.size()), "");
  }
  EXPECT_EQ(fallo, "");
}

// Sheets either side of 2^30 across (below it the decisions are taken in
// words) out to the whole 32-bit range: a grid's ties in one corner, points
// scattered over the rest, thin triangles the length of the sheet; and a
// sheet that outgrows 2^30 as points are entered one by one.
TEST(Delaunay, WideSheetsAreDecidedExactly) {
  std::mt19937 g(6203);
  const long long kBordes[] = {(1ll << 30) - 1, 1ll << 30, (1ll << 31) + 5, (1ll << 32) - 1};
  for (const long long ancho : kBordes) {
    const long long x0 = INT_MIN + (((1ll << 32) - 1 - ancho) >> 1);
    auto en = [&](long long u, long long v) { return Pt{static_cast<int>(x0 + u), static_cast<int>(x0 + v), 0}; };
    std::uniform_int_distribution<long long> c(0, ancho);
    std::vector<Pt> puntos;
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) puntos.push_back(en(3 * i, 3 * j));
    puntos.push_back(en(ancho, ancho));
    puntos.push_back(en(ancho, 1));
    puntos.push_back(en(1, ancho));
    puntos.push_back(en(ancho / 2, 2));
    puntos.push_back(en(ancho / 2 + 1, 19));
    for (int k = 0; k < 40; ++k) puntos.push_back(en(c(g), c(g)));
    std::set<std::pair<int, int>> vistos;
    std::vector<Pt> distintos;
    for (const Pt& p : puntos)
      if (vistos.insert({p.x, p.y}).second) distintos.push_back(p);
    Nube nube(distintos);
    ASSERT_TRUE(nube.Triangula(distintos.size())) << ancho;
    EXPECT_EQ(Defectos(nube, distintos.size()), "") << ancho;
    // The grid's corner first, the far points entered after it.
    Nube creciendo(distintos);
    ASSERT_TRUE(creciendo.Triangula(36)) << ancho;
    for (std::size_t i = 36; i < distintos.size(); ++i) {
      std::vector<int> tocados;
      ASSERT_TRUE(creciendo.d.Inserta(static_cast<int>(i + 1), tocados)) << ancho;
    }
    EXPECT_EQ(Defectos(creciendo, distintos.size()), "") << ancho;
  }
}

// Entering points with the walk started at a given vertex, near or far,
// gives the triangles the walk from the last triangle made gives; a vertex
// not entered leaves the start at the last triangle.
TEST(Delaunay, EnteringFromAGivenVertexGivesTheSameTriangles) {
  std::mt19937 g(4051);
  std::vector<Pt> rejilla;
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 9; ++j) rejilla.push_back({i * 7, j * 7, 0});
  std::shuffle(rejilla.begin(), rejilla.end(), g);
  for (const std::vector<Pt>& puntos : {Aleatorios(g, 150, 1000), Aleatorios(g, 150, 15), rejilla}) {
    Nube desdeUltimo(puntos), desdeVertice(puntos);
    const std::size_t n = puntos.size(), base = n / 2;
    ASSERT_TRUE(desdeUltimo.Triangula(base));
    ASSERT_TRUE(desdeVertice.Triangula(base));
    std::uniform_int_distribution<int> cualquiera(1, static_cast<int>(n) + 5);
    for (std::size_t i = base; i < n; ++i) {
      const int k = static_cast<int>(i + 1);
      std::vector<int> tocados1, tocados2;
      ASSERT_TRUE(desdeUltimo.d.Inserta(k, tocados1));
      ASSERT_TRUE(desdeVertice.d.Inserta(k, cualquiera(g), tocados2));
      std::sort(tocados1.begin(), tocados1.end());
      std::sort(tocados2.begin(), tocados2.end());
      EXPECT_EQ(tocados1, tocados2) << k;
    }
    std::string fallo;
    EXPECT_EQ(desdeVertice.Triangulos(n, fallo), desdeUltimo.Triangulos(n, fallo));
    EXPECT_EQ(fallo, "");
    EXPECT_EQ(Defectos(desdeVertice, n), "");
  }
}

// The order of entry holds every vertex once, keeps vertices at one place
// in the order given, and is the same wherever the points lie, for spans
// from a few units to the whole 32-bit range; up to 2^29 across, where
// every place has a place of its own on the curve, it is also the same in
// whatever order the points are given, tight clusters far apart included.
// Many points draw it in parts side by side, on the build's threads or on
// threads of their own: the same order.
TEST(DelaunayHilos, TheOrderOfEntryDependsOnRelativePlacesAlone) {
  std::mt19937 g(913);
  constexpr int kRacimos = (1 << 29) - 1;  // eight clusters 40 units across
  struct Caso {
    int lado, cuantos;
  };
  for (const Caso& caso : {Caso{3, 500}, Caso{1000, 500}, Caso{1 << 20, 500}, Caso{INT_MAX, 500},
                           Caso{kRacimos, 2000}, Caso{300, 70000}, Caso{1 << 20, 70000}}) {
    const int lado = caso.lado, cuantos = caso.cuantos;
    std::uniform_int_distribution<int> c(0, lado == kRacimos ? lado - 40 : lado), cerca(0, 40);
    std::vector<int> vertices, xs, ys, centrosX, centrosY;
    for (int k = 0; k < 8; ++k) centrosX.push_back(c(g)), centrosY.push_back(c(g));
    for (int k = 1; k <= cuantos; ++k) {
      vertices.push_back(3 * k);  // numbers not dense
      const bool repetido = k > 1 && k % 7 == 0;
      const std::size_t r = static_cast<std::size_t>(k) % 8;
      xs.push_back(repetido ? xs[static_cast<std::size_t>(k) / 2] : lado == kRacimos ? centrosX[r] + cerca(g) : c(g));
      ys.push_back(repetido ? ys[static_cast<std::size_t>(k) / 2] : lado == kRacimos ? centrosY[r] + cerca(g) : c(g));
    }
    Nodera::CHilos hilos(4);
    auto ordenDe = [&](const std::vector<int>& vs, const std::vector<int>& xs_, const std::vector<int>& ys_) {
      CDelaunay d;
      for (std::size_t i = 0; i < vs.size(); ++i) d.Vertice(vs[i], xs_[i], ys_[i]);
      const auto orden = d.OrdenDeEntrada(vs);
      EXPECT_TRUE(d.OrdenDeEntrada(vs, &hilos) == orden) << lado << ", " << cuantos << " points";
      return orden;
    };
    auto lugar = [&](int v) { return std::pair{xs[static_cast<std::size_t>(v / 3 - 1)], ys[static_cast<std::size_t>(v / 3 - 1)]}; };
    const auto orden = ordenDe(vertices, xs, ys);
    std::vector<int> ordenados(orden.begin(), orden.end());
    std::sort(ordenados.begin(), ordenados.end());
    EXPECT_EQ(ordenados, vertices) << lado;
    std::map<std::pair<int, int>, int> ultimoEn;
    for (int v : orden) {
      int& u = ultimoEn[lugar(v)];
      EXPECT_LT(u, v) << lado << ": vertices at one place out of their order";
      u = v;
    }
    for (const auto& [mx, my] : std::vector<std::pair<int, int>>{{INT_MAX - lado, INT_MIN}, {-17, -23}}) {
      std::vector<int> movidosX = xs, movidosY = ys;
      for (int& x : movidosX) x += mx;
      for (int& y : movidosY) y += my;
      EXPECT_EQ(ordenDe(vertices, movidosX, movidosY), orden) << lado << " moved " << mx << ", " << my;
    }
    if (lado > kRacimos) continue;
    // The points given shuffled: the same places in the same order.
    std::vector<std::size_t> mezcla(vertices.size());
    for (std::size_t i = 0; i < mezcla.size(); ++i) mezcla[i] = i;
    std::shuffle(mezcla.begin(), mezcla.end(), g);
    std::vector<int> vs2, xs2, ys2;
    for (std::size_t i : mezcla) vs2.push_back(vertices[i]), xs2.push_back(xs[i]), ys2.push_back(ys[i]);
    std::vector<std::pair<int, int>> lugares, lugares2;
    for (int v : orden) lugares.push_back(lugar(v));
    for (int v : ordenDe(vs2, xs2, ys2)) lugares2.push_back(lugar(v));
    EXPECT_EQ(lugares2, lugares) << lado << " shuffled";
  }
}

// A large triangulation is made in zones side by side. Points of a grid
// (every cell cocircular), scattered points, tight clusters across the
// whole 32-bit range, points on a few vertical lines, a grid with points
// repeated and a meandering line digitised twice: a Delaunay triangulation,
// the same on four threads, on one and on threads of its own, the same as
// the one made one vertex at a time, the same moved by a whole offset, and
// one that takes further points one by one. The zones enter most of the
// vertices of the grid, of the scattered points and of the line.
TEST(DelaunayHilos, ALargeTriangulationIsMadeInZonesAlikeOnAnyThreads) {
  std::mt19937 g(5309);
  std::vector<std::pair<const char*, std::vector<Pt>>> familias;
  std::vector<Pt> rejilla, racimos, verticales, repetidos, dosVeces;
  for (int i = 0; i < 290; ++i)
    for (int j = 0; j < 240; ++j) rejilla.push_back({i * 7, j * 9, 0});
  std::shuffle(rejilla.begin(), rejilla.end(), g);
  std::uniform_int_distribution<int> centro(INT_MIN + 100, INT_MAX - 100), cerca(-50, 50);
  std::set<std::pair<int, int>> vistos;
  for (int r = 0; r < 8; ++r) {
    const int cx = centro(g), cy = centro(g);
    for (int k = 0; k < 9000;) {
      const Pt p{cx + cerca(g), cy + cerca(g), 0};
      if (vistos.insert({p.x, p.y}).second) racimos.push_back(p), ++k;
    }
  }
  std::uniform_int_distribution<int> alto(0, 1 << 24);
  vistos.clear();
  while (verticales.size() < 70000) {
    const Pt p{10 * static_cast<int>(verticales.size() % 7), alto(g), 0};
    if (vistos.insert({p.x, p.y}).second) verticales.push_back(p);
  }
  // A line wandering over the sheet, a vertex every 10 units, each copy off
  // it by up to a unit: the points crowd along it, the triangles between
  // its turns are long and thin.
  {
    std::uniform_real_distribution<double> giro(-0.1, 0.1), temblor(-1, 1);
    double x = 0, y = 0, rumbo = 0.3;
    std::vector<std::pair<double, double>> linea;
    for (int k = 0; k < 38000; ++k) {
      linea.emplace_back(x, y);
      rumbo += giro(g);
      x += 10 * std::cos(rumbo);
      y += 10 * std::sin(rumbo);
    }
    vistos.clear();
    for (int copia = 0; copia < 2; ++copia)
      for (const auto& [lx, ly] : linea) {
        const Pt p{static_cast<int>(std::lround(lx + temblor(g))), static_cast<int>(std::lround(ly + temblor(g))), 0};
        if (vistos.insert({p.x, p.y}).second) dosVeces.push_back(p);
      }
  }
  // The repeated places come last, so that the first ones are the distinct.
  repetidos = rejilla;
  for (std::size_t i = 0; i < rejilla.size(); i += 5) repetidos.push_back(rejilla[i]);
  familias = {{"grid", rejilla},
              {"scattered", Aleatorios(g, 70000, 4000000)},
              {"clusters", racimos},
              {"vertical lines", verticales},
              {"repeated", repetidos},
              {"line digitised twice", dosVeces}};
  Nodera::CHilos hilos(4), uno(1);
  for (const auto& [nombre, puntos] : familias) {
    const std::size_t distintos = std::string(nombre) == "repeated" ? rejilla.size() : puntos.size();
    ASSERT_GE(puntos.size(), CDelaunay::kVerticesEnZonas) << nombre;
    Nube enHilos(puntos), enPropios(puntos), enUno(puntos), unoAUno(puntos);
    const auto orden = enHilos.d.OrdenDeEntrada(enHilos.Numeros(0, puntos.size()));
    ASSERT_TRUE(enHilos.d.Triangula(orden, &hilos)) << nombre;
    ASSERT_TRUE(enPropios.d.Triangula(orden)) << nombre;
    ASSERT_TRUE(enUno.d.Triangula(orden, &uno)) << nombre;
    UnoAUno(unoAUno, std::vector<int>(orden.begin(), orden.end()));
    EXPECT_EQ(DefectosLocales(enHilos, distintos), "") << nombre;
    const std::vector<std::array<int, 3>> esperado = PorNumeros(enHilos.d);
    EXPECT_TRUE(PorNumeros(enPropios.d) == esperado) << nombre;
    EXPECT_TRUE(PorNumeros(enUno.d) == esperado) << nombre << " on one thread";
    EXPECT_TRUE(PorNumeros(unoAUno.d) == esperado) << nombre << " one by one";
    EXPECT_EQ(enUno.d.EntradosEnZonas(), enHilos.d.EntradosEnZonas()) << nombre;
    EXPECT_EQ(unoAUno.d.EntradosEnZonas(), 0u) << nombre;
    if (std::string(nombre) == "grid" || std::string(nombre) == "scattered" ||
        std::string(nombre) == "line digitised twice") {
      EXPECT_GT(enHilos.d.EntradosEnZonas(), puntos.size() / 2) << nombre;
    }
    // Moved as far as the points allow towards the 32-bit range's corner
    // (right, down).
    long long xMax = INT_MIN, yMin = INT_MAX;
    for (const Pt& p : puntos) xMax = std::max<long long>(xMax, p.x), yMin = std::min<long long>(yMin, p.y);
    const int dx = static_cast<int>(std::min<long long>(INT_MAX - xMax, INT_MAX));
    const int dy = static_cast<int>(std::max<long long>(static_cast<long long>(INT_MIN) - yMin, INT_MIN));
    std::vector<Pt> movidos = puntos;
    for (Pt& p : movidos) p = {p.x + dx, p.y + dy, 0};
    Nube movida(movidos);
    ASSERT_TRUE(movida.Triangula(movidos.size())) << nombre;
    EXPECT_TRUE(PorNumeros(movida.d) == esperado) << nombre << " moved";
    // The last 300 distinct points entered afterwards, one by one.
    Nube creciendo(puntos);
    ASSERT_TRUE(creciendo.d.Triangula(creciendo.d.OrdenDeEntrada(creciendo.Numeros(0, distintos - 300)), &hilos));
    for (std::size_t i = distintos - 300; i < distintos; ++i) {
      std::vector<int> tocados;
      ASSERT_TRUE(creciendo.d.Inserta(static_cast<int>(i + 1), tocados)) << nombre;
    }
    EXPECT_EQ(DefectosLocales(creciendo, distintos), "") << nombre << " growing";
  }
}

// Four points on one circle: the diagonal of the smaller bearing (clockwise
// from north, each taken from its lower end in x, then y) in every order of
// entry and moved by a whole offset: a square's south-west to north-east
// one, a square standing on a corner its north-south one, and the same in
// rectangles and isosceles trapezoids with sides along the axes.
TEST(Delaunay, FourPointsOnACircleTakeTheDiagonalOfSmallerBearing) {
  struct Caso {
    std::vector<Pt> puntos;
    std::pair<int, int> diagonal;  // its ends' indexes
  };
  const Caso casos[] = {
      {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {0, 2}},
      {{{0, -5, 0}, {5, 0, 0}, {0, 5, 0}, {-5, 0, 0}}, {0, 2}},
      {{{0, 0, 0}, {30, 0, 0}, {30, 7, 0}, {0, 7, 0}}, {0, 2}},
      {{{0, 0, 0}, {3, 0, 0}, {3, 70, 0}, {0, 70, 0}}, {0, 2}},
      {{{0, 0, 0}, {10, 0, 0}, {8, 4, 0}, {2, 4, 0}}, {0, 2}},
      {{{0, 0, 0}, {0, 10, 0}, {-4, 8, 0}, {-4, 2, 0}}, {1, 3}},
  };
  for (std::size_t c = 0; c < std::size(casos); ++c)
    for (const int desplazamiento : {0, 123456789, -2000000000}) {
      std::vector<int> indices{0, 1, 2, 3};
      do {
        std::vector<Pt> puntos;
        for (int i : indices) {
          const Pt& p = casos[c].puntos[static_cast<std::size_t>(i)];
          puntos.push_back({p.x + desplazamiento, p.y - desplazamiento / 2, 0});
        }
        Nube nube(puntos);
        ASSERT_TRUE(nube.d.Triangula(nube.Numeros(0, 4))) << c;
        // Vertex numbers of the diagonal's ends in this order.
        const auto numero = [&](int i) {
          return static_cast<int>(std::find(indices.begin(), indices.end(), i) - indices.begin()) + 1;
        };
        const std::vector<int> anillo = nube.Anillo(numero(casos[c].diagonal.first));
        EXPECT_NE(std::find(anillo.begin(), anillo.end(), numero(casos[c].diagonal.second)), anillo.end())
            << "case " << c << " offset " << desplazamiento << " order " << indices[0] << indices[1] << indices[2]
            << indices[3];
      } while (std::next_permutation(indices.begin(), indices.end()));
    }
}

// Points with many on one circle: grids (every cell), a square lattice
// turned, equally spaced points on a few lines, below and above the size
// from which zones enter the points: the same triangles given in another
// order, on one thread and on four, moved by a whole offset and made one
// vertex at a time; every side locally Delaunay with its ties decided by
// the rule.
TEST(DelaunayHilos, CocircularPointsGiveOneTriangulationWhateverTheOrderThreadsOrOffset) {
  std::mt19937 g(40961);
  auto rejilla = [](int nx, int ny, int px, int py) {
    std::vector<Pt> v;
    for (int i = 0; i < nx; ++i)
      for (int j = 0; j < ny; ++j) v.push_back({i * px, j * py, 0});
    return v;
  };
  std::vector<Pt> girada, lineas;
  for (int i = 0; i < 270; ++i)
    for (int j = 0; j < 270; ++j) girada.push_back({3 * i - 4 * j, 4 * i + 3 * j, 0});
  for (int k = 0; k < 72000; ++k) lineas.push_back({5 * (k / 3), 1000 * (k % 3), 0});
  const std::vector<std::pair<const char*, std::vector<Pt>>> familias = {
      {"grid 250 x 250", rejilla(250, 250, 7, 9)}, {"grid 300 x 240", rejilla(300, 240, 7, 9)},
      {"square grid 40 x 30", rejilla(40, 30, 5, 5)}, {"lattice turned", girada}, {"three lines", lineas}};
  Nodera::CHilos cuatro(4), uno(1);
  for (const auto& [nombre, puntos] : familias) {
    Nube base(puntos);
    const std::vector<int> todos = base.Numeros(0, puntos.size());
    ASSERT_TRUE(base.d.Triangula(base.d.OrdenDeEntrada(todos), &cuatro)) << nombre;
    EXPECT_EQ(DefectosLocales(base, puntos.size()), "") << nombre;
    const auto esperado = PorLugares(base);
    std::vector<Pt> mezclados = puntos;
    std::shuffle(mezclados.begin(), mezclados.end(), g);
    // Numbered otherwise and entered in the reverse of the order the build
    // draws from their places.
    Nube otraOrden(mezclados);
    const auto ordenOtra = otraOrden.d.OrdenDeEntrada(todos);
    ASSERT_TRUE(otraOrden.d.Triangula(std::vector<int>(ordenOtra.rbegin(), ordenOtra.rend()), &uno)) << nombre;
    EXPECT_TRUE(PorLugares(otraOrden) == esperado) << nombre << " shuffled, one thread";
    const int dx = 2000000000 - 3000, dy = -2000000000;
    std::vector<Pt> movidos = mezclados;
    for (Pt& p : movidos) p = {p.x + dx, p.y + dy, 0};
    Nube movida(movidos);
    ASSERT_TRUE(movida.d.Triangula(movida.d.OrdenDeEntrada(todos), &cuatro)) << nombre;
    EXPECT_TRUE(PorLugares(movida, dx, dy) == esperado) << nombre << " moved";
    if (puntos.size() < 2000) continue;
    Nube unoAUno(puntos);
    const auto orden = base.d.OrdenDeEntrada(todos);
    UnoAUno(unoAUno, std::vector<int>(orden.begin(), orden.end()));
    EXPECT_TRUE(PorLugares(unoAUno) == esperado) << nombre << " one by one";
  }
}
