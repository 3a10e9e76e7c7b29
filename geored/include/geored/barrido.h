// The segment pairs of a crossing search over a list of lines. The search
// the results must reproduce goes through the lines in list order: each line
// against itself, then against each later line whose extents meet its own;
// within a pair it halves both point ranges together, the first line's half
// first, and tests two segments only when their extents meet (two lines of
// one segment each are tested whatever their extents). A sweep over the
// segments finds the same pairs; `orden_halving` gives each pair its place
// in the search, so that callers can put what they find back in that order.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "vexo/codec.h"

namespace geored {

// One line of the search: its points and its stored extents.
struct LineaBarrido {
  std::span<const vexo::Point> puntos;
  int32_t xmin = 0;
  int32_t ymin = 0;
  int32_t xmax = 0;
  int32_t ymax = 0;
};

// A pair to test: segment `a` of line `l` against segment `c` of line `c`
// (l < linea_c, or both the same line with `propio`; a line against itself
// gives both orders of each pair of segments).
struct ParSegmentos {
  uint32_t linea_l = 0;
  int32_t a = 0;
  uint32_t linea_c = 0;
  int32_t c = 0;
  bool propio = false;
};

// Calls `par` once for every segment pair the search tests, in no fixed
// order. `acepta_lineas`, when given, drops pairs of two different lines.
void busca_pares(std::span<const LineaBarrido> lineas, const std::function<void(const ParSegmentos&)>& par,
                 const std::function<bool(uint32_t, uint32_t)>& acepta_lineas = {});

// The place of segment pair (a, c) in the halving search of two lines whose
// last points are ultimo_l and ultimo_c (up to 65536 points).
uint64_t orden_halving(int32_t ultimo_l, int32_t a, int32_t ultimo_c, int32_t c);

}  // namespace geored
