/*
 * Builds a codec header from a record's kind, status, code and counts and writes its encoded
 * bytes, with both counts checked before anything is encoded.
 */
#include "prefijo_vexo.h"

#include <stdexcept>

#include "vexo/codec.h"

namespace Nodera {

std::string CodigoParaCampo(const std::string& codigo, std::size_t ancho) {
  std::string r = codigo.substr(0, ancho);
  // A zero byte ends the code even inside the width: "AB\0CD" cut to 6 gives "AB".
  const std::size_t cero = r.find('\0');
  if (cero != std::string::npos) r.resize(cero);
  return r;
}

void EscribePrefijoVexo(CFile* file, char tipo, char estado, const std::string& codigo,
                        unsigned int enlaces, unsigned int puntos, unsigned int max_puntos) {
  if (enlaces > static_cast<unsigned int>(vexo::kMaxLinks))
    throw std::length_error("record with more than 255 links: " + std::to_string(enlaces));
  if (puntos > max_puntos)
    throw std::length_error("record with more than " + std::to_string(max_puntos) +
                            " points: " + std::to_string(puntos));
  vexo::Header h;
  h.kind = tipo;
  h.status = estado;
  vexo::set_code(h, CodigoParaCampo(codigo, vexo::kMaxCodeLength));
  // The check above caps enlaces at 255, so narrowing it to eight bits loses nothing.
  h.link_count = static_cast<std::uint8_t>(enlaces);
  h.point_count = static_cast<std::uint16_t>(puntos);
  unsigned char buf[vexo::kHeaderSize];
  vexo::encode_header(h, buf);
  file->Write(buf, vexo::kStatusBlockSize);
}

}  // namespace Nodera
