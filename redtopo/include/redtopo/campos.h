// Field splitting of the text inputs, one splitter for the two batch tools
// and the processing library. Their rules differ in two ways: for the tools
// the tab is no separator (only blank, comma and line feed) and a line gives
// at most 127 fields; the library also splits at tabs and gives up to 128.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace redtopo {

inline constexpr int kMaxCamposHerramienta = 127;

// Whether the tab separates fields, and the most fields a line gives.
struct ReglasCampos {
  bool tabulador_separa = false;
  int maximo = kMaxCamposHerramienta;
};

// Splits one line into fields: runs of blanks, commas and line feeds (and
// tabs, when the rules say) separate fields and give no empty field; a
// double quote starts a field that runs to the next double quote (or the
// end of the line) and may hold separators; a pair of quotes gives an empty
// field. When the last field the rules allow starts (the 127th for the
// tools), it runs to the end of the line, separators included, or to its
// closing quote when it starts with one. The fields are the caller's own: no
// state is kept between calls.
std::vector<std::string> separa_campos(std::string_view linea, ReglasCampos reglas = {});

// Reads a text file line by line through the path resolver (LF or CR LF, a
// last line without line end read too) and calls por_linea with the fields
// of each line. False when the file cannot be opened.
bool lee_lineas_con_campos(std::string_view ruta,
                           const std::function<void(const std::vector<std::string>&)>& por_linea);

}  // namespace redtopo
