// Splitting lines at their crossings (split modes 1 and -1), followed by the
// free-end check.
#pragma once
#include <cstdint>
#include <vector>

#include "contexto_segmaru.h"
#include "cruces.h"

namespace segmaru {

// One crossing of a line, as the splitting orders them.
struct CruceTabla {
  int32_t segmento = 0;
  int32_t x = 0;
  int32_t y = 0;
  int64_t distancia2 = 0;  // squared plan distance from the segment's first point
};

// Orders a line's crossings by segment, then by distance from the segment's
// first point: exchange passes over gaps n/2, n/4, ... 1, each gap repeated
// until a pass exchanges nothing (equal keys end where the passes leave them).
void ordena_cruces(std::vector<CruceTabla>& tabla);

// Split mode 1: every crossing becomes a vertex of its line. Split mode -1:
// lines are also cut there. Each changed line is appended anew (ends
// registered) and its old record then deleted; lines without crossing keep
// their record and register their ends. Releases the lines; then the
// free-end check. kEscrituraFallida when a write failed: that line's old
// record stays live, nothing of it is appended, and the stage stops;
// kDibujoNoAbierto when the drawing cannot be opened; else kCompletado.
int32_t parte_lineas(Contexto& ctx, RedLineas& red);

}  // namespace segmaru
