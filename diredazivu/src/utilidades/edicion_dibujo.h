// Helpers shared by the exports that edit drawing files: opening a drawing
// for an edit, storing a changed entity, path arguments and the guard that
// keeps exceptions inside an export.
#pragma once
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "vexo/entidad.h"
#include "vexo/fichero_vexo.h"
#include "redtopo/aviso_dano.h"
#include "vexo/pasada_bruta.h"

// Status of an edit whose write into the drawing (or an output) failed.
inline constexpr int32_t kDibujoNoEscrito = 8;

using redtopo::aviso_dibujo_danado;
using redtopo::motivo_de_dano;
using redtopo::Rehuso;

// Opens and loads the drawing for an edit. False when it does not open, or
// when its load stopped short of the end of the file: anything written into
// such a file would not be found again by a reader (the notice on the
// console).
bool abre_para_editar(CFicheroVexo& fichero, const std::string& ruta);
// Opens and loads the drawing for a call that only reads it
// (CFicheroVexo::AbreParaLeer). False when it does not open or is not read
// whole (the notice on the console).
bool abre_para_leer(CFicheroVexo& fichero, const std::string& ruta);
// The same for a raw record pass over the drawing (read-only for an edit
// that replaces the whole file instead of writing into it).
PasadaBruta::Apertura abre_pasada_para_editar(PasadaBruta& pasada, const std::string& ruta,
                                              vfs::Access acceso = vfs::Access::ReadWrite);
// The notice of a damaged drawing that a call leaves alone, on the console.
void avisa_dibujo_danado(const std::string& ruta, const vexo::LoadEnd& fin);

enum class Guardado {
  kHecho,     // the stored record now holds the change
  kRehusado,  // the stored record cannot take it (not a line or a text, beyond the format)
  kFallo,     // reading or writing the file failed
};
Guardado clasifica_grabacion(int resultado);
// In place when the kind and counts are those stored; otherwise (a text
// whose trimmed text needs another number of slots) as guarda_reemplazando.
// The in-place writes of the file are gathered (CFicheroVexo::Graba): the
// caller ends with fichero.Vuelca().
Guardado guarda_en_sitio(CEntidad& entidad, CFicheroVexo& fichero);
// For an edit of the codes alone (main and link codes): in place, every
// other byte as loaded (a text's block and the extents are not recomputed),
// so the record keeps its kind and counts and is never replaced. Gathered
// as guarda_en_sitio.
Guardado guarda_codigos(CEntidad& entidad, CFicheroVexo& fichero);
// The entity appended live at the end of the file, then its old record
// marked deleted (only lines and texts loaded from the file).
Guardado guarda_reemplazando(CEntidad& entidad, int fd);
// The same with the codes rebuilt from the rows (PonCodigos).
Guardado guarda_con_codigos(CEntidad& entidad, int fd, const std::vector<CFilaCodigo>& filas);
// Both on a loaded file, the writes gathered (CFicheroVexo::Reemplaza): the
// caller ends with fichero.Vuelca().
Guardado guarda_reemplazando(CEntidad& entidad, CFicheroVexo& fichero);
Guardado guarda_con_codigos(CEntidad& entidad, CFicheroVexo& fichero, const std::vector<CFilaCodigo>& filas);

// A path argument as text (empty for a null pointer).
std::string texto_argumento(const char* ruta);
// The path of a writable path argument with its extension replaced. The
// caller's buffer is rewritten only when the new path fits in it (trailing
// blanks are room); otherwise the export works on the returned copy alone.
std::string pon_extension_argumento(char* ruta, const char* extension);
// The same path without touching the caller's buffer.
std::string ruta_con_extension(const char* ruta, const char* extension);

// Runs the body of an export; running out of memory becomes the status
// `sin_memoria`, any other exception the status `fallo`.
template <typename Cuerpo>
int32_t protege(int32_t fallo, int32_t sin_memoria, Cuerpo&& cuerpo) noexcept {
  try {
    return cuerpo();
  } catch (const std::bad_alloc&) {
    return sin_memoria;
  } catch (...) {
    return fallo;
  }
}
// The same with one status for every exception.
template <typename Cuerpo>
int32_t protege(int32_t fallo, Cuerpo&& cuerpo) noexcept {
  return protege(fallo, fallo, std::forward<Cuerpo>(cuerpo));
}
