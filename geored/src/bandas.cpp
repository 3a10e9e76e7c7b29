#include "geored/bandas.h"

#include <algorithm>

namespace geored {

namespace {

// Bands are halved in number while the edges would file more entries than
// this per edge.
constexpr std::size_t kEntradasPorArista = 8;

}  // namespace

void BandasDeAristas::construye(std::span<const vexo::Point> puntos) {
  puntos_ = 0;
  inicio_.clear();
  aristas_.clear();
  if (puntos.size() < 2) return;
  const std::size_t n = puntos.size() - 1;  // edges
  int64_t ymin = puntos[0].y;
  int64_t ymax = puntos[0].y;
  for (const vexo::Point& p : puntos) {
    ymin = std::min<int64_t>(ymin, p.y);
    ymax = std::max<int64_t>(ymax, p.y);
  }
  y0_ = ymin;
  const auto banda = [this](int64_t y) { return static_cast<std::size_t>((y - y0_) / alto_); };
  for (std::size_t bandas = std::max<std::size_t>(1, n / 2);; bandas = std::max<std::size_t>(1, bandas / 2)) {
    alto_ = (ymax - ymin) / static_cast<int64_t>(bandas) + 1;
    std::size_t entradas = 0;
    for (std::size_t j = 0; j < n; ++j) {
      const auto [a, b] = std::minmax(puntos[j].y, puntos[j + 1].y);
      entradas += banda(b) - banda(a) + 1;
    }
    if (entradas <= kEntradasPorArista * n || bandas == 1) break;
  }
  const std::size_t num_bandas = banda(ymax) + 1;
  inicio_.assign(num_bandas + 1, 0);
  for (std::size_t j = 0; j < n; ++j) {
    const auto [a, b] = std::minmax(puntos[j].y, puntos[j + 1].y);
    for (std::size_t k = banda(a); k <= banda(b); ++k) ++inicio_[k + 1];
  }
  for (std::size_t k = 0; k < num_bandas; ++k) inicio_[k + 1] += inicio_[k];
  aristas_.resize(inicio_[num_bandas]);
  std::vector<uint32_t> lleno(inicio_.begin(), inicio_.end() - 1);
  for (std::size_t j = 0; j < n; ++j) {
    const auto [a, b] = std::minmax(puntos[j].y, puntos[j + 1].y);
    for (std::size_t k = banda(a); k <= banda(b); ++k) aristas_[lleno[k]++] = static_cast<uint32_t>(j);
  }
  puntos_ = puntos.size();
}

std::span<const uint32_t> BandasDeAristas::aristas_en(int32_t y) const {
  if (puntos_ == 0 || y < y0_) return {};
  const std::size_t k = static_cast<std::size_t>((int64_t{y} - y0_) / alto_);
  if (k + 1 >= inicio_.size()) return {};
  return std::span<const uint32_t>(aristas_).subspan(inicio_[k], inicio_[k + 1] - inicio_[k]);
}

}  // namespace geored
