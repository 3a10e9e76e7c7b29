// The code listing of a drawing file (BinInfo) and the link listing of a
// set of drawing files (ListaAtributos).
//
// Two calls of these exports may run at once, on threads of their own (or
// beside any other call of the library): each call keeps its state in objects
// of its own.
#pragma once
#include <cstdint>

#include "export.h"

// Writes the drawing path with the extension ".inf": one line
// "<code>   <description>" per catalogue row whose code occurs in a live
// entity (main code or any code row), in the catalogue's order. Results:
// 0 written; 1 drawing file not opened; 2 listing not created (or it would
// be the drawing or the model database); 3 model
// database not opened; 4 catalogue query failed. After a failure (1, 3, 4)
// the listing holds the failure line alone.
VELANTRA_EXPORT int32_t BinInfo(const char* ruta_bin, const char* ruta_modelo);

// Writes to ruta_salida one line per drawing file of the list (its path, or
// "ERROR no se pudo abrir:" and the path), the header "TABLA    MSLINK " and
// one line "%9d %12d" per distinct (table, mslink) of the links of table > 2
// of live entities, ascending. Results: 0 written; 4 output not created, or
// the same file as the list or a drawing it names (nothing is touched);
// 5 list file not opened.
VELANTRA_EXPORT int32_t ListaAtributos(const char* ruta_lista, const char* ruta_salida);
