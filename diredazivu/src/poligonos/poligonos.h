// Polygon edits: centroids placed in closed lines, neighbouring polygons of
// equal centroid merged, polygons split along dividing lines, centroid
// heights, building centroids and transfers through the topology. Each
// export loads a drawing and, most of them, its topology, and edits the
// drawing in place and by appending. A drawing whose load stops short of
// its end is refused with the "drawing not opened" status. A failed write
// into a drawing gives 90 and the console line
// "ERROR: No se pudo escribir el fichero <path>".
//
// Two calls of these exports may run at once, on threads of their own (or
// beside any other call of the library): each call keeps its state in objects
// of its own. On one drawing, calls that only read it run together; a call that
// rewrites it holds the drawing's lock, and a call that meets it is refused
// with its "not opened" status, as when another process holds it.
#pragma once
#include <cstdint>

#include "export.h"

// Every live closed line of the code (4 points or more) gets a centroid text
// at an interior point, linked to the key table with the line's attribute
// mslink. 0 done; 2 drawing not opened.
VELANTRA_EXPORT int32_t PonerDiredazivu(const char* dibujo, int32_t codigo_linea, const char* codigo_centroide,
                                        int32_t tamano, int32_t tabla_clave);
// Neighbouring polygons whose centroid texts are equal keep one centroid;
// the lines they share lose the code to remove, unless their main code is
// the code to keep. 0 done; 2 drawing not opened; 3-8 topology not loaded.
VELANTRA_EXPORT int32_t AgruparPoligonos(const char* dibujo, char* topologia, int32_t codigo_quitar,
                                         int32_t no_leido, int32_t codigo_conservar);

// Centroids of the listed codes take the greatest height of their
// polygon's outer ring. 0 done; 1 code list, 2 parameter file, 3 drawing
// not opened; 100 + n a topology not loaded.
VELANTRA_EXPORT int32_t CambiarZaDiredazivu(const char* parametros, const char* lista_codigos);
// Dividing lines of the edited drawing get the border codes of the
// enclosures of the undivided drawing that hold the middle of their first
// segment. 0 done; 2 parameter file, 3 edited drawing, 4 undivided drawing
// not opened; 100 + n a topology not loaded.
VELANTRA_EXPORT int32_t PartirPoligonosPonerCodigoDeBorde(const char* parametros);
// Polygons of the divided drawing without centroid get a copy of the
// centroid of the undivided polygon holding their interior point. 0 done;
// 2 first file, 3 undivided drawing, 4 second file, 5 divided drawing not
// opened; 6 border codes differ; 100 + n a topology not loaded.
VELANTRA_EXPORT int32_t PartirPoligonosDuplicarDiredazivu(const char* primero, const char* segundo);

// Polygons bounded mostly by the building code get or update their
// centroid. 0 done; 2 drawing not opened; 3-8 topology not loaded; 11 label
// table, 12 code table not opened; 90 a write failed.
VELANTRA_EXPORT int32_t Construcciones(const char* dibujo, char* topologia, int32_t codigo_edificio,
                                       const char* codigo_centroide, const char* tabla_etiquetas,
                                       const char* tabla_codigos, int32_t porcentaje, int32_t tamano,
                                       int32_t clave);
// Every status Construcciones returns.
inline constexpr int32_t kResultadosConstrucciones[] = {0, 2, 3, 4, 5, 6, 7, 8, 11, 12, 90};
// Mode 0: border code onto the boundary lines of polygons with centroid;
// 1: centroid heights onto labels; 2: centroid links onto entities; 3:
// links chosen by label text onto centroids. 0 done; 2 drawing not opened;
// 3-8 topology not loaded; 5 another mode; 90 a write failed.
VELANTRA_EXPORT int32_t Quintara(const int32_t* modo, char* dibujo, char* topologia, const char* codigo,
                                 const char* tabla);
// Every status Quintara returns.
inline constexpr int32_t kResultadosQuintara[] = {0, 2, 3, 4, 5, 6, 7, 8, 90};
// Land-use labels sharing their block's link take the land-use centroid
// code; the boundary lines of urban blocks get the land-use border code.
// 0 done; 2 drawing not opened; 3-8 topology not loaded; 90 a write failed.
VELANTRA_EXPORT int32_t Pelmar2008(char* dibujo, char* topologia, const char* codigo_borde,
                                   const char* codigo_centroide, const int32_t* mslink_no_urbano,
                                   const char* lista_codigos);
// Every status Pelmar2008 returns.
inline constexpr int32_t kResultadosPelmar2008[] = {0, 2, 3, 4, 5, 6, 7, 8, 90};
