#include "dgn/arranque_kit.h"

#include <cstdio>

namespace {

// The kit's lock, and the translation that holds it (null when none): the
// only state of the kit's users shared by the process, read and written
// with the lock held.
std::mutex cerrojo_kit;
UsoKit* en_curso = nullptr;

MyServices& servicios() {
  static MyServices s;
  return s;
}

// The log of the translation in work, when one is open.
vfs::CrlfWriter* log_abierto() {
  return en_curso != nullptr && en_curso->log.is_open() ? &en_curso->log : nullptr;
}

const ProgresoDGN* barra() { return en_curso != nullptr ? en_curso->progreso : nullptr; }

void pon_posicion(int32_t posicion) {
  const ProgresoDGN* p = barra();
  if (p != nullptr && p->pon_posicion != nullptr) p->pon_posicion(p->contexto, posicion);
}

// Stops the kit when the library is unloaded. Made once the kit has
// started, so it goes before the kit's runtime and the services object.
struct ParadaKit {
  ~ParadaKit() {
    if (dgnkit::initialized()) dgnkit::uninitialize();
  }
};

}  // namespace

UsoKit::UsoKit(const ProgresoDGN* barra) : progreso(barra), cerrojo_(cerrojo_kit) { en_curso = this; }

UsoKit::~UsoKit() { en_curso = nullptr; }

void MiAppProgressMeter::start(const char* texto) {
  count = 0;
  if (barra() == nullptr) return;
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
  if (vfs::CrlfWriter* log = log_abierto()) log->write(linea);
}

void registra_assert(const char* expresion, const char* fichero, int linea) {
  vfs::CrlfWriter* log = log_abierto();
  if (log == nullptr) return;
  log->write("Se detectó un error en la librería Theiga (dgn).\nExpresión: ");
  log->write(expresion != nullptr ? expresion : "");
  log->write("\nArchivo: ");
  log->write(fichero != nullptr ? fichero : "");
  log->printf("\nNúmero de línea: %d\n", linea);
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
