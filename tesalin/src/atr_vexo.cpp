#include "atr_vexo.h"

#include "prefijo_vexo.h"
#include "vexo/codec.h"

namespace Nodera {

CAtrVexo::CAtrVexo(short tabla_, int registro_, const std::string& texto_)
    : tabla(tabla_), registro(registro_), texto(texto_) {}

bool CAtrVexo::operator==(const CAtrVexo& o) const {
  return tabla == o.tabla && registro == o.registro && texto == o.texto;
}

bool CAtrVexo::operator<(const CAtrVexo& o) const {
  if (tabla != o.tabla) return tabla < o.tabla;
  return registro < o.registro;
}

void CAtrVexo::Write(CFile* file) const {
  vexo::Link l;
  l.table = tabla;
  l.mslink = registro;
  // All 6 characters of the link's code field: cutting to 5 would lose the
  // last digit of six-digit codes.
  vexo::set_code(l, CodigoParaCampo(texto, vexo::kLinkCodeField));
  unsigned char buf[vexo::kLinkSize];
  vexo::encode_link(l, buf);
  file->Write(buf, sizeof buf);
}

}  // namespace Nodera
