// The break-line pass of a call, made by the call that links break lines.
#include "pasada_rupturas.h"

#include "triangulacion.h"

namespace Nodera {

CTriangulacion::CConPasada::CConPasada(CTriangulacion& t) : t_(t) {
  if (t_.pasada_ != nullptr) return;
  propia_ = std::make_unique<CPasadaRupturas>(t_.CantidadNodos);
  t_.pasada_ = propia_.get();
}

CTriangulacion::CConPasada::~CConPasada() {
  if (propia_ != nullptr) t_.pasada_ = nullptr;
}

}  // namespace Nodera
