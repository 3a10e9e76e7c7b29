// Final pass of the polygon topology builder: every polygon gets its direct
// holes and at most one centroid text, and the final topology file is
// written (polygons by area, largest first, each followed by its holes);
// NOCEN rings, ERRCEN markers of stray texts and NOAREA lines go to the
// error drawing.
#pragma once
#include <cstddef>
#include <span>

#include "salida_binaria.h"
#include "trabajo_topo.h"

namespace nodalex {

// From when the pass looks things up in indexes instead of trying them one
// by one; the results are the same either way.
struct UmbralesIndice {
  std::size_t huecos = 16;         // candidate holes of a polygon: grid of their boxes
  std::size_t puntos_anillo = 64;  // points of a ring tested more than `pruebas_anillo`
  int pruebas_anillo = 3;          // times: band index of its edges
  std::size_t por_celda = 2;       // texts or free holes in a polygon's height range for each
                                   // grid cell its box covers (0: always): grid of their points
};

// Reads the first pass from `primera_pasada` and writes the final file to
// `salida`. 0, or 4 when the first pass cannot be read back whole.
int asigna_huecos_diredazivu(TrabajoTopo& t, std::span<const unsigned char> primera_pasada,
                             SalidaBinaria& salida, const UmbralesIndice& umbrales = {});

}  // namespace nodalex
