// The DGN kit inside the library: started on first use, and used by each
// translation through services of its own (progress meters that print on
// the console and move the translation's progress bar, kit messages and
// failed checks into the translation's log, the resource files).
//
// The kit's runtime is started once for the process; what a translation's
// operations report goes to that translation alone, so two translations at
// once each give what they give alone.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "diredazivu/progreso_dgn.h"
#include "dgnkit/runtime.h"
#include "vfs/text_writer.h"

class UsoKit;

// The part of a run's bar that the map in work moves: map `mapa` of
// `mapas` (from 0), each map an equal part.
struct TramoDeBarra {
  int32_t mapa = 0;
  int32_t mapas = 1;
};

// The progress meter the kit asks a translation's services for: it prints
// on the console and moves the translation's bar (none when null) over the
// part of the map in work, so that the bar shows the run's progress over
// its maps.
class MiAppProgressMeter : public dgnkit::ProgressMeter {
 public:
  MiAppProgressMeter(const ProgresoDGN* barra, TramoDeBarra tramo) : barra_(barra), tramo_(tramo) {}
  void start(const char* texto) override;
  void stop() override {}
  void step() override;
  void set_limit(int limite) override { limit = limite; }
  int limit = 0;
  int count = 0;

 private:
  void PonPosicion(int32_t posicion) const;
  const ProgresoDGN* barra_;
  TramoDeBarra tramo_;
};

// A translation's services: its meters move its bar, and the kit's messages
// and failed checks go to its log while it is open.
class MyServices : public dgnkit::Services {
 public:
  explicit MyServices(UsoKit& uso) : uso_(uso) {}
  std::unique_ptr<dgnkit::ProgressMeter> new_progress_meter() override;
  void message(std::string_view linea) override;
  void assertion(const char* expresion, const char* fichero, int linea) override;

 private:
  UsoKit& uso_;
};

// One translation's use of the kit, for the whole call: its log, its
// progress bar and the services that report to them.
class UsoKit {
 public:
  // `progreso`: the program's progress bar for this call (null for none).
  explicit UsoKit(const ProgresoDGN* progreso) : progreso(progreso), servicios(*this) {}
  UsoKit(const UsoKit&) = delete;
  UsoKit& operator=(const UsoKit&) = delete;

  // The translation's log (the kit writes to it while it is open).
  vfs::CrlfWriter log;
  const ProgresoDGN* const progreso;
  TramoDeBarra tramo;  // set by the run as each map starts
  MyServices servicios;
};

// A failed check of the kit: the expression, file and line written to the
// translation's log when it is open.
void registra_assert(vfs::CrlfWriter& log, const char* expresion, const char* fichero, int linea);

// Starts the kit when it is not running: module map, runtime, database
// module. False on failure, with the reason in `mensaje`. Several
// translations may call it at once.
bool inicia_kit_dgn(std::string& mensaje);
