// The BCN translation table Ulmeda.TAB (formats/ulmeda), read from a file
// as the BCN translation reads it. Oracle: the target's own reading of the
// bytes (lines end at LF, a CR before it dropped; the first line a header;
// fields split at every tab; the code the first field without its blanks,
// a row with a blank one skipped; Tipo grafico the twelfth field read as
// the C library reads a number) gives, for every code of the file, the
// first row's Tipo grafico, or nothing for a row of fewer than twelve
// fields; the rows of fewer fields are listed in file order; a code next
// to one of the file's that the file does not hold is not found.
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_comun.h"
#include "ulmeda/codec.h"
#include "vexo/codec.h"

namespace {

using fuzz::comprueba;

// A number as strtol reads it (blanks, a sign, digits, held at the long's
// limits; nothing read is 0), up to a NUL, then taken modulo 2^32.
int32_t numero(const std::string& campo) {
  std::size_t i = 0;
  auto blanco = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < campo.size() && blanco(campo[i])) ++i;
  bool negativo = false;
  if (i < campo.size() && (campo[i] == '+' || campo[i] == '-')) negativo = campo[i++] == '-';
  unsigned long long v = 0;
  const unsigned long long tope = negativo ? 1ull + static_cast<unsigned long long>(std::numeric_limits<long>::max())
                                           : static_cast<unsigned long long>(std::numeric_limits<long>::max());
  for (; i < campo.size() && campo[i] >= '0' && campo[i] <= '9'; ++i) {
    const unsigned long long d = static_cast<unsigned long long>(campo[i] - '0');
    v = v > (tope - d) / 10 ? tope : v * 10 + d;
  }
  const long l = negativo ? (v == tope ? std::numeric_limits<long>::min() : -static_cast<long>(v)) : static_cast<long>(v);
  return static_cast<int32_t>(l);
}

struct Esperado {
  std::map<int32_t, std::optional<int32_t>> tipos;
  std::vector<std::string> malformadas;
};

Esperado lee(const std::string& bytes) {
  Esperado e;
  bool cabecera = true;
  for (std::size_t inicio = 0; inicio < bytes.size();) {
    const std::size_t fin = bytes.find('\n', inicio);
    std::string linea = bytes.substr(inicio, fin == std::string::npos ? std::string::npos : fin - inicio);
    inicio = fin == std::string::npos ? bytes.size() : fin + 1;
    if (fin != std::string::npos && !linea.empty() && linea.back() == '\r') linea.pop_back();
    if (cabecera) {
      cabecera = false;
      continue;
    }
    std::vector<std::string> campos(1);
    for (char c : linea) {
      if (c == '\t') campos.emplace_back();
      else campos.back() += c;
    }
    std::string codigo = campos[0];
    while (!codigo.empty() && codigo.front() == ' ') codigo.erase(0, 1);
    while (!codigo.empty() && codigo.back() == ' ') codigo.pop_back();
    if (codigo.empty()) continue;
    std::optional<int32_t> tipo;
    if (campos.size() >= 12) tipo = numero(campos[11].substr(0, campos[11].find('\0')));
    else e.malformadas.push_back(linea);
    e.tipos.emplace(vexo::code_number(codigo), tipo);
  }
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string ruta = fuzz::ruta("Ulmeda.TAB");
  fuzz::escribe(ruta, bytes);
  ulmeda::Tabla tabla;
  comprueba(tabla.carga(ruta), "the table is read");
  const Esperado e = lee(bytes);
  for (const auto& [codigo, tipo] : e.tipos) {
    const std::string texto = std::to_string(codigo);
    comprueba(tabla.tiene(texto), "a code of the file is missing");
    comprueba(tabla.tipo_grafico(texto) == tipo, "a code's Tipo grafico is not its first row's");
    for (const int64_t vecino : {int64_t{codigo} - 1, int64_t{codigo} + 1}) {
      if (vecino < INT32_MIN || vecino > INT32_MAX || e.tipos.count(static_cast<int32_t>(vecino))) continue;
      comprueba(!tabla.tiene(std::to_string(vecino)), "a code the file does not hold is found");
    }
  }
  comprueba(tabla.malformadas() == e.malformadas, "the rows of fewer fields");
  return 0;
}
