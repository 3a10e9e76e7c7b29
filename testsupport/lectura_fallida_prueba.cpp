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
//    renamed over its name), "reescribe" (its first byte written again in
//    place with the same value).
// Without LECTURA_FALLIDA every call is the C library's.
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

// The steps of another program that change no byte of the file, made once
// (see above); false for any other mode.
bool paso_de_otro_programa(int fd, const char* modo) {
  static std::string hecho;  // the file and mode of the last step made
  const std::string m = modo;
  if (m != "chmod" && m != "enlace" && m != "acceso" && m != "renombra" && m != "encima" && m != "reescribe") {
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
  if (m == "encima" || m == "reescribe") {
    char byte = 0;
    const int de = ::open(ruta.c_str(), O_RDONLY);
    const auto real_pread = real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    std::string todo;
    for (char b[65536]; de >= 0;) {
      const ssize_t k = real_pread(de, b, sizeof b, static_cast<off_t>(todo.size()));
      if (k <= 0) break;
      todo.append(b, static_cast<std::size_t>(k));
    }
    if (de >= 0) ::close(de);
    byte = todo.empty() ? 0 : todo[0];
    const int a = m == "encima" ? ::open(otra.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644) : ::open(ruta.c_str(), O_WRONLY);
    if (a >= 0) {
      if (m == "encima") (void)::write(a, todo.data(), todo.size());
      else (void)::pwrite(a, &byte, 1, 0);
      ::close(a);
    }
    if (m == "encima") ::rename(otra.c_str(), ruta.c_str());
  }
  return true;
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
