/*
 * Carries the name, switches and type that whole-file objects share through construction,
 * assignment and clearing.
 */
#include "objeto_fichero.h"

namespace Nodera {

CObjetoFichero::CObjetoFichero(char tipo) : tipo_objeto_(tipo) {}

CObjetoFichero::~CObjetoFichero() = default;

CObjetoFichero& CObjetoFichero::operator=(const CObjetoFichero& otro) {
  nombre_ = otro.nombre_;
  visible_ = otro.visible_;
  cargado_ = otro.cargado_;
  modificado_ = otro.modificado_;
  seleccionado_ = otro.seleccionado_;
  // The type is copied too, so the target reports the source's type afterwards.
  tipo_objeto_ = otro.tipo_objeto_;
  return *this;
}

void CObjetoFichero::Clear() {
  nombre_.clear();
  modificado_ = 0;
  cargado_ = 0;
}

}  // namespace Nodera
