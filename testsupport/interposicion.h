// Shared by the libraries that tests preload (LD_PRELOAD) in place of C
// library calls: the call they replace, and which file a descriptor names.
#pragma once
#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace interposicion {

// The C library's own function of that name.
template <typename Funcion>
Funcion real(const char* nombre) {
  return reinterpret_cast<Funcion>(dlsym(RTLD_NEXT, nombre));
}

// The path the descriptor was opened by; empty when unknown.
inline std::string ruta_de(int fd) {
  char ruta[4096];
  const std::string enlace = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(enlace.c_str(), ruta, sizeof ruta - 1);
  if (n <= 0) return {};
  return std::string(ruta, static_cast<std::size_t>(n));
}

// The descriptor names a file whose last path component is `nombre`.
inline bool es_el_fichero(int fd, const char* nombre) {
  const std::string ruta = ruta_de(fd);
  if (ruta.empty()) return false;
  return ruta.substr(ruta.rfind('/') + 1) == nombre;
}

}  // namespace interposicion
