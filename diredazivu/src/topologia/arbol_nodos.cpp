/*
 * Gives line ends a number by exact position and segments an integer direction, counting nodes and
 * coincident pairs on the way.
 */
#include "topologia/arbol_nodos.h"

#include <cmath>

namespace {

// Going through uint32_t keeps a negative y from spreading its sign bits over x.
uint64_t clave(const vexo::Point& p) {
  return (uint64_t{static_cast<uint32_t>(p.x)} << 32) | static_cast<uint32_t>(p.y);
}

}  // namespace

int ArbolNodos::Numera(const vexo::Point& p) {
  auto [it, nuevo] = nodos_.try_emplace(clave(p));
  if (nuevo) it->second = Nodo{p, ++ultimo_};
  return it->second.numero;
}

int ArbolNodos::Acimut(const vexo::Point& a, const vexo::Point& b) {
  if (a.x == b.x && a.y == b.y) ++coincidentes_;
  return acimut_entero(a, b);
}

int acimut_entero(const vexo::Point& a, const vexo::Point& b) {
  const int64_t dx = int64_t{b.x} - a.x;
  const int64_t dy = int64_t{b.y} - a.y;
  if (dx == 0 && dy == 0) return 0;
  // With dx first, the angle starts at +y: (0,0) to (1,0) gives pi/2, returned as 15707963.
  double theta = std::atan2(static_cast<double>(dx), static_cast<double>(dy));
  if (theta < 0) theta += 6.283185307;
  return static_cast<int>(theta * 10000000.0);
}
