#include "indice_nodos.h"

#include <algorithm>
#include <cmath>

namespace Nodera {

namespace {

using Entradas = std::vector<CIndiceNodos::CEntrada>;

int Coordenada(const CIndiceNodos::CEntrada& e, bool enY) { return enY ? e.y : e.x; }

// Distance squared from (x, y) to the box; 0 inside it.
template <class Celda>
double Distancia2(const Celda& c, double x, double y) {
  const double dx = x < c.minX ? c.minX - x : x > c.maxX ? x - c.maxX : 0.0;
  const double dy = y < c.minY ? c.minY - y : y > c.maxY ? y - c.maxY : 0.0;
  return dx * dx + dy * dy;
}

}  // namespace

void CIndiceNodos::Olvida() {
  dedo_ = 0;
  std::vector<CCelda>().swap(celdas_);
  std::vector<int>().swap(pila_);
}

void CIndiceNodos::Construye(const std::vector<CPuntoMdt*>& nodos) {
  Olvida();
  if (nodos.empty()) return;
  Entradas v;
  v.reserve(nodos.size());
  for (CPuntoMdt* n : nodos) v.push_back({n->x, n->y, n->Num(), n});
  celdas_.reserve(2 * (nodos.size() / (kHoja / 2) + 1));
  celdas_.emplace_back();
  Reparte(0, v, 0, v.size());
}

void CIndiceNodos::Reparte(int c, Entradas& v, std::size_t desde, std::size_t hasta) {
  CCelda& celda = celdas_[static_cast<std::size_t>(c)];
  celda.minX = celda.minY = INT32_MAX;
  celda.maxX = celda.maxY = INT32_MIN;
  for (std::size_t i = desde; i < hasta; ++i) {
    celda.minX = std::min(celda.minX, v[i].x);
    celda.maxX = std::max(celda.maxX, v[i].x);
    celda.minY = std::min(celda.minY, v[i].y);
    celda.maxY = std::max(celda.maxY, v[i].y);
  }
  // Nodes stand at distinct places, so a box of more than one has width or height.
  if (hasta - desde <= kHoja || (celda.minX == celda.maxX && celda.minY == celda.maxY)) {
    celda.hijo = -1;
    celda.entradas.assign(v.begin() + static_cast<std::ptrdiff_t>(desde), v.begin() + static_cast<std::ptrdiff_t>(hasta));
    return;
  }
  const bool enY = static_cast<long long>(celda.maxY) - celda.minY > static_cast<long long>(celda.maxX) - celda.minX;
  const auto inicio = v.begin() + static_cast<std::ptrdiff_t>(desde), fin = v.begin() + static_cast<std::ptrdiff_t>(hasta);
  const auto medio = inicio + static_cast<std::ptrdiff_t>((hasta - desde) / 2);
  std::nth_element(inicio, medio, fin,
                   [enY](const CEntrada& a, const CEntrada& b) { return Coordenada(a, enY) < Coordenada(b, enY); });
  int corte = Coordenada(*medio, enY);
  auto antes = [&](const CEntrada& e) { return Coordenada(e, enY) < corte; };
  auto parte = std::partition(inicio, fin, antes);
  if (parte == inicio) {
    // The median is the least coordinate: cut above it.
    int siguiente = INT32_MAX;
    for (auto it = inicio; it != fin; ++it)
      if (Coordenada(*it, enY) > corte) siguiente = std::min(siguiente, Coordenada(*it, enY));
    corte = siguiente;
    parte = std::partition(inicio, fin, antes);
  }
  celda.enY = enY;
  celda.corte = corte;
  celda.entradas.clear();
  const int hijo = static_cast<int>(celdas_.size());
  celda.hijo = hijo;
  CCelda bajo = celda, alto = celda;
  bajo.padre = alto.padre = c;
  bajo.hijo = alto.hijo = -1;
  (enY ? bajo.zonaMaxY : bajo.zonaMaxX) = corte - 1;
  (enY ? alto.zonaMinY : alto.zonaMinX) = corte;
  celdas_.push_back(std::move(bajo));
  celdas_.push_back(std::move(alto));
  const std::size_t mitad = static_cast<std::size_t>(parte - v.begin());
  Reparte(hijo, v, desde, mitad);
  Reparte(hijo + 1, v, mitad, hasta);
}

void CIndiceNodos::Entra(CPuntoMdt* n) {
  if (celdas_.empty()) return;
  const CEntrada e{n->x, n->y, n->Num(), n};
  int c = 0;
  for (;;) {
    CCelda& celda = celdas_[static_cast<std::size_t>(c)];
    celda.minX = std::min(celda.minX, e.x);
    celda.maxX = std::max(celda.maxX, e.x);
    celda.minY = std::min(celda.minY, e.y);
    celda.maxY = std::max(celda.maxY, e.y);
    if (celda.hijo < 0) break;
    c = celda.hijo + (Coordenada(e, celda.enY) < celda.corte ? 0 : 1);
  }
  Entradas& hoja = celdas_[static_cast<std::size_t>(c)].entradas;
  hoja.push_back(e);
  if (hoja.size() > 2 * kHoja) {
    Entradas v;
    v.swap(hoja);
    Reparte(c, v, 0, v.size());
  }
}

template <class Alcanza, class Prueba>
void CIndiceNodos::Recorre(int c, double x, double y, Alcanza& alcanza, Prueba& prueba) {
  // Depth first, the child on (x, y)'s side first.
  const std::size_t base = pila_.size();
  pila_.push_back(c);
  while (pila_.size() > base) {
    const CCelda& celda = celdas_[static_cast<std::size_t>(pila_.back())];
    pila_.pop_back();
    if (!alcanza(celda)) continue;
    if (celda.hijo < 0) {
      for (const CEntrada& e : celda.entradas) prueba(e);
      continue;
    }
    const int antes = (celda.enY ? y : x) < celda.corte ? 0 : 1;
    pila_.push_back(celda.hijo + 1 - antes);
    pila_.push_back(celda.hijo + antes);
  }
}

CPuntoMdt* CIndiceNodos::Vecino(const CCoor3D<int>& P, const CCoor3D<int>& Q, CPuntoMdt* cand, CCentro& circulo,
                                bool saltaMarcados) {
  if (celdas_.empty()) return cand;
  pila_.clear();
  const CPruebaDentro dentro(P, Q, circulo);
  const long long dx = static_cast<long long>(Q.x) - P.x, dy = static_cast<long long>(Q.y) - P.y;
  const double mx = 0.5 * (static_cast<double>(P.x) + Q.x), my = 0.5 * (static_cast<double>(P.y) + Q.y);
  // The disc the cells must reach, with a margin beyond the circle's own
  // reach for the rounding of the distances (pruning never decides: the
  // candidate test does).
  double cx = 0, cy = 0, radio = -1, alcance2 = -1;
  auto disco = [&] {
    if (!circulo.Valido()) {
      radio = alcance2 = -1;
      return;
    }
    cx = circulo.x;
    cy = circulo.y;
    radio = circulo.Alcance() + 1.0 + 1e-9 * (std::fabs(cx) + std::fabs(cy));
    alcance2 = radio * radio;
  };
  disco();
  // The cell can hold a node strictly right of P -> Q (its corner farthest
  // that way, exactly) within the disc.
  auto alcanza = [&](const CCelda& c) {
    const long long x = dy > 0 ? c.maxX : c.minX, y = dx > 0 ? c.minY : c.maxY;
    const __int128 giro = static_cast<__int128>(dx) * (y - P.y) - static_cast<__int128>(dy) * (x - P.x);
    return giro < 0 && !(Distancia2(c, cx, cy) > alcance2);
  };
  auto prueba = [&](const CEntrada& e) {
    const double ex = e.x - cx, ey = e.y - cy;
    if (ex * ex + ey * ey > alcance2 || e.num == P.Num() || e.num == Q.Num() || e.num == cand->Num() ||
        (saltaMarcados && e.n->z == -999999))
      return;
    const int signo = dentro.Signo(e.x, e.y);
    if (signo >= 0 && circulo.EstaDentro(P, Q, *cand, *e.n, signo)) {
      cand = e.n;
      disco();
    }
  };
  // From the leaf of the edge's midpoint up: each step searches the other
  // half of the parent, until the disc lies within the part of the plane
  // searched (the right-hand part of the circle only shrinks as the search
  // goes on, so what was passed over stays out of it).
  // The leaf is found from the last search's: the searches of a linking
  // follow each other closely.
  int c = dedo_;
  auto contiene = [&](const CCelda& z) {
    return mx >= z.zonaMinX && mx < z.zonaMaxX + 1.0 && my >= z.zonaMinY && my < z.zonaMaxY + 1.0;
  };
  while (c != 0 && !contiene(celdas_[static_cast<std::size_t>(c)])) c = celdas_[static_cast<std::size_t>(c)].padre;
  while (celdas_[static_cast<std::size_t>(c)].hijo >= 0) {
    const CCelda& celda = celdas_[static_cast<std::size_t>(c)];
    c = celda.hijo + ((celda.enY ? my : mx) < celda.corte ? 0 : 1);
  }
  dedo_ = c;
  Recorre(c, mx, my, alcanza, prueba);
  for (; c != 0; c = celdas_[static_cast<std::size_t>(c)].padre) {
    const CCelda& celda = celdas_[static_cast<std::size_t>(c)];
    if (alcance2 < 0 || (cx - radio >= celda.zonaMinX && cx + radio <= celda.zonaMaxX &&
                         cy - radio >= celda.zonaMinY && cy + radio <= celda.zonaMaxY))
      break;
    const int primero = celdas_[static_cast<std::size_t>(celda.padre)].hijo;
    Recorre(c == primero ? primero + 1 : primero, mx, my, alcanza, prueba);
  }
  return cand;
}

}  // namespace Nodera
