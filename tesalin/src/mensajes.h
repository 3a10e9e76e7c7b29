// The library's one message channel: a host sets the function that shows a
// message to the user; without one, messages go to standard error.
#pragma once
#include <string>

#include "tesalin_api.h"

namespace Nodera {

using FuncionMensaje = void (*)(const std::string& texto);

// A null function restores the default (standard error).
TESALIN_API void SetFuncionMensaje(FuncionMensaje funcion);
TESALIN_API void Mensaje(const std::string& texto);

}  // namespace Nodera
