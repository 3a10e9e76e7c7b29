// Record reader of the two batch tools, on the drawing-file codec: the file is
// read whole and records are handed out in file order with their offsets.
//
// Reading stops exactly where the processing library's loader stops (end of
// file, a header cut short, a point count of 0 or above 15000, a kind other
// than 'A', 'C' and 'T', a status other than '=' and ' '), so every record a
// tool names by its offset is one the library loads as well. A record of kind
// 'A' is its header alone; a record whose point or link block is cut short by
// the end of the file is read with the missing bytes as zeros.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vexo/codec.h"
#include "vfs/notices.h"

namespace redtopo {

class LectorRegistros {
 public:
  // Opens the file read-only through the path resolver and reads it whole.
  // False when it cannot be opened, and false when it is not read whole (a
  // read failed, a record is refused or cut short, the file changed while
  // it was read): danado() then holds and fin() says where and why
  // (aviso_dibujo_danado), and no record is handed out.
  bool abre(std::string_view ruta);
  // Reads from an open descriptor (from its offset 0, its position unused),
  // refusing as abre does.
  bool abre_descriptor(int fd);
  bool danado() const { return fin_.damaged(); }
  const vexo::LoadEnd& fin() const { return fin_; }
  // What opening the file has for its caller's log: a folder without
  // locks, where the file was opened without its lock.
  vfs::Notices& avisos() { return avisos_; }
  // Reads records from bytes already in memory.
  void desde_datos(vexo::FileBytes datos);

  // The next record (offset, header, points, links). False when there is
  // none more; resultado_final() then says why (vexo::ReadResult).
  bool siguiente(vexo::Record& registro);
  int resultado_final() const { return resultado_final_; }
  // Offset of the next record to read (where reading stopped, at the end).
  std::size_t posicion() const { return posicion_; }
  const vexo::FileBytes& datos() const { return datos_; }
  // Hands the file's bytes over (the reader keeps none and reads no more).
  vexo::FileBytes suelta_datos() {
    terminado_ = true;
    return std::move(datos_);
  }

 private:
  vexo::FileBytes datos_;
  std::size_t posicion_ = 0;
  int resultado_final_ = vexo::kNothingRead;
  bool terminado_ = false;
  vexo::LoadEnd fin_;  // how reading the file ended
  vfs::Notices avisos_;
};

}  // namespace redtopo
