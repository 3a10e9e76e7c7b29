#include "dgn8/run_bindgn8.h"

#include <cstdio>
#include <string>

#include "dgn/arranque_kit.h"
#include "dgn8/bindgn8.h"
#include "utilidades/edicion_dibujo.h"

int32_t traduce_mapas_dgn8(int32_t n, char* const* controles, char* const* listas, const void* progreso,
                           const InformeBTA* informe, CFilasPorMslink& filas) {
  // The run's use of the kit: the kit reports to the log of the map in work
  // and to the run's bar.
  UsoKit kit(static_cast<const ProgresoDGN*>(progreso));
  std::string mensaje;
  const bool iniciado = inicia_kit_dgn(mensaje);
  if (!iniciado) std::printf("%s\n", mensaje.c_str());
  RunDeMapas run(filas);
  int32_t resultado = kDGN8Hecho;
  for (int32_t i = 0; i < n; ++i) {
    const char* control = controles != nullptr && controles[i] != nullptr ? controles[i] : "";
    const char* lista = listas != nullptr && listas[i] != nullptr ? listas[i] : "";
    kit.tramo = {i, n};
    // A map that fails, even by an exception, leaves the next ones to run.
    const int32_t r = !iniciado ? static_cast<int32_t>(kDGN8FalloKit) : protege(kDGN8FalloKit, [&] {
      CBINDGN8 trabajo(kit, run);
      return static_cast<int32_t>(trabajo.Ejecuta(control, lista));
    });
    if (informe != nullptr && informe->mapa != nullptr) informe->mapa(informe->contexto, control, r);
    if (resultado == kDGN8Hecho) resultado = r;
  }
  return resultado;
}

int32_t runBINDGN8(char* control, char* lista, void* progreso) {
  return runBINDGN8Mapas(1, &control, &lista, progreso, nullptr);
}

int32_t runBINDGN8Mapas(int32_t n, char** controles, char** listas, void* progreso, void* informe) {
  return protege(kDGN8FalloKit, [&] {
    CFilasPorMslink filas;
    return traduce_mapas_dgn8(n, controles, listas, progreso, static_cast<const InformeBTA*>(informe), filas);
  });
}
