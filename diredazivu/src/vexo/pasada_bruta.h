// Raw record pass: a drawing file walked record by record as stored, without
// loading entities. Only lines, texts and header records ('A') are handed
// out; a record without points or of an unknown kind or status is stepped
// over by its counts. The whole file is checked before anything is handed out,
// so an edit made during the pass never stops half-way on a damaged record.
// Records appended during the pass lie past the checked length and are not
// visited.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vexo/codec.h"
#include "vfs/paths.h"

class PasadaBruta {
 public:
  enum class Apertura {
    kAbierta,    // opened, every byte read as whole records
    kNoAbierta,  // the file does not open (for writing too when asked), or does not read
    kDanada,     // some record is cut short by the end of the file or has more than 15000 points,
                 // a read failed half way, or the file changed while it was read (FinDeCarga says)
  };

  PasadaBruta() = default;
  ~PasadaBruta();
  PasadaBruta(const PasadaBruta&) = delete;
  PasadaBruta& operator=(const PasadaBruta&) = delete;

  // Opens the file for reading and writing (never creating it), or only for
  // reading (every write then fails), reads it whole and finds its records.
  // A damaged file is closed again.
  Apertura Abre(std::string_view ruta, vfs::Access acceso = vfs::Access::ReadWrite);
  // What opening the drawing has for a log (see abre_dibujo) goes into the
  // call's `avisos` from now on (null: on the console).
  void AvisaEn(vfs::Notices* avisos) { avisos_ = avisos; }
  bool Cierra();  // false when closing reports an error

  // Where and why the pass refused a damaged file.
  const vexo::LoadEnd& FinDeCarga() const { return carga_; }
  const std::string& Ruta() const { return ruta_; }
  int Descriptor() const { return fd_; }

  std::size_t NumRegistros() const { return offsets_.size(); }
  std::size_t Offset(std::size_t i) const { return offsets_[i]; }
  // The stored bytes of record i (an 'A' record: its 48-byte header).
  std::span<const unsigned char> Bytes(std::size_t i) const;
  // Kind, status, code and counts of record i.
  vexo::Header Cabecera(std::size_t i) const;
  // Decodes record i (header, points, links) into `r`, reusing its buffers.
  void Lee(std::size_t i, vexo::Record& r) const;

  // Appends a whole record (header, points, links; 'A' alone) at the end of
  // the file. False when the write fails.
  bool Anade(const vexo::Record& r);
  // Marks the record at `offset` deleted (its status byte). False on failure.
  bool Borra(std::size_t offset);
  // The edit of a changed record: appended, then the old one marked deleted.
  bool Reemplaza(std::size_t offset_viejo, const vexo::Record& nuevo);
  // Rewrites bytes 12 on of the stored record at r.offset (extents, words
  // and the points), leaving its first 12 bytes and its links as they are.
  // The point count must be the stored one.
  bool ReescribeCuerpo(const vexo::Record& r);

 private:
  bool EscribeEn(std::size_t offset, const unsigned char* bytes, std::size_t n);
  // Closes the file and keeps where and why it was refused.
  Apertura Rehusa(const vexo::LoadEnd& fin);

  std::string ruta_;
  int fd_ = -1;
  vfs::Notices* avisos_ = nullptr;
  vexo::FileBytes datos_;  // the file as it was when opened
  std::vector<std::size_t> offsets_;  // offsets of the records handed out, ascending
  std::vector<std::size_t> tamanos_;  // their sizes
  std::size_t fin_ = 0;               // where the next append goes
  vexo::LoadEnd carga_;               // how reading the file ended
};
