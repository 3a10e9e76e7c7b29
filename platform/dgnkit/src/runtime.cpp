/*
 * Keeps the process-wide state of the kit behind one mutex: whether it is started, the services to
 * report to, the assertion hook, and the known and loaded modules. Modules load only between
 * initialize and uninitialize, while the module map and the hook may be set before the start and
 * outlast a stop. A failed check goes to the services passed with it, or to the hook when there
 * are none.
 */
#include "dgnkit/runtime.h"

#include <algorithm>
#include <mutex>

namespace dgnkit {

namespace {

struct Runtime {
  std::mutex lock;
  bool started = false;
  AssertHook hook = nullptr;
  std::vector<std::string> modules;
  std::vector<std::string> loaded;
  // Not owned: the caller keeps the object alive until uninitialize.
  Services* services = nullptr;
};

Runtime& runtime() {
  // Built on first use, which C++ makes thread-safe and independent of the order of static
  // initialisation.
  static Runtime r;
  return r;
}

}  // namespace

const char* describe(Status s) {
  switch (s) {
    case Status::kOk: return "no error";
    case Status::kNotInitialized: return "the kit runtime is not started";
    case Status::kAlreadyStarted: return "the kit runtime is already started";
    case Status::kNoSuchModule: return "module not in the module map";
    case Status::kFileNotFound: return "file not found";
    case Status::kNotDesignFile: return "not a DGN V7 design file";
    case Status::kNot3D: return "not a 3-D design file";
    case Status::kWriteFailed: return "the file could not be written";
    case Status::kOutOfRange: return "coordinate out of range";
    case Status::kTooLarge: return "element too large";
    case Status::kNoSuchCell: return "cell not found";
    case Status::kInvalidArgument: return "invalid argument";
  }
  return "unknown error";
}

void set_assert_hook(AssertHook hook) {
  std::lock_guard<std::mutex> l(runtime().lock);
  runtime().hook = hook;
}

void report_assert(const char* expression, const char* file, int line) {
  AssertHook hook;
  {
    // The hook is copied out and called after the lock is released; one that called back into the
    // kit would otherwise deadlock on this non-recursive mutex.
    std::lock_guard<std::mutex> l(runtime().lock);
    hook = runtime().hook;
  }
  if (hook != nullptr) hook(expression, file, line);
}

void report_assert(Services* services, const char* expression, const char* file, int line) {
  if (services != nullptr)
    services->assertion(expression, file, line);
  else
    report_assert(expression, file, line);
}

void set_module_map(const std::vector<std::string>& modules) {
  std::lock_guard<std::mutex> l(runtime().lock);
  runtime().modules = modules;
}

Status initialize(Services* services) {
  std::lock_guard<std::mutex> l(runtime().lock);
  // A second start is refused before anything changes, so the first services stay in place.
  if (runtime().started) return Status::kAlreadyStarted;
  runtime().started = true;
  runtime().services = services;
  return Status::kOk;
}

void uninitialize() {
  std::lock_guard<std::mutex> l(runtime().lock);
  runtime().started = false;
  runtime().services = nullptr;
  runtime().loaded.clear();
}

bool initialized() {
  std::lock_guard<std::mutex> l(runtime().lock);
  return runtime().started;
}

Services* services() {
  std::lock_guard<std::mutex> l(runtime().lock);
  return runtime().services;
}

// Loading records the name after an exact match in the map. Repeating it succeeds without a second
// entry.
Status load_module(std::string_view name) {
  std::lock_guard<std::mutex> l(runtime().lock);
  if (!runtime().started) return Status::kNotInitialized;
  const auto& m = runtime().modules;
  if (std::find(m.begin(), m.end(), name) == m.end()) return Status::kNoSuchModule;
  auto& loaded = runtime().loaded;
  if (std::find(loaded.begin(), loaded.end(), name) == loaded.end()) loaded.emplace_back(name);
  return Status::kOk;
}

}  // namespace dgnkit
