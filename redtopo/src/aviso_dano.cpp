/*
 * Turns the state in which a drawing's reading ended into Spanish message text.
 * aviso_dibujo_danado names the file and what was refused, then appends the byte and cause that
 * motivo_de_dano picks out of the same LoadEnd.
 */
#include "redtopo/aviso_dano.h"

namespace redtopo {

std::string motivo_de_dano(const vexo::LoadEnd& fin) {
  const auto en = [](std::size_t byte, const char* motivo) {
    return "La lectura del dibujo se detuvo en el byte " + std::to_string(byte) + ": " + motivo;
  };
  // The tests run in order and the first that holds gives the text, so a read error hides a cut
  // found in the same reading.
  if (fin.read_error) return en(fin.offset, "error de lectura del fichero");
  // The literal is split before the final a because a hex escape would swallow that letter as one
  // more digit.
  if (fin.changed) return en(fin.offset, "el fichero cambi\xc3\xb3 mientras se le\xc3\xad" "a");
  if (fin.cut == vexo::CutIn::kHeader) return en(fin.offset, "el fichero termina dentro de la cabecera de un registro");
  if (fin.cut != vexo::CutIn::kNone) {
    return en(fin.cut_offset, "el fichero termina dentro del registro que empieza en ese byte");
  }
  switch (fin.result) {
    case vexo::kNoPoints: return en(fin.offset, "registro sin puntos");
    case vexo::kTooManyPoints: return en(fin.offset, "registro de m\xc3\xa1s de 15000 puntos");
    case vexo::kBadKind: return en(fin.offset, "tipo de registro no v\xc3\xa1lido");
    case vexo::kBadStatus: return en(fin.offset, "estado de registro no v\xc3\xa1lido");
    default: return en(fin.offset, "el resto del fichero no se puede leer como registros");
  }
}

std::string aviso_dibujo_danado(const std::string& ruta, const vexo::LoadEnd& fin, Rehuso rehuso) {
  const std::string fichero = "ERROR: El fichero " + ruta + " est\xc3\xa1 da\xc3\xb1" "ado y no se ";
  if (rehuso == Rehuso::kNoSeTraduce) {
    return fichero + "traduce (" + std::to_string(fin.size) + " bytes). " + motivo_de_dano(fin) + "\n";
  }
  return fichero + "modifica\n" + motivo_de_dano(fin) + "\n";
}

}  // namespace redtopo
