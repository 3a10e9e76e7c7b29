// Field splitting of the text inputs of the two batch tools. It differs from
// the processing library's splitter in two ways: the tab is no separator
// (only blank, comma and line feed), and a line gives at most 127 fields.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace redtopo {

inline constexpr int kMaxCamposHerramienta = 127;

// Splits one line into fields: runs of blanks, commas and line feeds separate
// fields and give no empty field; a double quote starts a field that runs to
// the next double quote (or the end of the line) and may hold separators; a
// pair of quotes gives an empty field. When the 127th field starts, it runs
// to the end of the line, separators included.
std::vector<std::string> separa_campos(std::string_view linea);

// Reads a text file line by line through the path resolver (LF or CR LF, a
// last line without line end read too) and calls por_linea with the fields
// of each line. False when the file cannot be opened.
bool lee_lineas_con_campos(std::string_view ruta,
                           const std::function<void(const std::vector<std::string>&)>& por_linea);

}  // namespace redtopo
