// Drawing-file utilities: exports that the GUI calls on a whole drawing
// file (copy, selection by code, compaction, extents, code search, dates,
// link order, repeated vertices, centroid numbering).
//
// Two calls of these exports may run at once, on threads of their own (or
// beside any other call of the library): each call keeps its state in objects
// of its own. On one drawing, calls that only read it run together; a call that
// rewrites it holds the drawing's lock, and a call that meets it is refused
// with its "not opened" status, as when another process holds it.
#pragma once
#include <cstdint>

#include "export.h"

// 1 copied, 0 the source did not open or is damaged (not read whole), the
// target was not written, or both name the same file. The target is
// replaced whole once written: a failed call leaves it as it was.
VELANTRA_EXPORT int32_t CopiarFichero(const char* origen, const char* destino);
// Both paths get the extension ".bin" (in place when it fits). 0 done, 2
// output not created or not written (or the same file as the drawing), 3
// drawing not opened or damaged, 4 code list not opened. The output is replaced whole
// once written: a failed call leaves the earlier output as it was.
VELANTRA_EXPORT int32_t Binselec2(char* dibujo, char* salida, const char* lista);
// Rewrites the drawing (extension ".bin") with its live lines, then texts,
// then point features. 0 done, 1 no memory, 2 drawing not opened or
// damaged, 3 the new file could not be written (the drawing is untouched).
VELANTRA_EXPORT int32_t OrdenarFicheroVexo(char* ruta);
// Extents of the live records. 0 done, 1 drawing not opened or damaged.
VELANTRA_EXPORT int32_t DameMaxMinBIN(const char* ruta, int32_t* xmin, int32_t* ymin,
                                      int32_t* xmax, int32_t* ymax);
// 1 when some record (deleted ones included) carries the code, 0 when none
// does, 2 (kCodigoNoLeido) when the drawing does not open or is not read
// whole: then nobody knows whether it carries the code.
inline constexpr int32_t kCodigoNoLeido = 2;
VELANTRA_EXPORT int32_t EstaEsteCodigo(const char* ruta, int32_t codigo);
// Lines dated more than 100 (encoded) from today get today and time 0.
// 0 done, 99 drawing not opened or damaged, 8 a write failed.
VELANTRA_EXPORT int32_t CambiarFecha(const char* ruta);
// Sorts the links of every live entity. 0 done, 99 not opened or damaged,
// 8 a write failed.
VELANTRA_EXPORT int32_t OrdenarAtrVexo(const char* ruta);
// Lines of the listed codes lose vertices that repeat the previous one in
// x and y; lines of fewer than 2 points are deleted. The number of lines
// deleted plus points removed; -2 not opened or damaged; -3 a write failed.
VELANTRA_EXPORT int32_t QuitaPuntosDobles(const char* ruta, const int32_t* codigos, uint32_t num_codigos);
// The live texts carrying the code get the texts primero, primero + 1, ...
// 0 done, 2 not opened or damaged, 8 a write failed.
VELANTRA_EXPORT int32_t RenumerarDiredazivu(const char* ruta, int32_t codigo, int32_t primero);
