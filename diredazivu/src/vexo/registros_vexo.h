// Writers of single records outside a loaded container: a new text entity,
// the delete of a record by its offset, and the error marker of error
// drawing files.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>

#include "vexo/entidad.h"

// A live text entity: code, links, insertion point in slot 0, the text (as
// PonTexto stores it), size, justification and angle in the three words.
// Null when the code has more than 6 characters, there are more than 255
// links or the text does not fit a record.
std::unique_ptr<CEntidad> nuevo_texto(const char* codigo, const char* texto,
                                      const vexo::Point& insercion,
                                      std::span<const CEnlace> enlaces, int32_t tamano,
                                      int32_t justificacion, int32_t angulo);

// Sets the status byte of the record at `offset` to a blank (its first 12
// bytes are read and written back), whatever its kind. kGrabado, or
// kRegistroIlegible when the 12 bytes are not there (nothing written).
int borra_registro(int32_t offset, int fd);

// Appends an error-marker record (kinds 0, 1 and 2) of half-size h around
// the point to an error drawing file open as a binary stream; false for any
// other kind or when the write fails.
bool escribe_marca_error(const vexo::Point& punto, int32_t h, int16_t tipo, std::FILE* salida);
