#include "dgn/arranque_kit.h"

#include <cstdio>

vfs::CrlfWriter log_errores;
const ProgresoDGN* hwnd_progreso = nullptr;

namespace {

MyServices& servicios() {
  static MyServices s;
  return s;
}

void pon_posicion(int32_t posicion) {
  if (hwnd_progreso != nullptr && hwnd_progreso->pon_posicion != nullptr)
    hwnd_progreso->pon_posicion(hwnd_progreso->contexto, posicion);
}

// Stops the kit when the library is unloaded. Made once the kit has
// started, so it goes before the kit's runtime and the services object.
struct ParadaKit {
  ~ParadaKit() {
    if (dgnkit::initialized()) dgnkit::uninitialize();
  }
};

}  // namespace

void MiAppProgressMeter::start(const char* texto) {
  count = 0;
  if (hwnd_progreso == nullptr) return;
  pon_posicion(0);
  std::printf("%s", texto != nullptr ? texto : "");
}

void MiAppProgressMeter::step() {
  count += 1;
  // A meter without a limit has no percentage to show.
  if (limit == 0) return;
  const int porcentaje = static_cast<int>(static_cast<long long>(count) * 100 / limit);
  std::printf("[%d%%]", porcentaje);
  pon_posicion(porcentaje);
}

std::unique_ptr<dgnkit::ProgressMeter> MyServices::new_progress_meter() {
  return std::make_unique<MiAppProgressMeter>();
}

void MyServices::message(std::string_view linea) {
  if (log_errores.is_open()) log_errores.write(linea);
}

void registra_assert(const char* expresion, const char* fichero, int linea) {
  if (!log_errores.is_open()) return;
  log_errores.write("Se detectó un error en la librería Theiga (dgn).\nExpresión: ");
  log_errores.write(expresion != nullptr ? expresion : "");
  log_errores.write("\nArchivo: ");
  log_errores.write(fichero != nullptr ? fichero : "");
  log_errores.printf("\nNúmero de línea: %d\n", linea);
}

bool inicia_kit_dgn(std::string& mensaje) {
  if (dgnkit::initialized()) return true;
  dgnkit::set_assert_hook(registra_assert);
  dgnkit::set_module_map({"TG_Db", "TG_Dgn7IO"});
  if (dgnkit::initialize(servicios()) != dgnkit::Status::kOk) {
    mensaje = "Falló la llamada a odrxInitialize";
    return false;
  }
  const dgnkit::Status s = dgnkit::load_module("TG_Db");
  if (s != dgnkit::Status::kOk) {
    dgnkit::uninitialize();
    mensaje = std::string("Se localizó un error al inicializar Teigha™ for .dgn: ") +
              dgnkit::describe(s) + "\n";
    return false;
  }
  static ParadaKit parada;
  return true;
}
