// A built shared library opened with dlopen, for tests of its exports.
#pragma once
#include <dlfcn.h>

#include <string>

namespace testsupport {

class SharedLibrary {
 public:
  explicit SharedLibrary(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) error_ = dlerror();
  }
  ~SharedLibrary() {
    if (handle_) dlclose(handle_);
  }
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool ok() const { return handle_ != nullptr; }
  const std::string& error() const { return error_; }
  // The exported symbol, or null when the library does not export it.
  void* symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }
  template <typename F>
  F function(const char* name) const {
    return reinterpret_cast<F>(symbol(name));
  }

 private:
  void* handle_;
  std::string error_;
};

}  // namespace testsupport
