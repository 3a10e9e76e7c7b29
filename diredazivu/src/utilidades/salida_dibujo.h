// Records appended to a new drawing file, gathered and written in large
// blocks: each as CEntidad::Anade writes it (extents recomputed), an entity
// that the format cannot hold left out.
#pragma once
#include <cstddef>
#include <vector>

#include "vexo/entidad.h"
#include "vexo/es_descriptor.h"

class SalidaDibujo {
 public:
  explicit SalidaDibujo(int fd) : fd_(fd) {}
  void Anade(CEntidad& e) {
    e.Actualiza(false);
    if (!e.CabeEnFormato()) return;
    vexo::encode_record(e.cabecera, e.puntos, e.enlaces, bytes_);
    if (bytes_.size() >= kBloque) Vuelca();
  }
  // Writes what is gathered; false once any write failed.
  bool Vuelca() {
    bien_ = bien_ && escribe_todo(fd_, bytes_.data(), bytes_.size());
    bytes_.clear();
    return bien_;
  }

 private:
  static constexpr std::size_t kBloque = std::size_t{4} << 20;
  int fd_;
  bool bien_ = true;
  std::vector<unsigned char> bytes_;
};
