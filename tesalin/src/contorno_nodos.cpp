#include "contorno_nodos.h"

#include <algorithm>

namespace Nodera {

namespace {

bool Antes(const CPuntoMdt* a, const CPuntoMdt* b) { return a->x != b->x ? a->x < b->x : a->y < b->y; }

}  // namespace

void CContornoNodos::AlDia(const std::vector<CListaPuntosX*>& bandas, std::size_t cantidad) {
  if (alDia_) return;
  alDia_ = true;
  borde_.clear();
  vertices_.clear();
  posicion_.assign(cantidad + 1, -1);
  // The bands' arrays are read, not the nodes: the same points, in a row.
  using Punto = CListaPuntosX::CEnCadena;
  const Punto* esquinas[4] = {nullptr, nullptr, nullptr, nullptr};  // left, below, right, above
  for (CListaPuntosX* b : bandas)
    for (const Punto& n : b->EnCadena()) {
      const Punto*& izq = esquinas[0];
      const Punto*& abajo = esquinas[1];
      const Punto*& der = esquinas[2];
      const Punto*& arriba = esquinas[3];
      if (izq == nullptr) izq = abajo = der = arriba = &n;
      if (n.x < izq->x || (n.x == izq->x && n.y < izq->y)) izq = &n;
      if (n.x > der->x || (n.x == der->x && n.y > der->y)) der = &n;
      if (n.y < abajo->y || (n.y == abajo->y && n.x > abajo->x)) abajo = &n;
      if (n.y > arriba->y || (n.y == arriba->y && n.x < arriba->x)) arriba = &n;
    }
  if (esquinas[0] == nullptr) return;
  // Those extreme nodes are corners; a node strictly inside the polygon
  // they make is strictly inside the hull and is left out before the sort.
  // In doubles each side's test errs by less than 2^14 for 32-bit
  // coordinates: a node nearer than that to a side stays in.
  struct Lado {
    double a, b, c;  // left of the side: a y - b x + c > 0
  };
  Lado lados[4];
  int cuantos = 0;
  for (int k = 0; k < 4; ++k) {
    const Punto& p = *esquinas[k];
    const Punto& q = *esquinas[(k + 1) % 4];
    if (p.x == q.x && p.y == q.y) continue;
    const double a = static_cast<double>(q.x) - p.x, b = static_cast<double>(q.y) - p.y;
    lados[cuantos++] = {a, b, b * p.x - a * p.y};
  }
  constexpr double kMargen = 16384.0;
  std::vector<CPuntoMdt*> candidatos;
  for (CListaPuntosX* b : bandas) {
    const std::vector<Punto>& en = b->EnCadena();
    const std::vector<CPuntoMdt*>& nodos = b->NodosEnCadena();
    for (std::size_t i = 0; i < en.size(); ++i) {
      const double x = en[i].x, y = en[i].y;
      bool dentro = cuantos > 0;
      for (int k = 0; k < cuantos && dentro; ++k) dentro = lados[k].a * y - lados[k].b * x + lados[k].c > kMargen;
      if (!dentro) candidatos.push_back(nodos[i]);
    }
  }
  std::sort(candidatos.begin(), candidatos.end(), Antes);
  // Monotone chains that keep the nodes on an edge: a node is dropped only
  // where the chain turns right at it.
  auto cadena = [](auto desde, auto hasta) {
    std::vector<CPuntoMdt*> c;
    for (auto it = desde; it != hasta; ++it) {
      while (c.size() >= 2 && Giro(*c[c.size() - 2], *c.back(), **it) < 0) c.pop_back();
      c.push_back(*it);
    }
    return c;
  };
  const std::vector<CPuntoMdt*> baja = cadena(candidatos.begin(), candidatos.end());
  const std::vector<CPuntoMdt*> sube = cadena(candidatos.rbegin(), candidatos.rend());
  borde_.assign(baja.begin(), baja.end() - 1);
  borde_.insert(borde_.end(), sube.begin(), sube.end() - 1);
  const std::size_t total = borde_.size();
  for (std::size_t i = 0; i < total; ++i) {
    const CPuntoMdt* n = borde_[i];
    if (n->Num() > 0 && static_cast<std::size_t>(n->Num()) < posicion_.size())
      posicion_[static_cast<std::size_t>(n->Num())] = static_cast<int>(i);
    if (Giro(*borde_[(i + total - 1) % total], *n, *borde_[(i + 1) % total]) != 0) vertices_.push_back(borde_[i]);
  }
}

int CContornoNodos::Posicion(const CCoor3D<int>& p) const {
  const int num = p.Num();
  if (num <= 0 || static_cast<std::size_t>(num) >= posicion_.size()) return -1;
  const int i = posicion_[static_cast<std::size_t>(num)];
  if (i < 0) return -1;
  const CPuntoMdt* n = borde_[static_cast<std::size_t>(i)];
  return n->x == p.x && n->y == p.y ? i : -1;
}

bool CContornoNodos::Dentro(const CCoor3D<int>& p) const {
  // The fan of triangles from the first corner, searched by halves.
  const std::size_t k = vertices_.size();
  if (k < 3) return false;
  const CPuntoMdt& v0 = *vertices_[0];
  if (Giro(v0, *vertices_[1], p) <= 0 || Giro(v0, *vertices_[k - 1], p) >= 0) return false;
  std::size_t lo = 1, hi = k - 1;
  while (hi - lo > 1) {
    const std::size_t m = (lo + hi) / 2;
    if (Giro(v0, *vertices_[m], p) > 0)
      lo = m;
    else
      hi = m;
  }
  return Giro(*vertices_[lo], *vertices_[hi], p) > 0;
}

CPuntoMdt* CContornoNodos::ALaDerecha(const CCoor3D<int>& p, const CCoor3D<int>& q) const {
  const std::size_t total = borde_.size();
  const int i = Posicion(p);
  if (i >= 0) {
    // The hull lies in the angle of p's two border neighbours. Where p lies
    // on a straight side and q on its line, both neighbours are on that line
    // too and the hull may still reach to its right: the corners tell.
    bool enLaRecta = true;
    for (const std::size_t j : {(static_cast<std::size_t>(i) + 1) % total, (static_cast<std::size_t>(i) + total - 1) % total}) {
      const __int128 g = Cruz(p, q, *borde_[j]);
      if (g < 0) return borde_[j];
      enLaRecta = enLaRecta && g == 0;
    }
    if (!enLaRecta) return nullptr;
  }
  // Inside, not a node, or along a straight side: the corner farthest to the
  // right.
  CPuntoMdt* mejor = nullptr;
  __int128 lejos = 0;
  for (CPuntoMdt* v : vertices_)
    if (const __int128 d = -Cruz(p, q, *v); d > lejos) {
      lejos = d;
      mejor = v;
    }
  return mejor;
}

CPuntoMdt* CContornoNodos::Anterior(const CCoor3D<int>& p) const {
  const int i = Posicion(p);
  if (i < 0) return nullptr;
  const std::size_t total = borde_.size();
  return borde_[(static_cast<std::size_t>(i) + total - 1) % total];
}

}  // namespace Nodera
