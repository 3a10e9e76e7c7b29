// Change-table edits: codes, texts, links and secondary codes of one
// drawing changed in bulk from a change table, a code list or one code.
//
// Two calls of these exports may run at once, on threads of their own (or
// beside any other call of the library): each call keeps its state in objects
// of its own. On one drawing, calls that only read it run together; a call that
// rewrites it holds the drawing's lock, and a call that meets it is refused
// with its "not opened" status, as when another process holds it.
#pragma once
#include <cstdint>

#include "export.h"

// Each loads the drawing, visits its live entities in file order and stores
// what it changes; a drawing whose load stopped short of the end of the file
// is not written and gives the "drawing not opened" status. A failed write
// gives 8.

// Rows: old code, new code. 0; 1 table not opened; 99 drawing not opened.
VELANTRA_EXPORT int32_t CambCod(const char* dibujo, const char* tabla);
// Rows: old code, table, key, new code. 0; 1; 99.
VELANTRA_EXPORT int32_t CambCodxAtr(const char* dibujo, const char* tabla, const int32_t* modo);
// Rows: code, text pattern, new text. 0; 99; 1.
VELANTRA_EXPORT int32_t CambTexto(const char* dibujo, const char* tabla);
// Rows: code, table. 0; 98 drawing not opened; 99 task file not created;
// 97 table not opened.
VELANTRA_EXPORT int32_t CambTextoxmslink(const char* dibujo, const char* tabla,
                                         const int32_t* unidades, const int32_t* desplazamiento);
// Rows: table, key, new table, new key. 0; 1; 99.
VELANTRA_EXPORT int32_t CambRegistro(const char* dibujo, const char* tabla, int32_t* cambiados);
// Rows: code, added code. 0; 98; 1.
VELANTRA_EXPORT int32_t AnadirCodBorde(const char* dibujo, const char* tabla);
// Rows: code, incompatible code. 0; 98; 1.
VELANTRA_EXPORT int32_t BorrarCodigoSecundario(const char* dibujo, const char* tabla);
// Code list. 0; 98; 1.
VELANTRA_EXPORT int32_t BorrarAtrxCod(const char* dibujo, const char* lista);
// 0; 98.
VELANTRA_EXPORT int32_t BorrarAtrACod(const char* dibujo, const int32_t* codigo);
