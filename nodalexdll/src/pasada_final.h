// Final pass of the polygon topology builder: every polygon gets its direct
// holes and at most one centroid text, and the final topology file is
// written (polygons by area, largest first, each followed by its holes);
// NOCEN rings, ERRCEN markers of stray texts and NOAREA lines go to the
// error drawing.
#pragma once
#include <span>

#include "salida_binaria.h"
#include "trabajo_topo.h"

namespace nodalex {

// Reads the first pass from `primera_pasada` and writes the final file to
// `salida`. 0, or 4 when the first pass cannot be read back whole.
int asigna_huecos_diredazivu(TrabajoTopo& t, std::span<const unsigned char> primera_pasada,
                             SalidaBinaria& salida);

}  // namespace nodalex
