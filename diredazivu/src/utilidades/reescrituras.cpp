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
      if (guarda_en_sitio(*e, fichero) == Guardado::kFallo) return kDibujoNoEscrito;
    }
    return fichero.Vuelca() ? 0 : kDibujoNoEscrito;
  });
}

int32_t OrdenarAtrVexo(const char* ruta) {
  return protege(99, [&]() -> int32_t {
    CFicheroVexo fichero;
    if (ruta == nullptr || !abre_para_editar(fichero, ruta)) return 99;
    for (auto& e : fichero.entidades) {
      if (!e->Viva()) continue;
      const std::vector<CEnlace> enlaces = e->enlaces;
      const vexo::Header cabecera = e->cabecera;
      const PuntosVexo puntos = e->puntos;
      e->OrdenaEnlaces();
      e->Actualiza(false);
      // Every live entity is rewritten with sorted links and recomputed
      // extents, in place only: a text whose trimmed text needs other slots
      // stays as stored. One whose record would come out the same is left.
      if (e->enlaces == enlaces && e->cabecera == cabecera && e->puntos == puntos) continue;
      if (clasifica_grabacion(fichero.Graba(*e)) == Guardado::kFallo) return kDibujoNoEscrito;
    }
    return fichero.Vuelca() ? 0 : kDibujoNoEscrito;
  });
}
