// Line ends: the table of end points of the listed lines, the free ends
// (ends no other listed line shares), and their check: markers, ends close
// to another line, and snapping ends onto the line they almost reach.
#pragma once
#include <cstdint>
#include <vector>

#include "contexto_segmaru.h"
#include "vexo/codec.h"

namespace segmaru {

struct ExtremoLibre {
  int64_t linea = -1;  // offset of its line's record; -1 once resolved
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
};

// End points entered one by one with their line's offset; two ends are the
// same point when x and y are equal.
class ArbolExtremos {
 public:
  void inserta(const vexo::Point& p, int64_t linea);
  // The points entered exactly once, by ascending x; points of equal x in
  // reverse order of entry (the in-order walk of a search tree on x that
  // sends equal keys left).
  std::vector<ExtremoLibre> libres() const;
  bool vacio() const { return entradas_.empty(); }

 private:
  struct Entrada {
    vexo::Point p;
    int64_t linea;
  };
  std::vector<Entrada> entradas_;
};

// The free-end check: with both tolerances 0 an ERROR2 marker at every free
// end; otherwise tolerance A marks the ends that come within A of another
// listed line, then tolerance B deletes short two-point lines and moves ends
// onto the first line (in file order) within B, marking the ends left.
// Both false when the drawing cannot be opened.
bool comprueba_extremos(Contexto& ctx, const ArbolExtremos& arbol);

// Split mode 2: the ends of every live listed line of the drawing, then the
// free-end check.
bool comprueba_nodos(Contexto& ctx);

}  // namespace segmaru
