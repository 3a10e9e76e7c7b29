// The neighbour search of the linking: every answer is the node whose
// circle through the pivot's edge holds no other node beyond the edge,
// checked against every node with exact integers, also where many nodes
// tie, after nodes are entered and when marked nodes are passed over.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ayuda_ficheros.h"
#include "ayuda_mdt.h"

using namespace Nodera;
using prueba::Pt;

namespace {

struct Caso {
  const char* nombre;
  std::vector<Pt> puntos;
  std::vector<std::vector<Pt>> lineas;  // break lines
};

// A regular grid: every cell's four corners lie on one circle.
std::vector<Pt> Rejilla(int nx, int ny, int dx, int dy) {
  std::vector<Pt> v;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) v.push_back({1000 + i * dx, 2000 + j * dy, 100 * ((i * 7 + j * 3) % 11)});
  return v;
}

// Points on a coarse lattice in a small range: many of them on one circle,
// and many ties between candidates.
std::vector<Pt> Empatados(int n, unsigned semilla) {
  std::mt19937 g(semilla);
  std::uniform_int_distribution<int> c(0, 40), z(0, 99);
  std::set<std::pair<int, int>> vistos;
  std::vector<Pt> v;
  for (int i = 0; i < n; ++i) {
    const Pt p{1000 + c(g) * 700, 1000 + c(g) * 300, z(g)};
    if (vistos.insert({p.x, p.y}).second) v.push_back(p);
  }
  return v;
}

std::vector<Pt> Dispersos(int n) {
  std::mt19937 g(5);
  std::uniform_int_distribution<int> c(0, 20000), z(0, 5000);
  std::vector<Pt> v;
  for (int i = 0; i < n; ++i) v.push_back({c(g), c(g), z(g)});
  return v;
}

// Wavy lines across the grid, passing close to its points.
std::vector<std::vector<Pt>> Curvas(int lineas, int dx, int dy) {
  std::vector<std::vector<Pt>> v;
  for (int k = 0; k < lineas; ++k) {
    std::vector<Pt> l;
    for (int i = 0; i <= 40; ++i) {
      const double x = 1000 + i * dx * 0.2, y = 2000 + dy * (1.3 + 1.7 * k + 0.6 * std::sin(i * 0.4 + k));
      l.push_back({static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), 500 + 100 * k});
    }
    v.push_back(l);
  }
  return v;
}

// Two sets of concentric circles through many integer points each: a search
// around them meets many nodes on one circle.
std::vector<Pt> Circulos() {
  const int radios[][2] = {{3, 4}, {0, 5}, {7, 24}, {15, 20}, {0, 25}};
  std::vector<Pt> v;
  for (const auto& [escala, cx, cy] : {std::tuple{1000, 50000, 40000}, std::tuple{37, 53000, 41700}})
    for (const auto& r : radios)
      for (int sx : {-1, 1})
        for (int sy : {-1, 1})
          for (int t = 0; t < 2; ++t) {
            const int dx = r[t] * sx, dy = r[1 - t] * sy;
            v.push_back({cx + dx * escala, cy + dy * escala, 100 * (dx + dy + 60)});
          }
  return v;
}

// A grid with a break line along one of its columns and nodes a unit or
// less beside the line: where the line is split depends on which node on it
// the bands' walks meet first.
Caso JuntoARuptura() {
  Caso c{"grid_with_nodes_beside_a_break_line", Rejilla(12, 8, 500, 750), {{{5000, 2750, 393}, {5000, 7250, 605}}}};
  for (const Pt& p : {Pt{5001, 5442, 894}, Pt{5000, 3960, 110}, Pt{4999, 5933, 365}, Pt{5001, 2764, 706},
                      Pt{4999, 3213, 125}, Pt{4999, 6976, 73}})
    c.puntos.push_back(p);
  return c;
}

std::vector<Caso> Casos() {
  return {
      {"grid", Rejilla(14, 11, 740, 930), {}},
      {"square_grid", Rejilla(12, 12, 500, 500), {}},
      {"scattered", Dispersos(400), {}},
      {"cocircular", Circulos(), {}},
      {"grid_with_break_lines", Rejilla(14, 11, 740, 930), Curvas(5, 740, 930)},
      JuntoARuptura(),
      {"ties", Empatados(150, 1), {}},
      {"ties_2", Empatados(150, 7), {}},
  };
}

// A triangulation whose build can be stopped after the linking, so that
// every neighbour search can be asked again.
struct Sonda : prueba::ModeloAbierto {
  explicit Sonda(bool rupturas) : ModeloAbierto(rupturas) {}

  // Loads and links as a build does; the bands stay.
  int Enlaza(const Caso& c) {
    // The first build takes the break-line patterns, as every build does.
    CDibujo<int> vacio(&semilla);
    Run(vacio, true, nullptr, 0.1, 0);
    CDibujo<int> d(&semilla);
    prueba::AnadePuntos(d, c.puntos);
    for (const auto& l : c.lineas) prueba::AnadeLinea(d, l, "MURO");
    int r = Rellena(d, nullptr, true);
    const bool conRupturas = r == kMdtOk && Rupturas.CantidadTotal() > 0;
    const CConPasada pasada(*this);
    if (conRupturas) r = CortaRupturas();
    if (r == kMdtOk) r = EnlazaLista(nullptr, 0, 0.1);
    if (r == kMdtOk && conRupturas) r = EnlazaLista(nullptr, 0, 0.1);
    return r;
  }

  CPuntoMdt* NodoDe(int numero) const { return Nodo(numero); }
  void Ficticios(const CCoor3D<int>& p) { HallarFicticios(p); }
  CPuntoMdt* Vecino(const CCoor3D<int>& p, const CCoor3D<int>& q) { return HallarVecino(p, q, false); }
  bool Entra(CCoor3D<int>& c, CPuntoMdt*& n) { return Inserta(c, n); }
  const std::vector<CPuntoMdt*>& Todos() const { return Nodos; }

  // f(n, q) for every node n, with its frame points placed, and every real
  // node q of its ring: each search the linking asked.
  template <class F>
  void CadaBusqueda(F f) {
    for (CPuntoMdt* n : Nodos) {
      HallarFicticios(*n);
      const std::vector<CPuntoMdt*> anillo(n->Vecinos.begin(), n->Vecinos.end());
      for (CPuntoMdt* q : anillo)
        if (q != nullptr && q->Num() >= 0) f(n, q);
    }
  }

  // What is wrong with the answer r of the search around p from the real
  // node q, found over every node not passed over: a node answer must lie
  // strictly right of p -> q with no such node strictly inside the circle
  // through p, q and it; a frame point answer, with no node right of p -> q
  // (when nodes are passed over, none inside its circle).
  std::string Falla(const CPuntoMdt& p, const CPuntoMdt& q, const CPuntoMdt& r, bool saltaMarcados) const {
    auto derecha = [&](const CPuntoMdt& n) { return Giro(p, q, n) < 0; };
    auto cuenta = [&](const CPuntoMdt& n) {
      return n.Num() != p.Num() && n.Num() != q.Num() && !(saltaMarcados && n.z == -999999) && derecha(n);
    };
    const std::string donde = "around " + std::to_string(p.Num()) + " from " + std::to_string(q.Num()) + ": ";
    if (r.Num() < 0 && !saltaMarcados) {
      for (const CPuntoMdt* n : Nodos)
        if (cuenta(*n)) return donde + "a frame point, with node " + std::to_string(n->Num()) + " right of the edge";
      return "";
    }
    if (!derecha(r)) return donde + std::to_string(r.Num()) + " is not right of the edge";
    if (saltaMarcados && r.z == -999999) return donde + std::to_string(r.Num()) + " is marked";
    for (const CPuntoMdt* n : Nodos)
      if (n != &r && cuenta(*n) && DentroDelCirculo(p.x, p.y, q.x, q.y, r.x, r.y, n->x, n->y) > 0)
        return donde + std::to_string(n->Num()) + " lies inside the circle through " + std::to_string(r.Num());
    return "";
  }

  // The answers to every search the linking asked, asked afresh (none kept)
  // in the order of the nodes or in the reverse order.
  std::vector<const CPuntoMdt*> Respuestas(bool alReves) {
    std::vector<std::pair<CPuntoMdt*, CPuntoMdt*>> busquedas;
    CadaBusqueda([&](CPuntoMdt* n, CPuntoMdt* q) { busquedas.emplace_back(n, q); });
    std::vector<const CPuntoMdt*> r(busquedas.size());
    for (std::size_t k = 0; k < busquedas.size(); ++k) {
      const std::size_t i = alReves ? busquedas.size() - 1 - k : k;
      const auto [n, q] = busquedas[i];
      HallarFicticios(*n);
      r[i] = BuscaVecino(*n, *q, false);
    }
    return r;
  }

  // Every search the linking asked, asked again and checked; the first
  // fault found and the number of searches.
  std::pair<std::string, int> Comprueba(bool saltaMarcados) {
    std::string falla;
    int busquedas = 0;
    CadaBusqueda([&](CPuntoMdt* n, CPuntoMdt* q) {
      ++busquedas;
      if (falla.empty()) falla = Falla(*n, *q, *HallarVecino(*n, *q, saltaMarcados), saltaMarcados);
    });
    return {falla, busquedas};
  }
};

}  // namespace

TEST(TriangulacionBusquedaVecino, EveryAnswerHasAnEmptyCircle) {
  for (const Caso& c : Casos()) {
    Sonda s(!c.lineas.empty());
    ASSERT_EQ(s.Enlaza(c), kMdtOk) << c.nombre;
    const auto [falla, busquedas] = s.Comprueba(false);
    EXPECT_EQ(falla, "") << c.nombre;
    EXPECT_GT(busquedas, 2 * static_cast<int>(c.puntos.size())) << c.nombre;
  }
}

// A search's answer depends on nothing a search before it left behind: every
// search of the linking, asked without the answers kept, gives the same node
// in the order of the nodes and in the reverse order, where candidates tie
// too.
TEST(TriangulacionBusquedaVecino, AnswersDoNotDependOnTheOrderOfTheSearches) {
  for (const Caso& c : Casos()) {
    Sonda s(!c.lineas.empty());
    ASSERT_EQ(s.Enlaza(c), kMdtOk) << c.nombre;
    const std::vector<const CPuntoMdt*> adelante = s.Respuestas(false), atras = s.Respuestas(true);
    EXPECT_GT(adelante.size(), 2 * c.puntos.size()) << c.nombre;
    EXPECT_TRUE(adelante == atras) << c.nombre;
  }
}

// Nodes entered after the tree was built, many in one place (its cells
// split), and nodes marked to be passed over: the answers stay right.
TEST(TriangulacionBusquedaVecino, AnswersAfterNodesAreEnteredAndMarked) {
  for (const Caso& c : Casos()) {
    Sonda s(!c.lineas.empty());
    ASSERT_EQ(s.Enlaza(c), kMdtOk) << c.nombre;
    ASSERT_EQ(s.Comprueba(false).first, "") << c.nombre;
    std::mt19937 g(11);
    const CPuntoMdt& a = *s.NodoDe(1);
    for (int i = 0; i < 60; ++i) {
      const CPuntoMdt& b = *s.NodoDe(1 + static_cast<int>(g() % 20));
      // Between two nodes, crowded near the first.
      const int t = static_cast<int>(g() % 50);
      CCoor3D<int> m(a.x + (b.x - a.x) * t / 100 + static_cast<int>(g() % 7) - 3,
                     a.y + (b.y - a.y) * t / 100 + static_cast<int>(g() % 7) - 3, 50);
      CPuntoMdt* nuevo = nullptr;
      s.Entra(m, nuevo);
    }
    EXPECT_EQ(s.Comprueba(false).first, "") << c.nombre;
    for (CPuntoMdt* n : s.Todos())
      if (n->Num() % 3 == 0) n->z = -999999;
    EXPECT_EQ(s.Comprueba(true).first, "") << c.nombre << ", marked";
  }
}

// After a search is answered, a node entered inside its circle is the new
// answer.
TEST(TriangulacionBusquedaVecino, AnswerAfterANodeIsEntered) {
  const Caso c{"grid", Rejilla(14, 11, 740, 930), {}};
  Sonda s(false);
  ASSERT_EQ(s.Enlaza(c), kMdtOk);
  int probadas = 0;
  for (int i : {20, 47, 80}) {
    CPuntoMdt* n = s.NodoDe(i);
    ASSERT_FALSE(n->Vecinos.empty());
    CPuntoMdt* q = n->Vecinos.front();
    ASSERT_GE(q->Num(), 0);
    s.Ficticios(*n);
    CPuntoMdt* antes = s.Vecino(*n, *q);
    if (antes->Num() < 0) continue;
    // The centroid of n, q and the answer lies inside their circle, on the
    // answer's side of n -> q.
    CCoor3D<int> c3((n->x + q->x + antes->x) / 3, (n->y + q->y + antes->y) / 3, 0);
    CPuntoMdt* nuevo = nullptr;
    ASSERT_TRUE(s.Entra(c3, nuevo));
    s.Ficticios(*n);
    EXPECT_EQ(s.Vecino(*n, *q), nuevo) << i;
    ++probadas;
  }
  EXPECT_GT(probadas, 0);
}

// The frame point a search around p starts at, by the quarter of the
// direction to q: right on and just beside east, south and west the
// azimuth rounded to float decides.
// A build of spot heights alone reads the rings from its triangulation; one
// that interpolates heights (here none to interpolate) copies them into the
// nodes and out again, as a build with break lines does. Both write the same
// model, byte for byte, its triangles, their order and its boundary lines,
// wherever the sheet lies.
TEST(TriangulacionAnillos, RingsReadFromTheTriangulationWriteTheSameModel) {
  std::vector<Caso> casos;
  for (const Caso& c : Casos())
    if (c.lineas.empty()) casos.push_back(c);
  casos.push_back({"ties_3", Empatados(300, 23), {}});
  casos.push_back({"ties_4", Empatados(60, 41), {}});
  casos.push_back({"three_points", {{0, 0, 1}, {1000, 0, 2}, {0, 1000, 3}}, {}});
  casos.push_back({"square_grid_5", Rejilla(5, 5, 100, 100), {}});
  for (const Caso& c : casos)
    for (const int desplazamiento : {0, 7, -1000003, 40000000}) {
      auto modelo = [&](bool interpola) {
        prueba::Modelo m;
        m.mdt.Data().InterpolaCotas = interpola ? 1 : 0;
        std::vector<Pt> puntos = c.puntos;
        for (Pt& p : puntos) p.x += desplazamiento, p.y -= desplazamiento / 2;
        EXPECT_EQ(m.Run(puntos), kMdtOk) << c.nombre;
        return prueba::Bytes([&](CFile* f) { EXPECT_EQ(m.mdt.Write(f), kMdtOk); });
      };
      const std::string leidos = modelo(false);
      EXPECT_GT(leidos.size(), 100u) << c.nombre;
      EXPECT_EQ(leidos, modelo(true)) << c.nombre << " moved by " << desplazamiento;
    }
}

TEST(TriangulacionMarco, FirstFramePointByDirection) {
  struct Caso {
    int dx, dy;
    const char* esperado;
  };
  const Caso casos[] = {
      {0, 5, "E"},          {3, 4, "E"},          {1000, 0, "S"},          {1000000000, 1, "S"},
      {1000000000, 100, "E"},  {1000000000, 30000, "E"}, {3, -4, "S"},        {1000000, -5, "S"},
      {0, -1000, "W"},         {1, -1000000000, "W"},  {-1, -1000000000, "W"}, {-3, -4, "W"},
      {-1000000000, -1, "N"},  {-1000000000, 0, "N"},  {-1000000000, 1, "N"}, {-1000000000, 30000, "N"},
      {-3, 4, "N"},
  };
  CTriangulacion::CFicticio f;
  const std::map<const CPuntoMdt*, std::string> nombre = {{&f.Este, "E"}, {&f.Sur, "S"}, {&f.Oeste, "W"}, {&f.Norte, "N"}};
  for (const Caso& c : casos) {
    const CCoor3D<int> p(0, 0, 0, 1), q(c.dx, c.dy, 0, 2);
    EXPECT_EQ(nombre.at(f.PrimerFicticio(p, q)), c.esperado) << c.dx << " " << c.dy;
  }
}

// A band's arrays hold its chain, in chain order, through insertions before
// and after they are first read, removals and a band emptied and refilled.
TEST(TriangulacionBandas, ArraysFollowTheChain) {
  CListaPuntosX banda;
  auto cadena = [&] {
    std::vector<CPuntoMdt*> v;
    for (CPuntoMdt* n = banda.PrimerNodo; n != nullptr; n = n->Siguiente) v.push_back(n);
    return v;
  };
  auto coincide = [&] {
    const std::vector<CPuntoMdt*> v = cadena();
    if (banda.NodosEnCadena() != v || banda.EnCadena().size() != v.size()) return false;
    for (std::size_t i = 0; i < v.size(); ++i) {
      const CListaPuntosX::CEnCadena& e = banda.EnCadena()[i];
      if (e.x != v[i]->x || e.y != v[i]->y || e.num != v[i]->Num() || banda.IndiceDe(v[i]) != static_cast<int>(i))
        return false;
    }
    return true;
  };
  auto entra = [&](int x, int y) {
    CPuntoMdt* n = nullptr;
    banda.InsertaX(CPunto<int>(x, y, 0, x * 100 + y), n, false);
    return n;
  };
  for (int x : {5, 3, 9}) entra(x, 0);
  EXPECT_TRUE(coincide());  // built on first reading
  entra(7, 0);              // in the middle
  entra(1, 0);              // in front
  entra(11, 0);             // last
  entra(7, -2);             // same x, lower y
  EXPECT_TRUE(coincide());
  CPuntoMdt* fuera = entra(4, 0);
  banda.Elimina(fuera);
  EXPECT_TRUE(coincide());
  CPuntoMdt otro(CPunto<int>(0, 0, 0, 1));
  EXPECT_EQ(banda.IndiceDe(&otro), -1);
  banda.Clear();
  entra(2, 0);
  entra(6, 0);
  EXPECT_TRUE(coincide());
  // Both ends removed, then the band emptied by removals and refilled.
  entra(4, 0);
  banda.Elimina(banda.PrimerNodo);
  banda.Elimina(banda.UltimoNodo);
  EXPECT_TRUE(coincide());
  banda.Elimina(banda.PrimerNodo);
  EXPECT_EQ(banda.PrimerNodo, nullptr);
  entra(8, 0);
  entra(3, 0);
  EXPECT_TRUE(coincide());
}
