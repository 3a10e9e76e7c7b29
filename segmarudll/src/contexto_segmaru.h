// The state of one call of the line-network tool: paths, sizes, tolerances,
// switches, the code patterns, the marker counters and the error drawing.
#pragma once
#include <cstdint>
#include <string>

#include "redtopo/marca_error.h"
#include "redtopo/patrones.h"
#include "vexo/codec.h"
#include "vfs/paths.h"

namespace segmaru {

// Results of Segmaru2004.
enum Resultado : int32_t {
  kCompletado = 0,
  kErrorDibujoErrores = 2,  // the error drawing file could not be created
  kDibujoNoAbierto = 3,     // the drawing file could not be opened or read whole
  kListaVacia = 7,          // the code list is empty or unreadable
  kEscrituraFallida = 8,    // a split or a join could not be written; the lines
                            // it was to replace stay live
};

// Marker types.
inline constexpr int kMarcaError1 = 0;
inline constexpr int kMarcaError2 = 1;
inline constexpr int kMarcaError3 = 2;

struct Contexto {
  std::string dibujo;   // drawing file, edited in place by some stages
  std::string errores;  // error drawing file
  int32_t medio_lado = 0;
  int32_t tol_a = 0;    // Z-difference limit; near-line distance of free ends
  int32_t tol_b = 0;    // snapping distance; shortest two-point line kept
  int16_t marcas_cruce = 0;
  int16_t modo_particion = 0;
  int16_t duplicadas = 0;
  int16_t union_lineas = 0;
  int16_t cruces_z = 0;
  redtopo::ListaPatrones patrones;
  int32_t contadores[3] = {0, 0, 0};  // markers written, per type
  int fd_errores = -1;
  // The drawing, held open (and locked) from the first check to the end of
  // the call: every stage works through it and never opens the file again,
  // so no other editor can take the drawing between two stages. -1 when a
  // stage runs on its own: it then opens the drawing by its path.
  int fd_dibujo = -1;

  // Split modes 1 and -1 change the crossing search and run the splitting.
  bool parte() const { return modo_particion == 1 || modo_particion == -1; }
  // Splitting and joining append records to the drawing.
  bool anade_al_dibujo() const { return parte() || union_lineas != 0; }

  // The drawing is written by the stages that append to it, by deleting
  // duplicates (duplicadas < 0) and, in split mode 2, by snapping free ends
  // and deleting short lines (tol_b > 0); every other call only reads it, so
  // a drawing the user may only read serves it.
  vfs::Access acceso_dibujo() const {
    const bool cambia = anade_al_dibujo() || duplicadas < 0 || (modo_particion == 2 && tol_b > 0);
    return cambia ? vfs::Access::ReadWrite : vfs::Access::ReadShared;
  }

  // 1-based position of the first list entry matching the record, 0 for none;
  // secondary codes are the links of table 1.
  redtopo::Coincidencia coincide(const vexo::Record& r) const {
    return patrones.busca(r.header, r.links, redtopo::EnlacesQueCuentan::kTablaUno);
  }

  // Appends a marker to the error drawing and counts it.
  void marca(const redtopo::MarcaError& m) {
    if (redtopo::escribe_marca(fd_errores, m, medio_lado)) ++contadores[m.tipo];
  }
};

}  // namespace segmaru
