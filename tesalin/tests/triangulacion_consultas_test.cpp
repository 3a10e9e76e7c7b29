// Queries and edits of a generated model: sides (in both argument orders),
// point searches, deleted triangles, limit segments, heights and the
// intersection of a 3-D line with the surface.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "ayuda_mdt.h"

using namespace Nodera;
using prueba::Pt;

namespace {

struct Modelo : prueba::ModeloAbierto {
  using ModeloAbierto::ModeloAbierto;
  // Index of the vertex at x, y.
  unsigned int Indice(int x, int y) const {
    const int i = BuscaPunto(CPunto<int>(x, y, 0), 0);
    EXPECT_GE(i, 0) << x << "," << y;
    return static_cast<unsigned int>(i);
  }
  unsigned int Numero(int x, int y) const { return Indice(x, y) + 1; }
};

// Live triangles per side (point numbers, lower first), from the triangle set.
std::map<std::pair<int, int>, int> LadosEsperados(const CTriangulacion& m) {
  std::map<std::pair<int, int>, int> lados;
  const CSetTriangulos& set = m.GetTriangulos();
  for (unsigned int i = 0; i < set.size(); ++i) {
    const CTriangulo& t = *set.at(i);
    if (t.Borrado() || !t.EsValido()) continue;
    const int n[3] = {t.N1(), t.N2(), t.N3()};
    for (int k = 0; k < 3; ++k) ++lados[std::minmax(n[k], n[(k + 1) % 3])];
  }
  return lados;
}

std::vector<Pt> Aleatorios(int n, unsigned semilla, int paso) {
  std::mt19937 g(semilla);
  std::uniform_int_distribution<int> c(0, 12);
  std::set<std::pair<int, int>> vistos;
  std::vector<Pt> v;
  while (static_cast<int>(v.size()) < n) {
    Pt p{c(g) * paso, c(g) * paso, 100 + static_cast<int>(v.size())};
    if (vistos.insert({p.x, p.y}).second) v.push_back(p);
  }
  return v;
}

}  // namespace

// Every pair of points of several models, in both orders: the count, the
// triangles and the side numbers agree with the triangle set. The first two
// models are ones where a walk started at a probe that depends on the order
// of the two points, or that comes before some triangles made at the first
// point, missed a triangle.
TEST(TriangulacionLados, EveryPairInBothOrdersAgreesWithTheTriangles) {
  const std::vector<std::vector<Pt>> modelos = {
      {{10, 0, 100}, {60, 50, 101}, {10, 20, 102}, {60, 60, 103}, {30, 0, 104}, {40, 20, 105}},
      {{60, 20, 100}, {40, 0, 101}, {10, 60, 102}, {20, 30, 103}, {50, 50, 104}},
      Aleatorios(40, 7, 100),
      Aleatorios(80, 11, 37),
  };
  for (std::size_t caso = 0; caso < modelos.size(); ++caso) {
    Modelo m;
    ASSERT_EQ(m.Construye(modelos[caso]), 1);
    const auto esperados = LadosEsperados(m);
    const unsigned int n = m.CantidadPuntos();
    for (unsigned int a = 0; a <= n + 1; ++a)
      for (unsigned int b = 0; b <= n + 1; ++b) {
        if (a == b) continue;
        const auto it = esperados.find(std::minmax(static_cast<int>(a), static_cast<int>(b)));
        const unsigned int esperado = it == esperados.end() ? 0u : static_cast<unsigned int>(it->second);
        unsigned int t[2] = {99, 99}, l[2] = {99, 99};
        const unsigned int hallados = m.DameTriangulosDelLado(a, b, t[0], t[1], l[0], l[1]);
        ASSERT_EQ(hallados, esperado) << "model " << caso << " sides " << a << "-" << b;
        EXPECT_EQ(m.EsLado(a, b), esperado > 0) << "model " << caso << " " << a << "-" << b;
        for (unsigned int k = 0; k < hallados; ++k) {
          const CTriangulo& tri = m.T(t[k]);
          EXPECT_EQ(tri.DameLado(static_cast<int>(a), static_cast<int>(b)) + 1, static_cast<int>(l[k]));
        }
        if (hallados == 2) {
          EXPECT_NE(t[0], t[1]);
        }
      }
  }
}

TEST(TriangulacionLados, InnerOutlineAndUnjoinedSides) {
  Modelo m;
  // A square with its centre: four inner sides, four outline sides.
  ASSERT_EQ(m.Construye({{0, 0, 100}, {1000, 0, 110}, {1000, 1000, 120}, {0, 1000, 130}, {500, 500, 200}}), 1);
  const unsigned int centro = m.Numero(500, 500), a = m.Numero(0, 0), b = m.Numero(1000, 0),
                     c = m.Numero(1000, 1000);
  struct Caso {
    unsigned int p, q, cuenta;
  } casos[] = {{centro, a, 2}, {a, centro, 2}, {a, b, 1}, {b, a, 1}, {a, c, 0}, {c, a, 0}, {0, a, 0}, {a, 6, 0}};
  for (const Caso& k : casos) {
    unsigned int t1 = 0, t2 = 0, l1 = 0, l2 = 0;
    EXPECT_EQ(m.DameTriangulosDelLado(k.p, k.q, t1, t2, l1, l2), k.cuenta) << k.p << "-" << k.q;
    EXPECT_EQ(m.EsLado(k.p, k.q), k.cuenta > 0);
  }
  // A deleted triangle no longer counts.
  unsigned int t1 = 0, t2 = 0, l1 = 0, l2 = 0;
  ASSERT_EQ(m.DameTriangulosDelLado(centro, a, t1, t2, l1, l2), 2u);
  m.Borra(t1);
  EXPECT_EQ(m.DameTriangulosDelLado(a, centro, t1, t2, l1, l2), 1u);
}

TEST(TriangulacionPuntos, BoxPointAndRingSearches) {
  Modelo m;
  ASSERT_EQ(m.Construye({{0, 0, 100}, {1000, 0, 110}, {1000, 1000, 120}, {0, 1000, 130}, {500, 500, 200},
                         {250, 500, 150}}),
            1);
  const int centro = static_cast<int>(m.Indice(500, 500)), izq = static_cast<int>(m.Indice(250, 500));
  auto caja = [](int x0, int y0, int x1, int y1) {
    CMaximas<int> c;
    c.Nuevo(CCoor3D<int>(x0, y0, 0));
    c.Nuevo(CCoor3D<int>(x1, y1, 0));
    return c;
  };
  struct Caso {
    CMaximas<int> caja;
    unsigned int desde;
    int indice;
  } casos[] = {
      {caja(400, 400, 600, 600), 0, centro},
      {caja(500, 400, 600, 600), 0, -1},  // on the box's edge: not inside
      {caja(200, 400, 600, 600), 0, izq},
      {caja(200, 400, 600, 600), static_cast<unsigned int>(izq) + 1, centro},
      {caja(2000, 2000, 3000, 3000), 0, -1},
      {caja(-10, -10, 1010, 1010), 99, -1},
  };
  for (const Caso& k : casos) EXPECT_EQ(m.BuscaPunto(k.caja, k.desde), k.indice);

  EXPECT_EQ(m.BuscaPunto(CPunto<int>(500, 500, 0), 0), centro);
  EXPECT_EQ(m.BuscaPunto(CPunto<int>(500, 500, 0), static_cast<unsigned int>(centro) + 1), -1);
  EXPECT_EQ(m.BuscaPunto(CPunto<int>(501, 500, 0), 0), -1);

  auto anillo = [](std::vector<Pt> v) {
    CLinea<int> l;
    for (const Pt& p : v) l << CPunto<int>(p.x, p.y, 0);
    return l;
  };
  // Around the centre, with the left point on the ring's edge.
  const CLinea<int> cuadro = anillo({{250, 250}, {750, 250}, {750, 750}, {250, 750}, {250, 250}});
  std::vector<unsigned int> dentro;
  m.BuscaPunto(cuadro, dentro, false);
  EXPECT_EQ(dentro, (std::vector<unsigned int>{static_cast<unsigned int>(centro)}));
  dentro.clear();
  m.BuscaPunto(cuadro, dentro, true);
  std::sort(dentro.begin(), dentro.end());
  std::vector<unsigned int> ambos = {static_cast<unsigned int>(centro), static_cast<unsigned int>(izq)};
  std::sort(ambos.begin(), ambos.end());
  EXPECT_EQ(dentro, ambos);
  // An open line and a three-point ring add nothing.
  dentro.clear();
  m.BuscaPunto(anillo({{250, 250}, {750, 250}, {750, 750}, {250, 750}}), dentro, true);
  m.BuscaPunto(anillo({{250, 250}, {750, 750}, {250, 250}}), dentro, true);
  EXPECT_TRUE(dentro.empty());
}

TEST(TriangulacionEdicion, DeletedTrianglesHeightsAndTextures) {
  Modelo m;
  std::vector<Pt> puntos;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) puntos.push_back({j * 100, i * 100, 1000 + 7 * i + j});
  ASSERT_EQ(m.Construye(puntos), 1);
  ASSERT_TRUE(m.Generado());
  ASSERT_GT(m.CantidadTriangulos(), 8u);
  std::vector<unsigned int> borrados;
  EXPECT_EQ(m.DameTriangulosBorrados(borrados), 1);
  EXPECT_TRUE(borrados.empty());
  m.Borra(std::vector<unsigned int>{7, 3});
  m.Borra(100000);  // outside the set: nothing
  EXPECT_FALSE(m.Generado());
  EXPECT_EQ(m.DameTriangulosBorrados(borrados), 1);
  EXPECT_EQ(borrados, (std::vector<unsigned int>{3, 7}));

  // Heights go into the shared vertices; codes and other fields stay.
  CTriangulo& t = m.T(0);
  t.SetRuptura(0, 0);
  CCoor3D<int> a(0, 0, 5001), b(0, 0, 5002), c(0, 0, 5003);
  CTriangulo fuente(&a, &b, &c);
  fuente.SetTipoTex(2);
  fuente.SetIndexTex(9);
  fuente.SetFilaTex(4);
  fuente.SetColTex(5);
  const unsigned int n1 = static_cast<unsigned int>(t.N1() - 1);
  m.ModificaTriangulo(fuente, 0);
  EXPECT_EQ(t.P1()->z, 5001);
  EXPECT_EQ(t.P2()->z, 5002);
  EXPECT_EQ(t.P3()->z, 5003);
  EXPECT_EQ(m.Punto(n1).z, 5001);
  EXPECT_EQ(t.Ruptura(0), 0);
  EXPECT_EQ(t.GetTipoTex(), 2);
  EXPECT_EQ(t.GetIndexTex(), 9);
  EXPECT_EQ(t.GetFilaTex(), 4);
  EXPECT_EQ(t.GetColTex(), 5);
  // A deleted triangle is left alone.
  CTriangulo& borrado = m.T(3);
  const int z = borrado.P1()->z;
  m.ModificaTriangulo(fuente, 3);
  EXPECT_EQ(borrado.P1()->z, z);

  m.SetZ(n1, 777);  // stored units
  EXPECT_EQ(m.Punto(n1).z, 777);
  m.SetZ(100000u, 1);  // outside: nothing
}

TEST(TriangulacionEdicion, BreakSidesAndLimitSegments) {
  Modelo llano;
  ASSERT_EQ(llano.Construye({{0, 0, 100}, {1000, 0, 110}, {1000, 1000, 120}, {0, 1000, 130}, {500, 400, 200}}), 1);
  EXPECT_FALSE(llano.HayRupturas());

  Modelo m(true);
  ASSERT_EQ(m.Construye({{0, 0, 100}, {1000, 1000, 100}}, {{{0, 1000, 100}, {1000, 0, 100}}}), 1);
  EXPECT_TRUE(m.HayRupturas());

  // Limit lines: segments in either order, equal in height.
  ASSERT_GT(llano.Limites().CantidadTotal(), 0u);
  const auto* limite = dynamic_cast<const CLinea<int>*>(llano.Limites()[0]);
  ASSERT_NE(limite, nullptr);
  ASSERT_GE(limite->NPuntos(), 2u);
  const CPunto<int> p = limite->Punto(0), q = limite->Punto(1);
  EXPECT_TRUE(llano.EsLimite(p, q));
  EXPECT_TRUE(llano.EsLimite(q, p));
  EXPECT_FALSE(llano.EsLimite(p, CPunto<int>(q.x, q.y, q.z + 1)));
  EXPECT_FALSE(llano.EsLimite(p, CPunto<int>(500, 400, 200)));
}

// On a model lying on the plane z = 1000 + 2x + 3y, the line meets the
// surface where the plane says, whatever its direction.
TEST(TriangulacionInterseccion, LinesAgainstAPlanarModel) {
  Modelo m;
  std::vector<Pt> puntos;
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j) puntos.push_back({j * 100 + (i % 2) * 13, i * 100, 0});
  for (Pt& p : puntos) p.z = 1000 + 2 * p.x + 3 * p.y;
  ASSERT_EQ(m.Construye(puntos), 1);
  auto linea = [](std::vector<Pt> v) {
    CLinea<int> l;
    for (const Pt& p : v) l << CPunto<int>(p.x, p.y, p.z);
    return l;
  };
  struct Caso {
    std::vector<Pt> linea;
    bool corta;
    double x, y;
  } casos[] = {
      {{{150, 220, 0}, {150, 220, 5000}}, true, 150, 220},         // vertical
      {{{250, 250, 0}, {250, 250, -10}}, true, 250, 250},          // vertical, pointing down
      {{{0, 0, 3000}, {100, 100, 2000}}, true, -1, -1},            // slanted, met beyond the segment
      {{{50, 60, 1000 + 100 + 180}, {90, 60, 1000 + 180 + 180}}, true, -1, -1},  // inside the plane: parallel
      {{{5000, 5000, 0}, {5000, 5000, 10}}, false, 0, 0},          // beyond the model
      {{{150, 220, 0}}, false, 0, 0},                              // one point
  };
  for (std::size_t k = 0; k < std::size(casos); ++k) {
    const Caso& c = casos[k];
    CCoor3D<double> p;
    const bool corta = m.Interseccion(linea(c.linea), p);
    if (k == 3) {  // a line lying in the plane is parallel to every triangle
      EXPECT_FALSE(corta);
      continue;
    }
    ASSERT_EQ(corta, c.corta) << "case " << k;
    if (!corta) continue;
    EXPECT_NEAR(p.z, 1000 + 2 * p.x + 3 * p.y, 1e-6) << "case " << k;
    if (c.x >= 0) {
      EXPECT_NEAR(p.x, c.x, 1e-9);
      EXPECT_NEAR(p.y, c.y, 1e-9);
    }
  }
  // The slanted line: P0 + t (P1 - P0) on the plane.
  CCoor3D<double> p;
  ASSERT_TRUE(m.Interseccion(linea({{0, 0, 3000}, {100, 100, 2000}}), p));
  const double t = (3000.0 - 1000.0) / (1000.0 + 500.0);
  EXPECT_NEAR(p.x, 100 * t, 1e-6);
  EXPECT_NEAR(p.y, 100 * t, 1e-6);
  EXPECT_NEAR(p.z, 3000 - 1000 * t, 1e-6);
}

// Around inner, outline and break points: the triangles and edges of the
// point, once each, with the side codes, against the triangle set.
TEST(TriangulacionEstrella, TrianglesAndEdgesAroundAPoint) {
  Modelo m(true);
  std::vector<Pt> puntos = Aleatorios(50, 21, 90);
  ASSERT_EQ(m.Construye(puntos, {{{100, 100, 900}, {700, 900, 900}, {1000, 200, 900}}}), 1);
  const CSetTriangulos& set = m.GetTriangulos();
  int rupturas = 0;
  for (unsigned int i = 0; i < m.CantidadPuntos(); ++i) {
    std::vector<unsigned int> esperados;
    std::vector<CLado> lados;
    bool ruptura = false;
    for (unsigned int k = 0; k < set.size(); ++k) {
      const CTriangulo& t = *set.at(k);
      const int n[3] = {t.N1(), t.N2(), t.N3()};
      for (int v = 0; v < 3; ++v) {
        if (n[v] != static_cast<int>(i + 1)) continue;
        esperados.push_back(k);
        for (int l : {v, (v + 2) % 3}) {
          lados.emplace_back(n[l] - 1, n[(l + 1) % 3] - 1, t.Ruptura(l));
          ruptura = ruptura || t.Ruptura(l) >= 0;
        }
      }
    }
    std::sort(lados.begin(), lados.end());
    lados.erase(std::unique(lados.begin(), lados.end()), lados.end());

    std::vector<unsigned int> hallados;
    m.TriangulosImplicados(static_cast<int>(i), hallados, -1);
    EXPECT_EQ(hallados, esperados) << "point " << i;
    m.TriangulosImplicados(static_cast<int>(i), hallados, -1);  // a second call adds nothing
    EXPECT_EQ(hallados, esperados) << "point " << i;

    std::vector<CLado> obtenidos;
    m.DameLadosDelPunto(static_cast<int>(i), obtenidos);
    ASSERT_EQ(obtenidos.size(), lados.size()) << "point " << i;
    for (std::size_t k = 0; k < lados.size(); ++k) {
      EXPECT_EQ(obtenidos[k].Menor, lados[k].Menor);
      EXPECT_EQ(obtenidos[k].Mayor, lados[k].Mayor);
      EXPECT_EQ(obtenidos[k].Codigo, lados[k].Codigo) << "point " << i;
    }
    EXPECT_EQ(m.EsPuntoRuptura(static_cast<int>(i)), ruptura) << "point " << i;
    rupturas += ruptura;
  }
  EXPECT_GE(rupturas, 3);  // the break line's own points at least
  std::vector<unsigned int> nada;
  m.TriangulosImplicados(-1, nada, -1);
  m.TriangulosImplicados(0, nada, static_cast<int>(m.CantidadTriangulos()));
  EXPECT_TRUE(nada.empty());
  std::vector<CLado> ninguno;
  m.DameLadosDelPunto(static_cast<int>(m.CantidadPuntos()), ninguno);
  EXPECT_TRUE(ninguno.empty());
  EXPECT_FALSE(m.EsPuntoRuptura(-1));
  EXPECT_FALSE(m.EsPuntoRuptura(static_cast<int>(m.CantidadPuntos())));
}
