// CFicheroSHP: the shapefile pair (.shp and its index .shx) of one attribute
// table of the BTA translation. Both headers are rewritten after every
// record, so the pair is whole wherever the writer stops.
#pragma once
#include <cstdint>
#include <string>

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
  ~CFicheroSHP();
  CFicheroSHP(const CFicheroSHP&) = delete;
  CFicheroSHP& operator=(const CFicheroSHP&) = delete;

  // Replaces "<carpeta>/<tabla>.shp" and ".shx" by two files holding only
  // the header of `tipo` (shp::kPointZ, kPolyLineZ or kPolygonZ). False when
  // either cannot be created.
  bool Abre(const std::string& carpeta, const std::string& tabla, int32_t tipo);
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
  int fd_shp_ = -1;
  int fd_shx_ = -1;
  int64_t fin_shp_ = 0;
  int64_t fin_shx_ = 0;
};
