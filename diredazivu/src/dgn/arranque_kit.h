// The DGN kit inside the library: started on first use, with the library's
// services object (progress meters that print on the console and move the
// translation's progress bar, kit messages into the translation's log) and
// the assertion hook.
//
// The kit's runtime is process-wide: one services object and one assertion
// hook serve the whole process, and what they report goes to the
// translation in work. So one translation uses the kit at a time: a
// translation holds the kit's lock (UsoKit) for the whole of its call, and a
// second one waits for it.
#pragma once
#include <mutex>
#include <string>

#include "diredazivu/progreso_dgn.h"
#include "dgnkit/runtime.h"
#include "vfs/text_writer.h"

// One translation's use of the kit, for the whole call: holds the kit's
// lock, and the kit's messages, assertions and progress go to this
// translation's log and progress bar until it ends.
class UsoKit {
 public:
  // `progreso`: the program's progress bar for this call (null for none).
  explicit UsoKit(const ProgresoDGN* progreso);
  ~UsoKit();
  UsoKit(const UsoKit&) = delete;
  UsoKit& operator=(const UsoKit&) = delete;

  // The translation's log (the kit writes to it while it is open).
  vfs::CrlfWriter log;
  const ProgresoDGN* const progreso;

 private:
  std::lock_guard<std::mutex> cerrojo_;
};

// Starts the kit when it is not running: assertion hook, module map,
// runtime with the services object, database module. False on failure, with
// the reason in `mensaje`. Called with the kit held (UsoKit).
bool inicia_kit_dgn(std::string& mensaje);

// The kit's assertion hook: writes the expression, file and line to the log
// of the translation in work when it is open.
void registra_assert(const char* expresion, const char* fichero, int linea);

// The progress meter the kit asks the services object for: it moves the bar
// of the translation in work.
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
