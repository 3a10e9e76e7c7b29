// A locale whose decimal separator is a comma, for the length of a scope:
// the library's numbers must keep their full stop under it.
#pragma once
#include <clocale>
#include <string>

namespace prueba {

struct ConComaDecimal {
  std::string anterior = std::setlocale(LC_ALL, nullptr);
  // False when the machine lacks the locale (Debian package locales-all).
  bool puesta = std::setlocale(LC_ALL, "es_ES.UTF-8") != nullptr;
  ConComaDecimal() = default;
  ConComaDecimal(const ConComaDecimal&) = delete;
  ConComaDecimal& operator=(const ConComaDecimal&) = delete;
  ~ConComaDecimal() { std::setlocale(LC_ALL, anterior.c_str()); }
};

}  // namespace prueba
