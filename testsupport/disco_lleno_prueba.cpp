// Preloaded (LD_PRELOAD) into a test's own child process, in place of the C
// library's write, pwrite and pwrite64: a disk that one file fills. While
// DISCO_LLENO names a file (its last path component), the first write that
// would make that file longer fails with ENOSPC, and from then on so does
// every write that would make any file longer; writes within a file's
// length go on. Without DISCO_LLENO every call is the C library's.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "interposicion.h"

namespace {

using interposicion::es_el_fichero;
using interposicion::real;

bool lleno = false;

// True when a write of n bytes at `posicion` (-1: the descriptor's own)
// must fail as on a full disk.
bool sin_sitio(int fd, off_t posicion, size_t n) {
  const char* nombre = std::getenv("DISCO_LLENO");
  if (nombre == nullptr) {
    lleno = false;
    return false;
  }
  struct stat st;
  if (n == 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (posicion < 0) {
    const int flags = ::fcntl(fd, F_GETFL);
    posicion = flags >= 0 && (flags & O_APPEND) != 0 ? st.st_size : ::lseek(fd, 0, SEEK_CUR);
  }
  if (posicion < 0 || posicion + static_cast<off_t>(n) <= st.st_size) return false;
  if (!lleno && es_el_fichero(fd, nombre)) lleno = true;
  if (lleno) errno = ENOSPC;
  return lleno;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) ssize_t write(int fd, const void* datos, size_t n) {
  if (sin_sitio(fd, -1, n)) return -1;
  return real<ssize_t (*)(int, const void*, size_t)>("write")(fd, datos, n);
}

extern "C" __attribute__((visibility("default"))) ssize_t pwrite(int fd, const void* datos, size_t n, off_t posicion) {
  if (sin_sitio(fd, posicion, n)) return -1;
  return real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite")(fd, datos, n, posicion);
}

extern "C" __attribute__((visibility("default"))) ssize_t pwrite64(int fd, const void* datos, size_t n, off64_t posicion) {
  if (sin_sitio(fd, static_cast<off_t>(posicion), n)) return -1;
  return real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64")(fd, datos, n, posicion);
}
