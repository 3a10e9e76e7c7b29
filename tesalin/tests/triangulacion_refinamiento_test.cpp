// What break lines add to a terrain model: the splits that make break
// segments edges stay in proportion to the input (close, nearly parallel
// lines once added points without bound), and every model is checked whole
// by the exact model checker, at the origin and moved by a whole offset.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ayuda_mdt.h"
#include "test_support.h"

using namespace Nodera;
using prueba::Pt;

namespace {

using Lineas = std::vector<std::vector<Pt>>;

struct Entrada {
  std::vector<Pt> puntos;
  Lineas lineas;
};

int Alto(std::mt19937& g) { return std::uniform_int_distribution<int>(100000, 400000)(g); }

// n two-point lines `largo` units long, `separacion` units apart, each
// tilted by -1, 0 or 1 unit over its length when `inclinadas` (neighbours
// then share an end or cross at a tiny angle), with `cotas` spot heights
// around them.
Entrada Paralelas(std::mt19937& g, int n, int separacion, int largo, bool inclinadas, int cotas) {
  Entrada e;
  std::uniform_int_distribution<int> giro(-1, 1);
  for (int k = 0; k < n; ++k) {
    const int y = k * separacion;
    e.lineas.push_back({{0, y, Alto(g)}, {largo, y + (inclinadas ? giro(g) : 0), Alto(g)}});
  }
  std::uniform_int_distribution<int> x(-largo / 10, largo + largo / 10), y(-largo / 20, n * separacion + largo / 20);
  for (int k = 0; k < cotas; ++k) e.puntos.push_back({x(g), y(g), Alto(g)});
  return e;
}

// n lines through a small disc around (500, 700), each from a few hundred
// units away on one side to as far on the other.
Entrada Haz(std::mt19937& g, int n) {
  Entrada e;
  std::uniform_int_distribution<int> cerca(-6, 6), lejos(200, 900);
  std::uniform_real_distribution<double> angulo(0, 3.14159265358979);
  for (int k = 0; k < n; ++k) {
    const double a = angulo(g);
    const int cx = 500 + cerca(g), cy = 700 + cerca(g);
    const int l1 = lejos(g), l2 = lejos(g);
    e.lineas.push_back({{cx + static_cast<int>(l1 * std::cos(a)), cy + static_cast<int>(l1 * std::sin(a)), Alto(g)},
                        {cx - static_cast<int>(l2 * std::cos(a)), cy - static_cast<int>(l2 * std::sin(a)), Alto(g)}});
  }
  return e;
}

// n lines through one exact node at a job's coordinates: half end at it,
// half pass through it between whole points on either side.
Entrada Estrella(std::mt19937& g, int n) {
  const Pt nodo{430021740, 580886598, 0};
  Entrada e;
  std::uniform_int_distribution<int> paso(-40, 40), veces(5, 60);
  const int z = Alto(g);
  for (int k = 0; k < n; ++k) {
    int dx = 0, dy = 0;
    while (dx == 0 && dy == 0) dx = paso(g), dy = paso(g);
    const int a = veces(g), b = veces(g);
    const Pt lejos{nodo.x + a * dx, nodo.y + a * dy, Alto(g)};
    if (k % 2 == 0)
      e.lineas.push_back({lejos, {nodo.x, nodo.y, z}});
    else
      e.lineas.push_back({lejos, {nodo.x - b * dx, nodo.y - b * dy, Alto(g)}});
  }
  return e;
}

// Clusters of spot heights far apart in a wide sheet, with lines between
// random points of different clusters (they cross each other).
Entrada Racimos(std::mt19937& g, int racimos, int porRacimo, int lineas) {
  Entrada e;
  std::uniform_int_distribution<int> centro(0, 900000000), cerca(-20000, 20000);
  std::set<std::pair<int, int>> usados;
  for (int r = 0; r < racimos; ++r) {
    const int cx = centro(g), cy = centro(g);
    for (int k = 0; k < porRacimo; ++k) {
      const Pt p{cx + cerca(g), cy + cerca(g), Alto(g)};
      if (usados.insert({p.x, p.y}).second) e.puntos.push_back(p);
    }
  }
  std::uniform_int_distribution<std::size_t> cual(0, e.puntos.size() - 1);
  for (int k = 0; k < lineas; ++k) {
    const std::size_t a = cual(g), b = cual(g);
    if (e.puntos[a].x / 1000000 != e.puntos[b].x / 1000000) e.lineas.push_back({e.puntos[a], e.puntos[b]});
  }
  return e;
}

Entrada Mueve(Entrada e, int dx, int dy) {
  for (Pt& p : e.puntos) p = {p.x + dx, p.y + dy, p.z};
  for (auto& l : e.lineas)
    for (Pt& p : l) p = {p.x + dx, p.y + dy, p.z};
  return e;
}

// What a constrained triangulation of the input holds: its distinct points
// (spot heights and line vertices) and the distinct places where segments
// cross or touch other than at shared vertices, found exactly.
std::size_t Referencia(const Entrada& e) {
  using I = __int128;
  std::set<std::pair<int, int>> puntos;
  for (const Pt& p : e.puntos) puntos.insert({p.x, p.y});
  std::vector<std::pair<Pt, Pt>> tramos;
  for (const auto& l : e.lineas) {
    for (const Pt& p : l) puntos.insert({p.x, p.y});
    for (std::size_t k = 0; k + 1 < l.size(); ++k) tramos.push_back({l[k], l[k + 1]});
  }
  auto cruz = [](const Pt& a, const Pt& b, const Pt& c) {
    return (static_cast<I>(b.x) - a.x) * (static_cast<I>(c.y) - a.y) - (static_cast<I>(b.y) - a.y) * (static_cast<I>(c.x) - a.x);
  };
  auto signo = [](I v) { return (v > 0) - (v < 0); };
  auto mcd = [](I u, I v) {
    u = u < 0 ? -u : u;
    v = v < 0 ? -v : v;
    while (v != 0) u = std::exchange(v, u % v);
    return u;
  };
  // A crossing as x = nx / d, y = ny / d in lowest terms, d > 0.
  std::set<std::array<std::pair<std::int64_t, std::uint64_t>, 3>> cruces;
  auto parte = [](I v) { return std::pair<std::int64_t, std::uint64_t>(static_cast<std::int64_t>(v >> 64), static_cast<std::uint64_t>(v)); };
  for (std::size_t i = 0; i < tramos.size(); ++i)
    for (std::size_t j = i + 1; j < tramos.size(); ++j) {
      const auto& [a, b] = tramos[i];
      const auto& [c, d] = tramos[j];
      const int g1 = signo(cruz(a, b, c)), g2 = signo(cruz(a, b, d)), g3 = signo(cruz(c, d, a)), g4 = signo(cruz(c, d, b));
      if (g1 * g2 > 0 || g3 * g4 > 0 || (g1 == 0 && g2 == 0)) continue;
      // Where c-d meets the line of a-b: a + t (b - a), t = cruz(c, d, a) / (cruz(c, d, a) - cruz(c, d, b)).
      const I num = cruz(c, d, a), den0 = num - cruz(c, d, b);
      I nx = static_cast<I>(a.x) * den0 + num * (static_cast<I>(b.x) - a.x);
      I ny = static_cast<I>(a.y) * den0 + num * (static_cast<I>(b.y) - a.y);
      I den = den0;
      if (den < 0) nx = -nx, ny = -ny, den = -den;
      const I k = mcd(mcd(nx, ny), den);
      if (den / k == 1 && puntos.count({static_cast<int>(nx / k), static_cast<int>(ny / k)}) != 0) continue;
      cruces.insert({parte(nx / k), parte(ny / k), parte(den / k)});
    }
  return puntos.size() + cruces.size();
}

struct Resultado {
  int estado = 0;
  unsigned int vertices = 0;
  std::string defectos;
  std::vector<std::pair<Pt, Pt>> sueltos;  // the segments reported as not held
  std::set<prueba::Tri> triangulos;
};

// The segment a message names, in stored units (two decimals).
bool Nombrado(const std::string& texto, std::pair<Pt, Pt>& tramo) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (std::sscanf(texto.c_str(), "Tramo de línea de ruptura que no se puede conservar en el MDT: (%lf, %lf) - (%lf, %lf)",
                  &x1, &y1, &x2, &y2) != 4)
    return false;
  tramo = {Pt{static_cast<int>(std::llround(x1 * 100)), static_cast<int>(std::llround(y1 * 100))},
           Pt{static_cast<int>(std::llround(x2 * 100)), static_cast<int>(std::llround(y2 * 100))}};
  return true;
}

// A segment of the input, either way round.
bool EsDeLaEntrada(const Entrada& e, const std::pair<Pt, Pt>& t) {
  auto igual = [](const Pt& u, const Pt& v) { return u.x == v.x && u.y == v.y; };
  for (const auto& l : e.lineas)
    for (std::size_t k = 0; k + 1 < l.size(); ++k)
      if ((igual(l[k], t.first) && igual(l[k + 1], t.second)) || (igual(l[k], t.second) && igual(l[k + 1], t.first)))
        return true;
  return false;
}

// The build of e, checked whole: every segment not reported a chain of break
// edges near its course, every reported one an input segment.
Resultado Construye(const Entrada& e) {
  Resultado r;
  prueba::Modelo m(true);
  r.estado = m.Run(e.puntos, e.lineas);
  r.vertices = m.mdt.CantidadPuntos();
  for (const std::string& t : m.mdt.TramosNoConservados()) {
    std::pair<Pt, Pt> tramo;
    if (!Nombrado(t, tramo) || !EsDeLaEntrada(e, tramo)) r.defectos += "a report names no input segment: " + t + "\n";
    r.sueltos.push_back(tramo);
  }
  if (r.estado == kMdtOk || r.estado == kMdtRupturaSinLados)
    r.defectos += prueba::Defectos(m.mdt, e.puntos, e.lineas, true, r.sueltos);
  for (const prueba::Tri& t : prueba::Triangulos(m.mdt)) r.triangulos.insert(prueba::Normal(t));
  return r;
}

// Where a job lies.
constexpr int kDx = 430000000, kDy = 580000000;

// In a child with a memory and time limit: 0 when e and e moved by a whole
// offset build the same valid model with no more than `tope` vertices and
// the status `estado` (a status 9 must name each segment left out); else 1
// (printed), or -1 when the child ran out of time or memory.
int Comprueba(const char* nombre, const Entrada& e, std::size_t tope, bool todas) {
  return testsupport::run_in_child(
      [&] {
#ifndef CON_ASAN
        // The address sanitizer reserves far more address space than this
        // for its shadow memory; there the time limit alone guards.
        rlimit limite{1u << 30, 1u << 30};
        setrlimit(RLIMIT_AS, &limite);
#endif
        const bool mueve = e.lineas.front().front().x < kDx;
        const Resultado r = Construye(e);
        const Resultado m = Construye(mueve ? Mueve(e, kDx, kDy) : Mueve(e, -kDx, -kDy));
        std::set<prueba::Tri> movido;
        for (prueba::Tri t : r.triangulos) {
          for (Pt& p : t) p = mueve ? Pt{p.x + kDx, p.y + kDy, p.z} : Pt{p.x - kDx, p.y - kDy, p.z};
          movido.insert(prueba::Normal(t));
        }
        std::string fallo;
        if (r.estado != kMdtOk && (todas || r.estado != kMdtRupturaSinLados)) fallo += "status " + std::to_string(r.estado) + "; ";
        if (!r.defectos.empty()) fallo += r.defectos + "; ";
        if (r.vertices > tope) fallo += std::to_string(r.vertices) + " vertices, more than " + std::to_string(tope) + "; ";
        if (movido != m.triangulos || m.estado != r.estado) fallo += "the model moved differs; ";
        if (fallo.empty()) return 0;
        std::fprintf(stderr, "%s: %s\n", nombre, fallo.c_str());
        return 1;
      },
      false, 60);
}

}  // namespace

namespace {

// Seeds beyond those of the other generated families.
unsigned Semilla(int k) { return static_cast<unsigned>(7919 * k + 4243); }

// The vertices a build may hold: a few times what a constrained
// triangulation holds. Each crossing brings, besides its node, a guard point
// on either side of it on each line, and splits add a few more.
constexpr std::size_t kVeces = 3;

}  // namespace

// Break lines that run close and nearly parallel once split one another
// without end (15 lines 200,000 units long 1 unit apart, some tilted by a
// unit: 16,364 vertices, where a constrained triangulation holds 29): the
// vertices stay within a few times that count, every segment is held as
// drawn, and the model moved by a whole offset is the same.
TEST(TriangulacionRefinamiento, CloseNearlyParallelLinesAddPointsInProportion) {
  const struct {
    const char* nombre;
    int lineas, separacion;
    bool inclinadas;
    int cotas, casos;
  } familias[] = {
      {"15 lines 1 unit apart, some tilted", 15, 1, true, 0, 6},
      {"30 lines 1 unit apart, some tilted", 30, 1, true, 0, 4},
      {"30 lines 2 units apart, some tilted", 30, 2, true, 0, 4},
      {"30 lines 3 units apart, some tilted", 30, 3, true, 0, 4},
      {"30 parallel lines 1 unit apart", 30, 1, false, 0, 2},
      {"60 lines 1 unit apart, some tilted, 50 spot heights", 60, 1, true, 50, 2},
  };
  for (const auto& f : familias)
    for (int k = 0; k < f.casos; ++k) {
      std::mt19937 g(Semilla(k));
      const Entrada e = Paralelas(g, f.lineas, f.separacion, 200000, f.inclinadas, f.cotas);
      EXPECT_EQ(Comprueba(f.nombre, e, kVeces * Referencia(e), true), 0) << f.nombre << ", case " << k;
    }
}

// Lines through one node at a job's coordinates, half of them ending there:
// lines that meet only at a node lose no segment, and the guard points
// round the node add points in proportion.
TEST(TriangulacionRefinamiento, StarsThroughOneNodeHoldEveryLine) {
  for (int k = 0; k < 12; ++k) {
    std::mt19937 g(Semilla(k));
    const Entrada e = Estrella(g, 16);
    EXPECT_EQ(Comprueba("star of 16 lines", e, kVeces * Referencia(e), true), 0) << "case " << k;
  }
}

// Lines crossing in a tight bundle, and clusters of spot heights in a wide
// sheet with lines between them crossing: every segment is held within 2
// units of its course (a unit of reach of a node on a line, and the rounding
// of crossings and guards to whole units), or left out and named by the
// input segment it belongs to, with status 9.
TEST(TriangulacionRefinamiento, CrossingLinesHeldNearTheirCourseOrNamed) {
  for (int k = 0; k < 12; ++k) {
    std::mt19937 g(Semilla(k));
    const Entrada e = Haz(g, 22);
    EXPECT_EQ(Comprueba("bundle of 22 lines", e, kVeces * Referencia(e), false), 0) << "case " << k;
  }
  for (int k = 0; k < 4; ++k) {
    std::mt19937 g(Semilla(k));
    const Entrada e = Racimos(g, 8, 36, 39);
    EXPECT_EQ(Comprueba("clusters far apart, 39 lines", e, kVeces * Referencia(e), false), 0) << "case " << k;
  }
}
