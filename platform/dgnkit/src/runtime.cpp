#include "dgnkit/runtime.h"

#include <algorithm>

namespace dgnkit {

namespace {

struct Runtime {
  AssertHook hook = nullptr;
  std::vector<std::string> modules;
  std::vector<std::string> loaded;
  Services* services = nullptr;
};

Runtime& runtime() {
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

void set_assert_hook(AssertHook hook) { runtime().hook = hook; }

void report_assert(const char* expression, const char* file, int line) {
  if (runtime().hook != nullptr) runtime().hook(expression, file, line);
}

void set_module_map(const std::vector<std::string>& modules) { runtime().modules = modules; }

Status initialize(Services& services) {
  if (runtime().services != nullptr) return Status::kAlreadyStarted;
  runtime().services = &services;
  return Status::kOk;
}

void uninitialize() {
  runtime().services = nullptr;
  runtime().loaded.clear();
}

bool initialized() { return runtime().services != nullptr; }

Services* services() { return runtime().services; }

Status load_module(std::string_view name) {
  if (!initialized()) return Status::kNotInitialized;
  const auto& m = runtime().modules;
  if (std::find(m.begin(), m.end(), name) == m.end()) return Status::kNoSuchModule;
  runtime().loaded.emplace_back(name);
  return Status::kOk;
}

}  // namespace dgnkit
