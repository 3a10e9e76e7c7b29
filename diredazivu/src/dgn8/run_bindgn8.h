// runBINDGN8: a drawing file translated into DGN files from its control file
// and resource list.
#pragma once
#include <cstdint>

#include "export.h"

// `progreso` is the program's ProgresoDGN (null for none). Results: 0 done;
// 4 the resource list or the control file cannot be opened; 5 the drawing,
// 6 the attribute database, 7 the model database cannot be opened; 8 the
// terrain model cannot be read; 9 the DGN kit failed opening or saving a
// DGN file or the cell library (an element it refuses is logged and left
// out, and the run goes on); 10 an entity of more
// than 5000 points, or of a kind other than line or text; 11 drawing units
// of 0 or less; 12 an output (log, error drawing, a DGN file) is one of the
// files the run reads, nothing written; 13 the log or the error drawing
// cannot be created or written; 14 the kit refused every element there was
// to write (each logged), so the DGN files hold none; 15 a DGN file got
// none of the elements it was offered; 16 written, but entities that no
// pass writes were left out (each named in the log, and counted); 17 an
// attribute table mscatalog names cannot be queried (missing from the
// database, logged with the entities that needed it), nothing saved;
// 100 + n a topology file did not load (n its load result). 5 is also a
// drawing whose load stopped short of its end (the log says where and why).
// Two calls may run at once, but not side by side: the DGN kit's runtime is
// process-wide, so a call holds the kit's lock for its whole run and a
// second call waits for it (each with its own log, bar and outputs).
VELANTRA_EXPORT int32_t runBINDGN8(char* control, char* lista, void* progreso);
// Every status runBINDGN8 returns.
inline constexpr int32_t kResultadosRunBINDGN8[] = {0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                                                     103, 104, 105, 106, 107, 108};
