// The convex hull of a triangulation's nodes, every node on its border
// included. The neighbour search asks it whether a frame point may be a
// node's next neighbour: the frame points stand for the point at infinity,
// which follows a node only where no node lies beyond the line to its last
// neighbour, however large the circle through them.
#pragma once
#include <vector>

#include "lista_puntos.h"
#include "predicados.h"
#include "punto_mdt.h"

namespace Nodera {

class CContornoNodos {
 public:
  // The node set has changed in a way the hull does not follow, or the
  // nodes are gone: it is worked out again when next asked.
  void Olvida() {
    alDia_ = false;
    std::vector<CPuntoMdt*>().swap(borde_);
    std::vector<int>().swap(posicion_);
    std::vector<CPuntoMdt*>().swap(vertices_);
  }
  // A node entered: the hull holds when the node lies strictly inside it.
  void Entra(const CCoor3D<int>& n) {
    if (alDia_ && !Dentro(n)) Olvida();
  }
  bool EstaAlDia() const { return alDia_; }
  // Works the hull out, unless it is up to date, from the nodes of the bands
  // (numbered 1 to `cantidad`).
  void AlDia(const std::vector<CListaPuntosX*>& bandas, std::size_t cantidad);

  // A node strictly to the right of p -> q, null when there is none.
  CPuntoMdt* ALaDerecha(const CCoor3D<int>& p, const CCoor3D<int>& q) const;
  // The border node before p counterclockwise: the last node of p's ring
  // that the frame points can precede. Null when p is no border node.
  CPuntoMdt* Anterior(const CCoor3D<int>& p) const;

 private:
  // p lies strictly inside the hull.
  bool Dentro(const CCoor3D<int>& p) const;
  // Position of the node numbered like p on the border; -1 when it is none.
  int Posicion(const CCoor3D<int>& p) const;

  bool alDia_ = false;
  std::vector<CPuntoMdt*> borde_;     // counterclockwise, nodes on the edges included
  std::vector<int> posicion_;         // by node number: the position in borde_, or -1
  std::vector<CPuntoMdt*> vertices_;  // the corners alone, counterclockwise
};

}  // namespace Nodera
