// Change tables: text files of one change per line, columns split as
// separa_campos splits them. Each export gives its columns their meaning.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

using FilaTabla = std::vector<std::string>;

// Every line as a row of its fields (blank lines give empty rows); false
// when the file cannot be opened.
bool lee_tabla(const char* ruta, std::vector<FilaTabla>& filas);

// The number a field begins with (blanks skipped, an optional sign, then
// figures); false when it begins with none: an empty or non-numeric column.
bool lee_numero(const std::string& campo, int32_t& valor);

// Rows of at least `columnas` fields (at most 4) whose first field is a
// number; the other fields read as 0 when they are not numbers. Blank rows,
// shorter rows and rows without a number first are left out. False when the
// file cannot be opened.
using FilaNumerica = std::array<int32_t, 4>;
bool lee_tabla_numerica(const char* ruta, int columnas, std::vector<FilaNumerica>& filas);

// A code as written into a code field ("%d"); empty when it takes more than
// the field's 6 characters.
std::string texto_codigo(int32_t codigo);

// A text column as drawing-file text (Windows-1252): a table written as
// UTF-8 is converted, one already in Windows-1252 is kept.
std::string texto_de_dibujo(const std::string& campo);
