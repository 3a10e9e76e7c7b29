// DGN V7 design files: import into a drawing file, copy with re-coding of
// the code linkages, regrouping of the elements by kind.
//
// Two calls of these exports may run at once, on threads of their own (or
// beside any other call of the library): each call keeps its state in objects
// of its own. On one drawing, calls that only read it run together; a call that
// rewrites it holds the drawing's lock, and a call that meets it is refused
// with its "not opened" status, as when another process holds it.
#pragma once
#include <cstdint>

#include "export.h"

// Imports a 3-D DGN file (extension set to ".dgn", in place when it fits)
// into the drawing file beside it (".bin"), with its log (".inf").
// scaleNum and scaleDen are the drawing's and the DGN file's units a metre.
// Coordinates become int32(c * scaleNum / scaleDen + shift), the northing
// shifted further by yShift metres (yShift * scaleNum); text sizes are scaled
// as the coordinates; codes are zero-padded to codeWidth figures and cut to
// their first six characters (any width past 17 gives what 17 gives).
// 0 imported; 1 DGN not opened; 2 drawing file not created or not written;
// 3 the DGN file is 2-D; 4 neither 2-D nor 3-D (or no control block);
// 5 scaleDen is 0 or less; 6 nothing imported: none of the elements could
// be (each is logged); 7 the log not created or not written whole; 8 the
// DGN file holds no element and the drawing file is not empty; 9 the DGN
// file is damaged: it ends inside an element, or an element could not be
// read (the log names the byte where that element starts). A file that
// ends between elements without the end-of-design word is imported whole
// (0) with a warning line in the log.
// On any status but 0 the drawing file is untouched.
VELANTRA_EXPORT int32_t DGNBIN(char* dgn, int32_t yShift, int32_t codeWidth, int32_t scaleNum,
                               int32_t scaleDen);
// Copies a DGN file element by element, replacing the values of code
// linkages by the table (one "old new" pair a line). 0 copied; 1 source not
// opened; 2 target not created, without a name, or one of the inputs; 3
// table not opened; 4 the source damaged (no control block first, or cut
// inside an element): nothing is written.
VELANTRA_EXPORT int32_t DGNaDGN(char* origen, char* destino, char* tabla);
// Rewrites a DGN file with its elements regrouped: other elements and
// complex groups, shapes, lines, texts, cells. 0 rewritten; 1 not opened;
// 2 temporary not created or not written; 3 the file is damaged: empty, not
// starting with a 2-D or 3-D control block, or holding a malformed element
// (the file is left as it was).
VELANTRA_EXPORT int32_t OrdenarFicheroDGN(char* dgn);
