#include "topologia/arbol_nodos.h"

#include <cmath>
#include <unordered_map>

namespace {

struct Nodo {
  vexo::Point punto;  // the first point seen at this position
  int32_t numero = 0;
};

// A hash map in place of a search tree: the numbers depend only on the
// order of first sight, and large networks need no balancing.
struct ArbolNodos {
  std::unordered_map<uint64_t, Nodo> nodos;
  int32_t ultimo = 0;
  int32_t coincidentes = 0;
};

ArbolNodos& arbol() {
  static ArbolNodos a;
  return a;
}

uint64_t clave(const vexo::Point& p) {
  return (uint64_t{static_cast<uint32_t>(p.x)} << 32) | static_cast<uint32_t>(p.y);
}

}  // namespace

int numera_nodo(const vexo::Point& p) {
  ArbolNodos& a = arbol();
  auto [it, nuevo] = a.nodos.try_emplace(clave(p));
  if (nuevo) it->second = Nodo{p, ++a.ultimo};
  return it->second.numero;
}

void libera_arbol_nodos() {
  std::unordered_map<uint64_t, Nodo>().swap(arbol().nodos);
}

void vacia_arbol_nodos() {
  libera_arbol_nodos();
  arbol().ultimo = 0;
  arbol().coincidentes = 0;
}

int32_t ultimo_numero_nodo() { return arbol().ultimo; }
int32_t pares_coincidentes() { return arbol().coincidentes; }

int acimut_entero(const vexo::Point& a, const vexo::Point& b) {
  const int64_t dx = int64_t{b.x} - a.x;
  const int64_t dy = int64_t{b.y} - a.y;
  if (dx == 0 && dy == 0) {
    ++arbol().coincidentes;
    return 0;
  }
  double theta = std::atan2(static_cast<double>(dx), static_cast<double>(dy));
  if (theta < 0) theta += 6.283185307;
  return static_cast<int>(theta * 10000000.0);
}
