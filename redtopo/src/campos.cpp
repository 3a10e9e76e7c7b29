/*
 * Splits lines of text into fields on spaces, commas, newlines and, if the rules ask, tabs; double
 * quotes keep separators inside a field. lee_lineas_con_campos opens a file and hands the fields
 * of one line after another to a callback. A blank line reaches the callback too, as an empty
 * list.
 */
#include "redtopo/campos.h"

#include "vfs/line_reader.h"

namespace redtopo {

std::vector<std::string> separa_campos(std::string_view linea, ReglasCampos reglas) {
  const auto es_separador = [tab = reglas.tabulador_separa](char c) {
    return c == ' ' || c == ',' || c == '\n' || (tab && c == '\t');
  };
  std::vector<std::string> campos;
  std::size_t i = 0;
  const std::size_t n = linea.size();
  while (i < n) {
    const char c = linea[i];
    if (es_separador(c)) {
      ++i;
      continue;
    }
    // With a maximum of 127 this holds once 126 fields are stored. A quoted last field ends at its
    // closing quote and what follows is dropped.
    if (static_cast<int>(campos.size()) == reglas.maximo - 1) {
      // The last field takes the rest of the line (a leading quote is still
      // a field's opening quote).
      if (c == '"') {
        const std::size_t cierre = linea.find('"', i + 1);
        campos.emplace_back(linea.substr(i + 1, cierre == std::string_view::npos ? n - i - 1
                                                                                   : cierre - i - 1));
      } else {
        campos.emplace_back(linea.substr(i));
      }
      break;
    }
    if (c == '"') {
      const std::size_t cierre = linea.find('"', i + 1);
      if (cierre == std::string_view::npos) {
        campos.emplace_back(linea.substr(i + 1));
        break;
      }
      campos.emplace_back(linea.substr(i + 1, cierre - i - 1));
      i = cierre + 1;
      continue;
    }
    // A quote ends a word too, so ab"cd"ef gives ab, cd and ef.
    std::size_t fin = i;
    while (fin < n && !es_separador(linea[fin]) && linea[fin] != '"') ++fin;
    campos.emplace_back(linea.substr(i, fin - i));
    i = fin;
  }
  return campos;
}

bool lee_lineas_con_campos(std::string_view ruta,
                           const std::function<void(const std::vector<std::string>&)>& por_linea) {
  vfs::LineReader lector;
  if (!lector.open(ruta)) return false;
  std::string linea;
  while (lector.next(linea)) por_linea(separa_campos(linea));
  return true;
}

}  // namespace redtopo
