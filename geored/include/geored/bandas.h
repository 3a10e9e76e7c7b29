// The edges of a closed ring filed by horizontal bands, so that a point test
// at height y walks only the edges whose y range may hold y. The bands are
// widened while long edges would file more than a few entries per edge, so
// the index stays proportional to the ring.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "vexo/codec.h"

namespace geored {

class BandasDeAristas {
 public:
  // Files edge i (point i to point i + 1) of the points in every band its
  // y range meets. Fewer than two points give an empty index.
  void construye(std::span<const vexo::Point> puntos);
  // The edges that may hold height y, in ascending order; none outside the
  // points' height range.
  std::span<const uint32_t> aristas_en(int32_t y) const;
  // Points of the ring the index was built over (0 when empty).
  std::size_t puntos() const { return puntos_; }

 private:
  std::size_t puntos_ = 0;
  int64_t y0_ = 0;
  int64_t alto_ = 1;               // band height
  std::vector<uint32_t> inicio_;   // band b's edges: aristas_[inicio_[b], inicio_[b + 1])
  std::vector<uint32_t> aristas_;  // edge numbers, ascending within a band
};

}  // namespace geored
