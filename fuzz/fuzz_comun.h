// Helpers shared by the fuzz targets: a private scratch folder, inputs
// written to files for the readers that take a path, and the oracle's
// failure, which stops the run as a crash so libFuzzer keeps the input.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

inline void escribe(const std::string& ruta_fichero, std::span<const unsigned char> datos) {
  std::ofstream f(ruta_fichero, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(datos.data()), static_cast<std::streamsize>(datos.size()));
}

inline void escribe(const std::string& ruta_fichero, const std::string& texto) {
  escribe(ruta_fichero, std::span(reinterpret_cast<const unsigned char*>(texto.data()), texto.size()));
}

inline std::string lee(const std::string& ruta_fichero) {
  std::ifstream f(ruta_fichero, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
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
