// The entity writer of the line-network tool: appends a line to a drawing
// file, dropping repeated points and tiny pieces, stamping the date, and
// splitting lines longer than the format's 15000 points into records that
// meet end to end.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "vexo/codec.h"

namespace redtopo {

// The clock of the date stamp: returns the date word, (year - 1900) * 10000 +
// month * 100 + day. Tests set their own so that stamps do not depend on today.
using RelojFecha = int32_t (*)();
// Sets the clock (nullptr: the system's local date); returns the previous one.
RelojFecha pon_reloj_fecha(RelojFecha reloj);
int32_t fecha_actual();

// One record written: its offset and its first and last points.
struct RegistroEscrito {
  int64_t offset = 0;
  vexo::Point primero;
  vexo::Point ultimo;
};

enum class ResultadoEscritura {
  kEscrito,  // one record or more appended
  kNada,     // nothing to write (fewer than two points, or a piece under 2 units)
  kFallo,    // the system refused a write; the file is cut back to its old size
};

// Appends the line to the end of the file open on `fd`:
//  1. every point equal in x, y and z to the one kept before it is dropped;
//  2. fewer than two points: nothing; three points whose first and last lie
//     less than 2 units apart in x and in y: the first two only; two points
//     less than 2 units apart in x and in y: nothing;
//  3. each record takes kind, status, code and link count from `parte`, its
//     own point count and extents, and the words (date, 0, 0);
//  4. up to 15000 points make one record; a longer line makes records of
//     15000 points (the last one holds the rest), each starting with the
//     last point of the one before. Every record carries the link records.
// `escritos` (when given) receives the records written, in order.
ResultadoEscritura escribe_entidad(int fd, const vexo::Header& parte, std::span<const vexo::Point> puntos,
                                   std::span<const vexo::Link> enlaces,
                                   std::vector<RegistroEscrito>* escritos = nullptr);

// The points that escribe_entidad would write (steps 1 and 2), empty when it
// would write nothing.
std::vector<vexo::Point> puntos_a_escribir(std::span<const vexo::Point> puntos);

// Appends the bytes at the end of the file; on failure the file is cut back
// to the size it had. Returns the offset written at, -1 on failure.
int64_t anade_al_final(int fd, std::span<const unsigned char> bytes);

}  // namespace redtopo
