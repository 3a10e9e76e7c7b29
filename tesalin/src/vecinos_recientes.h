// What the latest neighbour searches of a linking found, so that a search
// asked again is answered without searching.
//
// A search's answer depends only on the pivot, the previous neighbour, where
// the frame points stand and the node set. The rings ask most searches more
// than once (a midpoint's neighbour cycle, then its ring from the leftmost
// neighbour; a third corner's check, then the pivot's next step), close
// together: a small table of the latest ones answers them.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "punto_mdt.h"

namespace Nodera {

class CVecinosRecientes {
 public:
  // The question: pivot, previous neighbour and the frame points' places
  // (north x and y, south y, east x and y, west x).
  struct CPregunta {
    int px, py, numP, qx, qy, numQ;
    std::array<int, 6> marco;
    bool operator==(const CPregunta&) const = default;
  };
  CVecinosRecientes() = default;
  // A copy is another triangulation's: it remembers nothing.
  CVecinosRecientes(const CVecinosRecientes&) {}
  CVecinosRecientes& operator=(const CVecinosRecientes&) {
    Olvida();
    return *this;
  }

  // The node set or the grid has changed: every answer is forgotten.
  void Olvida() { ++generacion_; }

  // The answer kept for the question; null when none is kept.
  CPuntoMdt* Busca(const CPregunta& p) const {
    if (respuestas_.empty()) return nullptr;
    const CRespuesta& r = respuestas_[Casilla(p.numP, p.numQ) % kRespuestas];
    return r.generacion == generacion_ && r.pregunta == p ? r.vecino : nullptr;
  }
  // Keeps an answer over whatever its slot held.
  void Guarda(const CPregunta& p, CPuntoMdt* vecino) {
    if (respuestas_.empty()) respuestas_.resize(kRespuestas);
    respuestas_[Casilla(p.numP, p.numQ) % kRespuestas] = {generacion_, p, vecino};
  }

 private:
  static constexpr std::size_t kRespuestas = 256;
  struct CRespuesta {
    std::uint64_t generacion = 0;  // never the table's: empty
    CPregunta pregunta{};
    CPuntoMdt* vecino = nullptr;
  };
  static std::size_t Casilla(int numP, int numQ) {
    const std::uint64_t k = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(numP)) << 32) ^
                            static_cast<std::uint32_t>(numQ);
    return static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ull) >> 40);
  }
  std::uint64_t generacion_ = 1;
  std::vector<CRespuesta> respuestas_;  // allocated by the first answer kept
};

}  // namespace Nodera
