// The line-network tool's entry point: crossings, splitting, free ends and
// snapping, duplicates and joins on one drawing file, with an error drawing
// of markers.
//
// Two calls may run at once, on threads of their own: each keeps its state in a
// context of its own (Contexto), and the library keeps none between calls. On
// one drawing, calls that only read it run together; a call that changes it
// holds the drawing's lock, and a call that meets it is refused with 3, as when
// another process holds it.
#pragma once
#include <cstdint>

#include "export.h"

// Arguments, in order: drawing file (edited in place by splits, joins,
// deleted duplicates and snapping; otherwise opened read-only), error
// drawing file (created anew), code-pattern list, marker half side, tolerance A,
// tolerance B (both truncated to whole units), the switches for crossing
// markers, split mode (1 vertices, -1 cuts, 2 free ends only), duplicates
// (> 0 mark, < 0 delete), join (its sign chooses how other lines at a joint
// count) and Z crossings; out: the ERROR1, ERROR2 and ERROR3 counts; the
// pairs file (null, empty or "NULL" for none; a readable one turns every
// switch off).
// Both paths are trimmed of blanks and given the extension ".Bin"; the
// caller's strings are not changed.
// Results: 0 done; 2 the error drawing could not be created (or would be
// one of the inputs: the drawing, the code list or the pairs file); 3 the
// drawing could not be opened (for writing when the call changes it), or is
// not read whole (damaged, or changed while it was read: no stage runs, the
// notice on the console names the byte where reading stopped); 7 the code list is empty or
// unreadable (nothing done, counts untouched); 8 a split or joined line
// could not be written (the lines it replaces stay live; later stages do not
// run).
VELANTRA_EXPORT int32_t Segmaru2004(const char* inBin, const char* outBin, const char* codeList,
                                    const int32_t* halfSize, const double* tolA, const double* tolB,
                                    const int16_t* allCrossings, const int16_t* splitMode,
                                    const int16_t* duplicates, const int16_t* join, const int16_t* zCrossings,
                                    int32_t* nError1, int32_t* nError2, int32_t* nError3, const char* pairsFile);
