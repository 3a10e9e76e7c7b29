#include "vexo/pasada_bruta.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "vexo/es_descriptor.h"
#include "vexo/fichero_vexo.h"
#include "vexo/registros_vexo.h"
#include "vfs/paths.h"

PasadaBruta::~PasadaBruta() { Cierra(); }

bool PasadaBruta::Cierra() {
  datos_.clear();
  datos_.shrink_to_fit();
  offsets_.clear();
  tamanos_.clear();
  if (fd_ < 0) return true;
  const bool bien = ::close(fd_) == 0;
  fd_ = -1;
  return bien;
}

PasadaBruta::Apertura PasadaBruta::Abre(std::string_view ruta, vfs::Access acceso) {
  Cierra();
  carga_ = vexo::LoadEnd{};
  ruta_ = std::string(ruta);
  fd_ = abre_dibujo(ruta_, acceso, avisos_);
  if (fd_ < 0) return Apertura::kNoAbierta;
  // A read that fails half way or a file rewritten meanwhile is refused as
  // a loader refuses it; the record structure is the pass's own below.
  const vexo::LoadEnd leido = vexo::read_whole_drawing(fd_, datos_);
  if (leido.read_error || leido.changed) return Rehusa(leido);
  // Every byte must belong to a whole record: the pass neither stops early
  // nor reads a record beyond its end. Records that are neither lines, texts
  // nor header records (no points, an unknown kind or status) are stepped
  // over by their counts, as the raw pass reads any record.
  vexo::Record r;
  std::size_t offset = 0;
  while (offset < datos_.size()) {
    const vexo::ReadInfo info = vexo::read_record(datos_, offset, r);
    const bool salta = info.result == vexo::kNoPoints || info.result == vexo::kBadKind ||
                       info.result == vexo::kBadStatus;
    const std::size_t tamano =
        salta ? vexo::kHeaderSize + vexo::kPointSize * r.header.point_count + vexo::kLinkSize * r.header.link_count
              : info.size;
    if ((info.result != vexo::kRead && !salta) || info.cut != vexo::CutIn::kNone ||
        tamano > datos_.size() - offset) {
      vexo::LoadEnd fin;
      fin.offset = fin.cut_offset = offset;
      fin.size = datos_.size();
      fin.result = info.result == vexo::kRead ? vexo::kNothingRead : info.result;
      fin.cut = info.cut != vexo::CutIn::kNone ? info.cut : salta ? vexo::CutIn::kPoints : vexo::CutIn::kNone;
      return Rehusa(fin);
    }
    if (!salta) {
      offsets_.push_back(offset);
      tamanos_.push_back(tamano);
    }
    offset += tamano;
  }
  carga_ = leido;
  fin_ = datos_.size();
  return Apertura::kAbierta;
}

PasadaBruta::Apertura PasadaBruta::Rehusa(const vexo::LoadEnd& fin) {
  Cierra();
  carga_ = fin;
  return Apertura::kDanada;
}

std::span<const unsigned char> PasadaBruta::Bytes(std::size_t i) const {
  return std::span<const unsigned char>(datos_).subspan(offsets_[i], tamanos_[i]);
}

vexo::Header PasadaBruta::Cabecera(std::size_t i) const {
  vexo::Header h;
  vexo::decode_status_block(datos_.data() + offsets_[i], h);
  return h;
}

void PasadaBruta::Lee(std::size_t i, vexo::Record& r) const {
  vexo::read_record(datos_, offsets_[i], r);
}

bool PasadaBruta::EscribeEn(std::size_t offset, const unsigned char* bytes, std::size_t n) {
  if (fd_ < 0) return false;
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return false;
  return escribe_todo(fd_, bytes, n);
}

bool PasadaBruta::Anade(const vexo::Record& r) {
  std::vector<unsigned char> bytes;
  vexo::encode_record(r, bytes);
  if (!EscribeEn(fin_, bytes.data(), bytes.size())) return false;
  fin_ += bytes.size();
  return true;
}

bool PasadaBruta::Borra(std::size_t offset) {
  if (fd_ < 0 || offset > INT32_MAX) return false;
  return borra_registro(static_cast<int32_t>(offset), fd_) == kGrabado;
}

bool PasadaBruta::Reemplaza(std::size_t offset_viejo, const vexo::Record& nuevo) {
  return Anade(nuevo) && Borra(offset_viejo);
}

bool PasadaBruta::ReescribeCuerpo(const vexo::Record& r) {
  std::vector<unsigned char> bytes;
  vexo::encode_record(r.header, r.points, {}, bytes);
  if (r.header.kind == vexo::kKindHeaderOnly) bytes.resize(vexo::kHeaderSize);
  else bytes.resize(vexo::kHeaderSize + vexo::kPointSize * r.header.point_count);
  return EscribeEn(r.offset + vexo::kStatusBlockSize, bytes.data() + vexo::kStatusBlockSize,
                   bytes.size() - vexo::kStatusBlockSize);
}
