// The ring a new point would have in a generated model, checked against the
// model built with the point.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ayuda_mdt.h"

using namespace Nodera;
using prueba::Pt;

namespace {

struct Modelo : prueba::ModeloAbierto {
  // A point added after generation, at the end of the vertex set.
  void Anade(const Pt& p) {
    Puntos.push_back(CCoor3D<int>(p.x, p.y, p.z, static_cast<int>(Puntos.size() + 1)), true);
  }
  using CTriangulacion::TriangulaPunto;
};

std::vector<Pt> Anillo(const CSetPuntosMdt& s) {
  std::vector<Pt> v;
  for (unsigned int i = 0; i < s.size(); ++i) v.push_back({s[i].x, s[i].y, s[i].z});
  return v;
}

// The points joined to p by a side of the model.
std::set<Pt> Vecinos(const CTriangulacion& m, const Pt& p) {
  std::set<Pt> v;
  for (const prueba::Tri& t : prueba::Triangulos(m))
    for (int k = 0; k < 3; ++k)
      if (t[k] == p) {
        v.insert(t[(k + 1) % 3]);
        v.insert(t[(k + 2) % 3]);
      }
  return v;
}

// A closed ring around p turning clockwise at every step.
void EsHorario(const std::vector<Pt>& anillo, const Pt& p) {
  ASSERT_GE(anillo.size(), 4u);
  EXPECT_EQ(anillo.front(), anillo.back());
  for (std::size_t k = 0; k + 1 < anillo.size(); ++k) {
    const long long ax = anillo[k].x - p.x, ay = anillo[k].y - p.y;
    const long long bx = anillo[k + 1].x - p.x, by = anillo[k + 1].y - p.y;
    EXPECT_LT(ax * by - ay * bx, 0) << "step " << k;
  }
}

std::vector<Pt> Aleatorios(int n, unsigned semilla) {
  std::mt19937 g(semilla);
  std::uniform_int_distribution<int> c(0, 10000);
  std::set<std::pair<int, int>> vistos;
  std::vector<Pt> v;
  while (static_cast<int>(v.size()) < n) {
    Pt p{c(g), c(g), 1000 + static_cast<int>(v.size())};
    if (vistos.insert({p.x, p.y}).second) v.push_back(p);
  }
  return v;
}

// What is wrong with the ring of p in m, the model of base: the model
// built with p must be sound and give p the ring's points as neighbours.
std::string ContraElModelo(Modelo& m, const std::vector<Pt>& base, const Pt& p) {
  CCoor3D<int> c(p.x, p.y, p.z, 0);
  CSetPuntosMdt anillo;
  if (m.TriangulaPunto(c, anillo, false) != 1) return "no ring";
  Modelo con;
  std::vector<Pt> todos = base;
  todos.push_back(p);
  if (con.Construye(todos) != 1) return "no model with the point";
  if (std::string d = prueba::Defectos(con, todos, {}); !d.empty()) return d;
  const std::vector<Pt> r = Anillo(anillo);
  std::set<Pt> reales;
  for (unsigned int i = 0; i < anillo.size(); ++i)
    if (anillo[i].Num() >= 0) reales.insert(r[i]);
  return reales == Vecinos(con, p) ? "" : "the ring's points are not the point's neighbours in the model";
}

}  // namespace

TEST(TriangulacionPuntoNuevo, InsideASquareTheRingIsTheFourCorners) {
  Modelo m;
  ASSERT_EQ(m.Construye({{0, 0, 100}, {1000, 0, 110}, {1000, 1000, 120}, {0, 1000, 130}}), 1);
  // Near the middle: the frame points, a tenth of the extent out, stay
  // outside every circle through the point and two corners.
  CCoor3D<int> c(450, 520, 500, 0);
  CSetPuntosMdt anillo;
  ASSERT_EQ(m.TriangulaPunto(c, anillo, false), 1);
  EXPECT_EQ(Anillo(anillo), (std::vector<Pt>{{0, 1000, 130}, {1000, 1000, 120}, {1000, 0, 110}, {0, 0, 100},
                                             {0, 1000, 130}}));
  EXPECT_EQ(anillo[0].Num(), m.BuscaPunto(CPunto<int>(0, 1000, 0), 0) + 1);
  // The model itself is unchanged.
  EXPECT_EQ(m.CantidadPuntos(), 4u);
  EXPECT_EQ(m.CantidadTriangulos(), 2u);
}

TEST(TriangulacionPuntoNuevo, OutsideTheHullFramePointsJoinTheRing) {
  Modelo m;
  ASSERT_EQ(m.Construye({{0, 0, 100}, {1000, 0, 110}, {1000, 1000, 120}, {0, 1000, 130}}), 1);
  CCoor3D<int> c(2000, 500, 500, 0);
  CSetPuntosMdt anillo;
  ASSERT_EQ(m.TriangulaPunto(c, anillo, false), 1);
  std::set<Pt> reales;
  int marco = 0;
  for (unsigned int i = 0; i + 1 < anillo.size(); ++i) {
    if (anillo[i].Num() < 0)
      ++marco;
    else
      reales.insert({anillo[i].x, anillo[i].y, anillo[i].z});
  }
  EXPECT_GT(marco, 0);
  EXPECT_EQ(reales, (std::set<Pt>{{1000, 0, 110}, {1000, 1000, 120}}));
}

// Points inside random models: the ring holds the neighbours the point gets
// when the model is built with it, clockwise; also when the point replaces a
// model point, and when the neighbour was added after generation.
TEST(TriangulacionPuntoNuevo, RingIsTheStarOfTheModelBuiltWithThePoint) {
  const std::vector<Pt> base = Aleatorios(60, 3);
  const std::vector<Pt> nuevos = {{5000, 5000, 7}, {2500, 7100, 8}, {8100, 3300, 9}, {4000, 1500, 10}};
  Modelo m;
  ASSERT_EQ(m.Construye(base), 1);
  for (const Pt& p : nuevos) {
    CCoor3D<int> c(p.x, p.y, p.z, 0);
    CSetPuntosMdt anillo;
    ASSERT_EQ(m.TriangulaPunto(c, anillo, false), 1);
    Modelo con;
    std::vector<Pt> todos = base;
    todos.push_back(p);
    ASSERT_EQ(con.Construye(todos), 1);
    const std::vector<Pt> r = Anillo(anillo);
    EXPECT_EQ(std::set<Pt>(r.begin(), r.end()), Vecinos(con, p)) << p.x << "," << p.y;
    EsHorario(r, p);
    // Starts at the nearest point.
    auto d2 = [&](const Pt& q) { return std::pow(q.x - p.x, 2.0) + std::pow(q.y - p.y, 2.0); };
    for (const Pt& q : base) EXPECT_LE(d2(r.front()), d2(q));
  }

  // A model point replaced: its own ring, and c takes its number.
  const Pt viejo = base[17];
  CCoor3D<int> c(viejo.x, viejo.y, 4444, 0);
  CSetPuntosMdt anillo;
  ASSERT_EQ(m.TriangulaPunto(c, anillo, true), 1);
  EXPECT_EQ(c.Num(), m.BuscaPunto(CPunto<int>(viejo.x, viejo.y, 0), 0) + 1);
  const std::vector<Pt> r = Anillo(anillo);
  std::set<Pt> reales;
  for (unsigned int i = 0; i < anillo.size(); ++i)
    if (anillo[i].Num() >= 0) reales.insert(r[i]);
  EXPECT_EQ(reales, Vecinos(m, viejo));

  // Without replacing: refused, nothing appended, c takes the number.
  CCoor3D<int> otra(viejo.x, viejo.y, 1, 0);
  CSetPuntosMdt vacio;
  EXPECT_EQ(m.TriangulaPunto(otra, vacio, false), kMdtPuntoExiste);
  EXPECT_EQ(vacio.size(), 0u);
  EXPECT_EQ(otra.Num(), c.Num());

  // A point added at the end of the vertex set is found although it lies
  // beyond the sorted part's window.
  const Pt anadido{5100, 4950, 99};
  m.Anade(anadido);
  CCoor3D<int> centro(5000, 5000, 7, 0);
  CSetPuntosMdt conAnadido;
  ASSERT_EQ(m.TriangulaPunto(centro, conAnadido, false), 1);
  Modelo con;
  std::vector<Pt> todos = base;
  todos.push_back(anadido);
  todos.push_back({5000, 5000, 7});
  ASSERT_EQ(con.Construye(todos), 1);
  const std::vector<Pt> ra = Anillo(conAnadido);
  EXPECT_EQ(ra.front(), anadido);
  EXPECT_EQ(std::set<Pt>(ra.begin(), ra.end()), Vecinos(con, {5000, 5000, 7}));
}

// Points nearly on a flat convex curve, whose hull triangles are long and
// thin with circles far beyond the frame points: the ring of a point on the
// curve holds the neighbours it has in the model built with it, those
// across the long thin triangles included, and the model covers its hull.
TEST(TriangulacionPuntoNuevo, OnAFlatHullTheRingHoldsTheLongThinTriangles) {
  const std::vector<Pt> base = {{25806, 1850, 73619}, {414, 100, 138027},  {22632, 1446, 222332},
                                {4416, 151, 5847},    {25944, 1869, 336930}, {276, 100, 330258}};
  Modelo m;
  ASSERT_EQ(m.Construye(base), 1);
  for (const Pt& p : std::vector<Pt>{{19872, 1137, 348905}, {10000, 300, 1000}, {13000, 1000, 1000}})
    EXPECT_EQ(ContraElModelo(m, base, p), "") << p.x << "," << p.y;
}

// Points on the circles of a grid's cells, where four or more points of the
// model and the new one lie on one circle: the ring holds the neighbours the
// point has in the model built with it, ties taken alike.
TEST(TriangulacionPuntoNuevo, OnTheCirclesOfAGridTheRingIsTheStarOfTheModel) {
  std::vector<Pt> base;
  for (int i = 0; i <= 6; ++i)
    for (int j = 0; j <= 6; ++j) base.push_back({50 * i, 50 * j, 1000 + 7 * i + j});
  Modelo m;
  ASSERT_EQ(m.Construye(base), 1);
  // On the circle of cell (2, 2) (about (125, 125), radius^2 1250) and at
  // its centre.
  for (const Pt& p : std::vector<Pt>{{160, 130, 1}, {130, 160, 2}, {90, 130, 3}, {142, 156, 4}, {156, 142, 5},
                                     {94, 142, 6}, {125, 125, 7}, {120, 90, 8}, {156, 108, 9}})
    EXPECT_EQ(ContraElModelo(m, base, p), "") << p.x << "," << p.y;
}

TEST(TriangulacionPuntoNuevo, WithoutAModelPointThereIsNoRing) {
  Modelo m;
  CCoor3D<int> c(10, 10, 1, 0);
  CSetPuntosMdt anillo;
  EXPECT_EQ(m.TriangulaPunto(c, anillo, false), kMdtSinPuntos);
  EXPECT_EQ(anillo.size(), 0u);
}
