// The path an open descriptor names (/proc/self/fd), for the preloaded
// shims; empty when it cannot be read. Plain C library calls only.
#pragma once
#include <unistd.h>

#include <string>

namespace testsupport {

inline std::string ruta_de_descriptor(int fd) {
  char ruta[4096];
  const std::string enlace = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(enlace.c_str(), ruta, sizeof ruta - 1);
  return n > 0 ? std::string(ruta, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace testsupport
