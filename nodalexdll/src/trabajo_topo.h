// Working state of one call of the polygon topology builder.
#pragma once
#include <cstdint>

#include "entidades_topo.h"
#include "escritor_errores.h"

namespace nodalex {

struct Interruptores {
  bool noarea = false;
  bool nocen = false;
  bool errcen = false;
};

struct Contadores {
  int32_t noarea = 0;
  int32_t nocen = 0;
  int32_t errcen = 0;
};

struct TrabajoTopo {
  EntradaTopo entrada;
  EscritorErrores errores;
  Interruptores interruptores;
  Contadores contadores;
  int32_t medio_lado = 0;  // ERRCEN marker half-size, drawing units
  // Internal counts.
  int32_t segmentos_nulos = 0;
  int32_t num_nodos = 0;
  int32_t num_poligonos = 0;
  int32_t num_huecos = 0;
};

}  // namespace nodalex
