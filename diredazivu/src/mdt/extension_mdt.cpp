// DameMaxMinMdt: the plan extents of a terrain-model file.
#include "mdt/lector_mdt.h"
#include "mdt/mdt.h"
#include "utilidades/edicion_dibujo.h"

// Decodes the entire model, not just its header, so a file cut short in its triangles also gives
// 1; a null output is skipped and the others still filled.
int32_t DameMaxMinMdt(const char* ruta, int32_t* xmin, int32_t* ymin, int32_t* xmax, int32_t* ymax) {
  return protege(1, [&]() -> int32_t {
    ModeloMdt modelo;
    if (ruta == nullptr || !lee_mdt(modelo, ruta)) return 1;
    const mdt::Header& h = modelo.cabecera;
    if (xmin != nullptr) *xmin = h.min_x;
    if (ymin != nullptr) *ymin = h.min_y;
    if (xmax != nullptr) *xmax = h.max_x;
    if (ymax != nullptr) *ymax = h.max_y;
    return 0;
  });
}
