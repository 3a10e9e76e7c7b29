// BorrarAtrxCod and BorrarAtrACod: links removed by code.
#include "cambios/cambios.h"
#include "cambios/tabla_cambios.h"
#include "texto/texto_entrada.h"
#include "utilidades/edicion_dibujo.h"

namespace {

constexpr int32_t kListaNoAbierta = 1;
constexpr int32_t kDibujoNoAbierto = 98;

}  // namespace

int32_t BorrarAtrxCod(const char* dibujo, const char* lista) {
  return protege(kDibujoNoAbierto, [&]() -> int32_t {
    CFicheroVexo fichero;
    // The drawing is opened before the list is read, so when both are bad the caller gets 98, not
    // 1.
    if (dibujo == nullptr || !abre_para_editar(fichero, dibujo)) return kDibujoNoAbierto;
    std::vector<int32_t> codigos;
    if (lee_lista_codigos(lista, codigos) != 0) return kListaNoAbierta;
    for (auto& e : fichero.entidades) {
      if (!e->Viva() || e->BuscaCodigoEnLista(codigos) < 0) continue;
      // Attribute links and secondary codes alike go.
      e->cabecera.link_count = 0;
      // Cleared together with the count above, so that the header and the vector agree when the
      // entity is stored.
      e->enlaces.clear();
      if (guarda_reemplazando(*e, fichero) == Guardado::kFallo) return kDibujoNoEscrito;
    }
    return fichero.Vuelca() ? 0 : kDibujoNoEscrito;
  });
}

int32_t BorrarAtrACod(const char* dibujo, const int32_t* codigo_dado) {
  return protege(kDibujoNoAbierto, [&]() -> int32_t {
    CFicheroVexo fichero;
    if (dibujo == nullptr || codigo_dado == nullptr || !abre_para_editar(fichero, dibujo)) {
      return kDibujoNoAbierto;
    }
    const int32_t codigo = *codigo_dado;
    for (auto& e : fichero.entidades) {
      if (!e->Viva()) continue;
      // The codes are edited as a copied list of rows, and the entity is stored from that list
      // only if a row matched.
      std::vector<CFilaCodigo> filas;
      e->DameCodigos(filas);
      bool coincide = false;
      for (CFilaCodigo& f : filas) {
        if (vexo::code_number(f.codigo) != codigo) continue;
        f.mslink = 0;
        // Table 1 marks a row that is a code alone, so it stays; a row with another table loses
        // table and key alike. With code 100, a secondary row of table 7 and key 55 becomes table
        // 0, key 0, while a main row with the same link ends as table 1, key 0.
        if (f.tabla != 1) f.tabla = 0;
        coincide = true;
      }
      // Past this point at least one row matched, so filas[0] exists.
      if (!coincide) continue;
      // Row 0 stays the main code; only its attribute link goes.
      if (filas[0].tabla == 0) filas[0].tabla = 1;
      if (guarda_con_codigos(*e, fichero, filas) == Guardado::kFallo) {
        return kDibujoNoEscrito;
      }
    }
    return fichero.Vuelca() ? 0 : kDibujoNoEscrito;
  });
}
