#include "dgn8/run_bindgn8.h"

#include <cstdio>
#include <string>

#include "dgn/arranque_kit.h"
#include "dgn8/bindgn8.h"
#include "utilidades/edicion_dibujo.h"

int32_t runBINDGN8(char* control, char* lista, void* progreso) {
  return protege(kDGN8FalloKit, [&] {
    std::string mensaje;
    if (!inicia_kit_dgn(mensaje)) {
      std::printf("%s\n", mensaje.c_str());
      return static_cast<int32_t>(kDGN8FalloKit);
    }
    // The program's bar is used for this call only.
    struct Barra {
      explicit Barra(void* p) { hwnd_progreso = static_cast<const ProgresoDGN*>(p); }
      ~Barra() { hwnd_progreso = nullptr; }
    } barra(progreso);
    CBINDGN8 trabajo;
    return static_cast<int32_t>(
        trabajo.Ejecuta(control != nullptr ? control : "", lista != nullptr ? lista : ""));
  });
}
