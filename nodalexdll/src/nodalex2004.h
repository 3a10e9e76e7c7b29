// Nodalex2004: the polygon topology of the listed lines of a drawing file,
// written as a topology file, with an error drawing of what went wrong.
//
// Two calls may run at once, on threads of their own: each keeps its state in a
// job of its own (TrabajoTopo), and the library keeps none between calls; the
// drawing is only read, so two calls may share it.
#pragma once
#include <cstdint>

#include "export.h"

// Paths: the drawing file (its extension becomes .BIN), the topology file
// (.TOP), the error drawing (.BIN) and the code-pattern list (as passed).
// halfSize: ERRCEN marker half side in whole metres. noArea, noCen, errCen:
// switches in, counts out. Results: 0 done, 2 error drawing not created (or
// it would be the drawing file or the code list) or not written, 3 drawing
// file not opened, 4 topology file not written, 5 a zero-length first or
// last segment, 6 a line of one point, 7 an empty or unreadable code list,
// or no line to process. After any result but 0 no topology file is left,
// except that a topology path naming the drawing file or the code list, or
// anything but a regular file (a FIFO, a device), gives 4 and leaves what
// it names as it was; an error drawing path naming a FIFO or a device gives
// 2.
VELANTRA_EXPORT int32_t Nodalex2004(char* inBin, char* topPath, char* errBin, char* codeList,
                                    int32_t* halfSize, int32_t* noArea, int32_t* noCen, int32_t* errCen);
// Every status Nodalex2004 returns.
inline constexpr int32_t kResultadosNodalex2004[] = {0, 2, 3, 4, 5, 6, 7};
