#include "mensajes.h"

#include <cstdio>

namespace Nodera {

namespace {

void AErrorEstandar(const std::string& texto) { std::fprintf(stderr, "%s\n", texto.c_str()); }

FuncionMensaje funcion_mensaje = AErrorEstandar;

}  // namespace

void SetFuncionMensaje(FuncionMensaje funcion) {
  funcion_mensaje = funcion != nullptr ? funcion : AErrorEstandar;
}

void Mensaje(const std::string& texto) { funcion_mensaje(texto); }

}  // namespace Nodera
