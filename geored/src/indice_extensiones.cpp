#include "geored/indice_extensiones.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geored/paginas_grandes.h"

namespace geored {

namespace {

// A rectangle is listed on the finest level where it spans at most this many
// cells, so each level holds at most this many times its rectangle count.
constexpr int64_t kCeldasPorRectangulo = 64;
// Cells a side of the finest level (about the square root of the count).
constexpr int kLadoMaximo = 1 << 15;

using Extension = CIndiceExtensiones::Extension;

bool valida(const Extension& e) { return e.xmin <= e.xmax && e.ymin <= e.ymax; }

// The part of a box in the 32-bit plane: the searched points lie there, so
// the clipped box holds the same points. A box wholly outside holds none.
Extension recortada(const Caja& c) {
  constexpr int64_t kMin = INT32_MIN, kMax = INT32_MAX;
  if (c.xmin > c.xmax || c.ymin > c.ymax || c.xmin > kMax || c.ymin > kMax || c.xmax < kMin || c.ymax < kMin)
    return {1, 1, 0, 0};
  return {static_cast<int32_t>(std::max(c.xmin, kMin)), static_cast<int32_t>(std::max(c.ymin, kMin)),
          static_cast<int32_t>(std::min(c.xmax, kMax)), static_cast<int32_t>(std::min(c.ymax, kMax))};
}

}  // namespace

void CIndiceExtensiones::Libera() {
  extensiones_ = {};
  rejillas_ = {};
}

void CIndiceExtensiones::Construye(std::span<const Caja> extensiones) {
  std::vector<Extension> propias;
  propias.reserve(extensiones.size());
  for (const Caja& c : extensiones) propias.push_back(recortada(c));
  ConstruyeTomando(std::move(propias));
}

void CIndiceExtensiones::ConstruyeTomando(std::vector<Extension>&& extensiones) {
  Libera();
  extensiones_ = std::move(extensiones);
  int64_t xmin = INT64_MAX, ymin = INT64_MAX, xmax = INT64_MIN, ymax = INT64_MIN;
  std::size_t n = 0;
  for (const Extension& e : extensiones_) {
    if (!valida(e)) continue;
    xmin = std::min<int64_t>(xmin, e.xmin);
    ymin = std::min<int64_t>(ymin, e.ymin);
    xmax = std::max<int64_t>(xmax, e.xmax);
    ymax = std::max<int64_t>(ymax, e.ymax);
    ++n;
  }
  if (n == 0) return;
  const int lado = std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)))), 1, kLadoMaximo);
  x0_ = xmin;
  y0_ = ymin;
  paso_x_ = std::max<int64_t>(1, (xmax - xmin) / lado + 1);
  paso_y_ = std::max<int64_t>(1, (ymax - ymin) / lado + 1);
  const int64_t columnas = (xmax - xmin) / paso_x_ + 1, filas = (ymax - ymin) / paso_y_ + 1;

  // Levels up to the one of a single cell, which takes any rectangle.
  std::vector<Rejilla> rejillas(1);
  while (((columnas - 1) >> (rejillas.size() - 1)) > 0 || ((filas - 1) >> (rejillas.size() - 1)) > 0)
    rejillas.emplace_back();
  for (std::size_t k = 0; k < rejillas.size(); ++k) {
    Rejilla& r = rejillas[k];
    r.nivel = static_cast<int>(k);
    r.columnas = ((columnas - 1) >> k) + 1;
    r.filas = ((filas - 1) >> k) + 1;
    const auto celdas = static_cast<std::size_t>(r.columnas * r.filas);
    reserva_en_paginas_grandes(r.inicio, celdas + 1);
    r.inicio.resize(celdas + 1, 0);
  }

  // Calls por_celda(i, level, cell) for every cell each rectangle spans on
  // its level, in ascending i: once to count each cell's entries, once to
  // fill them in index order.
  auto recorre = [&](auto&& por_celda) {
    for (std::size_t i = 0; i < extensiones_.size(); ++i) {
      const Extension& e = extensiones_[i];
      if (!valida(e)) continue;
      const int64_t c0 = (e.xmin - x0_) / paso_x_, c1 = (e.xmax - x0_) / paso_x_;
      const int64_t f0 = (e.ymin - y0_) / paso_y_, f1 = (e.ymax - y0_) / paso_y_;
      int k = 0;
      while (((c1 >> k) - (c0 >> k) + 1) * ((f1 >> k) - (f0 >> k) + 1) > kCeldasPorRectangulo) ++k;
      Rejilla& r = rejillas[static_cast<std::size_t>(k)];
      for (int64_t c = c0 >> k; c <= c1 >> k; ++c) {
        for (int64_t f = f0 >> k; f <= f1 >> k; ++f) {
          por_celda(static_cast<int>(i), r, static_cast<std::size_t>(c * r.filas + f));
        }
      }
    }
  };
  recorre([](int, Rejilla& r, std::size_t celda) { ++r.inicio[celda + 1]; });
  for (Rejilla& r : rejillas) {
    for (std::size_t c = 1; c < r.inicio.size(); ++c) r.inicio[c] += r.inicio[c - 1];
    reserva_en_paginas_grandes(r.entradas, r.inicio.back());
    r.entradas.resize(r.inicio.back());
  }
  // Each cell's start serves as its fill cursor, which ends at the next
  // cell's start; the starts are then those moved up one cell.
  recorre([](int i, Rejilla& r, std::size_t celda) { r.entradas[r.inicio[celda]++] = i; });
  for (Rejilla& r : rejillas) {
    std::copy_backward(r.inicio.begin(), r.inicio.end() - 1, r.inicio.end());
    r.inicio[0] = 0;
  }
  for (Rejilla& r : rejillas) {
    if (!r.entradas.empty()) rejillas_.push_back(std::move(r));
  }
}

std::span<const int> CIndiceExtensiones::Celda(const Rejilla& r, int32_t x, int32_t y) const {
  if (x < x0_ || y < y0_) return {};
  const int64_t c = ((x - x0_) / paso_x_) >> r.nivel, f = ((y - y0_) / paso_y_) >> r.nivel;
  if (c >= r.columnas || f >= r.filas) return {};
  const std::size_t k = static_cast<std::size_t>(c * r.filas + f);
  return std::span<const int>(r.entradas).subspan(r.inicio[k], r.inicio[k + 1] - r.inicio[k]);
}

}  // namespace geored
