// dBASE table reader.
#include "bd/lector_dbf.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "dbf/codec.h"
#include "texto/texto_entrada.h"
#include "vfs/codepage.h"
#include "vfs/paths.h"
#include "vfs/positioned_io.h"

namespace {

constexpr uint32_t kCabecera = dbf::kHeaderSize;
constexpr uint32_t kDescriptor = dbf::kDescriptorSize;

}  // namespace

int CLectorDBF::Abre() {
  Cierra();
  if (ruta_.empty()) return -1;
  fd_ = vfs::open_regular(ruta_);
  if (fd_ < 0) return -1;
  unsigned char cabecera[kCabecera];
  if (!vfs::read_at(fd_, cabecera, sizeof cabecera, 0)) {
    Cierra();
    return -1;
  }
  const dbf::Header h = dbf::decode_header(cabecera);
  num_registros_ = h.records;
  tamano_cabecera_ = h.header_length;
  tamano_registro_ = h.record_length;
  // The descriptors fill the header after its first 32 bytes up to the
  // terminator byte; a header too short for one descriptor and the
  // terminator is no dBASE header.
  if (tamano_cabecera_ < kCabecera + kDescriptor + 1 || tamano_registro_ < 2) {
    Cierra();
    return -1;
  }
  std::vector<unsigned char> bloque(tamano_cabecera_ - kCabecera);
  if (!vfs::read_at(fd_, bloque.data(), bloque.size(), kCabecera)) {
    Cierra();
    return -1;
  }
  const std::vector<dbf::Field> campos = dbf::decode_fields(bloque);
  for (const dbf::Field& f : campos) {
    descriptores_.push_back(CDescriptorDBF{vfs::cp1252_to_utf8(f.name), f.length});
  }
  // Every field must lie inside the record.
  if (descriptores_.empty() || dbf::record_length(campos) > tamano_registro_) {
    Cierra();
    return -1;
  }
  registro_.assign(tamano_registro_, 0);
  return 0;
}

int CLectorDBF::LeeRegistro(uint32_t r) {
  if (fd_ < 0) return -1;
  if (r >= num_registros_) return 1;
  off_t offset = static_cast<off_t>(tamano_cabecera_) + static_cast<off_t>(r) * tamano_registro_;
  if (!vfs::read_at(fd_, registro_.data(), registro_.size(), offset)) return -1;
  return 0;
}

int CLectorDBF::ValorCampo(const char* nombre, std::string& salida) const {
  salida.clear();
  if (nombre == nullptr) return -1;
  std::size_t inicio = 1;  // after the deletion flag
  const CDescriptorDBF* campo = nullptr;
  for (const CDescriptorDBF& d : descriptores_) {
    if (compara_codigo(d.nombre.c_str(), nombre) == 1) {
      campo = &d;
      break;
    }
    inicio += d.longitud;
  }
  if (campo == nullptr) return -1;
  // The record read as a text ends at its first zero byte.
  const void* cero = std::memchr(registro_.data(), 0, registro_.size());
  std::size_t fin = cero != nullptr ? static_cast<const unsigned char*>(cero) - registro_.data()
                                    : registro_.size();
  if (fin <= inicio) return 0;
  std::size_t largo = strnlen(reinterpret_cast<const char*>(&registro_[inicio]), campo->longitud);
  salida.assign(reinterpret_cast<const char*>(&registro_[inicio]), largo);
  quita_blancos(salida);
  return 0;
}

void CLectorDBF::Cierra() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  descriptores_.clear();
  registro_.clear();
  num_registros_ = tamano_cabecera_ = tamano_registro_ = 0;
}
