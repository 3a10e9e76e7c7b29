// A DGN file open for reading (through the path resolver), closed on exit.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "dgn7/codec.h"
#include "vfs/paths.h"

// True when the element is the control block of a 2-D or a 3-D file, as the
// first element of a design file must be.
inline bool es_bloque_de_control(dgn7::Bytes el) {
  return !el.empty() && (el[0] == dgn7::kControl2D || el[0] == dgn7::kControl3D);
}

class FicheroDGN {
 public:
  FicheroDGN() = default;
  ~FicheroDGN() {
    if (fd_ >= 0) ::close(fd_);
  }
  FicheroDGN(const FicheroDGN&) = delete;
  FicheroDGN& operator=(const FicheroDGN&) = delete;
  bool abre(const std::string& ruta) {
    fd_ = vfs::open_regular(ruta);
    return fd_ >= 0;
  }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};
