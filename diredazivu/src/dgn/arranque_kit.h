// The DGN kit inside the library: started on first use, with the library's
// services object (progress meters that print on the console and move the
// program's progress bar, kit messages into the translation log), the
// assertion hook, and the process-wide translation log and progress bar.
#pragma once
#include <string>

#include "diredazivu/progreso_dgn.h"
#include "dgnkit/runtime.h"
#include "vfs/text_writer.h"

// The open translation log of the DGN V8 and BCN translations (closed when
// none is open).
extern vfs::CrlfWriter log_errores;
// The program's progress bar for the call in work; null when none.
extern const ProgresoDGN* hwnd_progreso;

// Starts the kit when it is not running: assertion hook, module map,
// runtime with the services object, database module. False on failure, with
// the reason in `mensaje`.
bool inicia_kit_dgn(std::string& mensaje);

// The kit's assertion hook: writes the expression, file and line to the
// translation log when one is open.
void registra_assert(const char* expresion, const char* fichero, int linea);

// The progress meter the kit asks the services object for.
class MiAppProgressMeter : public dgnkit::ProgressMeter {
 public:
  void start(const char* texto) override;
  void stop() override {}
  void step() override;
  void set_limit(int limite) override { limit = limite; }
  int limit = 0;
  int count = 0;
};

class MyServices : public dgnkit::Services {
 public:
  std::unique_ptr<dgnkit::ProgressMeter> new_progress_meter() override;
  void message(std::string_view linea) override;
};
