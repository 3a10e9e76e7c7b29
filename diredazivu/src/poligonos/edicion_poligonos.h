// Steps shared by the polygon edits: writes into a loaded drawing that keep
// the loaded entities in step with the file, and the failed-write status.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vexo/entidad.h"
#include "vexo/fichero_vexo.h"

// Status of a polygon edit whose write into a drawing failed.
inline constexpr int32_t kEscrituraFallida = 90;

// Says on the console that the drawing could not be written; kEscrituraFallida.
int32_t escritura_fallida(const CFicheroVexo& fichero);
// Says on the console that the file cannot be opened; returns `estado`.
int32_t no_se_puede_abrir(const std::string& ruta, int32_t estado);
// The same for a drawing an opening refused: a damaged one gets its notice
// (aviso_dibujo_danado) instead.
int32_t no_se_puede_leer(const CFicheroVexo& fichero, int32_t estado);

// The outcome of one edit of an entity.
enum class Edicion { kHecha, kOmitida, kFallo };

// Appends a new entity to the drawing.
Edicion anade(CFicheroVexo& fichero, CEntidad& nueva);
// Rewrites a loaded entity after `cambia` changed it: in place when its
// counts allow, else replaced by a copy.
Edicion graba(CFicheroVexo& fichero, CEntidad& entidad);
// Marks the record of a loaded entity deleted (its status byte), in the file
// and in memory.
Edicion borra(CFicheroVexo& fichero, CEntidad& entidad);
// Replaces a live loaded entity by a changed copy: `cambia` changes the copy
// (false: nothing done); the copy is appended live and the record marked
// deleted, in the file and in memory, so the entity is not replaced again.
Edicion reemplaza(CFicheroVexo& fichero, CEntidad& entidad, const std::function<bool(CEntidad&)>& cambia);
// The same, the copy's codes rebuilt from the rows (none left: written
// deleted).
Edicion reemplaza_con_codigos(CFicheroVexo& fichero, CEntidad& entidad, const std::vector<CFilaCodigo>& filas);

// Every value (atoi of the first field) of a code list, 0 and negative ones
// included; false when it cannot be opened.
bool lee_codigos(const char* ruta, std::vector<int32_t>& codigos);
// A text field of a table as drawing text, cut to at most `maximo` bytes.
std::string texto_de_tabla(const std::string& campo, std::size_t maximo);
// The first 6 characters of a code argument (empty for null).
std::string codigo_de_argumento(const char* codigo);
