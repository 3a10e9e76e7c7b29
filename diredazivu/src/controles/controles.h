// Controls of axis lines, line ends, spot heights, contour heights and
// drainage lines. Task-file controls return 0 done, 96 units (or interval)
// of 0 or less, 97 a code list not read, 98 the drawing not opened or
// damaged (not read whole: the notice on the console), 99 the task file not
// created or not written; their count is the number of items written. A
// refused drawing leaves the earlier task file as it was.
//
// Two calls of these exports may run at once, on threads of their own (or
// beside any other call of the library): each call keeps its state in objects
// of its own. On one drawing, calls that only read it run together; a call that
// rewrites it holds the drawing's lock, and a call that meets it is refused
// with its "not opened" status, as when another process holds it.
#pragma once
#include <cstdint>

#include "export.h"

// Joins listed lines that continue one another into axes, turns every line
// to its axis's direction and reports height jumps and axes with two free
// ends in "<drawing>.Ejes.task.xml". *cuenta is set only on success.
VELANTRA_EXPORT int32_t ControlEjes(const char* dibujo, const char* codigos, int32_t* cuenta,
                                    const int32_t* unidades, const int32_t* desplazamiento);
// Inserts the end points of lines as vertices of the lines they lie on.
// 0 done, 1 drawing not opened or damaged, 2 some line would pass 15000
// points and was left as it was, 3 memory ran out, 8 a write failed.
VELANTRA_EXPORT int32_t InsertarVertices(const char* dibujo);
// Node report "folquet.txt" (in the drawing's folder) of the listed lines'
// ends. 0 done, 1 drawing not opened or damaged (the earlier report stays),
// 97 code list not read, 7 no listed line, 8 the report not written.
VELANTRA_EXPORT int32_t Folquet(const char* dibujo, const char* codigos);
// Height texts against their spot points.
VELANTRA_EXPORT int32_t ControlPuntoYTextoDeCota(const char* dibujo, const char* tareas, const char* codigos_puntos,
                                                 const char* codigos_textos, int32_t* cuenta,
                                                 const int32_t* unidades, const int32_t* desplazamiento,
                                                 const int32_t* decimales);
// Every contour at one height, the nearest multiple of the interval.
VELANTRA_EXPORT int32_t ZFija2(const char* dibujo, const char* codigos_curvas, const char* codigos_directoras,
                               const char* tareas, int32_t* cuenta, const int32_t* unidades,
                               const int32_t* desplazamiento, const int32_t* equidistancia);
// Drainage lines that rise: reversed, flattened within the tolerance,
// reported beyond it, in "<drawing>.BajaZ.task.xml".
VELANTRA_EXPORT int32_t BajaZ(const char* dibujo, const char* codigos, int32_t* cuenta, const int32_t* unidades,
                              const int32_t* desplazamiento, const int32_t* tolerancia);
