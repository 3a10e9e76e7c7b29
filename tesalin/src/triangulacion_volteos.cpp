// Break segments made edges of the linked rings by flips: the edges a
// segment crosses are flipped until it is one of them, and the edges the
// flips made are then flipped back towards empty circles, break edges held.
#include <algorithm>
#include <deque>
#include <span>
#include <utility>
#include <vector>

#include "a_la_par.h"
#include "predicados.h"
#include "triangulacion.h"

namespace Nodera {

namespace {

bool Real(const CPuntoMdt* p) { return p != nullptr && p->Num() >= 0; }

using Arista = std::pair<CPuntoMdt*, CPuntoMdt*>;

// The runs of nodes that the threads marking the nodes to sweep take in turn.
constexpr std::size_t kTandaMarcas = 4096;

// Place of u in v's ring; -1 when u is no neighbour of v.
int Lugar(const CPuntoMdt* v, const CPuntoMdt* u) {
  const auto& anillo = v->Vecinos;
  const auto it = std::find(anillo.begin(), anillo.end(), u);
  return it == anillo.end() ? -1 : static_cast<int>(it - anillo.begin());
}

// The entries of v's ring before and after u (the ring closes on itself);
// null when u is no neighbour of v.
CPuntoMdt* Antes(const CPuntoMdt* v, const CPuntoMdt* u) {
  const int i = Lugar(v, u);
  if (i < 0) return nullptr;
  const std::size_t k = v->Vecinos.size();
  return v->Vecinos[(static_cast<std::size_t>(i) + k - 1) % k];
}
CPuntoMdt* Despues(const CPuntoMdt* v, const CPuntoMdt* u) {
  const int i = Lugar(v, u);
  if (i < 0) return nullptr;
  return v->Vecinos[(static_cast<std::size_t>(i) + 1) % v->Vecinos.size()];
}

bool EsRuptura(const CPuntoMdt* p, const CPuntoMdt* q) {
  return p->EsPuntoRuptura(q->Num()) || q->EsPuntoRuptura(p->Num());
}

// The two triangles on p-q, both of nodes: the corners x before q and y
// after q in p's ring, seen the other way round from q. False when p-q is
// no edge between two triangles of nodes.
bool Opuestos(const CPuntoMdt* p, const CPuntoMdt* q, CPuntoMdt*& x, CPuntoMdt*& y) {
  x = Antes(p, q);
  y = Despues(p, q);
  return Real(x) && Real(y) && x != y && Antes(q, p) == y && Despues(q, p) == x;
}

// p-q, the diagonal of the quadrilateral p x q y, becomes x-y. The rings
// keep their order: triangle (v, u, w) is u then w in v's ring, w then v in
// u's and v then u in w's.
void Voltea(CPuntoMdt* p, CPuntoMdt* q, CPuntoMdt* x, CPuntoMdt* y) {
  p->Vecinos.erase(p->Vecinos.begin() + Lugar(p, q));
  q->Vecinos.erase(q->Vecinos.begin() + Lugar(q, p));
  x->Vecinos.insert(x->Vecinos.begin() + Lugar(x, q) + 1, y);
  y->Vecinos.insert(y->Vecinos.begin() + Lugar(y, p) + 1, x);
}

// The quadrilateral p x q y is strictly convex: its diagonals cross inside.
bool Convexo(const CPuntoMdt* p, const CPuntoMdt* q, const CPuntoMdt* x, const CPuntoMdt* y) {
  return Giro(*x, *y, *p) * Giro(*x, *y, *q) < 0 && Giro(*p, *q, *x) * Giro(*p, *q, *y) < 0;
}

// u lies on the segment a-b, strictly between its ends, given that it lies
// on its line.
bool EntreExtremos(const CPuntoMdt* a, const CPuntoMdt* b, const CPuntoMdt* u) {
  const __int128 dx = static_cast<__int128>(b->x) - a->x, dy = static_cast<__int128>(b->y) - a->y;
  const __int128 t = (static_cast<__int128>(u->x) - a->x) * dx + (static_cast<__int128>(u->y) - a->y) * dy;
  return t > 0 && t < dx * dx + dy * dy;
}

// What the walk from a to b over the triangles found.
struct Travesia {
  std::vector<Arista> cruzadas;   // the edges a-b crosses, from a
  CPuntoMdt* enMedio = nullptr;  // a node on a-b, where a-b must be split
  bool valida = false;           // false: the rings do not show the way
};

// The edges crossed by a-b, each as (left, right) of a -> b, walking the
// triangles from a; a ring in clockwise order holds u then w for the
// triangle (a, u, w).
Travesia Recorre(CPuntoMdt* a, CPuntoMdt* b, std::size_t tope) {
  Travesia t;
  CPuntoMdt* L = nullptr;
  CPuntoMdt* R = nullptr;
  const std::size_t k = a->Vecinos.size();
  for (std::size_t i = 0; i < k && L == nullptr; ++i) {
    CPuntoMdt* u = a->Vecinos[i];
    CPuntoMdt* w = a->Vecinos[(i + 1) % k];
    if (!Real(u)) continue;
    if (Giro(*a, *b, *u) == 0 && EntreExtremos(a, b, u)) {
      t.enMedio = u;
      t.valida = true;
      return t;
    }
    if (Real(w) && Giro(*a, *b, *u) > 0 && Giro(*a, *b, *w) < 0) {
      L = u;
      R = w;
    }
  }
  if (L == nullptr) return t;
  for (std::size_t paso = 0; paso <= tope; ++paso) {
    t.cruzadas.push_back({L, R});
    CPuntoMdt* lejos = Antes(L, R);
    if (!Real(lejos)) return t;
    if (lejos == b) {
      t.valida = true;
      return t;
    }
    const int g = Giro(*a, *b, *lejos);
    if (g == 0) {
      if (!EntreExtremos(a, b, lejos)) return t;
      t.enMedio = lejos;
      t.cruzadas.clear();
      t.valida = true;
      return t;
    }
    (g > 0 ? L : R) = lejos;
  }
  return t;
}

}  // namespace

void CTriangulacion::MueveRupturas(CPuntoMdt* a, CPuntoMdt* b, CPuntoMdt* M) {
  ++Pasada().MudanzasRupturas;
  std::vector<int> codigos;
  a->DameRupturas(b->Num(), codigos);
  for (int cod : codigos) {
    M->InsertaRuptura(b->Num(), cod);
    M->InsertaRuptura(a->Num(), cod);
  }
  a->CambiaRuptura(b->Num(), M->Num());
  b->CambiaRuptura(a->Num(), M->Num());
  RupturasCambiadas(a);
  RupturasCambiadas(b);
  RupturasCambiadas(M);
}

bool CTriangulacion::InsertaPorVolteo(CPuntoMdt* a, CPuntoMdt* b, std::vector<Arista>& nuevas) {
  const std::size_t tope = static_cast<std::size_t>(CantidadNodos) + 8;
  Travesia t = Recorre(a, b, tope);
  if (!t.valida) return false;
  if (t.enMedio != nullptr) {
    // A node on the segment splits it: each part is held on its own, as a
    // part of the same digitised segment.
    AnotaMitades(*a, *b, *t.enMedio);
    MueveRupturas(a, b, t.enMedio);
    SostienePorVolteo(a, t.enMedio, nuevas);
    SostienePorVolteo(t.enMedio, b, nuevas);
    return true;
  }
  // A crossed break edge cannot be flipped away.
  for (const auto& [u, w] : t.cruzadas)
    if (EsRuptura(u, w)) return false;
  // A queue: the crossed edges from `frente` on, the ones taken before it.
  std::vector<Arista> cola = std::move(t.cruzadas);
  std::size_t frente = 0;
  // A sequence that fails part way leaves the edges it made, still crossing
  // a-b, to the empty-circle flips as well.
  const auto falla = [&] {
    nuevas.insert(nuevas.end(), cola.begin(), cola.end());
    return false;
  };
  // Every flip of a convex quadrilateral takes a crossing away; a
  // quadrilateral that is not convex waits for its neighbours' flips.
  std::size_t esperas = 0;
  while (frente < cola.size()) {
    const auto [u, w] = cola[frente++];
    CPuntoMdt* x = nullptr;
    CPuntoMdt* y = nullptr;
    if (!Opuestos(u, w, x, y)) return falla();
    if (!Convexo(u, w, x, y)) {
      if (++esperas > 2 * (cola.size() - frente) + 2) return falla();
      cola.push_back({u, w});
      continue;
    }
    esperas = 0;
    Voltea(u, w, x, y);
    if (x != a && x != b && y != a && y != b && Giro(*a, *b, *x) * Giro(*a, *b, *y) < 0)
      cola.push_back({x, y});
    else
      nuevas.push_back({x, y});
  }
  return Lugar(a, b) >= 0 || falla();
}

void CTriangulacion::AristasVacias(std::vector<Arista> nuevas) {
  // Lawson's flips over the edges the insertions made and their
  // neighbours: an edge that is no break edge and has a node of the other
  // triangle inside its circle, ties taken by the lifting of the build, is
  // flipped. Each flip lowers the lifted surface, so the flips end, on the
  // one triangulation that lifting gives with the break edges held.
  std::deque<Arista> cola(nuevas.begin(), nuevas.end());
  while (!cola.empty()) {
    const auto [p, q] = cola.front();
    cola.pop_front();
    CPuntoMdt* x = nullptr;
    CPuntoMdt* y = nullptr;
    if (Lugar(p, q) < 0 || EsRuptura(p, q) || !Opuestos(p, q, x, y)) continue;
    if (DentroDelCirculoSinEmpates(*p, *q, *x, *y) <= 0 || !Convexo(p, q, x, y)) continue;
    Voltea(p, q, x, y);
    for (const Arista& e : {Arista{p, x}, Arista{x, q}, Arista{q, y}, Arista{y, p}}) cola.push_back(e);
  }
}

void CTriangulacion::SostienePorVolteo(CPuntoMdt* a, CPuntoMdt* b, std::vector<Arista>& nuevas) {
  if (Lugar(a, b) >= 0 || !a->EsPuntoRuptura(b->Num())) return;
  if (!InsertaPorVolteo(a, b, nuevas) && Lugar(a, b) < 0 && a->EsPuntoRuptura(b->Num())) RupturaSinLados(*a, *b);
}

void CTriangulacion::MarcaSinSostener() {
  sinSostener_.assign(Nodos.size(), 0);
  // Side by side, in runs of nodes taken in turn: the nodes about the break
  // lines, which cost the most, gather in a few stretches.
  const unsigned partes = HilosPara(Nodos.size());
  EnTandas(hilos_.get(), Nodos.size(), partes, kTandaMarcas, [&](unsigned, std::size_t, std::size_t desde, std::size_t hasta) {
    for (std::size_t i = desde; i < hasta; ++i) {
      const CPuntoMdt* n = Nodos[i];
      // Whether each link is an edge: its ring is found once for all of them.
      const CPuntoMdt::CAnillo& anillo = n->Vecinos;
      for (const CRuptura& r : n->ListaRupturas) {
        const CPuntoMdt* T = Nodo(r.PuntoOpuesto);
        if (T != nullptr && T != n && std::find(anillo.begin(), anillo.end(), T) == anillo.end() &&
            n->EsPuntoRuptura(r.PuntoOpuesto)) {
          sinSostener_[i] = 1;
          break;
        }
      }
    }
  });
}

void CTriangulacion::ConservaPorVolteo() {
  // The flips of a call alone obey a pass of their own.
  const CConPasada pasada(*this);
  std::vector<Arista> nuevas;
  // Every link that is no edge, in node order; a split moves links to the
  // node it splits at, which an earlier sweep may have passed. Without a
  // split a sweep leaves every link an edge or dropped (a break edge is
  // never flipped), and another would find nothing.
  // A node whose links are all edges or dropped has nothing to do in a
  // sweep: those that have are marked first, read in parts side by side,
  // and the nodes whose links move meanwhile are marked as well (a break
  // edge is never flipped away, so only a moved link undoes an edge).
  bool cambio = true;
  std::vector<int> lejos;
  for (int pasada = 0; pasada < 4 && cambio; ++pasada) {
    const unsigned long long mudanzas = Pasada().MudanzasRupturas;
    MarcaSinSostener();
    for (std::size_t i = 0; i < Nodos.size(); ++i) {
      if (sinSostener_[i] == 0) continue;
      CPuntoMdt* n = Nodos[i];
      if (!n->HayRuptura()) continue;
      lejos.clear();
      for (const CRuptura& r : n->ListaRupturas) lejos.push_back(r.PuntoOpuesto);
      for (int numero : lejos) {
        CPuntoMdt* T = Nodo(numero);
        if (T == nullptr || T == n || Lugar(n, T) >= 0 || !n->EsPuntoRuptura(numero)) continue;
        SostienePorVolteo(n, T, nuevas);
      }
    }
    cambio = Pasada().MudanzasRupturas != mudanzas;
    std::vector<char>().swap(sinSostener_);
  }
  AristasVacias(std::move(nuevas));
  Pasada().ParaVoltear.clear();
  Pasada().Rehusados.clear();
  Pasada().RehusadosEnOrden.clear();
  Pasada().SeParteSiempre.clear();
}

}  // namespace Nodera
