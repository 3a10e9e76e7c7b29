// Helpers of the tesalin tests: write through the library's file classes into
// a temporary file and return the bytes; little-endian byte strings.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>

#include "file.h"
#include "test_support.h"

namespace prueba {

// Runs escribe on a new binary file (or a text-mode file) and returns what it
// holds afterwards.
inline std::string Bytes(const std::function<void(Nodera::CFile*)>& escribe, bool texto = false) {
  testsupport::TempDir dir;
  const std::string ruta = dir.file("salida.bin");
  if (texto) {
    Nodera::CStdioFile f(ruta, Nodera::CFile::modeCreate | Nodera::CFile::modeWrite);
    escribe(&f);
    f.Close();
  } else {
    Nodera::CFile f(ruta, Nodera::CFile::modeCreate | Nodera::CFile::modeWrite);
    escribe(&f);
    f.Close();
  }
  return testsupport::read_file(ruta);
}

inline std::string I32(std::initializer_list<std::int32_t> valores) {
  std::string s;
  for (std::int32_t v : valores)
    for (int i = 0; i < 4; ++i) s += static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i));
  return s;
}

inline std::string F64(std::initializer_list<double> valores) {
  std::string s;
  for (double v : valores) {
    std::uint64_t b;
    std::memcpy(&b, &v, 8);
    for (int i = 0; i < 8; ++i) s += static_cast<char>(b >> (8 * i));
  }
  return s;
}

inline std::string U16(std::uint16_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

}  // namespace prueba
