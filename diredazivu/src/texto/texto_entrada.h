// Text inputs of the processing library: field splitting, code lists, code
// patterns and the small path and text helpers shared with the GUI.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export.h"
#include "vfs/line_reader.h"

// The fields of one line, owned by whoever split it. A field the line does
// not have reads as an empty text.
constexpr int kMaxCampos = 128;
class Campos {
 public:
  Campos() = default;
  explicit Campos(std::vector<std::string> campos) : campos_(std::move(campos)) {}
  int size() const { return static_cast<int>(campos_.size()); }
  const char* operator[](int i) const {
    return i >= 0 && i < size() ? campos_[static_cast<std::size_t>(i)].c_str() : "";
  }
  const std::vector<std::string>& todos() const { return campos_; }

 private:
  std::vector<std::string> campos_;
};

// Splits the line (up to its first NUL) at blanks, tabs, line feeds and
// commas; a double-quoted field is kept whole. At most kMaxCampos fields: the
// last one then runs to the end of the line. The batch tools' splitter with
// the library's rules.
Campos separa_campos(std::string_view linea);

// A text input (code list, change table, control file) read line by line:
// LF or CR LF line ends, lines of any length, a last line without a line end
// read too. Each line read is split with separa_campos into the reader's own
// fields, so that any number of readers may run at once.
class EntradaTexto {
 public:
  // Opens through the case-insensitive resolver; false when the path is not
  // a readable file.
  bool abre(std::string_view ruta);
  bool esta_abierta() const { return lector_.is_open(); }
  // Reads and splits the next line; false (and no fields) at the end of the
  // file.
  bool siguiente();
  // The fields of the line last read, valid until the next call.
  const Campos& campos() const { return campos_; }
  void cierra() { lector_.close(); }

 private:
  vfs::LineReader lector_;
  std::string linea_;
  Campos campos_;
};

// Reads the whole text input, calling por_linea with the fields of each
// line; false when the file cannot be opened.
bool lee_entrada_texto(std::string_view ruta, const std::function<void(const Campos&)>& por_linea);

// Appends the codes (first field, 1 or more) of a code list; 201 when the file
// cannot be opened, else 0.
int lee_lista_codigos(const char* ruta, std::vector<int32_t>& codigos);

// 1 when the code text matches the code pattern, else 0.
int compara_codigo(const char* codigo, const char* patron);

// Removes leading and trailing blanks (spaces only) in place.
void quita_blancos(char* texto);
void quita_blancos(std::string& texto);

// Copies into salida (room for strlen(ruta) + 1 bytes) the path up to and
// including its last '/' or '\'; empty when it has none.
void dame_directorio(const char* ruta, char* salida);
std::string dame_directorio(std::string_view ruta);

// Fills longitud + 1 bytes of salida with zeros, then, when texto has at
// least posicion characters, copies up to longitud bytes from position
// posicion (counted from 1), never past the end of texto.
void subcadena(const char* texto, char* salida, int posicion, int longitud);

// -1 below -1e-7, 1 above 1e-7, 0 in between.
int signo(double valor);

// The path with the extension of its last component (from its last '.')
// replaced by extension (dot included), or extension appended when that
// component has no '.'.
std::string cambia_extension(std::string_view ruta, std::string_view extension);

// The three exports keep no state: any number of calls may run at once.

// In-place form for the GUI's padded buffers: trailing blanks of ruta are
// padding; the result is written only when it fits within strlen(ruta) bytes.
// Returns strlen(extension) + 1 when written, 0 when the buffer was left
// unchanged (no room, or a null argument).
VELANTRA_EXPORT int32_t cambia_extension(char* ruta, const char* extension);
// 0 when the path names an existing file or folder (any letter case), -1 when
// it does not or when ruta is null or empty.
VELANTRA_EXPORT int32_t Existe(const char* ruta);
// *a & *b; 0 when either pointer is null.
VELANTRA_EXPORT int32_t Y2(int32_t* a, int32_t* b);
