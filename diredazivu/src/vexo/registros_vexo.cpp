/*
 * Builds or alters one record at a time. New texts are returned to the caller as entities, while
 * deletion and error markers write straight to an already open file, which stays open afterwards.
 */
#include "vexo/registros_vexo.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "vexo/es_descriptor.h"

std::unique_ptr<CEntidad> nuevo_texto(const char* codigo, const char* texto,
                                      const vexo::Point& insercion,
                                      std::span<const CEnlace> enlaces, int32_t tamano,
                                      int32_t justificacion, int32_t angulo) {
  // The count is narrowed to one byte below, so 256 links would be stored as 0.
  if (enlaces.size() > static_cast<std::size_t>(vexo::kMaxLinks)) return nullptr;
  auto e = std::make_unique<CEntidad>();
  e->cabecera.kind = vexo::kKindText;
  e->cabecera.status = vexo::kStatusLive;
  if (!vexo::set_code(e->cabecera, codigo ? codigo : "")) return nullptr;
  e->cabecera.link_count = static_cast<uint8_t>(enlaces.size());
  e->enlaces.assign(enlaces.begin(), enlaces.end());
  e->puntos.assign(1, insercion);
  if (!e->PonTexto(texto ? texto : "")) return nullptr;
  e->cabecera.words[vexo::kWordSize] = tamano;
  e->cabecera.words[vexo::kWordJustification] = justificacion;
  e->cabecera.words[vexo::kWordAngle] = angulo;
  e->Actualiza(true);
  return e;
}

int borra_registro(int32_t offset, int fd) {
  unsigned char bloque[vexo::kStatusBlockSize];
  // A short read ends here, before any write, so a truncated block is never written back.
  if (offset < 0 || ::lseek(fd, offset, SEEK_SET) < 0 ||
      lee_todo(fd, bloque, sizeof bloque) < sizeof bloque) {
    return kRegistroIlegible;
  }
  // Only this byte changes; the record keeps its length, so the offsets of later records stay
  // valid.
  bloque[vexo::kStatusOffset] = vexo::kStatusDeleted;
  // The read advanced the descriptor by the block size; without seeking back, the write would
  // overwrite the bytes after the block.
  if (::lseek(fd, offset, SEEK_SET) < 0 || !escribe_todo(fd, bloque, sizeof bloque)) {
    return kFalloDeEscritura;
  }
  return kGrabado;
}

bool escribe_marca_error(const vexo::Point& punto, int32_t h, int16_t tipo, std::FILE* salida) {
  vexo::Record marca;
  if (!salida || !vexo::make_error_marker(punto, h, tipo, marca)) return false;
  std::vector<unsigned char> bytes;
  vexo::encode_record(marca, bytes);
  if (std::fseek(salida, 0, SEEK_END) != 0) return false;
  return std::fwrite(bytes.data(), 1, bytes.size(), salida) == bytes.size();
}
