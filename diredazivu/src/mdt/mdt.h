// Exports on terrain models: extents of a model file, heights of entities
// from a model, the contour and slope checks, the model frame and the plan
// transformation of drawings.
//
// Two calls may run at once, of one export or of two, on other files or
// reading the same ones (PtCurvas on one drawing: both write the same model
// beside it, each whole): each call reads its model, lists and parameter
// file into objects of its own and keeps nothing once it returns. Two calls
// that write one file (the same drawing edited, the same output) must not
// run at once.
#pragma once
#include <cstdint>

#include "export.h"

// The plan extents stored in the model's header. 0 done; 1 the model could
// not be read (nothing written).
VELANTRA_EXPORT int32_t DameMaxMinMdt(const char* modelo, int32_t* xmin, int32_t* ymin, int32_t* xmax,
                                      int32_t* ymax);

// Builds the terrain model of the live non-text entities whose code (main
// or secondary) is listed; the model has 1, 2 or 3 decimals for drawing
// units of 10, 100 or any other number per metre. The model replaces its
// file only once written; a build that makes no model removes the model
// file there was, so that nothing takes it for the drawing's. The messages
// of the build (a break segment not kept, break lines crossing at other
// heights) go to the log beside the model, the model path with ".err"
// appended, one a line; a build without messages leaves no log. 0 written;
// 1 writing raised an exception; 2 writing the model or its log failed; 3
// the model file not created; 4 no triangulation (no point selected, or the
// build ran out of memory); 5 fewer than three points, or all of them on
// one line; 6 the points span too much of the coordinate range to be
// framed; 8 more break-line codes than a model can index; 9 written without
// some break segments it could not hold (each one named in the log); 96
// units missing; 97 code list not read; 98 drawing not opened.
VELANTRA_EXPORT int32_t CrearMDT(const char* dibujo, const char* lista, const char* modelo,
                                 const int32_t* unidades);
// Every status CrearMDT returns.
inline constexpr int32_t kResultadosCrearMDT[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 96, 97, 98};

// The contour check: builds the model of the lines of the first list
// beside the drawing (extension ".MDT2", left on disk) with CrearMDT, then
// flags the points of the live lines of the second list whose height does
// not fit their triangle (tolerance in drawing units). Task file of module
// "Curvas"; the count of items in *cuenta. 0 done; a non-zero result of
// CrearMDT (the count untouched); 100 drawing not opened; 101 model not
// read; 102 tested code list not read; 103 task file not created; 96 units
// or tolerance missing or units of 0 or less.
VELANTRA_EXPORT int32_t PtCurvas(const char* dibujo, const char* lista_modelo, const char* lista,
                                 const char* tareas, int32_t* cuenta, const int32_t* unidades,
                                 const int32_t* desplazamiento, const int32_t* tolerancia);
// Every status PtCurvas returns: those of CrearMDT but 9 (a model without
// some break segments is checked), and its own.
inline constexpr int32_t kResultadosPtCurvas[] = {0, 1, 2, 3, 4, 5, 6, 8, 96, 97, 98, 100, 101, 102, 103};

// The points of the live entities whose code is listed get the model's
// height (texts only their insertion point); points outside the model keep
// theirs. 0 done; 2 drawing not opened (or damaged); 3 model not read; 97
// code list not read; 8 a rewrite failed.
VELANTRA_EXPORT int32_t ProyectarSobreMDT(const char* dibujo, const char* lista, const char* modelo);

// Slope lines whose ground falls the wrong way at the middle of their middle
// segment: lines of the first list should have the ground falling to their
// right, lines of the second rising. Task file of module "Talud"; the count
// of items in *cuenta. 0 done; 2 drawing not opened; 3 model not read; 97
// first list not read; 98 second list not read; 103 task file not created;
// 96 units missing or of 0 or less.
VELANTRA_EXPORT int32_t PatronTalud(const char* dibujo, const char* modelo, const char* lista_cae,
                                    const char* lista_sube, const char* tareas, int32_t* cuenta,
                                    const int32_t* unidades, const int32_t* desplazamiento,
                                    const int32_t* longitud_minima);
// Every status PatronTalud returns.
inline constexpr int32_t kResultadosPatronTalud[] = {0, 2, 3, 96, 97, 98, 103};

// Appends to the drawing (extension ".bin", in the caller's buffer when it
// fits) four closed rectangles of code "3000" that split the box (x1, y1) -
// (x2, y2) at (xc, yc). 0 done; 2 drawing not opened (or damaged); 8 the
// append failed.
VELANTRA_EXPORT int32_t LimiteMDT(char* dibujo, const int32_t* x1, const int32_t* y1, const int32_t* x2,
                                  const int32_t* y2, const int32_t* xc, const int32_t* yc);

// Writes the live records of the input to the output; in mode 7 their
// points first go through the rubber-sheeting that the parameter file sets
// on the model. 0 done; 1 parameter file not opened; 2 model not read or
// output not written; 3 input not opened; 5 a live record that is neither a
// line nor a text (what was written before it stays, unless the output is
// the input, which then stays as it was).
VELANTRA_EXPORT int32_t BinTrans(const char* parametros, const char* modelo, const char* entrada,
                                 const char* salida, int32_t modo);
