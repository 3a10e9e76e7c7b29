// Preloaded (LD_PRELOAD) into a test's own child process, in place of the C
// library's read, pread and pread64: a file whose reading goes wrong half
// way. While LECTURA_FALLIDA names a file (its last path component), a read
// of that file is cut short at byte LECTURA_FALLIDA_DESDE, and the next one
// from there on, as LECTURA_FALLIDA_MODO says:
//  - "error": fails with EIO (a disk that cannot read the rest);
//  - "trunca": finds the file cut at that byte by another program, which
//    truncates it there (as a rewrite of the file in place begins);
//  - "reescribe": another program rewrites the 4 bytes there in place (the
//    file keeps its size and every record), once, and the read goes on.
// Without LECTURA_FALLIDA every call is the C library's.
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <fcntl.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "interposicion.h"

namespace {

using interposicion::es_el_fichero;
using interposicion::real;

// The bytes the other program writes.
constexpr char kReescritos[4] = {'\x11', '\x22', '\x33', '\x44'};

bool misma_marca(const struct stat& a, const struct stat& b) {
  return a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Rewrites the bytes at `desde` through the path, unless they are written
// already. The file's times move by the clock's tick: the write is repeated
// (a few milliseconds at most) until they differ from what they were, as
// they do for a change made a moment later.
void reescribe(int fd, off_t desde) {
  const auto real_pread = real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  char ahora[sizeof kReescritos];
  if (real_pread(fd, ahora, sizeof ahora, desde) == static_cast<ssize_t>(sizeof ahora) &&
      std::memcmp(ahora, kReescritos, sizeof ahora) == 0) {
    return;
  }
  const std::string ruta = interposicion::ruta_de(fd);
  struct stat antes, despues;
  if (ruta.empty() || ::fstat(fd, &antes) != 0) return;
  const int escritor = ::open(ruta.c_str(), O_WRONLY | O_CLOEXEC);
  if (escritor < 0) return;
  for (int intento = 0; intento < 1000; ++intento) {
    if (::pwrite(escritor, kReescritos, sizeof kReescritos, desde) != static_cast<ssize_t>(sizeof kReescritos)) break;
    if (::fstat(fd, &despues) != 0 || !misma_marca(antes, despues)) break;
    const struct timespec espera = {0, 1000000};
    ::nanosleep(&espera, nullptr);
  }
  ::close(escritor);
}

// How a read of n bytes at `posicion` goes: -1 when it fails (errno set),
// otherwise the bytes it may return (n, or fewer so that it stops at the
// faulty byte).
ssize_t permitido(int fd, off_t posicion, size_t n) {
  const char* nombre = std::getenv("LECTURA_FALLIDA");
  const char* desde_texto = std::getenv("LECTURA_FALLIDA_DESDE");
  if (nombre == nullptr || desde_texto == nullptr || n == 0 || !es_el_fichero(fd, nombre)) {
    return static_cast<ssize_t>(n);
  }
  const off_t desde = static_cast<off_t>(std::strtoll(desde_texto, nullptr, 10));
  if (posicion + static_cast<off_t>(n) <= desde) return static_cast<ssize_t>(n);
  if (posicion < desde) return static_cast<ssize_t>(desde - posicion);
  const char* modo = std::getenv("LECTURA_FALLIDA_MODO");
  if (modo != nullptr && std::strcmp(modo, "reescribe") == 0) {
    reescribe(fd, desde);
    return static_cast<ssize_t>(n);
  }
  if (modo != nullptr && std::strcmp(modo, "trunca") == 0) {
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size > desde) {
      // Through the path, as another program would: this descriptor may be read-only.
      const std::string ruta = interposicion::ruta_de(fd);
      if (!ruta.empty()) ::truncate(ruta.c_str(), desde);
    }
    return static_cast<ssize_t>(n);
  }
  errno = EIO;
  return -1;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) ssize_t read(int fd, void* datos, size_t n) {
  const auto real_read = real<ssize_t (*)(int, void*, size_t)>("read");
  if (std::getenv("LECTURA_FALLIDA") == nullptr) return real_read(fd, datos, n);
  const int error = errno;
  const off_t posicion = ::lseek(fd, 0, SEEK_CUR);
  errno = error;
  const ssize_t k = posicion < 0 ? static_cast<ssize_t>(n) : permitido(fd, posicion, n);
  if (k < 0) return -1;
  return real_read(fd, datos, static_cast<size_t>(k));
}

extern "C" __attribute__((visibility("default"))) ssize_t pread(int fd, void* datos, size_t n, off_t posicion) {
  const ssize_t k = permitido(fd, posicion, n);
  if (k < 0) return -1;
  return real<ssize_t (*)(int, void*, size_t, off_t)>("pread")(fd, datos, static_cast<size_t>(k), posicion);
}

extern "C" __attribute__((visibility("default"))) ssize_t pread64(int fd, void* datos, size_t n, off64_t posicion) {
  const ssize_t k = permitido(fd, static_cast<off_t>(posicion), n);
  if (k < 0) return -1;
  return real<ssize_t (*)(int, void*, size_t, off64_t)>("pread64")(fd, datos, static_cast<size_t>(k), posicion);
}
