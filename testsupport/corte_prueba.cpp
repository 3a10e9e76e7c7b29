// Preloaded (LD_PRELOAD) into a test's own child process, in place of the C
// library's calls that change a file: write, pwrite, pwrite64, fsync,
// fdatasync, ftruncate, ftruncate64, rename and unlink. While CORTE_RUTA is
// set, the calls on files whose path holds it are numbered from 1 in this
// process; at number CORTE_OPERACION the process kills itself (SIGKILL)
// before the call (CORTE_MODO=antes, the default), after it (despues), or
// stops itself (SIGSTOP, parar) before it and goes on with the call once
// continued. Without CORTE_RUTA every call is the C library's.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ruta_de_descriptor.h"

namespace {

long numero = 0;

template <typename Funcion>
Funcion real(const char* nombre) {
  return reinterpret_cast<Funcion>(dlsym(RTLD_NEXT, nombre));
}

bool es_de_la_ruta(const char* ruta, const char* parte) { return ruta != nullptr && std::strstr(ruta, parte) != nullptr; }

bool descriptor_de_la_ruta(int fd, const char* parte) {
  return es_de_la_ruta(testsupport::ruta_de_descriptor(fd).c_str(), parte);
}

// The kill or stop due before this call; true when it is due after it.
bool antes(bool cuenta) {
  if (!cuenta) return false;
  const char* objetivo = std::getenv("CORTE_OPERACION");
  if (objetivo == nullptr || ++numero != std::atol(objetivo)) return false;
  const char* modo = std::getenv("CORTE_MODO");
  if (modo != nullptr && std::strcmp(modo, "despues") == 0) return true;
  ::raise(modo != nullptr && std::strcmp(modo, "parar") == 0 ? SIGSTOP : SIGKILL);
  return false;
}

bool por_descriptor(int fd) {
  const char* parte = std::getenv("CORTE_RUTA");
  return antes(parte != nullptr && descriptor_de_la_ruta(fd, parte));
}

bool por_ruta(const char* ruta) {
  const char* parte = std::getenv("CORTE_RUTA");
  return antes(parte != nullptr && es_de_la_ruta(ruta, parte));
}

template <typename T>
T despues(bool matar, T resultado) {
  if (matar) ::raise(SIGKILL);
  return resultado;
}

}  // namespace

#define VISIBLE extern "C" __attribute__((visibility("default")))

VISIBLE ssize_t write(int fd, const void* datos, size_t n) {
  const bool m = por_descriptor(fd);
  return despues(m, real<ssize_t (*)(int, const void*, size_t)>("write")(fd, datos, n));
}

VISIBLE ssize_t pwrite(int fd, const void* datos, size_t n, off_t posicion) {
  const bool m = por_descriptor(fd);
  return despues(m, real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite")(fd, datos, n, posicion));
}

VISIBLE ssize_t pwrite64(int fd, const void* datos, size_t n, off64_t posicion) {
  const bool m = por_descriptor(fd);
  return despues(m, real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64")(fd, datos, n, posicion));
}

VISIBLE int fsync(int fd) {
  const bool m = por_descriptor(fd);
  return despues(m, real<int (*)(int)>("fsync")(fd));
}

VISIBLE int fdatasync(int fd) {
  const bool m = por_descriptor(fd);
  return despues(m, real<int (*)(int)>("fdatasync")(fd));
}

VISIBLE int ftruncate(int fd, off_t largo) {
  const bool m = por_descriptor(fd);
  return despues(m, real<int (*)(int, off_t)>("ftruncate")(fd, largo));
}

VISIBLE int ftruncate64(int fd, off64_t largo) {
  const bool m = por_descriptor(fd);
  return despues(m, real<int (*)(int, off64_t)>("ftruncate64")(fd, largo));
}

VISIBLE int rename(const char* desde, const char* hacia) {
  const char* parte = std::getenv("CORTE_RUTA");
  const bool m = antes(parte != nullptr && (es_de_la_ruta(desde, parte) || es_de_la_ruta(hacia, parte)));
  return despues(m, real<int (*)(const char*, const char*)>("rename")(desde, hacia));
}

VISIBLE int unlink(const char* ruta) {
  const bool m = por_ruta(ruta);
  return despues(m, real<int (*)(const char*)>("unlink")(ruta));
}
