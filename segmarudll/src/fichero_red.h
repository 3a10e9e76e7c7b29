// The drawing file as one stage of the line-network tool sees it: opened
// through the path resolver (read-write when the call changes it), its
// records loaded once in file order, and edits written to the file and
// mirrored in memory (deletions by the status byte, lines rewritten in place,
// new records appended at the end and never loaded back during the stage).
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "vexo/codec.h"
#include "vfs/paths.h"

namespace segmaru {

struct Contexto;

class FicheroRed {
 public:
  FicheroRed() = default;
  ~FicheroRed();
  FicheroRed(const FicheroRed&) = delete;
  FicheroRed& operator=(const FicheroRed&) = delete;

  // Opens the file and loads every record of it. False when it cannot be
  // opened, and false when it is not read whole (a read failed, a record is
  // refused or cut short, the file changed while it was read: danado() and
  // fin() then tell, nothing is loaded). Opened read-only, every write fails.
  bool abre(std::string_view ruta, vfs::Access acceso);
  // Opens it without loading anything (for a stage that only appends and
  // deletes by offset).
  bool abre_sin_cargar(std::string_view ruta, vfs::Access acceso);
  // The same on a descriptor another object holds open: it is left open.
  bool carga(int fd);
  void usa(int fd);
  void cierra();

  int fd() const { return fd_; }
  // The last load was refused: it did not read the file whole.
  bool danado() const { return fin_.damaged(); }
  const vexo::LoadEnd& fin() const { return fin_; }

  std::vector<vexo::Record>& registros() { return registros_; }
  // The loaded record at this offset, nullptr when none.
  vexo::Record* en(int64_t offset);

  // Marks the record deleted: its status byte is rewritten as a blank. True
  // when written.
  bool borra(vexo::Record& r);
  bool borra_en(int64_t offset);
  // Rewrites the record's header and points over its stored place (counts
  // unchanged). True when written.
  bool reescribe(const vexo::Record& r);

 private:
  bool escribe_en(int64_t offset, const unsigned char* bytes, std::size_t n);

  bool carga_registros();

  int fd_ = -1;
  bool propio_ = true;  // fd_ is closed by cierra
  vexo::LoadEnd fin_;  // how the last load ended
  std::vector<vexo::Record> registros_;
  std::vector<int64_t> por_offset_;  // offsets of the loaded records, ascending
};

// The call's drawing for one stage, loaded (abre_dibujo) or not: through
// the descriptor the call holds, else opened by its path. False when it
// cannot be opened or read; the call then ends with kDibujoNoAbierto.
// A drawing not read whole is named on the console (aviso_dibujo_danado).
bool abre_dibujo(FicheroRed& fichero, const Contexto& ctx);
// Loads the drawing open on `fd` as abre_dibujo does, for a check alone.
bool lee_entero(int fd, const std::string& ruta);
bool abre_dibujo_sin_cargar(FicheroRed& fichero, const Contexto& ctx);

// A live line ('C', status '=', at least two points).
inline bool es_linea_viva(const vexo::Record& r) {
  return r.header.status == vexo::kStatusLive && r.header.kind == vexo::kKindLine && r.points.size() >= 2;
}

}  // namespace segmaru
