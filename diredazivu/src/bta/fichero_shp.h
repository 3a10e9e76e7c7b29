// CFicheroSHP: the shapefile pair (.shp and its index .shx) of one attribute
// table of the BTA translation. The pair is written under temporary names
// beside its targets and takes their names only when confirmed, so that a
// run that stops leaves the old pair; both headers are written when the
// pair is flushed (Asegura), the records a block at a time.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vfs/atomic_file.h"

#include "bta/bloque_escritura.h"
#include "bta/elemento_vexo.h"
#include "shp/codec.h"

class CFicheroSHP {
 public:
  enum class Resultado {
    escrito,
    sin_puntos,      // an element without points: nothing written
    anillo_corto,    // a polygon ring of fewer than 4 points once closed
    error_escritura,
  };

  CFicheroSHP() = default;
  CFicheroSHP(const CFicheroSHP&) = delete;
  CFicheroSHP& operator=(const CFicheroSHP&) = delete;

  // Starts the pair for "<carpeta>/<tabla>.shp" and ".shx": two temporary
  // files holding only the header of `tipo` (shp::kPointZ, kPolyLineZ or
  // kPolygonZ). False when either cannot be created. With `carpetas`, the
  // run's listings, which carry its notices (vfs::AtomicFile).
  bool Abre(const std::string& carpeta, const std::string& tabla, int32_t tipo,
            vfs::FolderNames* carpetas = nullptr);
  // Writes the records held for a block; false when a write fails.
  bool Vacia();
  // Writes the records held and both headers and flushes both temporary
  // files to disk; nothing
  // can be written after it. False when either fails.
  bool Asegura();
  // Renames the pair over the targets together (after Asegura, unless
  // done). False when either rename (or the flush before it) fails.
  // Without it the temporary files are removed. What that has for a log
  // goes with the rest the pair had (Avisos).
  bool Confirma();
  // What making and renaming the pair had for a log: the notices of the
  // run's listings given to Abre, else the pair's own.
  vfs::Notices& Avisos() const { return shp_ ? shp_->notices() : *propias_.notices(); }
  // The pair, to be renamed with other files as one set.
  std::vector<vfs::AtomicFile*> Ficheros() const { return {shp_.get(), shx_.get()}; }
  // Where the pair stands, to go back to: the records written after it are
  // dropped (a map whose run fails leaves nothing in a set it shares).
  struct Marca {
    shp::Header cabecera;
    int32_t registro = 0;
    int64_t fin_shp = 0, fin_shx = 0;
  };
  Marca DameMarca() const { return {cabecera_, registro_, fin_shp_, fin_shx_}; }
  bool VuelveA(const Marca& marca);
  int32_t tipo() const { return cabecera_.shape_type; }
  // Appends the element as the next record: its first point (PointZ), its
  // points as one part (PolyLineZ) or its rings (PolygonZ: a polygon's outer
  // ring and holes, any other element's points as one ring; each ring closed,
  // outer rings clockwise and holes counter-clockwise).
  Resultado EscribeElemento(const CElementoVexo& elemento);

  int32_t registros() const { return registro_; }

 private:
  bool EscribeCabeceras();

  shp::Header cabecera_;
  int32_t registro_ = 0;
  vfs::Notices avisos_;
  vfs::FolderNames propias_{&avisos_};
  std::unique_ptr<vfs::AtomicFile> shp_;
  std::unique_ptr<vfs::AtomicFile> shx_;
  int64_t fin_shp_ = 0;
  int64_t fin_shx_ = 0;
  CBloqueEscritura bloque_shp_, bloque_shx_;
};
