// CambiarFecha and OrdenarAtrVexo: every matching record rewritten in place.
#include <cstdlib>
#include <vector>

#include "utilidades/edicion_dibujo.h"
#include "utilidades/utilidades.h"
#include "vexo/reloj_vexo.h"

int32_t CambiarFecha(const char* ruta) {
  return protege(99, [&]() -> int32_t {
    CFicheroVexo fichero;
    if (ruta == nullptr || !abre_para_editar(fichero, ruta)) return 99;
    const int32_t hoy = fecha_vexo(ahora_vexo());
    for (auto& e : fichero.entidades) {
      if (!e->Viva() || e->Tipo() != vexo::kKindLine) continue;
      int32_t* palabras = e->cabecera.words;
      // Differences of the encoded numbers: 15 March against 15 April is 100.
      if (std::llabs(int64_t{palabras[vexo::kWordDate]} - hoy) <= 100) continue;
      palabras[vexo::kWordDate] = hoy;
      palabras[vexo::kWordTime] = 0;
      if (guarda_en_sitio(*e, fichero.descriptor) == Guardado::kFallo) return kDibujoNoEscrito;
    }
    return 0;
  });
}

int32_t OrdenarAtrVexo(const char* ruta) {
  return protege(99, [&]() -> int32_t {
    CFicheroVexo fichero;
    if (ruta == nullptr || !abre_para_editar(fichero, ruta)) return 99;
    std::vector<unsigned char> antes, despues;
    for (auto& e : fichero.entidades) {
      if (!e->Viva()) continue;
      antes.clear();
      despues.clear();
      vexo::encode_record(e->cabecera, e->puntos, e->enlaces, antes);
      e->OrdenaEnlaces();
      e->Actualiza(false);
      vexo::encode_record(e->cabecera, e->puntos, e->enlaces, despues);
      // A record that the rewrite would give its own bytes back is left as
      // it lies: most records hold their links in order already.
      if (despues == antes) continue;
      if (guarda_en_sitio(*e, fichero.descriptor) == Guardado::kFallo) return kDibujoNoEscrito;
    }
    return 0;
  });
}
