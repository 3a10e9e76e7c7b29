// The BCN translation table Ulmeda.TAB: a header line, then one row per
// catalogue code, fields separated by single tabs (a blank inside a field or
// an empty field keeps the columns in place); field 0 is the code, field 11
// its Tipo grafico. Lines end in LF or CR LF; the last may have no end.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ulmeda {

inline constexpr std::size_t kCamposFila = 12;  // a row needs fields 0 to 11
inline constexpr std::size_t kCampoTipoGrafico = 11;

struct Fila {
  std::string codigo;                   // field 0 without its blanks at both ends
  std::optional<int32_t> tipo_grafico;  // field 11 read as a number; nothing in a row of fewer fields
};

// A line after the header, without its line end. Nothing when its code is
// blank (the row is skipped).
std::optional<Fila> decode_row(std::string_view linea);

// Tipo grafico by code number ("020102" is 20102); the first row of a code
// holds.
class Tabla {
 public:
  // Every line of the file in order, the header first.
  void lee_linea(std::string_view linea);
  // Reads the file at `ruta` (through vfs). False when it cannot be opened.
  bool carga(const std::string& ruta);
  // Nothing for a code without a row or whose row has no Tipo grafico.
  std::optional<int32_t> tipo_grafico(std::string_view codigo) const;
  bool tiene(std::string_view codigo) const;
  // The rows of fewer than 12 fields (a code not blank), as read.
  const std::vector<std::string>& malformadas() const { return malformadas_; }

 private:
  bool cabecera_ = true;  // the next line is the header
  std::unordered_map<int32_t, std::optional<int32_t>> tipo_grafico_;
  std::vector<std::string> malformadas_;
};

}  // namespace ulmeda
