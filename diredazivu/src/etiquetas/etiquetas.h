// Labels, centroid attributes and computed heights: exports that edit the
// text records of a drawing in one raw pass over its records. The whole
// file is checked before the first write; a damaged drawing is left
// untouched with the "drawing not opened" status. A failed write into the
// drawing gives 8.
//
// Two calls of these exports may run at once, on threads of their own (or
// beside any other call of the library): each call keeps its state in objects
// of its own. On one drawing, calls that only read it run together; a call that
// rewrites it holds the drawing's lock, and a call that meets it is refused
// with its "not opened" status, as when another process holds it.
#pragma once
#include <cstdint>

#include "export.h"

// One row of the label table as the GUI passes it: the attribute key, then
// the label text, zero-terminated, in the remaining 64 bytes.
struct FilaEtiqueta {
  int32_t clave;
  char texto[64];
};
static_assert(sizeof(FilaEtiqueta) == 68, "label rows are 68 bytes");

// Label texts of the listed codes get the link {tabla, key of the row whose
// text equals theirs}; labels not found go to the report and the error
// drawing. 0 done; 2 drawing not opened, or report or error drawing not
// created.
VELANTRA_EXPORT int32_t PonerAtributosAEtiquetas(const char* dibujo, const int32_t* codigos,
                                                 int32_t num_codigos, const FilaEtiqueta* filas,
                                                 int32_t num_filas, int32_t tabla,
                                                 const char* informe);
// Centroid texts whose text is their row key get the link to the table of
// their code. 0 done; 1 table not opened; 2 drawing not opened.
VELANTRA_EXPORT int32_t PonerAtributosADiredazivu(const char* dibujo, const char* tabla);
// Computed-height texts take the z of the nearest spot-height text within
// factor x their size. 0 done; 2 drawing not opened; 3 report or error
// drawing not created; 4 no computed-height code.
VELANTRA_EXPORT int32_t PonerCotaCalc(const char* dibujo, const int32_t* codigos_cota,
                                      int32_t num_cota, const int32_t* codigos_calc,
                                      int32_t num_calc, const char* informe, int32_t factor);
