// Break codes of a generated model (a side given a code, codes removed and
// renamed) and the reopening of a model into nodes with break links, linked
// and generated again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "ayuda_mdt.h"
#include "mensajes.h"

using namespace Nodera;
using prueba::Pt;
using prueba::Tri;

namespace {

struct Modelo : prueba::ModeloAbierto {
  using ModeloAbierto::ModeloAbierto;
  // Links and generates a reopened model as a build does.
  int Regenera(bool rupturas) {
    const CConPasada pasada(*this);
    int r = EnlazaLista(nullptr, 0, 0.1);
    if (r == kMdtOk && rupturas) r = EnlazaLista(nullptr, 0, 0.1);
    if (r == kMdtOk && rupturas) ConservaPorVolteo();
    return r == kMdtOk ? GenerarMDT(0, nullptr) : r;
  }
  unsigned int Numero(int x, int y) const { return static_cast<unsigned int>(BuscaPunto(CPunto<int>(x, y, 0), 0) + 1); }
  // Break-code index of the side a-b in each triangle that has it.
  std::vector<int> Codigos(unsigned int a, unsigned int b) {
    unsigned int t[2] = {0, 0}, l[2] = {0, 0};
    const unsigned int n = DameTriangulosDelLado(a, b, t[0], t[1], l[0], l[1]);
    std::vector<int> v;
    for (unsigned int k = 0; k < n; ++k) v.push_back(T(t[k]).Ruptura(static_cast<int>(l[k]) - 1));
    return v;
  }
  std::vector<std::string> Tabla() const {
    std::vector<std::string> v;
    for (unsigned int i = 0; i < Data().CodigosRupturas.Cantidad(); ++i)
      v.push_back(Data().CodigosRupturas[i].GetCodigo());
    return v;
  }
  using CTriangulacion::BorraListaDePuntosVecinos;
  using CTriangulacion::CantidadNodos;
  using CTriangulacion::CConPasada;
  using CTriangulacion::ConservaPorVolteo;
  using CTriangulacion::DefectoDeLosAnillos;
  using CTriangulacion::EnlazaLista;
  using CTriangulacion::GenerarMDT;
  using CTriangulacion::ImprimeError;
  using CTriangulacion::Nodo;
};

const std::vector<Pt> kCuadro = {{0, 0, 100}, {1000, 0, 110}, {1000, 1000, 120}, {0, 1000, 130}, {500, 500, 200}};

// Coded sides of a generated model by their end points, with the code text.
std::map<std::pair<Pt, Pt>, std::string> LadosCodificados(const CTriangulacion& m) {
  std::map<std::pair<Pt, Pt>, std::string> v;
  const CSetTriangulos& set = m.GetTriangulos();
  for (unsigned int i = 0; i < set.size(); ++i) {
    const CTriangulo& t = *set.at(i);
    const CCoor3D<int>* p[3] = {t.P1(), t.P2(), t.P3()};
    for (int l = 0; l < 3; ++l) {
      if (t.Ruptura(l) < 0) continue;
      Pt a{p[l]->x, p[l]->y, p[l]->z}, b{p[(l + 1) % 3]->x, p[(l + 1) % 3]->y, p[(l + 1) % 3]->z};
      if (b < a) std::swap(a, b);
      v[{a, b}] = m.GetCodigo(t.Ruptura(l)).GetCodigo();
    }
  }
  return v;
}

std::set<Tri> Conjunto(const CTriangulacion& m) {
  std::set<Tri> s;
  for (const Tri& t : prueba::Triangulos(m)) s.insert(prueba::Normal(t));
  return s;
}

}  // namespace

TEST(TriangulacionRupturaLado, SidesTakeCodesUnlessProtected) {
  Modelo m;
  ASSERT_EQ(m.Construye(kCuadro), 1);
  m.CodigoRupturaNuevo("MURO");
  m.CodigoRupturaNuevo("$%&#FIJO");
  const unsigned int c = m.Numero(500, 500), a = m.Numero(0, 0), b = m.Numero(1000, 0),
                     d = m.Numero(1000, 1000);
  struct Caso {
    unsigned int p, q;
    int codigo;
    bool resultado;
    std::vector<int> codigos;  // of the side afterwards
  } casos[] = {
      {c, a, 0, true, {0, 0}},     // inner side: both triangles
      {a, b, 0, true, {0}},        // outline side: one triangle
      {b, c, 1, true, {1, 1}},     // the protected code is set like any other
      {c, b, 0, true, {1, 1}},     // and then kept
      {a, c, -1, true, {-1, -1}},  // -1 removes a code
      {a, d, 0, false, {}},        // not a side
      {0, a, 0, false, {}},
      {a, 6, 0, false, {}},
      {c, d, 2, true, {2, 2}},     // beyond the table, as generation names them
      {c, d, 65534, true, {65534, 65534}},
      {c, d, 65535, false, {65534, 65534}},  // does not fit the side's field
      {c, d, -2, false, {65534, 65534}},
  };
  for (const Caso& k : casos) {
    EXPECT_EQ(m.ModificaLineaRuptura(k.p, k.q, k.codigo), k.resultado) << k.p << "-" << k.q;
    EXPECT_EQ(m.Codigos(k.p, k.q), k.codigos) << k.p << "-" << k.q;
  }
  EXPECT_TRUE(m.HayRupturas());
}

TEST(TriangulacionRupturaLado, RemovingCodesRenumbersTheSides) {
  Modelo m;
  ASSERT_EQ(m.Construye(kCuadro), 1);
  for (const char* c : {"ACERA", "MURO", "TALUD"}) m.CodigoRupturaNuevo(c);
  const unsigned int c = m.Numero(500, 500), a = m.Numero(0, 0), b = m.Numero(1000, 0),
                     d = m.Numero(1000, 1000);
  ASSERT_TRUE(m.ModificaLineaRuptura(c, a, 0));
  ASSERT_TRUE(m.ModificaLineaRuptura(c, b, 1));
  ASSERT_TRUE(m.ModificaLineaRuptura(c, d, 2));
  // A field that names no entry of the table.
  unsigned int t1 = 0, t2 = 0, l1 = 0, l2 = 0;
  ASSERT_EQ(m.DameTriangulosDelLado(a, b, t1, t2, l1, l2), 1u);
  m.T(t1).SetRuptura(static_cast<int>(l1) - 1, 40);

  EXPECT_EQ(m.BorraCodigoRuptura("MURO"), 1);
  EXPECT_EQ(m.Tabla(), (std::vector<std::string>{"ACERA", "TALUD"}));
  EXPECT_EQ(m.Codigos(c, a), (std::vector<int>{0, 0}));
  EXPECT_EQ(m.Codigos(c, b), (std::vector<int>{-1, -1}));
  EXPECT_EQ(m.Codigos(c, d), (std::vector<int>{1, 1}));
  EXPECT_EQ(m.Codigos(a, b), (std::vector<int>{-1}));
  EXPECT_EQ(m.GetCodigo(1).GetCodigo(), "TALUD");

  // The star alone removes every entry of its kind and every side code.
  EXPECT_EQ(m.BorraCodigoRuptura("*"), 1);
  EXPECT_TRUE(m.Tabla().empty());
  EXPECT_FALSE(m.HayRupturas());
}

TEST(TriangulacionRupturaLado, RenamingCodesByPattern) {
  Modelo m;
  ASSERT_EQ(m.Construye(kCuadro), 1);
  for (const char* c : {"ABC1", "XYZ", "ABC22"}) m.CodigoRupturaNuevo(c);
  ASSERT_TRUE(m.ModificaLineaRuptura(m.Numero(500, 500), m.Numero(0, 0), 2));
  struct Caso {
    std::string patron, nuevo;
    int resultado;
    std::vector<std::string> tabla;
  } casos[] = {
      {"ABC*", "Q?", 1, {"ABC1", "XYZ", "ABC22"}},  // a wildcard in the new code: nothing renamed
      {"ABC*", "ACERA", 1, {"ACERA", "XYZ", "ACERA"}},
      {"NO*", "OTRO", kMdtSinCodigo, {"ACERA", "XYZ", "ACERA"}},
      {"X?Z", "MURO", 1, {"ACERA", "MURO", "ACERA"}},
  };
  for (const Caso& k : casos) {
    EXPECT_EQ(m.CambiaCodigoRuptura(k.patron, k.nuevo), k.resultado) << k.patron;
    EXPECT_EQ(m.Tabla(), k.tabla) << k.patron;
  }
  // The sides keep pointing at the same entry.
  EXPECT_EQ(m.Codigos(m.Numero(500, 500), m.Numero(0, 0)), (std::vector<int>{2, 2}));
}

// A model with a break line, reopened: one link each way per break side,
// two lines per break side, and linking and generating it again gives the
// same triangles and coded sides.
TEST(TriangulacionReapertura, ReopenedModelRegeneratesTheSameModel) {
  Modelo m(true);
  std::mt19937 g(5);
  std::uniform_int_distribution<int> c(0, 40);
  std::set<std::pair<int, int>> vistos;
  std::vector<Pt> puntos;
  while (puntos.size() < 40) {
    Pt p{c(g) * 50, c(g) * 50, 1000 + static_cast<int>(puntos.size())};
    if (vistos.insert({p.x, p.y}).second) puntos.push_back(p);
  }
  ASSERT_EQ(m.Construye(puntos, {{{110, 130, 900}, {1530, 1770, 900}, {1810, 240, 900}}}), 1);
  const auto triangulos = Conjunto(m);
  const auto codificados = LadosCodificados(m);
  ASSERT_FALSE(codificados.empty());
  const unsigned int vertices = m.CantidadPuntos();

  bool hay = false;
  ASSERT_EQ(m.GenerarVueltasHorizonte(hay), 1);
  EXPECT_TRUE(hay);
  EXPECT_EQ(m.CantidadNodos, vertices);
  EXPECT_EQ(m.CantidadTriangulos(), 0u);
  EXPECT_EQ(m.CantidadPuntos(), 0u);
  EXPECT_FALSE(m.Generado());

  // Every break side: its two nodes link each other once, with the side's code.
  std::map<std::pair<Pt, Pt>, std::string> enlaces;
  std::map<std::pair<Pt, Pt>, int> veces;
  for (unsigned int k = 1; k <= m.CantidadNodos; ++k) {
    const CPuntoMdt* n = m.Nodo(static_cast<int>(k));
    ASSERT_NE(n, nullptr);
    for (unsigned int r = 0; r < n->CantidadRuptura(); ++r) {
      const CPuntoMdt* o = m.Nodo(n->PuntoRuptura(r));
      ASSERT_NE(o, nullptr);
      Pt a{n->x, n->y, n->z}, b{o->x, o->y, o->z};
      ++veces[{a, b}];
      if (b < a) std::swap(a, b);
      enlaces[{a, b}] = m.GetCodigo(n->CodigoRuptura(r)).GetCodigo();
    }
  }
  EXPECT_EQ(enlaces, codificados);
  for (const auto& [par, n] : veces) EXPECT_EQ(n, 1);
  EXPECT_EQ(veces.size(), 2 * codificados.size());

  CDibujo<int> lineas(&m.semilla);
  m.SacaRupturasVueltasHorizonte(lineas);
  ASSERT_EQ(lineas.CantidadTotal(), 2 * codificados.size());
  std::map<std::pair<Pt, Pt>, int> porLado;
  for (unsigned int i = 0; i < lineas.CantidadTotal(); ++i) {
    const auto* l = dynamic_cast<const CLinea<int>*>(lineas[i]);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->NPuntos(), 2u);
    Pt a{l->Punto(0).x, l->Punto(0).y, l->Punto(0).z}, b{l->Punto(1).x, l->Punto(1).y, l->Punto(1).z};
    if (b < a) std::swap(a, b);
    ++porLado[{a, b}];
    EXPECT_EQ(l->GetCodigo(), codificados.at({a, b}));
  }
  for (const auto& [lado, n] : porLado) EXPECT_EQ(n, 2);

  ASSERT_EQ(m.Regenera(hay), 1);
  EXPECT_EQ(Conjunto(m), triangulos);
  EXPECT_EQ(LadosCodificados(m), codificados);
}

TEST(TriangulacionReapertura, StatusesOfAModelWithoutTrianglesOrExtent) {
  Modelo vacio;  // never built: no extent for a grid
  bool hay = false;
  EXPECT_EQ(vacio.GenerarVueltasHorizonte(hay), kMdtSinRejilla);
  EXPECT_EQ(vacio.Inserta(CPunto<int>(1, 1, 1)), kMdtSinRejilla);
  CDibujo<int> lineas(&vacio.semilla);
  vacio.SacaRupturasVueltasHorizonte(lineas);
  EXPECT_EQ(lineas.CantidadTotal(), 0u);

  Modelo m;
  ASSERT_EQ(m.Construye(kCuadro), 1);
  std::vector<unsigned int> todos(m.CantidadTriangulos());
  for (unsigned int i = 0; i < todos.size(); ++i) todos[i] = i;
  m.Borra(todos);
  EXPECT_EQ(m.GenerarVueltasHorizonte(hay), kMdtSinPuntos);
  EXPECT_FALSE(hay);
}

// A reopened model holds a search grid of its own; assigning another model
// over it drops the grid, so an insertion finds none instead of walking it.
TEST(TriangulacionReapertura, AssignmentOverAReopenedModelDropsItsGrid) {
  Modelo a, b;
  ASSERT_EQ(a.Construye(kCuadro), 1);
  bool hay = false;
  ASSERT_EQ(a.GenerarVueltasHorizonte(hay), 1);
  ASSERT_EQ(b.Construye({{0, 0, 100}, {5000, 0, 110}, {5000, 5000, 120}, {0, 5000, 130}}), 1);
  static_cast<CTriangulacion&>(a) = b;
  EXPECT_EQ(a.Inserta(CPunto<int>(2500, 2500, 500)), kMdtSinRejilla);
  EXPECT_EQ(a.CantidadTriangulos(), b.CantidadTriangulos());
  ASSERT_EQ(a.GenerarVueltasHorizonte(hay), 1);
  EXPECT_EQ(a.Inserta(CPunto<int>(2500, 2500, 500)), 1);
  EXPECT_EQ(a.CantidadNodos, 5u);
}

// Points added to a reopened model: the result is the model of all points,
// triangle for triangle (the nodes of this jittered grid hold cocircular
// quadruples, which every path cuts by the same rule).
TEST(TriangulacionReapertura, InsertedPointsGiveTheModelOfAllPoints) {
  std::vector<Pt> puntos;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) puntos.push_back({j * 200 + (i * 37) % 90, i * 200 + (j * 53) % 70, 1000 + 3 * i + j});
  const std::vector<Pt> nuevos = {{310, 330, 1500}, {720, 540, 1600}, {-100, 400, 1700}};
  Modelo m;
  ASSERT_EQ(m.Construye(puntos), 1);
  bool hay = false;
  ASSERT_EQ(m.GenerarVueltasHorizonte(hay), 1);
  for (const Pt& p : nuevos) ASSERT_EQ(m.Inserta(CPunto<int>(p.x, p.y, p.z)), 1);
  // A point at an existing node's position adds nothing.
  ASSERT_EQ(m.Inserta(CPunto<int>(310, 330, 1)), 1);
  EXPECT_EQ(m.CantidadNodos, puntos.size() + nuevos.size());
  ASSERT_EQ(m.GenerarMDT(0, nullptr), 1);

  Modelo todo;
  std::vector<Pt> todos = puntos;
  todos.insert(todos.end(), nuevos.begin(), nuevos.end());
  ASSERT_EQ(todo.Construye(todos), 1);
  EXPECT_EQ(m.DefectoDelModelo(), "");
  EXPECT_EQ(Conjunto(m), Conjunto(todo));
}

// A grid model reopened and given points on the circles of its cells, one
// by one, each also with the whole input moved by a whole offset: every
// insertion leaves a sound model, and the end is the model of all points
// built at once, triangle for triangle, whatever the offset.
TEST(TriangulacionReapertura, CocircularInsertionsGiveTheModelOfAllPoints) {
  constexpr int kLado = 50;  // a cell's circle: radius^2 1250 about its centre
  const std::pair<int, int> enCirculo[] = {{35, 5}, {5, 35}, {31, 17}, {17, 31}};
  const struct {
    int celdas;
    unsigned desde, hasta;
  } casos[] = {{16, 7001, 7061}, {30, 7101, 7121}};
  const std::pair<int, int> desplazamientos[] = {{0, 0}, {1000003, -999983}};
  for (const auto& c : casos)
    for (unsigned semilla = c.desde; semilla < c.hasta; ++semilla) {
      std::mt19937 g(semilla);
      std::vector<Pt> puntos;
      std::set<std::pair<int, int>> lugares;
      for (int i = 0; i <= c.celdas; ++i)
        for (int j = 0; j <= c.celdas; ++j) {
          puntos.push_back({i * kLado, j * kLado, 1000 + static_cast<int>(g() % 500)});
          lugares.insert({i * kLado, j * kLado});
        }
      std::vector<Pt> nuevos;
      while (nuevos.size() < 5) {
        const int ci = static_cast<int>(g() % static_cast<unsigned>(c.celdas));
        const int cj = static_cast<int>(g() % static_cast<unsigned>(c.celdas));
        auto [dx, dy] = enCirculo[g() % 4];
        dx = g() % 2 ? dx : -dx;
        dy = g() % 2 ? dy : -dy;
        const Pt p{ci * kLado + kLado / 2 + dx, cj * kLado + kLado / 2 + dy, 2000 + static_cast<int>(g() % 500)};
        const bool fuera = p.x < 0 || p.y < 0 || p.x > c.celdas * kLado || p.y > c.celdas * kLado;
        if (fuera || !lugares.insert({p.x, p.y}).second) continue;
        nuevos.push_back(p);
      }
      std::set<Tri> modelos[2];
      for (int k = 0; k < 2; ++k) {
        const int ox = desplazamientos[k].first, oy = desplazamientos[k].second;
        auto mueve = [&](const Pt& p) { return Pt{p.x + ox, p.y + oy, p.z}; };
        const std::string caso =
            std::to_string(c.celdas) + " cells, seed " + std::to_string(semilla) + (k ? ", moved" : "");
        std::vector<Pt> movidos, todos;
        for (const Pt& p : puntos) movidos.push_back(mueve(p));
        Modelo m;
        ASSERT_EQ(m.Construye(movidos), 1) << caso;
        bool hay = false;
        ASSERT_EQ(m.GenerarVueltasHorizonte(hay), 1) << caso;
        todos = movidos;
        for (const Pt& p : nuevos) {
          const Pt q = mueve(p);
          todos.push_back(q);
          ASSERT_EQ(m.Inserta(CPunto<int>(q.x, q.y, q.z)), 1) << caso << ", point " << q.x << "," << q.y;
          ASSERT_EQ(m.DefectoDeLosAnillos(), "") << caso;
        }
        ASSERT_EQ(m.GenerarMDT(0, nullptr), 1) << caso;
        EXPECT_EQ(m.DefectoDelModelo(), "") << caso;
        Modelo todo;
        ASSERT_EQ(todo.Construye(todos), 1) << caso;
        EXPECT_EQ(todo.DefectoDelModelo(), "") << caso;
        EXPECT_EQ(Conjunto(m), Conjunto(todo)) << caso;
        for (Tri t : prueba::Triangulos(m)) {
          for (Pt& v : t) v = {v.x - ox, v.y - oy, v.z};
          modelos[k].insert(prueba::Normal(t));
        }
      }
      EXPECT_EQ(modelos[0], modelos[1]) << c.celdas << " cells, seed " << semilla << ": the offset changes the model";
    }
}

TEST(TriangulacionReapertura, NodeDumpGoesToTheTemporaryFolder) {
  Modelo m;
  CPuntoMdt n(CPunto<int>(12345, -678, 0, 7));
  CPuntoMdt a(CPunto<int>(100, 200, 0, 3)), b(CPunto<int>(-5, 1, 0, -2));
  n.Vecinos = {&a, &b};
  ASSERT_TRUE(m.ImprimeError(n, "anillo abierto"));
  std::ifstream f(std::filesystem::temp_directory_path() / "triangul.err");
  std::stringstream s;
  s << f.rdbuf();
  EXPECT_EQ(s.str(), "anillo abierto\nPunto tratado : 7  123.45  -6.78\n3  1.00  2.00\n-2  -0.05  0.01\n");
}

// A model of one break line with a vertex far off, reopened and given a
// point beside it and then one on its far vertex or on a segment's midpoint,
// also moved by a whole offset: every step succeeds and the end is a sound
// model. Relinking only the second point's neighbourhood once left a node
// outside it with an edge the flips had made, which they then entered
// again: a triangle with two corners in one place, and every status 1.
TEST(TriangulacionReapertura, PointsOnTheVerticesOfAReopenedBreakLine) {
  const std::vector<Pt> linea = {{300, 100, 100020}, {6100, 300, 100020}, {100, 100, 100020}};
  const std::vector<Pt> casos[] = {
      {{300, 300, 100000}, {6100, 300, 100020}},  // on the far vertex
      {{300, 300, 100000}, {6100, 300, 99000}},   // there with another height
      {{300, 300, 100000}, {3100, 200, 100020}},  // on a segment's midpoint
      {{6100, 300, 100020}, {300, 300, 100000}},  // the other order
  };
  const std::pair<int, int> desplazamientos[] = {{0, 0}, {-999983, 499991}, {1000003, -999983}};
  for (const auto& puntos : casos)
    for (const auto& [ox, oy] : desplazamientos) {
      const std::string caso = "points (" + std::to_string(puntos[0].x) + "," + std::to_string(puntos[0].y) +
                               ") (" + std::to_string(puntos[1].x) + "," + std::to_string(puntos[1].y) +
                               "), moved " + std::to_string(ox) + "," + std::to_string(oy);
      Modelo m(true);
      std::vector<Pt> movida;
      for (const Pt& p : linea) movida.push_back({p.x + ox, p.y + oy, p.z});
      ASSERT_EQ(m.Construye({}, {movida}), 1) << caso;
      bool hay = false;
      ASSERT_EQ(m.GenerarVueltasHorizonte(hay), 1) << caso;
      for (const Pt& p : puntos) ASSERT_EQ(m.Inserta(CPunto<int>(p.x + ox, p.y + oy, p.z)), 1) << caso;
      ASSERT_EQ(m.GenerarMDT(0, nullptr), 1) << caso;
      EXPECT_EQ(m.DefectoDelModelo(), "") << caso;
    }
}

// However a reopened model was linked again, its generation calls it good
// only when it is sound: here the second point's neighbourhood alone is
// linked again, as the insertion once did, which leaves overlapping
// triangles.
TEST(TriangulacionReapertura, GeneratingAnUnsoundReopenedModelFails) {
  Modelo m(true);
  CMensajes mensajes;
  m.SetMensajes(&mensajes);
  ASSERT_EQ(m.Construye({}, {{{300, 100, 100020}, {6100, 300, 100020}, {100, 100, 100020}}}), 1);
  bool hay = false;
  ASSERT_EQ(m.GenerarVueltasHorizonte(hay), 1);
  ASSERT_EQ(m.Inserta(CPunto<int>(300, 300, 100000)), 1);
  CPuntoMdt* n = nullptr;
  for (unsigned int k = 1; k <= m.CantidadNodos; ++k)
    if (CPuntoMdt* e = m.Nodo(static_cast<int>(k)); e != nullptr && e->x == 6100 && e->y == 300) n = e;
  ASSERT_NE(n, nullptr);
  {
    const Modelo::CConPasada pasada(m);
    CPuntoMdt* inicio = nullptr;
    const int desligados = m.BorraListaDePuntosVecinos(n, &inicio, {});
    ASSERT_EQ(m.EnlazaLista(inicio, static_cast<int>(m.CantidadNodos) - desligados, 0.1), 1);
    m.ConservaPorVolteo();
  }
  EXPECT_EQ(m.GenerarMDT(0, nullptr), kMdtSinTriangulacion);
  ASSERT_FALSE(mensajes.Textos().empty());
  EXPECT_EQ(mensajes.Textos().back().rfind("Modelo no válido tras reabrirlo: ", 0), 0u) << mensajes.Textos().back();

  // A build after it is no reopened model.
  ASSERT_EQ(m.Construye(kCuadro), 1);
  EXPECT_EQ(m.DefectoDelModelo(), "");
}

// The check of the linked rings refuses a ring that holds a neighbour
// twice, side by side (which makes no triangle of its own) or apart, or
// goes round twice; the rings as linked pass.
TEST(TriangulacionReapertura, TheRingsCheckRefusesANeighbourEnteredTwice) {
  using Anillo = std::vector<CPuntoMdt*>;
  const struct {
    const char* caso;
    Anillo (*de)(const Anillo&);  // the ring made of the ring as linked
  } casos[] = {
      {"as linked", [](const Anillo& l) { return l; }},
      {"a neighbour twice side by side",
       [](const Anillo& l) {
         Anillo a{l[0]};
         a.insert(a.end(), l.begin(), l.end());
         return a;
       }},
      {"a neighbour twice, apart",
       [](const Anillo& l) {
         Anillo a = l;
         a.insert(a.begin() + 2, l[0]);
         return a;
       }},
      {"the ring gone round twice",
       [](const Anillo& l) {
         Anillo a = l;
         a.insert(a.end(), l.begin(), l.end());
         return a;
       }},
  };
  for (const auto& c : casos) {
    Modelo m;
    ASSERT_EQ(m.Construye(kCuadro), 1);
    bool hay = false;
    ASSERT_EQ(m.GenerarVueltasHorizonte(hay), 1);
    ASSERT_EQ(m.Inserta(CPunto<int>(250, 500, 150)), 1);
    ASSERT_EQ(m.DefectoDeLosAnillos(), "");
    CPuntoMdt* n = nullptr;
    for (unsigned int k = 1; k <= m.CantidadNodos; ++k)
      if (CPuntoMdt* e = m.Nodo(static_cast<int>(k)); e != nullptr && e->x == 500 && e->y == 500) n = e;
    ASSERT_NE(n, nullptr);
    Anillo enlazado;
    for (unsigned int k = 0; k < n->Cantidad(); ++k) enlazado.push_back(n->Vecino(k));
    ASSERT_GE(enlazado.size(), 4u);
    const Anillo anillo = c.de(enlazado);
    n->Flush();
    for (CPuntoMdt* v : anillo) n->VecinoNuevo(v, CPuntoMdt::Ultimo);
    const std::string defecto = m.DefectoDeLosAnillos();
    EXPECT_EQ(defecto.empty(), anillo == enlazado) << c.caso << ": " << defecto;
  }
}

// The family of the case above: a break line with a vertex far off,
// reopened and given points on and beside its vertices and its segments'
// midpoints, in several seeds, each also moved by a whole offset. Every
// step succeeds, the end is a sound model, the same whatever the offset,
// and where it has the vertices of the model of all points built at once,
// and break edges, it is that model.
TEST(TriangulacionReapertura, PointsOnAndBesideAReopenedBreakLine) {
  const std::pair<int, int> desplazamientos[] = {{0, 0}, {-999983, 499991}};
  auto plano = [](const CTriangulacion& m) {
    std::set<std::array<std::pair<int, int>, 3>> s;
    for (const Tri& t : prueba::Triangulos(m)) {
      std::array<std::pair<int, int>, 3> v{{{t[0].x, t[0].y}, {t[1].x, t[1].y}, {t[2].x, t[2].y}}};
      std::sort(v.begin(), v.end());
      s.insert(v);
    }
    return s;
  };
  auto vertices = [](const CTriangulacion& m) {
    std::set<std::pair<int, int>> s;
    for (const Tri& t : prueba::Triangulos(m))
      for (const Pt& p : t) s.insert({p.x, p.y});
    return s;
  };
  auto rupturas = [](const CTriangulacion& m) {
    std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> s;
    for (const auto& [lado, codigo] : LadosCodificados(m)) s.insert({{lado.first.x, lado.first.y}, {lado.second.x, lado.second.y}});
    return s;
  };
  int comparados = 0;
  for (unsigned semilla = 9101; semilla < 9261; ++semilla) {
    std::mt19937 g(semilla);
    auto en = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(g); };
    const int z = 100000 + en(0, 40);
    const Pt a{en(0, 1000), en(0, 1000), z};
    const Pt lejos{a.x + (en(0, 1) ? 1 : -1) * en(3000, 9000), a.y + en(-500, 500), z};
    const Pt c{a.x + en(-400, 400), a.y + en(-400, 400), z};
    const std::vector<Pt> linea = {a, lejos, c};
    // Places on the line: its vertices and its segments' midpoints.
    const std::vector<Pt> sitios = {a, lejos, c, {(a.x + lejos.x) / 2, (a.y + lejos.y) / 2, z},
                                    {(lejos.x + c.x) / 2, (lejos.y + c.y) / 2, z}};
    std::vector<Pt> nuevos;
    const int cuantos = en(2, 4);
    while (static_cast<int>(nuevos.size()) < cuantos) {
      Pt p = en(0, 2) == 0 ? Pt{a.x + en(-300, 300), a.y + en(-300, 300), 0} : sitios[static_cast<std::size_t>(en(0, 4))];
      if (en(0, 1)) p = {p.x + en(-3, 3), p.y + en(-3, 3), 0};
      p.z = en(0, 1) ? z : 99000 + en(0, 2000);
      nuevos.push_back(p);
    }
    std::set<std::array<std::pair<int, int>, 3>> modelos[2];
    for (int k = 0; k < 2; ++k) {
      const int ox = desplazamientos[k].first, oy = desplazamientos[k].second;
      auto mueve = [&](const Pt& p) { return Pt{p.x + ox, p.y + oy, p.z}; };
      std::string caso = "seed " + std::to_string(semilla) + (k ? ", moved" : "") + ", points";
      for (const Pt& p : nuevos) caso += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
      std::vector<Pt> movida, movidos;
      for (const Pt& p : linea) movida.push_back(mueve(p));
      for (const Pt& p : nuevos) movidos.push_back(mueve(p));
      Modelo m(true);
      ASSERT_EQ(m.Construye({}, {movida}), 1) << caso;
      bool hay = false;
      ASSERT_EQ(m.GenerarVueltasHorizonte(hay), 1) << caso;
      for (const Pt& p : movidos) ASSERT_EQ(m.Inserta(CPunto<int>(p.x, p.y, p.z)), 1) << caso;
      ASSERT_EQ(m.GenerarMDT(0, nullptr), 1) << caso;
      ASSERT_EQ(m.DefectoDelModelo(), "") << caso;
      Modelo todo(true);
      ASSERT_EQ(todo.Construye(movidos, {movida}), 1) << caso;
      // With the same vertices and break edges there is one model.
      if (vertices(m) == vertices(todo) && rupturas(m) == rupturas(todo)) {
        EXPECT_EQ(plano(m), plano(todo)) << caso;
        ++comparados;
      }
      for (const auto& t : plano(m)) {
        auto v = t;
        for (auto& [x, y] : v) x -= ox, y -= oy;
        modelos[k].insert(v);
      }
    }
    EXPECT_EQ(modelos[0], modelos[1]) << "seed " << semilla << ": the offset changes the model";
  }
  EXPECT_GT(comparados, 0);
}
