// The one notice of a drawing refused because it was not read whole (cut,
// unreadable half way, a record no loader takes, rewritten while it was
// read): which file, what is not done with it, and the byte where reading
// stopped and why. Every library that reads drawings refuses with it.
#pragma once
#include <string>

#include "vexo/codec.h"

namespace redtopo {

// What the refusing call leaves undone.
enum class Rehuso {
  kNoSeModifica,  // an edit, a check or a listing: nothing is written
  kNoSeTraduce,   // a translation: nothing is translated
};

// Where and why the load stopped, as one line without its end of line:
// "La lectura del dibujo se detuvo en el byte B: <motivo>". A record cut
// inside its points or links is named by its start.
std::string motivo_de_dano(const vexo::LoadEnd& fin);
// The notice, with its end of line: for an edit, two lines (the file, then
// motivo_de_dano); for a translation, one.
std::string aviso_dibujo_danado(const std::string& ruta, const vexo::LoadEnd& fin,
                                Rehuso rehuso = Rehuso::kNoSeModifica);

}  // namespace redtopo
