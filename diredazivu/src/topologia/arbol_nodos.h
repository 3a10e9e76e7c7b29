// Node numbering of line ends for the node analysis: positions keyed by
// exact x and y, numbered from 1 in order of first sight, and the integer
// azimuth of a segment. Each analysis numbers its nodes in a tree of its
// own, so two analyses may run at once.
#pragma once
#include <cstdint>
#include <unordered_map>

#include "vexo/codec.h"

class ArbolNodos {
 public:
  // The number of the node at (p.x, p.y); a new node (number = last number
  // + 1, keeping p's x, y and z) the first time the position is seen.
  int Numera(const vexo::Point& p);
  // The last node number given (the node count).
  int32_t Ultimo() const { return ultimo_; }
  // How many coincident point pairs Acimut met.
  int32_t Coincidentes() const { return coincidentes_; }
  // acimut_entero from a to b; coincident points count one coincident pair.
  int Acimut(const vexo::Point& a, const vexo::Point& b);

 private:
  struct Nodo {
    vexo::Point punto;  // the first point seen at this position
    int32_t numero = 0;
  };
  // A hash map in place of a search tree: the numbers depend only on the
  // order of first sight, and large networks need no balancing.
  std::unordered_map<uint64_t, Nodo> nodos_;
  int32_t ultimo_ = 0;
  int32_t coincidentes_ = 0;
};

// Azimuth from a to b, clockwise from +y, in units of 1e-7 radian (0 to
// 62,831,853); 0 for coincident points.
int acimut_entero(const vexo::Point& a, const vexo::Point& b);
