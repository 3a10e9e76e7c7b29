/*
 * Records the texts a pass reports as errors, each as a report line and a marker in an error
 * drawing. Both outputs are created first; then ErrorDeTexto writes to the two and Escribe to the
 * report alone. A failed marker is remembered in fallo_ until Cierra, which gives one result for
 * both outputs.
 */
#include "etiquetas/informe_errores.h"

#include <cstdarg>

#include "texto/texto_entrada.h"
#include "vexo/registros_vexo.h"
#include "vfs/codepage.h"
#include "vfs/numbers.h"
#include "vfs/paths.h"

// Closes what an early return left open; the result is dropped here.
InformeErrores::~InformeErrores() { Cierra(); }

std::string InformeErrores::RutaDibujoErrores(std::string_view ruta_informe) {
  return cambia_extension(ruta_informe, ".BIN");
}

bool InformeErrores::CreaDibujoErrores(std::string_view ruta_informe, std::string_view ruta_dibujo) {
  const std::string ruta = RutaDibujoErrores(ruta_informe);
  // Creating an output empties it: never the drawing being edited.
  if (ruta_informe.empty() || vfs::output_is_input({ruta}, {std::string(ruta_dibujo)})) return false;
  dibujo_ = std::fopen(vfs::resolve_for_create(ruta).c_str(), "wbe");
  return dibujo_ != nullptr;
}

bool InformeErrores::CreaInforme(std::string_view ruta_informe, std::string_view ruta_dibujo) {
  if (ruta_informe.empty() || vfs::output_is_input({std::string(ruta_informe)}, {std::string(ruta_dibujo)})) {
    return false;
  }
  return informe_.open(ruta_informe);
}

void InformeErrores::Escribe(const char* formato, ...) {
  std::va_list args;
  va_start(args, formato);
  const std::string linea = vfs::vcformat(formato, args);
  va_end(args);
  informe_.write(linea);
}

void InformeErrores::ErrorDeTexto(const vexo::Header& cabecera, const vexo::Point& punto,
                                  std::string_view texto, std::string_view detalle) {
  const std::string codigo = vfs::cp1252_to_utf8(vexo::code_text(cabecera));
  const std::string legible = vfs::cp1252_to_utf8(texto);
  std::string linea = vfs::cformat("T=%s %d %d %d <%s>  ERROR", codigo.c_str(), punto.x, punto.y,
                                   punto.z, legible.c_str());
  if (!detalle.empty()) {
    linea += ' ';
    linea += detalle;
  }
  informe_.write_line(linea);
  if (!escribe_marca_error(punto, cabecera.words[vexo::kWordSize], 0, dibujo_)) fallo_ = true;
}

bool InformeErrores::Cierra() {
  bool bien = !fallo_;
  // close() stands before && so that it runs even after an earlier failure; fclose below does the
  // same.
  if (informe_.is_open()) bien = informe_.close() && bien;
  if (dibujo_ != nullptr) {
    bien = std::fclose(dibujo_) == 0 && bien;
    dibujo_ = nullptr;
  }
  // Cleared, like dibujo_, so that a later Cierra, such as the destructor's, neither reports the
  // same failure again nor closes the file twice.
  fallo_ = false;
  return bien;
}
