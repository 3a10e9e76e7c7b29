// Helpers shared by the fuzz targets: a private scratch folder, inputs
// written to files for the readers that take a path, and the oracle's
// failure, which stops the run as a crash so libFuzzer keeps the input.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

namespace fuzz {

// A folder of this process, made on first use in memory (/dev/shm) when
// there is one, since every input goes through files; removed at exit.
inline const std::string& carpeta() {
  // Never destroyed: the exit handler still needs it.
  static const std::string* ruta = [] {
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path base = tmp != nullptr ? tmp : std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    auto* plantilla = new std::string((base / "velantra-fuzz-XXXXXX").string());
    if (::mkdtemp(plantilla->data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(carpeta(), ec);
    });
    return plantilla;
  }();
  return *ruta;
}

inline std::string ruta(const std::string& nombre) { return carpeta() + "/" + nombre; }

// Plain descriptors, not streams: a stream's buffer is allocated for every
// file, which costs more than a small input's whole run under the sanitizer.
inline void escribe(const std::string& ruta_fichero, std::span<const unsigned char> datos) {
  const int fd = ::open(ruta_fichero.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  for (std::size_t hecho = 0; hecho < datos.size();) {
    const ssize_t n = ::write(fd, datos.data() + hecho, datos.size() - hecho);
    if (n <= 0) break;
    hecho += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

inline void escribe(const std::string& ruta_fichero, const std::string& texto) {
  escribe(ruta_fichero, std::span(reinterpret_cast<const unsigned char*>(texto.data()), texto.size()));
}

inline std::string lee(const std::string& ruta_fichero) {
  std::string texto;
  const int fd = ::open(ruta_fichero.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return texto;
  struct stat st;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) texto.reserve(static_cast<std::size_t>(st.st_size));
  char trozo[4096];
  for (;;) {
    const ssize_t n = ::read(fd, trozo, sizeof trozo);
    if (n <= 0) break;
    texto.append(trozo, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return texto;
}

// The input broke a property the target checks.
[[noreturn]] inline void falla(const char* que) {
  std::fprintf(stderr, "fuzz oracle failed: %s\n", que);
  std::abort();
}

inline void comprueba(bool condicion, const char* que) {
  if (!condicion) falla(que);
}

}  // namespace fuzz
