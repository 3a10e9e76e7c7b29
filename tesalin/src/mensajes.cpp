#include "mensajes.h"

#include <cstdio>

namespace Nodera {

void Mensaje(CMensajes* mensajes, const std::string& texto) {
  if (mensajes != nullptr)
    mensajes->Anade(texto);
  else
    std::fprintf(stderr, "%s\n", texto.c_str());
}

}  // namespace Nodera
