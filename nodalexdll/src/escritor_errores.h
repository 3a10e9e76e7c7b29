// The error drawing file of the polygon topology builder: ERRCEN markers,
// NOCEN and NOAREA rings, NOAREA copies of input lines. Every entity is a
// live 'C' record without links, appended in the order of the calls.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vexo/codec.h"

namespace nodalex {

class EscritorErrores {
 public:
  EscritorErrores() = default;
  ~EscritorErrores();
  EscritorErrores(const EscritorErrores&) = delete;
  EscritorErrores& operator=(const EscritorErrores&) = delete;

  // Creates the file anew (truncated; mode 0666 less the umask) through the
  // path resolver. False when it cannot be created.
  bool crea(const std::string& ruta);

  // Six points: p, the corners (x-h, y+h), (x+h, y+h), (x+h, y-h), (x-h, y-h),
  // p again, all at p's z; code ERRCEN; the three words 0.
  void marca_errcen(const vexo::Point& p, int32_t medio_lado);
  // A ring (or degenerate ring) under the code given. A ring of more than
  // 15000 points is written as consecutive records of at most 15000 points,
  // each starting with the last point of the one before.
  void anillo(std::span<const vexo::Point> puntos, const char* codigo);
  // The input line's record with the code NOAREA and no links: its header
  // (extents, words) and points as stored.
  void linea_noarea(const vexo::Header& cabecera, std::span<const vexo::Point> puntos);

  // Some write failed (so far).
  bool fallo() const { return fallo_; }
  // Writes what is pending and closes. False when any write or the close
  // failed, or the file was never created.
  bool cierra();

 private:
  void anade(const vexo::Header& h, std::span<const vexo::Point> puntos);
  void vuelca();

  int fd_ = -1;
  bool fallo_ = false;
  std::vector<unsigned char> pendiente_;
};

// Half-size of the ERRCEN markers in drawing units from the argument in whole
// metres (x 100), kept inside 32 bits.
int32_t medio_lado_marcas(int64_t metros);

}  // namespace nodalex
