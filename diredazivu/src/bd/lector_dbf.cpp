// dBASE table reader.
#include "bd/lector_dbf.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "texto/texto_entrada.h"
#include "vfs/codepage.h"
#include "vfs/paths.h"

namespace {

uint32_t le16(const unsigned char* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Reads exactly size bytes at offset; false on a short read or an error.
bool lee_en(int fd, void* destino, std::size_t size, off_t offset) {
  auto* p = static_cast<unsigned char*>(destino);
  while (size > 0) {
    ssize_t n = ::pread(fd, p, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

constexpr uint32_t kCabecera = 32;
constexpr uint32_t kDescriptor = 32;
constexpr unsigned char kFinDescriptores = 0x0D;

}  // namespace

int CLectorDBF::Abre() {
  Cierra();
  if (ruta_.empty()) return -1;
  std::string ruta = vfs::resolve(ruta_);
  fd_ = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return -1;
  unsigned char cabecera[kCabecera];
  if (!lee_en(fd_, cabecera, sizeof cabecera, 0)) {
    Cierra();
    return -1;
  }
  num_registros_ = le32(cabecera + 4);
  tamano_cabecera_ = le16(cabecera + 8);
  tamano_registro_ = le16(cabecera + 10);
  // The descriptors fill the header after its first 32 bytes up to the
  // terminator byte; a header too short for one descriptor and the
  // terminator is no dBASE header.
  if (tamano_cabecera_ < kCabecera + kDescriptor + 1 || tamano_registro_ < 2) {
    Cierra();
    return -1;
  }
  std::vector<unsigned char> bloque(tamano_cabecera_ - kCabecera);
  if (!lee_en(fd_, bloque.data(), bloque.size(), kCabecera)) {
    Cierra();
    return -1;
  }
  uint64_t suma = 1;  // the deletion flag
  for (std::size_t p = 0; p + kDescriptor <= bloque.size() && bloque[p] != kFinDescriptores;
       p += kDescriptor) {
    CDescriptorDBF d;
    const char* nombre = reinterpret_cast<const char*>(&bloque[p]);
    d.nombre = vfs::cp1252_to_utf8(std::string_view(nombre, strnlen(nombre, 11)));
    d.longitud = bloque[p + 16];
    suma += d.longitud;
    descriptores_.push_back(std::move(d));
  }
  // Every field must lie inside the record.
  if (descriptores_.empty() || suma > tamano_registro_) {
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
  if (!lee_en(fd_, registro_.data(), registro_.size(), offset)) return -1;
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
