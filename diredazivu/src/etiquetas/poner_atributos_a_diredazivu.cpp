// PonerAtributosADiredazivu: centroid texts linked to the row their text
// names, in the table of their code.
#include <unordered_map>

#include "cambios/tabla_cambios.h"
#include "etiquetas/enlace_de_tabla.h"
#include "etiquetas/etiquetas.h"
#include "utilidades/edicion_dibujo.h"
#include "vexo/pasada_bruta.h"
#include "vfs/numbers.h"

namespace {

// The key a centroid text names: the number it begins with, after a leading
// "DD" when it has one.
int32_t clave_del_texto(const std::string& texto) {
  const bool dd = texto.size() >= 2 && texto[0] == 'D' && texto[1] == 'D';
  return vfs::c_atoi(texto.c_str() + (dd ? 2 : 0));
}

}  // namespace

int32_t PonerAtributosADiredazivu(const char* dibujo, const char* tabla) {
  constexpr int32_t kTablaNoAbierta = 1;
  constexpr int32_t kNoAbierto = 2;
  return protege(kNoAbierto, [&]() -> int32_t {
    std::vector<FilaNumerica> filas;
    if (!lee_tabla_numerica(tabla, 2, filas)) return kTablaNoAbierta;
    std::unordered_map<int32_t, int32_t> tabla_de_codigo;  // the first row of a code wins
    for (const FilaNumerica& f : filas) {
      if (f[0] != 0) tabla_de_codigo.try_emplace(f[0], f[1]);
    }

    PasadaBruta pasada;
    if (abre_pasada_para_editar(pasada, texto_argumento(dibujo)) != PasadaBruta::Apertura::kAbierta) {
      return kNoAbierto;
    }
    vexo::Record r;
    for (std::size_t i = 0; i < pasada.NumRegistros(); ++i) {
      const vexo::Header h = pasada.Cabecera(i);
      if (h.kind != vexo::kKindText || h.status != vexo::kStatusLive) continue;
      pasada.Lee(i, r);
      const int32_t clave = clave_del_texto(vexo::text_of(r.points));
      if (clave == 0) continue;
      auto fila = tabla_de_codigo.find(vexo::code_number(r.header));
      if (fila == tabla_de_codigo.end()) continue;
      if (pon_enlace_de_tabla(r, fila->second, clave) != EnlaceDeTabla::kPuesto) continue;
      if (!pasada.Reemplaza(r.offset, r)) return kDibujoNoEscrito;
    }
    return pasada.Cierra() ? 0 : kDibujoNoEscrito;
  });
}
