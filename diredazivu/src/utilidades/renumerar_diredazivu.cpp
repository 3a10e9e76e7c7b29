// RenumerarDiredazivu: centroid texts of a code numbered in file order.
#include "utilidades/edicion_dibujo.h"
#include "utilidades/utilidades.h"
#include "vfs/numbers.h"

int32_t RenumerarDiredazivu(const char* ruta, int32_t codigo, int32_t primero) {
  return protege(2, [&]() -> int32_t {
    CFicheroVexo fichero;
    if (ruta == nullptr || !abre_para_editar(fichero, ruta)) return 2;
    // Held in 64 bits so that counting past INT32_MAX does not overflow: from 2147483647 the next
    // text is 2147483648.
    int64_t numero = primero;
    for (auto& e : fichero.entidades) {
      if (!e->Viva() || e->Tipo() != vexo::kKindText || !e->TieneCodigo(codigo)) continue;
      e->PonTexto(vfs::cformat("%lld", static_cast<long long>(numero++)));
      // Only kFallo ends the pass; after any other result the loop goes on, with the number
      // already spent.
      if (guarda_reemplazando(*e, fichero.descriptor) == Guardado::kFallo) return kDibujoNoEscrito;
    }
    return 0;
  });
}
