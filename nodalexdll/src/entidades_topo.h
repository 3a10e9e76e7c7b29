// The input of the polygon topology builder: the live lines and texts of the
// listed codes of one drawing file, in file order.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "redtopo/lector_registros.h"
#include "redtopo/patrones.h"
#include "vexo/codec.h"

namespace nodalex {

class EscritorErrores;

// One line: id = byte offset of its record + 1; its points in the table's
// shared point array.
struct LineaTopo {
  int32_t id = 0;
  uint32_t primero = 0;
  uint32_t num_puntos = 0;
  int16_t clase = 1;  // pattern class: 1 plain entry, -1 entry with '~'
};

// One text: id = byte offset of its record + 1 (negated once a polygon takes
// it as its centroid); its insertion point.
struct CentroideTopo {
  int32_t id = 0;
  vexo::Point punto;
};

class TablaLineas {
 public:
  std::vector<LineaTopo> lineas;  // ascending id (file order)
  std::vector<vexo::Point> puntos;

  std::span<const vexo::Point> puntos_de(const LineaTopo& l) const {
    return std::span<const vexo::Point>(puntos).subspan(l.primero, l.num_puntos);
  }
  // The line of this id (halving search); nullptr when none.
  const LineaTopo* busca(int32_t id) const;
};

struct EntradaTopo {
  TablaLineas lineas;
  std::vector<CentroideTopo> centroides;
  // The drawing file's bytes, for the copies of NOAREA lines.
  vexo::FileBytes datos;
};

enum ResultadoLectura : int {
  kLecturaBien = 0,
  kSinDibujo = 3,         // the drawing file cannot be opened or is not read whole
  kLineaDeUnPunto = 6,    // a line of fewer than two points (ERRCEN marker drawn)
  kSinLineas = 7,         // no live line of a listed code
};

// Opens the drawing file and reads it whole; false (kSinDibujo) when it
// cannot be opened or is not read whole, the latter named on the console.
bool abre_dibujo(const std::string& ruta, redtopo::LectorRegistros& lector);

// Takes from the drawing read by abre_dibujo the live lines and texts whose
// code or a link of table > 0 matches the patterns. A line of fewer than
// two points gets an ERRCEN marker at its first point (and is kept).
// Results: 0, 6, 7.
int lee_entidades(redtopo::LectorRegistros& lector, const redtopo::ListaPatrones& patrones,
                  EscritorErrores& errores, int32_t medio_lado, EntradaTopo& entrada);

}  // namespace nodalex
