// Error markers of the line-network tool: the six-point square marker of the
// drawing-file format (ERROR1, ERROR2, ERROR3 for types 0, 1, 2) carrying one
// link record that points back at what it marks.
#pragma once
#include <cstdint>

#include "vexo/codec.h"

namespace redtopo {

struct MarcaError {
  int32_t x = 0;         // centre
  int32_t y = 0;
  int32_t z_centro = 0;  // height of the centre points
  int32_t z_esquina = 0; // height of the four corners
  int16_t tabla = 0;     // the link record's table
  int32_t mslink = 0;    // the link record's row
  int tipo = 0;          // 0, 1 or 2
};

// The marker record: a live 'C' record coded "ERROR<tipo + 1>", 6 points (the
// centre, the four corners of the square of half side `medio_lado` in the
// corner order of its type, always clockwise, the centre again), its extents,
// the three words 0 and one link {tabla, mslink, empty code}. False for a
// type other than 0, 1 and 2.
bool registro_marca(const MarcaError& marca, int32_t medio_lado, vexo::Record& salida);

// Appends the marker to the error drawing open on `fd`. False when the type
// is not 0, 1 or 2 or the write fails.
bool escribe_marca(int fd, const MarcaError& marca, int32_t medio_lado);

}  // namespace redtopo
