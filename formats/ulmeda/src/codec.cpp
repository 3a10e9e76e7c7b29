/*
 * Loads a tab-separated table into a map from code number to an optional value. carga hands each
 * line to lee_linea, which drops the first and stores what decode_row makes of the others. Storing
 * and looking up both go through vexo::code_number, so spellings of one number share a key.
 */
#include "ulmeda/codec.h"

#include <cerrno>
#include <cstdlib>

#include "vexo/codec.h"
#include "vfs/line_reader.h"

namespace ulmeda {

namespace {

std::string_view sin_blancos(std::string_view s) {
  const std::size_t inicio = s.find_first_not_of(' ');
  // Without this return, substr would throw on a blank field.
  if (inicio == std::string_view::npos) return {};
  return s.substr(inicio, s.find_last_not_of(' ') + 1 - inicio);
}

// As the C library's atol reads it (blanks, a sign, digits; the rest
// ignored; out of range held at the long's limits), taken modulo 2^32.
int32_t numero(std::string_view campo) {
  // The copy supplies the terminating zero strtol needs.
  const std::string texto(campo.substr(0, campo.find('\0')));
  return static_cast<int32_t>(std::strtol(texto.c_str(), nullptr, 10));
}

}  // namespace

std::optional<Fila> decode_row(std::string_view linea) {
  std::vector<std::string_view> campos;
  std::size_t inicio = 0;
  for (std::size_t tab; (tab = linea.find('\t', inicio)) != std::string_view::npos; inicio = tab + 1) {
    campos.push_back(linea.substr(inicio, tab - inicio));
  }
  // Runs even without a tab, so campos[0] exists for an empty line too.
  campos.push_back(linea.substr(inicio));
  Fila fila{std::string(sin_blancos(campos[0])), std::nullopt};
  if (fila.codigo.empty()) return std::nullopt;
  if (campos.size() >= kCamposFila) fila.tipo_grafico = numero(campos[kCampoTipoGrafico]);
  return fila;
}

void Tabla::lee_linea(std::string_view linea) {
  if (cabecera_) {
    cabecera_ = false;
    return;
  }
  const std::optional<Fila> fila = decode_row(linea);
  if (!fila) return;
  if (!fila->tipo_grafico) malformadas_.emplace_back(linea);
  // emplace leaves an existing key alone, so a short first row also keeps a later full row of its
  // code out.
  tipo_grafico_.emplace(vexo::code_number(fila->codigo), fila->tipo_grafico);
}

bool Tabla::carga(const std::string& ruta) {
  vfs::LineReader lector;
  if (!lector.open(ruta)) return false;
  for (std::string linea; lector.next(linea);) lee_linea(linea);
  return true;
}

std::optional<int32_t> Tabla::tipo_grafico(std::string_view codigo) const {
  const auto it = tipo_grafico_.find(vexo::code_number(codigo));
  return it != tipo_grafico_.end() ? it->second : std::nullopt;
}

bool Tabla::tiene(std::string_view codigo) const { return tipo_grafico_.count(vexo::code_number(codigo)) != 0; }

}  // namespace ulmeda
