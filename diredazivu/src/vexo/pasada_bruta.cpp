#include "vexo/pasada_bruta.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "vexo/es_descriptor.h"
#include "vexo/registros_vexo.h"
#include "vfs/paths.h"

PasadaBruta::~PasadaBruta() { Cierra(); }

bool PasadaBruta::Cierra() {
  datos_.clear();
  datos_.shrink_to_fit();
  offsets_.clear();
  if (fd_ < 0) return true;
  const bool bien = ::close(fd_) == 0;
  fd_ = -1;
  return bien;
}

PasadaBruta::Apertura PasadaBruta::Abre(std::string_view ruta) {
  Cierra();
  ruta_ = std::string(ruta);
  fd_ = ::open(vfs::resolve(ruta).c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0) return Apertura::kNoAbierta;
  if (!vexo::read_whole_file(fd_, datos_)) {
    Cierra();
    return Apertura::kNoAbierta;
  }
  // Every byte must belong to a whole record: the pass neither stops early
  // nor reads a record beyond its end.
  vexo::Record r;
  std::size_t offset = 0;
  while (offset < datos_.size()) {
    const vexo::ReadInfo info = vexo::read_record(datos_, offset, r);
    if (info.result != vexo::kRead || info.cut != vexo::CutIn::kNone) {
      Cierra();
      return Apertura::kDanada;
    }
    offsets_.push_back(offset);
    offset += info.size;
  }
  fin_ = datos_.size();
  return Apertura::kAbierta;
}

std::span<const unsigned char> PasadaBruta::Bytes(std::size_t i) const {
  const std::size_t desde = offsets_[i];
  const std::size_t hasta = i + 1 < offsets_.size() ? offsets_[i + 1] : datos_.size();
  return std::span<const unsigned char>(datos_).subspan(desde, hasta - desde);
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
