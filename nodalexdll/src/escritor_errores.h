// The error drawing file of the polygon topology builder: ERRCEN markers,
// NOCEN and NOAREA rings, NOAREA copies of input lines. Every entity is a
// live 'C' record without links, appended in the order of the calls.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "vexo/codec.h"
#include "vfs/atomic_file.h"

namespace nodalex {

class EscritorErrores {
 public:
  EscritorErrores() = default;
  EscritorErrores(const EscritorErrores&) = delete;
  EscritorErrores& operator=(const EscritorErrores&) = delete;

  // Starts the file anew: written beside it under a temporary name, it
  // replaces the file named only when cierra() finds it whole (mode 0666 less
  // the umask for a new file). False when it cannot be started.
  bool crea(const std::string& ruta);
  // The file the drawing will replace (the path resolved, links followed).
  const std::string& destino() const;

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
  // Writes what is pending and puts the file in place of the one named.
  // False when any write or the rename failed, or the file was never
  // started: the file named is then left as it was.
  bool cierra();

 private:
  void anade(const vexo::Header& h, std::span<const vexo::Point> puntos);
  void vuelca();

  std::unique_ptr<vfs::AtomicFile> fichero_;
  bool fallo_ = false;
  std::vector<unsigned char> pendiente_;
};

// Half-size of the ERRCEN markers in drawing units from the argument in whole
// metres (x 100), kept inside 32 bits.
int32_t medio_lado_marcas(int64_t metros);

}  // namespace nodalex
