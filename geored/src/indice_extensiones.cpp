#include "geored/indice_extensiones.h"

#include <algorithm>
#include <cmath>

namespace geored {

namespace {

// A rectangle spanning more cells than this goes to the list every query
// reads, so the grid stays at most this many times the rectangle count.
constexpr int64_t kCeldasPorRectangulo = 64;
constexpr int kLadoMaximo = 2048;

bool valida(const Caja& e) { return e.xmin <= e.xmax && e.ymin <= e.ymax; }

}  // namespace

void CIndiceExtensiones::Libera() {
  extensiones_.clear();
  columnas_ = filas_ = 0;
  inicio_.clear();
  entradas_.clear();
  grandes_.clear();
}

void CIndiceExtensiones::Construye(std::span<const Caja> extensiones) {
  Libera();
  extensiones_.assign(extensiones.begin(), extensiones.end());
  int64_t xmin = INT64_MAX, ymin = INT64_MAX, xmax = INT64_MIN, ymax = INT64_MIN;
  std::size_t n = 0;
  for (const Caja& e : extensiones_) {
    if (!valida(e)) continue;
    xmin = std::min(xmin, e.xmin);
    ymin = std::min(ymin, e.ymin);
    xmax = std::max(xmax, e.xmax);
    ymax = std::max(ymax, e.ymax);
    ++n;
  }
  if (n == 0) return;
  const int lado = std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)))), 1, kLadoMaximo);
  x0_ = xmin;
  y0_ = ymin;
  paso_x_ = std::max<int64_t>(1, (xmax - xmin) / lado + 1);
  paso_y_ = std::max<int64_t>(1, (ymax - ymin) / lado + 1);
  columnas_ = static_cast<int>((xmax - xmin) / paso_x_ + 1);
  filas_ = static_cast<int>((ymax - ymin) / paso_y_ + 1);

  // Two passes: count each cell's entries, then fill them in index order.
  const std::size_t celdas = static_cast<std::size_t>(columnas_) * static_cast<std::size_t>(filas_);
  std::vector<uint32_t> cuenta(celdas + 1, 0);
  auto recorre = [&](auto&& por_celda) {
    for (std::size_t i = 0; i < extensiones_.size(); ++i) {
      const Caja& e = extensiones_[i];
      if (!valida(e)) continue;
      const int64_t c0 = (e.xmin - x0_) / paso_x_, c1 = (e.xmax - x0_) / paso_x_;
      const int64_t f0 = (e.ymin - y0_) / paso_y_, f1 = (e.ymax - y0_) / paso_y_;
      if ((c1 - c0 + 1) * (f1 - f0 + 1) > kCeldasPorRectangulo) {
        por_celda(static_cast<int>(i), SIZE_MAX);
        continue;
      }
      for (int64_t f = f0; f <= f1; ++f) {
        for (int64_t c = c0; c <= c1; ++c) {
          por_celda(static_cast<int>(i), static_cast<std::size_t>(f * columnas_ + c));
        }
      }
    }
  };
  recorre([&](int, std::size_t celda) {
    if (celda != SIZE_MAX) ++cuenta[celda + 1];
  });
  for (std::size_t k = 1; k <= celdas; ++k) cuenta[k] += cuenta[k - 1];
  inicio_ = cuenta;
  entradas_.resize(cuenta[celdas]);
  recorre([&](int i, std::size_t celda) {
    if (celda == SIZE_MAX) {
      grandes_.push_back(i);
    } else {
      entradas_[cuenta[celda]++] = i;
    }
  });
}

std::span<const int> CIndiceExtensiones::Celda(int32_t x, int32_t y) const {
  if (columnas_ == 0 || x < x0_ || y < y0_) return {};
  const int64_t c = (x - x0_) / paso_x_, f = (y - y0_) / paso_y_;
  if (c >= columnas_ || f >= filas_) return {};
  const std::size_t k = static_cast<std::size_t>(f * columnas_ + c);
  return std::span<const int>(entradas_).subspan(inicio_[k], inicio_[k + 1] - inicio_[k]);
}

}  // namespace geored
