// The DGN kit's runtime: start-up and shut-down, the services objects the
// host provides (progress meters, resource files, font name, messages,
// failed checks), the assertion hook and the static module map. The runtime
// is started once for the process; each operation on a database reports to
// the services its caller gave, so that two callers at once each get their
// own reports.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dgnkit {

enum class Status : int {
  kOk = 0,
  kNotInitialized,   // the runtime was not started
  kAlreadyStarted,
  kNoSuchModule,     // a module that the module map does not name
  kFileNotFound,     // a file could not be opened
  kNotDesignFile,    // not a DGN V7 design file (or cell library)
  kNot3D,            // a 2-D design file or cell library
  kWriteFailed,
  kOutOfRange,       // a coordinate beyond the 32-bit design plane
  kTooLarge,         // more vertices, characters or linkages than an element holds
  kNoSuchCell,
  kInvalidArgument,
};
// A short English description of a status.
const char* describe(Status s);

// Progress of a long operation (reading or writing a file): start, a limit,
// steps, stop.
class ProgressMeter {
 public:
  virtual ~ProgressMeter() = default;
  virtual void start(const char* display_text) = 0;
  virtual void stop() = 0;
  virtual void step() = 0;
  virtual void set_limit(int limit) = 0;
};

// What the host provides to the kit.
class Services {
 public:
  virtual ~Services() = default;
  // A new progress meter for one operation; null for none.
  virtual std::unique_ptr<ProgressMeter> new_progress_meter() { return nullptr; }
  // A line the kit reports (a level it cannot represent, a missing resource).
  virtual void message(std::string_view /*line*/) {}
  // A failed internal check of an operation made with these services; the
  // kit goes on after it returns.
  virtual void assertion(const char* /*expression*/, const char* /*file*/, int /*line*/) {}
  // Resource files: the text tables of custom line styles among them.
  std::vector<std::string> resource_files;
  std::string font_name;
};

// The assertion hook: called with the expression, file and line of a failed
// internal check; the kit goes on after it returns.
using AssertHook = void (*)(const char* expression, const char* file, int line);
void set_assert_hook(AssertHook hook);
// Reports a failed check through the hook (nothing when none is set).
void report_assert(const char* expression, const char* file, int line);
// Reports a failed check of an operation to its caller's services, or
// through the hook when the operation has none.
void report_assert(Services* services, const char* expression, const char* file, int line);

// The static module map: the modules that can be loaded.
void set_module_map(const std::vector<std::string>& modules);
// Starts the runtime, with the host's default services when given (kept
// until uninitialize; operations given services of their own use those).
// kAlreadyStarted when it runs already. These calls may come from several
// threads at once.
Status initialize(Services* services = nullptr);
void uninitialize();
bool initialized();
Services* services();  // the default services; null when none or not started
// Loads a module of the map; kNoSuchModule otherwise, kNotInitialized before
// initialize.
Status load_module(std::string_view name);

}  // namespace dgnkit
