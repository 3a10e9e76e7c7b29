// The 12-byte drawing-file record prefix (kind, status, code, link count,
// point count), encoded by the drawing-file codec (internal to the library).
#pragma once
#include <string>

#include "file.h"

namespace Nodera {

// Refuses (std::length_error, nothing written) more than 255 links or more
// than max_puntos points. A code longer than 6 characters is cut to 6.
void EscribePrefijoVexo(CFile* file, char tipo, char estado, const std::string& codigo,
                        unsigned int enlaces, unsigned int puntos, unsigned int max_puntos);

// The first characters of a code that fit a field of `ancho` bytes (up to
// the first zero byte, at most `ancho`).
std::string CodigoParaCampo(const std::string& codigo, std::size_t ancho);

}  // namespace Nodera
