// Break lines in a terrain-model build: segments become chains of model
// edges carrying their code, crossings get their height by the crossing
// rule and guard points, and the triangle sides carry the codes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ayuda_mdt.h"

using namespace Nodera;
using prueba::Pt;
using prueba::Tri;

namespace {

// Model edges with the break codes their triangles give them (per side).
std::map<std::pair<Pt, Pt>, std::set<int>> Codigos(const CTriangulacion& m) {
  std::map<std::pair<Pt, Pt>, std::set<int>> a;
  const CSetTriangulos& set = m.GetTriangulos();
  for (unsigned int i = 0; i < set.size(); ++i) {
    const CTriangulo& t = *set.at(i);
    const CCoor3D<int>* v[3] = {t.P1(), t.P2(), t.P3()};
    for (int k = 0; k < 3; ++k) {
      Pt p{v[k]->x, v[k]->y, v[k]->z}, q{v[(k + 1) % 3]->x, v[(k + 1) % 3]->y, v[(k + 1) % 3]->z};
      if (q < p) std::swap(p, q);
      a[{p, q}].insert(t.Ruptura(k));
    }
  }
  return a;
}

double DistRecta(double px, double py, const Pt& a, const Pt& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
  return std::fabs(dx * (a.y - py) - (a.x - px) * dy) / l;
}

// The segment a-b is covered by a chain of model edges near its line, each
// carrying `codigo` on every triangle side along it.
bool Cubierto(const std::map<std::pair<Pt, Pt>, std::set<int>>& aristas, const Pt& a, const Pt& b,
              int codigo) {
  auto cerca = [&](const Pt& p) {
    return DistRecta(p.x, p.y, a, b) <= 1.0 &&
           std::hypot(p.x - a.x, p.y - a.y) <= std::hypot(b.x - a.x, b.y - a.y) + 1.0;
  };
  std::pair<int, int> actual{a.x, a.y};
  double falta = std::hypot(b.x - a.x, b.y - a.y);
  for (int pasos = 0; pasos < 10000; ++pasos) {
    if (actual == std::pair<int, int>{b.x, b.y}) return true;
    bool avanza = false;
    for (const auto& [arista, codigos] : aristas) {
      const Pt* otro = nullptr;
      if (arista.first.x == actual.first && arista.first.y == actual.second) otro = &arista.second;
      if (arista.second.x == actual.first && arista.second.y == actual.second) otro = &arista.first;
      if (otro == nullptr || !cerca(*otro) || codigos != std::set<int>{codigo}) continue;
      const double queda = std::hypot(b.x - otro->x, b.y - otro->y);
      if (queda < falta) {
        falta = queda;
        actual = {otro->x, otro->y};
        avanza = true;
        break;
      }
    }
    if (!avanza) return false;
  }
  return false;
}

// 300 spot heights at 500 m scattered over the square 10000-90000.
void AnadeCotas(CDibujo<int>& d, unsigned semilla) {
  std::mt19937 g(semilla);
  std::uniform_int_distribution<int> c(10000, 90000);
  std::vector<Pt> cotas;
  for (int k = 0; k < 300; ++k) cotas.push_back({c(g), c(g), 50000});
  prueba::AnadePuntos(d, cotas);
}

struct Modelo {
  CDataSemilla semilla{2};
  CDataTriangulacion data = prueba::DataTodo(true);
  std::unique_ptr<CTriangulacion> mdt;
  int Run(CDibujo<int>& d) {
    mdt = std::make_unique<CTriangulacion>(&semilla, data);
    return mdt->Run(d, true, nullptr, 0.1);
  }
};

const Pt* Vertice(const std::vector<Pt>& v, int x, int y) {
  for (const Pt& p : v)
    if (p.x == x && p.y == y) return &p;
  return nullptr;
}

std::vector<Pt> Vertices(const CTriangulacion& m) {
  std::vector<Pt> v;
  for (unsigned int i = 0; i < m.CantidadPuntos(); ++i) {
    const CCoor3D<int> p = m.Punto(i);
    v.push_back({p.x, p.y, p.z});
  }
  return v;
}

}  // namespace

TEST(TriangulacionRupturas, SegmentsOfContourLinesBecomeChainsOfCodedEdges) {
  Modelo m;
  CDibujo<int> d(&m.semilla);
  std::vector<std::vector<Pt>> lineas;
  for (int c = 1; c <= 6; ++c) {
    std::vector<Pt> l;
    for (int k = 0; k <= 24; ++k) {
      const double a = 2 * 3.141592653589793 * (k % 24) / 24;
      l.push_back({static_cast<int>(std::lround(50000 + 5000.0 * c * std::cos(a))),
                   static_cast<int>(std::lround(50000 + 2000.0 * c * std::sin(a))), 90000 - 1000 * c});
    }
    lineas.push_back(l);
    prueba::AnadeLinea(d, l);
  }
  AnadeCotas(d, 5);
  ASSERT_EQ(m.Run(d), 1);
  ASSERT_EQ(m.mdt->Data().CodigosRupturas.Cantidad(), 1u);
  const auto aristas = Codigos(*m.mdt);
  for (const auto& l : lineas)
    for (std::size_t k = 0; k + 1 < l.size(); ++k)
      EXPECT_TRUE(Cubierto(aristas, l[k], l[k + 1], 0))
          << "(" << l[k].x << "," << l[k].y << ")-(" << l[k + 1].x << "," << l[k + 1].y << ")";
}

// A break line leaving the height window is cut where it leaves: the pieces
// within it (one at either end here) stay break lines, the vertex outside
// is no model vertex.
TEST(TriangulacionRupturas, BreakLineLeavingTheHeightWindowKeepsItsPiecesWithin) {
  Modelo m;
  m.data.CotaMinima = 0;
  m.data.CotaMaxima = 800;  // metres: 80000 units
  CDibujo<int> d(&m.semilla);
  const std::vector<Pt> linea = {{20000, 20000, 60000}, {40000, 22000, 60000}, {50000, 50000, 90000},
                                 {60000, 78000, 60000}, {80000, 80000, 60000}};
  prueba::AnadeLinea(d, linea);
  AnadeCotas(d, 7);
  ASSERT_EQ(m.Run(d), 1);
  const auto aristas = Codigos(*m.mdt);
  EXPECT_TRUE(Cubierto(aristas, linea[0], linea[1], 0));
  EXPECT_TRUE(Cubierto(aristas, linea[3], linea[4], 0));
  EXPECT_FALSE(Cubierto(aristas, linea[1], linea[3], 0));
  EXPECT_EQ(Vertice(Vertices(*m.mdt), 50000, 50000), nullptr);
}

TEST(TriangulacionRupturas, BreakLineForcesTheOtherDiagonalOfASquare) {
  Modelo m;
  CDibujo<int> d(&m.semilla);
  prueba::AnadePuntos(d, {{0, 0, 100}, {1000, 1000, 100}});
  prueba::AnadeLinea(d, {{0, 1000, 100}, {1000, 0, 100}});
  ASSERT_EQ(m.Run(d), 1);
  // The diagonal the linking does not make is split at its midpoint; both
  // halves carry the code on both triangles along them.
  const auto aristas = Codigos(*m.mdt);
  EXPECT_TRUE(Cubierto(aristas, {0, 1000, 0}, {1000, 0, 0}, 0));
  EXPECT_EQ(m.mdt->CantidadTriangulos(), 4u);
  EXPECT_NE(Vertice(Vertices(*m.mdt), 500, 500), nullptr);
  int codificadas = 0;
  for (const auto& [arista, codigos] : aristas) {
    if (codigos == std::set<int>{0}) ++codificadas;
    else EXPECT_EQ(codigos, std::set<int>{-1});
  }
  EXPECT_EQ(codificadas, 2);
}

TEST(TriangulacionRupturas, CrossingHeightFollowsTheRuleWithGuardPoints) {
  struct Caso {
    int regla;
    int zCruce;
    bool guardas;
  };
  const Caso casos[] = {{1, 1500, true}, {2, 2000, true}, {3, 1000, true}};
  for (const Caso& caso : casos) {
    Modelo m;
    m.data.CotaCruce = caso.regla;
    CDibujo<int> d(&m.semilla);
    prueba::AnadeLinea(d, {{0, 0, 1000}, {1000, 0, 1000}}, "A");
    prueba::AnadeLinea(d, {{500, -500, 2000}, {500, 500, 2000}}, "B");
    prueba::AnadePuntos(d, {{-1000, -1000, 1500}, {2000, -1000, 1500}, {2000, 1000, 1500}, {-1000, 1000, 1500}});
    ASSERT_EQ(m.Run(d), 1) << caso.regla;
    const std::vector<Pt> v = Vertices(*m.mdt);
    const Pt* cruce = Vertice(v, 500, 0);
    ASSERT_NE(cruce, nullptr) << caso.regla;
    EXPECT_EQ(cruce->z, caso.zCruce) << caso.regla;
    // Guards 2 units either side keep each line's own height.
    for (auto [x, y, z] : {std::tuple{498, 0, 1000}, {502, 0, 1000}, {500, -2, 2000}, {500, 2, 2000}}) {
      const Pt* g = Vertice(v, x, y);
      ASSERT_EQ(g != nullptr, caso.guardas) << caso.regla << " " << x << "," << y;
      if (g) {
        EXPECT_EQ(g->z, z) << caso.regla << " " << x << "," << y;
      }
    }
    const auto aristas = Codigos(*m.mdt);
    EXPECT_TRUE(Cubierto(aristas, {0, 0, 0}, {1000, 0, 0}, 0)) << caso.regla;
    EXPECT_TRUE(Cubierto(aristas, {500, -500, 0}, {500, 500, 0}, 1)) << caso.regla;
  }
}

// Where break lines meet at a vertex of each at other heights, the node
// takes its height as at a crossing, whichever line the drawing gives
// first: rule 1 the mean, 2 the higher, 3 the lower, 0 the height of the
// line first in plan order (the one from (0,0)).
TEST(TriangulacionRupturas, LinesMeetingAtAVertexSettleItsHeightWhateverTheirOrder) {
  const std::vector<Pt> a = {{0, 0, 1000}, {1000, 0, 1000}}, b = {{1000, 1000, 2000}, {1000, 0, 2000}};
  const struct {
    int regla, z;
  } casos[] = {{0, 1000}, {1, 1500}, {2, 2000}, {3, 1000}};
  for (const auto& caso : casos)
    for (const bool aPrimero : {true, false}) {
      Modelo m;
      m.data.CotaCruce = caso.regla;
      CDibujo<int> d(&m.semilla);
      prueba::AnadeLinea(d, aPrimero ? a : b, "A");
      prueba::AnadeLinea(d, aPrimero ? b : a, "A");
      prueba::AnadePuntos(d, {{-1000, -1000, 1500}, {2000, -1000, 1500}, {2000, 2000, 1500}, {-1000, 2000, 1500}});
      ASSERT_EQ(m.Run(d), 1) << caso.regla;
      const std::vector<Pt> v = Vertices(*m.mdt);
      const Pt* junta = Vertice(v, 1000, 0);
      ASSERT_NE(junta, nullptr) << caso.regla;
      EXPECT_EQ(junta->z, caso.z) << "rule " << caso.regla << (aPrimero ? ", line from (0,0) first" : ", other line first");
    }
}

TEST(TriangulacionRupturas, WithoutCrossingRuleNoGuardsAreMade) {
  Modelo m;
  m.data.CotaCruce = 0;
  CDibujo<int> d(&m.semilla);
  prueba::AnadeLinea(d, {{0, 0, 1000}, {1000, 0, 1000}}, "A");
  prueba::AnadeLinea(d, {{500, -500, 2000}, {500, 500, 2000}}, "B");
  prueba::AnadePuntos(d, {{-1000, -1000, 1500}, {2000, 1000, 1500}});
  ASSERT_EQ(m.Run(d), 1);
  const std::vector<Pt> v = Vertices(*m.mdt);
  EXPECT_EQ(v.size(), 7u);  // four line ends, the crossing, two spot heights
  const Pt* cruce = Vertice(v, 500, 0);
  ASSERT_NE(cruce, nullptr);
  EXPECT_TRUE(cruce->z == 1000 || cruce->z == 2000);
}

// A split takes, of the nodes that may serve it, the one nearest its point:
// (11,13) is both the middle of (7,12)-(15,13), rounded, and a spot height,
// and (10,12), also within a unit of the segment, lies farther. The choice
// follows from the nodes alone: whichever order the spot heights come in
// (and so wherever the searches stand when the segment is split), the
// segment's chain passes through (11,13) and not through (10,12).
TEST(TriangulacionRupturas, ASplitTakesTheServingNodeNearestItsPoint) {
  const std::vector<Pt> cotas = {
      {7, 29, 111654},  {30, 14, 93138},  {15, 9, 143672},  {13, 5, 76517},  {12, 5, 106429},
      {9, 5, 103455},   {30, 5, 125654},  {10, 12, 144121}, {14, 7, 124985}, {26, 17, 120723},
      {9, 11, 97559},   {0, 11, 114876},  {19, 28, 141575}, {11, 13, 87751}, {0, 3, 75876},
      {23, 10, 148188}, {30, 13, 99482},  {10, 25, 81946},  {19, 19, 101067}};
  const std::vector<std::vector<Pt>> lineas = {{{30, 5, 143618}, {30, 16, 102000}},
                                               {{7, 12, 130607}, {15, 13, 77898}}};
  for (const bool invertidas : {false, true}) {
    Modelo m;
    CDibujo<int> d(&m.semilla);
    std::vector<Pt> v = cotas;
    if (invertidas) std::reverse(v.begin(), v.end());
    prueba::AnadePuntos(d, v);
    for (const auto& l : lineas) prueba::AnadeLinea(d, l);
    ASSERT_EQ(m.Run(d), 1);
    std::set<std::pair<int, int>> cadena;
    for (const auto& [arista, codigos] : Codigos(*m.mdt))
      if (codigos == std::set<int>{0} && arista.first.x < 30 && arista.second.x < 30) {
        cadena.insert({arista.first.x, arista.first.y});
        cadena.insert({arista.second.x, arista.second.y});
      }
    EXPECT_EQ(cadena, (std::set<std::pair<int, int>>{{7, 12}, {11, 13}, {15, 13}})) << "reversed: " << invertidas;
  }
}

// Two break lines from one node that nearly overlap: (267914296, 165580141)
// lies a unit of cross product off the line to (433494437, 267914296),
// whose products of coordinates doubles round to equal. Decided exactly, it
// is no point of the longer line, which is neither cut there nor drawn
// through it: past the guard point both share 2 units from their common
// end, each line is an edge of its own.
TEST(TriangulacionRupturas, NearlyOverlappingLinesFromANodeStayApart) {
  Modelo m;
  CDibujo<int> d(&m.semilla);
  const std::vector<Pt> cotas = {{0, 300000000, 1000}, {200000000, 400000000, 1000}};
  const std::vector<std::vector<Pt>> lineas = {{{0, 0, 500}, {433494437, 267914296, 900}},
                                               {{0, 0, 500}, {267914296, 165580141, 700}}};
  prueba::AnadePuntos(d, cotas);
  for (const auto& l : lineas) prueba::AnadeLinea(d, l);
  ASSERT_EQ(m.Run(d), 1);
  EXPECT_EQ(prueba::Defectos(*m.mdt, cotas, lineas), "");
  std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> rupturas;
  for (const auto& [arista, codigos] : Codigos(*m.mdt))
    if (codigos.count(0) != 0) rupturas.insert({{arista.first.x, arista.first.y}, {arista.second.x, arista.second.y}});
  EXPECT_EQ(rupturas, (std::set<std::pair<std::pair<int, int>, std::pair<int, int>>>{
                          {{0, 0}, {2, 1}}, {{2, 1}, {267914296, 165580141}}, {{2, 1}, {433494437, 267914296}}}));
}
