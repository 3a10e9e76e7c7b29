// A DGN file open for reading (through the path resolver), closed on exit.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "vfs/paths.h"

class FicheroDGN {
 public:
  FicheroDGN() = default;
  ~FicheroDGN() {
    if (fd_ >= 0) ::close(fd_);
  }
  FicheroDGN(const FicheroDGN&) = delete;
  FicheroDGN& operator=(const FicheroDGN&) = delete;
  bool abre(const std::string& ruta) {
    fd_ = ::open(vfs::resolve(ruta).c_str(), O_RDONLY | O_CLOEXEC);
    return fd_ >= 0;
  }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};
