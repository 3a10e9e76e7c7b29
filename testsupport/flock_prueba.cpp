// Preloaded (LD_PRELOAD) into a test's own child process, in place of the C
// library's flock. A file system without a lock service, every call
// failing: FLOCK_PRUEBA=sin_servicio with EOPNOTSUPP (a file system that
// offers no locks), =averia with ENOLCK (a share whose lock manager does
// not run or answer), =sin_llamada with ENOSYS. FLOCK_PRUEBA=fallo: every
// call fails with EIO, a lock service that is there and fails.
// FLOCK_PRUEBA=real: the C library's (the variable is read at every call,
// so a test can change it as it goes). FLOCK_PRUEBA=una: each path is
// locked as usual the first time and refused with EWOULDBLOCK every later
// time, as if another editor took the file as soon as its first holder let
// it go.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

extern "C" __attribute__((visibility("default"))) int flock(int fd, int operation) {
  const char* modo = std::getenv("FLOCK_PRUEBA");
  using Flock = int (*)(int, int);
  const auto real = reinterpret_cast<Flock>(dlsym(RTLD_NEXT, "flock"));
  if (modo != nullptr && std::strcmp(modo, "real") == 0) return real(fd, operation);
  if (modo == nullptr || std::strcmp(modo, "una") != 0) {
    const std::string m = modo != nullptr ? modo : "";
    errno = m == "averia" ? ENOLCK : m == "sin_llamada" ? ENOSYS : m == "fallo" ? EIO : EOPNOTSUPP;
    return -1;
  }
  static std::set<std::string> bloqueados;
  char ruta[4096];
  const std::string enlace = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(enlace.c_str(), ruta, sizeof ruta);
  if (n > 0 && !bloqueados.insert(std::string(ruta, static_cast<std::size_t>(n))).second) {
    errno = EWOULDBLOCK;
    return -1;
  }
  return real(fd, operation);
}
