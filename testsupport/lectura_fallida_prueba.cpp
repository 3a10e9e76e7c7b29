// Preloaded (LD_PRELOAD) into a test's own child process, in place of the C
// library's read, pread and pread64: a file whose reading goes wrong half
// way. While LECTURA_FALLIDA names a file (its last path component), a read
// of that file is cut short at byte LECTURA_FALLIDA_DESDE, and the next one
// from there on, as LECTURA_FALLIDA_MODO says:
//  - "error": fails with EIO (a disk that cannot read the rest);
//  - "trunca": finds the file cut at that byte by another program, which
//    truncates it there (as a rewrite of the file in place begins);
//  - once, another program's step through the file's path, the read then
//    going on: "chmod" (its mode changed), "enlace" (a second name added and
//    removed, as a backup tool does), "acceso" (its access time set, as
//    touch -a), "renombra" (renamed away and back), "encima" (a copy of it
//    renamed over its name);
//  - "reescribe": another program rewrites the 4 bytes there in place (the
//    file keeps its size and every record), once, and the read goes on.
// Without LECTURA_FALLIDA every call is the C library's.
#include <dlfcn.h>
#include <fcntl.h>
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

// The steps of another program that change no byte of the file, made once
// (see above); false for any other mode.
bool paso_de_otro_programa(int fd, const char* modo) {
  static std::string hecho;  // the file and mode of the last step made
  const std::string m = modo;
  if (m != "chmod" && m != "enlace" && m != "acceso" && m != "renombra" && m != "encima") {
    return false;
  }
  const std::string ruta = interposicion::ruta_de(fd);
  if (hecho == ruta + '\n' + m) return true;
  hecho = ruta + '\n' + m;
  const std::string otra = ruta + ".otro";
  if (m == "chmod") ::chmod(ruta.c_str(), 0600);
  if (m == "enlace") ::link(ruta.c_str(), otra.c_str()), ::unlink(otra.c_str());
  if (m == "acceso") {
    const struct timespec t[2] = {{12345, 0}, {0, UTIME_OMIT}};
    ::utimensat(AT_FDCWD, ruta.c_str(), t, 0);
  }
  if (m == "renombra") ::rename(ruta.c_str(), otra.c_str()), ::rename(otra.c_str(), ruta.c_str());
  if (m == "encima") {
    const int de = ::open(ruta.c_str(), O_RDONLY);
    const auto real_pread = real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    std::string todo;
    for (char b[65536]; de >= 0;) {
      const ssize_t k = real_pread(de, b, sizeof b, static_cast<off_t>(todo.size()));
      if (k <= 0) break;
      todo.append(b, static_cast<std::size_t>(k));
    }
    if (de >= 0) ::close(de);
    const int a = ::open(otra.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (a >= 0) {
      (void)::write(a, todo.data(), todo.size());
      ::close(a);
    }
    ::rename(otra.c_str(), ruta.c_str());
  }
  return true;
}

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
  if (modo != nullptr && paso_de_otro_programa(fd, modo)) return static_cast<ssize_t>(n);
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
