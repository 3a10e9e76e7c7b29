// Crossings of the listed lines: loading the lines in the order of their
// lowest y, finding where they cross each other or themselves, and drawing
// crossing markers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "contexto_segmaru.h"
#include "vexo/codec.h"

namespace segmaru {

// One crossing on a line: the segment it lies on (from point `segmento` to the
// next), the point, this line's height there and the other line's.
struct CruceLinea {
  int32_t segmento = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t z_propia = 0;
  int32_t z_otra = 0;
  friend bool operator==(const CruceLinea&, const CruceLinea&) = default;
};

// One loaded line; its extents are those stored in the record's header.
struct LineaRed {
  int64_t offset = 0;
  int32_t xmin = 0;
  int32_t ymin = 0;
  int32_t xmax = 0;
  int32_t ymax = 0;
  std::size_t primer_punto = 0;  // first point in RedLineas::puntos
  std::size_t num_puntos = 0;
  vexo::Header cabecera;         // as stored
  std::vector<vexo::Link> enlaces;
};

// The loaded lines in list order: ascending stored ymin, lines of equal ymin
// in reverse file order. Each line's crossings are kept in the order they are
// found: the crossings with each line before it in the list (in list order),
// its own, then those with each line after it, each pair's crossings in the
// order of the halving search.
struct RedLineas {
  std::vector<LineaRed> lineas;
  std::vector<vexo::Point> puntos;
  std::vector<CruceLinea> cruces;
  std::vector<std::size_t> inicio_cruces;  // lineas.size() + 1 entries once searched

  std::span<const vexo::Point> puntos_de(std::size_t i) const {
    return {puntos.data() + lineas[i].primer_punto, lineas[i].num_puntos};
  }
  std::span<const CruceLinea> cruces_de(std::size_t i) const {
    if (inicio_cruces.size() != lineas.size() + 1) return {};
    return {cruces.data() + inicio_cruces[i], inicio_cruces[i + 1] - inicio_cruces[i]};
  }
  void libera() { *this = RedLineas{}; }
};

// Loads the live lines of listed codes with at least two points. False when
// the drawing cannot be opened.
bool carga_lineas(const Contexto& ctx, RedLineas& red);

// Fills every line's crossings.
void busca_cruces(const Contexto& ctx, RedLineas& red);

// Mode 0: one ERROR1 marker per distinct crossing point, by ascending x.
// Mode 1: markers where the two heights differ by more than tolerance A:
// ERROR1 on the higher line, ERROR2 on the lower. Both release the lines.
void marca_cruces(Contexto& ctx, RedLineas& red, int modo);

}  // namespace segmaru
