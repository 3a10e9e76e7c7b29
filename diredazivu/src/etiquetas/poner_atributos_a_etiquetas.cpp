// PonerAtributosAEtiquetas: label texts linked to the attribute row of
// their label value.
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "etiquetas/enlace_de_tabla.h"
#include "etiquetas/etiquetas.h"
#include "etiquetas/informe_errores.h"
#include "utilidades/edicion_dibujo.h"
#include "vexo/pasada_bruta.h"
#include "vfs/codepage.h"

// Builds a map from label text to key, then goes over the records once: a live text of a listed
// code gets its link when the map has its text, and an error entry when not. The outputs are
// created before the drawing is opened, so a refused report leaves the drawing untouched.
int32_t PonerAtributosAEtiquetas(const char* dibujo, const int32_t* codigos, int32_t num_codigos,
                                 const FilaEtiqueta* filas, int32_t num_filas, int32_t tabla,
                                 const char* informe) {
  constexpr int32_t kNoAbierto = 2;
  return protege(kNoAbierto, [&]() -> int32_t {
    const std::string ruta = texto_argumento(dibujo);
    const std::string ruta_informe = texto_argumento(informe);
    // A null array counts as empty, so the loops and the set below do not read through it.
    if (codigos == nullptr) num_codigos = 0;
    if (filas == nullptr) num_filas = 0;

    InformeErrores errores;
    if (!errores.CreaDibujoErrores(ruta_informe, ruta) || !errores.CreaInforme(ruta_informe, ruta)) {
      return kNoAbierto;
    }
    errores.Escribe("FICHERO DE ERRORES  TEXTOS QUE NO SE ENCONTRARON EN LA TABLA %d\n", tabla);
    errores.Escribe("N=%d\n", num_codigos);
    for (int32_t i = 0; i < num_codigos; ++i) errores.Escribe("%d\n", codigos[i]);
    errores.Escribe("N=%d sizeof=%d\n", num_filas, static_cast<int>(sizeof(FilaEtiqueta)));
    std::unordered_map<std::string, int32_t> clave_de_texto;  // the first row of a text wins
    for (int32_t i = 0; i < num_filas; ++i) {
      const FilaEtiqueta& f = filas[i];
      // A text that fills all 64 bytes has no terminator; strnlen stops at the field's end.
      const std::string texto(f.texto, strnlen(f.texto, sizeof f.texto));
      errores.Escribe("%d <%s>\n", f.clave, vfs::cp1252_to_utf8(texto).c_str());
      // Keyed by the unconverted bytes, since the drawing's texts are looked up unconverted too.
      // Rows 7 <A1> and 9 <A1> leave A1 with key 7.
      clave_de_texto.try_emplace(texto, f.clave);
    }

    PasadaBruta pasada;
    const PasadaBruta::Apertura apertura = abre_pasada_para_editar(pasada, ruta);
    if (apertura != PasadaBruta::Apertura::kAbierta) {
      if (apertura == PasadaBruta::Apertura::kDanada) errores.Escribe("%s", aviso_dibujo_danado(ruta, pasada.FinDeCarga()).c_str());
      errores.Cierra();
      return kNoAbierto;
    }
    // A negative count would put the end before the start; max makes the range empty.
    const std::unordered_set<int32_t> etiquetas(codigos, codigos + std::max(num_codigos, 0));
    vexo::Record r;
    for (std::size_t i = 0; i < pasada.NumRegistros(); ++i) {
      const vexo::Header h = pasada.Cabecera(i);
      if (h.kind != vexo::kKindText || h.status != vexo::kStatusLive) continue;
      if (!etiquetas.contains(vexo::code_number(h))) continue;
      pasada.Lee(i, r);
      const std::string texto = vexo::text_of(r.points);
      auto fila = clave_de_texto.find(texto);
      if (fila == clave_de_texto.end()) {
        errores.ErrorDeTexto(r.header, r.points.at(0), texto);
        continue;
      }
      // Each continue here moves on to the next record; only the break reaches the write, so an
      // unchanged record is not rewritten.
      switch (pon_enlace_de_tabla(r, tabla, fila->second)) {
        case EnlaceDeTabla::kYaEstaba: continue;
        case EnlaceDeTabla::kSinSitio:
          errores.ErrorDeTexto(r.header, r.points.at(0), texto, "(ya tiene 255 enlaces)");
          continue;
        case EnlaceDeTabla::kPuesto: break;
      }
      if (!pasada.Reemplaza(r.offset, r)) {
        errores.Cierra();
        return kDibujoNoEscrito;
      }
    }
    // The drawing is closed before the report, but a report failure decides the result: 2 even
    // when the drawing closed well.
    const bool cerrado = pasada.Cierra();
    if (!errores.Cierra()) return kNoAbierto;
    return cerrado ? 0 : kDibujoNoEscrito;
  });
}
