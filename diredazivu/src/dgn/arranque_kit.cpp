/*
 * Starts the DGN kit once for the process and routes what it reports to the translation that is
 * using it. inicia_kit_dgn has to succeed before a translation works with the kit. From then on
 * MyServices builds progress meters from the translation's UsoKit and passes messages and failed
 * checks to its log.
 */
#include "dgn/arranque_kit.h"

#include <algorithm>
#include <cstdio>

namespace {

// Stops the kit when the library is unloaded. Made once the kit has
// started, so it goes before the kit's runtime.
struct ParadaKit {
  ~ParadaKit() {
    if (dgnkit::initialized()) dgnkit::uninitialize();
  }
};

}  // namespace

void MiAppProgressMeter::PonPosicion(int32_t posicion) const {
  if (barra_ == nullptr || barra_->pon_posicion == nullptr) return;
  const int64_t mapas = std::max<int32_t>(tramo_.mapas, 1);
  // Each map gets an equal share of the bar: with mapa 1 of 4 and posicion 50, (100 + 50) / 4
  // gives 37. The sum is done in 64 bits so that a large mapa does not overflow.
  barra_->pon_posicion(barra_->contexto, static_cast<int32_t>((int64_t{tramo_.mapa} * 100 + posicion) / mapas));
}

void MiAppProgressMeter::start(const char* texto) {
  count = 0;
  if (barra_ == nullptr) return;
  PonPosicion(0);
  std::printf("%s", texto != nullptr ? texto : "");
}

void MiAppProgressMeter::step() {
  count += 1;
  // A meter without a limit has no percentage to show.
  if (limit == 0) return;
  // Widened before multiplying, as count * 100 would overflow an int past 21474836 steps. The
  // division truncates: step 3 of 8 shows 37.
  const int porcentaje = static_cast<int>(static_cast<long long>(count) * 100 / limit);
  std::printf("[%d%%]", porcentaje);
  PonPosicion(porcentaje);
}

std::unique_ptr<dgnkit::ProgressMeter> MyServices::new_progress_meter() {
  // The meter copies tramo, so it stays on the map that was in work when it was made.
  return std::make_unique<MiAppProgressMeter>(uso_.progreso, uso_.tramo);
}

void MyServices::message(std::string_view linea) {
  if (uso_.log.is_open()) uso_.log.write(linea);
}

void MyServices::assertion(const char* expresion, const char* fichero, int linea) {
  registra_assert(uso_.log, expresion, fichero, linea);
}

void registra_assert(vfs::CrlfWriter& log, const char* expresion, const char* fichero, int linea) {
  if (!log.is_open()) return;
  log.write("Se detectó un error en la librería Theiga (dgn).\nExpresión: ");
  log.write(expresion != nullptr ? expresion : "");
  log.write("\nArchivo: ");
  log.write(fichero != nullptr ? fichero : "");
  log.printf("\nNúmero de línea: %d\n", linea);
}

bool inicia_kit_dgn(std::string& mensaje) {
  if (dgnkit::initialized()) return true;
  dgnkit::set_module_map({"TG_Db", "TG_Dgn7IO"});
  // Another translation may have started it meanwhile: that is a start too.
  const dgnkit::Status i = dgnkit::initialize();
  if (i != dgnkit::Status::kOk && i != dgnkit::Status::kAlreadyStarted) {
    mensaje = "Falló la llamada a odrxInitialize";
    return false;
  }
  const dgnkit::Status s = dgnkit::load_module("TG_Db");
  if (s != dgnkit::Status::kOk) {
    mensaje = std::string("Se localizó un error al inicializar Teigha™ for .dgn: ") +
              dgnkit::describe(s) + "\n";
    return false;
  }
  // Built by the first call that gets this far, and once even when several threads arrive
  // together; a failed start returns earlier and registers no stop.
  static ParadaKit parada;
  return true;
}
