#include "dgn8/run_bindgn8.h"

#include <cstdio>
#include <string>

#include "dgn/arranque_kit.h"
#include "dgn8/bindgn8.h"
#include "utilidades/edicion_dibujo.h"

int32_t runBINDGN8(char* control, char* lista, void* progreso) {
  return protege(kDGN8FalloKit, [&] {
    // The kit is the process's: this call holds it to its end, and the
    // kit reports to this call's log and bar.
    UsoKit kit(static_cast<const ProgresoDGN*>(progreso));
    std::string mensaje;
    if (!inicia_kit_dgn(mensaje)) {
      std::printf("%s\n", mensaje.c_str());
      return static_cast<int32_t>(kDGN8FalloKit);
    }
    CBINDGN8 trabajo(kit.log);
    return static_cast<int32_t>(
        trabajo.Ejecuta(control != nullptr ? control : "", lista != nullptr ? lista : ""));
  });
}
