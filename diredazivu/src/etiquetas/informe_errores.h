// The error report and error drawing of the label and computed-height
// passes: a plain-text report at the path the caller gives and, beside it,
// a drawing of error markers under the report's name with the extension
// ".BIN".
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "vexo/codec.h"
#include "vfs/text_writer.h"

class InformeErrores {
 public:
  InformeErrores() = default;
  ~InformeErrores();
  InformeErrores(const InformeErrores&) = delete;
  InformeErrores& operator=(const InformeErrores&) = delete;

  // The error drawing's path for a report path.
  static std::string RutaDibujoErrores(std::string_view ruta_informe);

  // Create (or empty) the error drawing / the report. False when it cannot be
  // created or names the same file as the drawing being edited.
  bool CreaDibujoErrores(std::string_view ruta_informe, std::string_view ruta_dibujo);
  bool CreaInforme(std::string_view ruta_informe, std::string_view ruta_dibujo);

  // A report line (UTF-8; '\n' ends lines), printf-style.
  void Escribe(const char* formato, ...) __attribute__((format(printf, 2, 3)));
  // "T=code x y z <text>  ERROR" (and `detalle` after ERROR when given) for
  // a text record, with the code and text converted from drawing-file
  // text, and an error marker at `punto` whose half-size is the text size.
  void ErrorDeTexto(const vexo::Header& cabecera, const vexo::Point& punto, std::string_view texto,
                    std::string_view detalle = {});

  // Closes both; false when any write or the closing failed.
  bool Cierra();

 private:
  vfs::CrlfWriter informe_;
  std::FILE* dibujo_ = nullptr;
  bool fallo_ = false;
};
