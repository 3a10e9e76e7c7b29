// A grid over rectangular extents that lists, for a point, the rectangles
// whose extents (edges included) may hold it, in ascending index order, so a
// search through it returns what a scan of every rectangle in order returns.
// Shared by the polygon search of topology files and the triangle search of
// terrain models.
//
// The grid has levels: the finest has about one cell per rectangle, and each
// further level cells twice as wide and high. A rectangle is listed on the
// finest level where it spans few cells, so a wide rectangle costs a query
// only where it lies, and a query reads one cell a level.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "geored/geometria.h"

namespace geored {

class CIndiceExtensiones {
 public:
  // A rectangle in the plane of the searched points (32-bit coordinates).
  struct Extension {
    int32_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    bool contiene(int32_t x, int32_t y) const { return x >= xmin && x <= xmax && y >= ymin && y <= ymax; }
  };

  // Replaces the index by one over `extensiones` (index i = rectangle i).
  // Rectangles with xmin > xmax or ymin > ymax hold no point and are left out,
  // as are those wholly outside the 32-bit plane.
  void Construye(std::span<const Caja> extensiones);
  // The same, taking the rectangles over (no copy of them is made).
  void ConstruyeTomando(std::vector<Extension>&& extensiones);
  void Libera();

  // Calls visita(i) for each rectangle i whose extents hold (x, y), in
  // ascending i, until visita returns true; returns that i, or -1.
  template <typename Visita>
  int Busca(int32_t x, int32_t y, Visita&& visita) const;

 private:
  // One level of the grid: its cells are 2^nivel finest cells a side.
  struct Rejilla {
    int nivel = 0;
    int64_t columnas = 0, filas = 0;
    // Per cell, column by column (rectangles in order of x, as a model's
    // triangles are, then fill nearby cells), where its list starts in entradas.
    std::vector<uint32_t> inicio;
    std::vector<int> entradas;
  };
  static constexpr int kNivelesMaximos = 32;

  std::span<const int> Celda(const Rejilla& r, int32_t x, int32_t y) const;

  std::vector<Extension> extensiones_;
  int64_t x0_ = 0, y0_ = 0, paso_x_ = 1, paso_y_ = 1;
  std::vector<Rejilla> rejillas_;  // only the levels that list something, finest first
};

template <typename Visita>
int CIndiceExtensiones::Busca(int32_t x, int32_t y, Visita&& visita) const {
  // The cell of each level, merged in ascending index (the bounds are left
  // uninitialised: a query sets only those it reads).
  const int* desde[kNivelesMaximos];
  const int* hasta[kNivelesMaximos];
  std::size_t n = 0;
  for (const Rejilla& r : rejillas_) {
    const std::span<const int> celda = Celda(r, x, y);
    if (celda.empty()) continue;
    desde[n] = celda.data();
    hasta[n++] = celda.data() + celda.size();
  }
  for (;;) {
    std::size_t menor = n;
    for (std::size_t k = 0; k < n; ++k) {
      if (desde[k] != hasta[k] && (menor == n || *desde[k] < *desde[menor])) menor = k;
    }
    if (menor == n) return -1;
    const int i = *desde[menor]++;
    if (!extensiones_[static_cast<std::size_t>(i)].contiene(x, y)) continue;
    if (visita(i)) return i;
  }
}

}  // namespace geored
