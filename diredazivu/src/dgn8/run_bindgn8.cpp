#include "dgn8/run_bindgn8.h"

#include <cstdio>
#include <memory>
#include <string>

#include "dgn/arranque_kit.h"
#include "dgn8/bindgn8.h"
#include "dgn8/grupo_dgn8.h"
#include "utilidades/edicion_dibujo.h"

int32_t traduce_mapas_dgn8(int32_t n, char* const* controles, char* const* listas, const void* progreso,
                           const InformeBTA* informe, CFilasPorMslink& filas, std::size_t mapas_por_grupo) {
  // The run's use of the kit: the kit reports to the log of the map in work
  // and to the run's bar.
  UsoKit kit(static_cast<const ProgresoDGN*>(progreso));
  std::string mensaje;
  const bool iniciado = inicia_kit_dgn(mensaje);
  if (!iniciado) std::printf("%s\n", mensaje.c_str());
  CGrupoDGN8 grupo(informe, mapas_por_grupo);
  RunDeMapas run(filas);
  run.guarda_pendientes = [&grupo] { return grupo.Guarda(); };
  for (int32_t i = 0; i < n; ++i) {
    const char* control = controles != nullptr && controles[i] != nullptr ? controles[i] : "";
    const char* lista = listas != nullptr && listas[i] != nullptr ? listas[i] : "";
    kit.tramo = {i, n};
    // A map that fails, even by an exception, leaves the next ones to run.
    std::unique_ptr<CBINDGN8> trabajo;
    const int32_t r = !iniciado ? static_cast<int32_t>(kDGN8FalloKit) : protege(kDGN8FalloKit, [&] {
      trabajo = std::make_unique<CBINDGN8>(kit, run);
      return static_cast<int32_t>(trabajo->Traduce(control, lista));
    });
    grupo.Anade(control, r, std::move(trabajo));
  }
  grupo.Guarda();
  return grupo.Resultado();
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
