// Plane geometry of the line-network tool: the segment crossing test with
// its rules for line ends, on the shared segment geometry.
#pragma once
#include <cstdint>
#include <span>

#include "geored/geometria.h"
#include "vexo/codec.h"

namespace segmaru {

using geored::altura_en;
using geored::Caja;
using geored::mismo_xy;
using geored::PuntoXY;
using geored::toca_caja;

// Segment a-(a+1) of the current line P against segment c-(c+1) of the other
// line Q. ultimo_p / ultimo_q are the last point indices of the lines; in
// self mode P and Q are the same line. en_particion: split modes 1 and -1,
// where two lines that only share an end point do not cross there. The
// crossing is snapped to the segments' ends within 1 unit as TRAMIFICAR
// snaps it. True with the crossing point in `corte`.
bool corte_segmentos(const vexo::Point* p, int32_t a, int32_t ultimo_p, const vexo::Point* q, int32_t c,
                     int32_t ultimo_q, bool propio, bool en_particion, PuntoXY& corte);

}  // namespace segmaru
