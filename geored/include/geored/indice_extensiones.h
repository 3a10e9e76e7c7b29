// A grid over rectangular extents that lists, for a point, the rectangles
// whose extents (edges included) may hold it, in ascending index order, so a
// search through it returns what a scan of every rectangle in order returns.
// Shared by the polygon search of topology files and the triangle search of
// terrain models.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "geored/geometria.h"

namespace geored {

class CIndiceExtensiones {
 public:
  // Replaces the index by one over `extensiones` (index i = rectangle i).
  // Rectangles with xmin > xmax or ymin > ymax hold no point and are left out.
  void Construye(std::span<const Caja> extensiones);
  void Libera();

  // Calls visita(i) for each rectangle i whose extents hold (x, y), in
  // ascending i, until visita returns true; returns that i, or -1.
  template <typename Visita>
  int Busca(int32_t x, int32_t y, Visita&& visita) const;

 private:
  std::span<const int> Celda(int32_t x, int32_t y) const;

  std::vector<Caja> extensiones_;
  int64_t x0_ = 0, y0_ = 0, paso_x_ = 1, paso_y_ = 1;
  int columnas_ = 0, filas_ = 0;
  std::vector<uint32_t> inicio_;  // per cell, where its list starts in entradas_
  std::vector<int> entradas_;
  std::vector<int> grandes_;      // rectangles over too many cells: in every query
};

template <typename Visita>
int CIndiceExtensiones::Busca(int32_t x, int32_t y, Visita&& visita) const {
  const std::span<const int> celda = Celda(x, y);
  std::size_t a = 0, b = 0;
  while (a < celda.size() || b < grandes_.size()) {
    const bool de_celda = b == grandes_.size() || (a < celda.size() && celda[a] < grandes_[b]);
    const int i = de_celda ? celda[a++] : grandes_[b++];
    if (!extensiones_[static_cast<std::size_t>(i)].contiene(x, y)) continue;
    if (visita(i)) return i;
  }
  return -1;
}

}  // namespace geored
