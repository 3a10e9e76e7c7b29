/*
 * Indexes the edges of a point chain by height, so that a query at one y reads a short list rather
 * than the whole chain. The builder cuts the y range into equal bands and files each edge under
 * every band it spans, in one flat array with a table of band starts. The result may include edges
 * of the band that miss the exact y, so callers still test each one.
 */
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
  // Each point's band, worked out once for each band height tried: the
  // divisions are most of the cost of the index.
  std::vector<uint32_t> banda(puntos.size());
  for (std::size_t bandas = std::max<std::size_t>(1, n / 2);; bandas = std::max<std::size_t>(1, bandas / 2)) {
    // The +1 keeps the height above zero and the top point in range. Heights 0 to 10 in 5 bands
    // give 10 / 5 + 1 = 3, which yields 4 bands, so the real number is worked out again after the
    // loop.
    alto_ = (ymax - ymin) / static_cast<int64_t>(bandas) + 1;
    for (std::size_t j = 0; j < puntos.size(); ++j) banda[j] = static_cast<uint32_t>((puntos[j].y - y0_) / alto_);
    std::size_t entradas = 0;
    for (std::size_t j = 0; j < n; ++j) {
      const auto [a, b] = std::minmax(banda[j], banda[j + 1]);
      entradas += b - a + 1;
    }
    if (entradas <= kEntradasPorArista * n || bandas == 1) break;
  }
  const std::size_t num_bandas = static_cast<std::size_t>((ymax - y0_) / alto_) + 1;
  // Counts go in one slot late, so that the running sum leaves each band's start in its own slot
  // and the total in the last.
  inicio_.assign(num_bandas + 1, 0);
  for (std::size_t j = 0; j < n; ++j) {
    const auto [a, b] = std::minmax(banda[j], banda[j + 1]);
    for (std::size_t k = a; k <= b; ++k) ++inicio_[k + 1];
  }
  for (std::size_t k = 0; k < num_bandas; ++k) inicio_[k + 1] += inicio_[k];
  aristas_.resize(inicio_[num_bandas]);
  std::vector<uint32_t> lleno(inicio_.begin(), inicio_.end() - 1);
  for (std::size_t j = 0; j < n; ++j) {
    const auto [a, b] = std::minmax(banda[j], banda[j + 1]);
    for (std::size_t k = a; k <= b; ++k) aristas_[lleno[k]++] = static_cast<uint32_t>(j);
  }
  // Set last: zero marks an index with nothing to search.
  puntos_ = puntos.size();
}

std::span<const uint32_t> BandasDeAristas::aristas_en(int32_t y) const {
  if (puntos_ == 0 || y < y0_) return {};
  const std::size_t k = static_cast<std::size_t>((int64_t{y} - y0_) / alto_);
  if (k + 1 >= inicio_.size()) return {};
  return std::span<const uint32_t>(aristas_).subspan(inicio_[k], inicio_[k + 1] - inicio_[k]);
}

}  // namespace geored
