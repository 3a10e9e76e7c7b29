// One pass that keeps break lines as edges of a terrain model: made by each
// call that links break lines (a build, the linking of a reopened model, a
// point entered into a built one) and gone with it. It owns what the pass
// remembers between its steps (the splits made, the segments left to the
// flips, the drawn segments to check) and the bound on the nodes its splits
// may add; the model keeps only the model.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "coor.h"
#include "lado.h"
#include "tabla_pares.h"

namespace Nodera {

class CPasadaRupturas {
 public:
  // The splits may bring the model to three times `nodos` nodes.
  explicit CPasadaRupturas(unsigned int nodos) { FijaTope(nodos); }
  CPasadaRupturas(const CPasadaRupturas&) = delete;
  CPasadaRupturas& operator=(const CPasadaRupturas&) = delete;

  // The bound: three times the nodes given (the points, the vertices of the
  // lines, their crossings and the guards around them, once the crossings
  // are entered). Every node a split adds, guards included, stays within
  // it; past it a segment is left to the flips, or dropped and named.
  void FijaTope(unsigned int nodos) {
    constexpr unsigned int kMax = std::numeric_limits<unsigned int>::max();
    tope_ = nodos > kMax / 3 ? kMax : 3 * nodos;
  }
  unsigned int Tope() const { return tope_; }
  // A model of `nodos` nodes may take one more.
  bool CabeOtro(unsigned int nodos) const { return nodos < tope_; }

  // True the first time it is asked for a plan place (a key of it): each
  // place is reported once, whatever meets there how often.
  bool PrimerAviso(std::uint64_t lugar) {
    if (avisados_.Contiene(lugar)) return false;
    avisados_[lugar] = 1;
    return true;
  }

  // A set of node pairs in one open-addressed table (looked up for every
  // break segment checked: a node-based set took a miss more and an
  // allocation per pair). A pair taken out keeps its slot, marked so.
  class CParesMarcados {
   public:
    void insert(std::uint64_t clave) { tabla_[clave] = 1; }
    bool count(std::uint64_t clave) const {
      const char* v = tabla_.Busca(clave);
      return v != nullptr && *v != 0;
    }
    void erase(std::uint64_t clave) {
      if (char* v = tabla_.Busca(clave)) *v = 0;
    }
    // True when none was ever put in since clear.
    bool empty() const { return tabla_.empty(); }
    void clear() { tabla_.clear(); }

   private:
    CTablaPares<char> tabla_;
  };

  // One record per break segment split: its ends' numbers (the digitised
  // segment it lies on) and the node it was split at.
  std::vector<CLado> PuntosMitad;
  // The record of PuntosMitad that each half (node pair) was split from, or
  // that names the digitised segment a piece cut at crossings lies on, so a
  // half or piece is split against its own digitised segment. One entry a
  // piece, millions in a large build: a record's number takes 32 bits (the
  // records are fewer than the nodes, which an int numbers).
  CTablaPares<std::uint32_t> RegistroPorMitad;
  // The digitised segments (ends' node pair) that a half lies on besides
  // its record's: a half that another line's half had already made a break
  // segment lies on both lines, and is split within reach of each.
  CListasPares OtrasLineas;
  // Node pairs whose segment the splits gave up on: the linking leaves
  // them to the flips.
  CParesMarcados ParaVoltear;
  // Of those, the ones left because another break segment passed near, each
  // with the count of moves of break links when it was last found crossed
  // by none (nothing can cross it anew until the links move again), listed
  // in the order they came; and the pairs split whatever passes near, as
  // such a segment came to cross them.
  struct Rehusado {
    unsigned long long mudanzas = 0;
    bool esta = false;     // in the set
    bool listado = false;  // in RehusadosEnOrden
  };
  CTablaPares<Rehusado> Rehusados;
  std::vector<std::uint64_t> RehusadosEnOrden;
  unsigned long long MudanzasRupturas = 0;
  CParesMarcados SeParteSiempre;
  // Splits of each node pair in a linking.
  CTablaPares<int> PartidosPorPar;
  // The drawn break segments, each once, by their ends' plan places.
  std::vector<std::pair<CCoor3D<int>, CCoor3D<int>>> tramosDibujados;
  // For each drawn segment, the nodes its line was cut into along it, from
  // one end to the other, as [desde, hasta) of cadenasDibujadas (empty when
  // its line was not read): the chain the check follows first.
  std::vector<std::pair<std::size_t, std::size_t>> cadenaDeTramo;
  std::vector<int> cadenasDibujadas;
  // The digitised segments named as not held (links given by hand).
  CParesMarcados TramosNombrados;
  // The height of the first break line entered at a spot height's place
  // where lines cross, by place: the lines' heights are compared there, not
  // the spot height's, which is no line's.
  CTablaPares<int> AlturaDeLineaEnCota;

 private:
  unsigned int tope_ = 0;
  CTablaPares<char> avisados_;
};

}  // namespace Nodera
