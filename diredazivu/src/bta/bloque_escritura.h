// CBloqueEscritura: the records appended to one output file of the BTA
// sets, held until they fill a block and written with one call, so that a
// set of many features costs a write a block, not one a record.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vfs/atomic_file.h"
#include "vfs/positioned_io.h"

class CBloqueEscritura {
 public:
  static constexpr std::size_t kTamano = std::size_t{1} << 16;

  // `cola`: bytes written after the held ones each time they are written
  // (a dBASE table's end-of-file mark), overwritten by the next block.
  explicit CBloqueEscritura(std::string_view cola = {}) : cola_(cola) {}

  // Holds `bytes`, which go at `posicion`: right after the bytes held, or
  // anywhere once these are written. Writes the block when it is full;
  // false when a write fails.
  bool Anade(vfs::AtomicFile& f, int64_t posicion, std::string_view bytes) {
    if (!bytes_.empty() && posicion != inicio_ + static_cast<int64_t>(bytes_.size()) && !Vacia(f)) return false;
    if (bytes_.empty()) inicio_ = posicion;
    bytes_ += bytes;
    return bytes_.size() < kTamano || Vacia(f);
  }
  // Writes the bytes held, then the tail; true when nothing is held.
  bool Vacia(vfs::AtomicFile& f) {
    if (bytes_.empty()) return true;
    bytes_ += cola_;
    const bool escrito = vfs::write_at(f.fd(), bytes_.data(), bytes_.size(), static_cast<off_t>(inicio_));
    bytes_.clear();
    return escrito;
  }

 private:
  std::string cola_;
  std::string bytes_;
  int64_t inicio_ = 0;
};
