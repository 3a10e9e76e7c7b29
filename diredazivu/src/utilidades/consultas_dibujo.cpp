// DameMaxMinBIN and EstaEsteCodigo: questions on a whole drawing.
#include <algorithm>
#include <climits>

#include "utilidades/edicion_dibujo.h"
#include "utilidades/utilidades.h"

int32_t DameMaxMinBIN(const char* ruta, int32_t* xmin, int32_t* ymin, int32_t* xmax,
                      int32_t* ymax) {
  return protege(1, [&]() -> int32_t {
    CFicheroVexo fichero;
    if (ruta == nullptr || !abre_para_leer(fichero, ruta)) return 1;
    // A drawing with no live entity still returns 0 and hands back these starting values,
    // INT32_MAX for the minimums and -INT32_MAX for the maximums, so a minimum above its maximum
    // means nothing was measured.
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = -INT32_MAX, y1 = -INT32_MAX;
    for (const auto& e : fichero.entidades) {
      if (!e->Viva()) continue;
      const vexo::Extents& ext = e->cabecera.extents;
      x0 = std::min(x0, ext.min_x);
      y0 = std::min(y0, ext.min_y);
      x1 = std::max(x1, ext.max_x);
      y1 = std::max(y1, ext.max_y);
    }
    if (xmin) *xmin = x0;
    if (ymin) *ymin = y0;
    if (xmax) *xmax = x1;
    if (ymax) *ymax = y1;
    return 0;
  });
}

int32_t EstaEsteCodigo(const char* ruta, int32_t codigo) {
  // kCodigoNoLeido answers for a null path, a drawing not read whole and any exception, while 0 is
  // returned only after every entity has been asked.
  return protege(kCodigoNoLeido, [&]() -> int32_t {
    CFicheroVexo fichero;
    if (ruta == nullptr || !abre_para_leer(fichero, ruta)) return kCodigoNoLeido;
    for (const auto& e : fichero.entidades) {
      if (e->TieneCodigo(codigo)) return 1;
    }
    return 0;
  });
}
