// Nodes, half-edges and face tracing of the polygon topology builder, and
// the first pass of the topology file (every ring of non-zero area as it
// closes, in tracing order), kept in a scratch file beside the topology file.
#pragma once
#include <string>
#include <vector>

#include "trabajo_topo.h"

namespace nodalex {

enum ResultadoCaras : int {
  kCarasBien = 0,
  kSinFicheroTopologico = 4,  // the scratch file failed, or a ring has more than 65535 lines
  kSegmentoNulo = 5,          // a zero-length first or last segment (ERRCEN markers drawn)
};

// Builds the half-edges, traces every face and leaves the first pass in
// primera_pasada. The scratch file is created in the folder of the
// topology file and gone when this returns. Results: 0, 4, 5.
int forma_poligonos(TrabajoTopo& t, const std::string& ruta_topologia,
                    vexo::FileBytes& primera_pasada);

// Azimuth of the segment P-Q from north turning clockwise, in units of
// 1e-7 radian (0 to 62831853); 0 for a zero-length segment.
int32_t acimut_lado(const vexo::Point& p, const vexo::Point& q);

}  // namespace nodalex
