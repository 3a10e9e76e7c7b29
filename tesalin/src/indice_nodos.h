// The nodes of a triangulation being built, in a bucket k-d tree whose cells
// know the box of the nodes under them. The neighbour search visits the
// cells nearest the pivot's edge first and leaves every cell that cannot
// reach the circle it holds, so its cost follows the nodes near that circle,
// not the circle's size. Split points entered while linking go into the
// tree in place.
#pragma once
#include <cstdint>
#include <vector>

#include "centro.h"
#include "punto_mdt.h"

namespace Nodera {

class CIndiceNodos {
 public:
  // A node as the leaves hold it: plan position, number and the node.
  struct CEntrada {
    int x, y, num;
    CPuntoMdt* n;
  };

  CIndiceNodos() = default;
  // A copy belongs to another triangulation, whose nodes are others: it
  // holds nothing and is built when first asked.
  CIndiceNodos(const CIndiceNodos&) {}
  CIndiceNodos& operator=(const CIndiceNodos&) {
    Olvida();
    return *this;
  }

  // The nodes are gone or were replaced: built again when next asked.
  void Olvida();
  bool Construido() const { return !celdas_.empty(); }
  void Construye(const std::vector<CPuntoMdt*>& nodos);
  // A node added to the set: it enters a built tree (a tree not built takes
  // it when it is built).
  void Entra(CPuntoMdt* n);

  // The pivot's search around P from Q: every node strictly to the right of
  // P -> Q and inside or on the circle, which holds the circle through P, Q
  // and cand, is put to the candidate test (CCentro::EstaDentro), nearest
  // the edge first; the last candidate taken is returned, with the circle
  // through P, Q and it. Nodes numbered like P or Q, and with saltaMarcados
  // the nodes at height -999999, are passed over.
  CPuntoMdt* Vecino(const CCoor3D<int>& P, const CCoor3D<int>& Q, CPuntoMdt* cand, CCentro& circulo,
                    bool saltaMarcados);

 private:
  struct CCelda {
    int minX, minY, maxX, maxY;  // the box of the nodes under the cell
    // The part of the plane the cell stands for, ends included: every node
    // there lies under it.
    int zonaMinX = INT32_MIN, zonaMinY = INT32_MIN, zonaMaxX = INT32_MAX, zonaMaxY = INT32_MAX;
    int padre = -1;
    int hijo = -1;               // the first of two children; -1: a leaf
    bool enY = false;            // split on y, else on x
    int corte = 0;               // the first child holds the coordinates below it
    std::vector<CEntrada> entradas;  // a leaf's nodes
  };
  static constexpr std::size_t kHoja = 8;

  // Puts every node under cell c to the test, passing over the cells that
  // do not reach the search's disc; nearest (x, y) first.
  template <class Alcanza, class Prueba>
  void Recorre(int c, double x, double y, Alcanza& alcanza, Prueba& prueba);
  // Makes cell c the cell of the entries [desde, hasta) of v (which it
  // reorders), split until no leaf holds more than kHoja.
  void Reparte(int c, std::vector<CEntrada>& v, std::size_t desde, std::size_t hasta);

  std::vector<CCelda> celdas_;  // the root first
  std::vector<int> pila_;       // the search's cells to visit
  int dedo_ = 0;                // the leaf of the last search's edge
};

}  // namespace Nodera
