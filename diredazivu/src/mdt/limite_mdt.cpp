// LimiteMDT: the frame of a terrain model, four rectangles that split a box
// at a centre point, appended to a drawing.
#include "mdt/mdt.h"
#include "utilidades/edicion_dibujo.h"

namespace {

// Builds a closed line of five points at height 0 from two opposite corners; LimiteMDT makes four
// of these around the centre and appends them in turn, stopping at the first failure.
std::unique_ptr<CEntidad> rectangulo(int32_t xa, int32_t ya, int32_t xb, int32_t yb) {
  vexo::Header cabecera{};
  cabecera.kind = vexo::kKindLine;
  vexo::set_code(cabecera, "3000");
  const vexo::Point esquinas[] = {{xa, ya, 0}, {xa, yb, 0}, {xb, yb, 0}, {xb, ya, 0}, {xa, ya, 0}};
  return std::make_unique<CEntidad>(cabecera, esquinas, std::span<const CEnlace>{});
}

}  // namespace

int32_t LimiteMDT(char* dibujo, const int32_t* x1, const int32_t* y1, const int32_t* x2, const int32_t* y2,
                  const int32_t* xc, const int32_t* yc) {
  return protege(2, [&]() -> int32_t {
    if (dibujo == nullptr) return 2;
    const std::string ruta = pon_extension_argumento(dibujo, ".bin");
    CFicheroVexo fichero;
    if (!abre_para_editar(fichero, ruta)) return 2;
    // Checked before any rectangle is built, so a missing coordinate leaves the drawing without
    // new entities.
    for (const int32_t* v : {x1, y1, x2, y2, xc, yc}) {
      if (v == nullptr) return 2;
    }
    // With box (0, 0) - (10, 10) and centre (4, 6) the pieces are (0, 0) - (4, 6), (0, 6) - (4,
    // 10), (4, 6) - (10, 10) and (4, 0) - (10, 6).
    const std::unique_ptr<CEntidad> partes[] = {
        rectangulo(*x1, *y1, *xc, *yc),
        rectangulo(*x1, *yc, *xc, *y2),
        rectangulo(*xc, *yc, *x2, *y2),
        rectangulo(*xc, *y1, *x2, *yc),
    };
    for (const auto& parte : partes) {
      if (parte->Anade(fichero.descriptor) != kGrabado) return kDibujoNoEscrito;
    }
    return 0;
  });
}
