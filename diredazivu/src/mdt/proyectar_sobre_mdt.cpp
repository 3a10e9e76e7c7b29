// ProyectarSobreMDT: entities take their heights from a terrain model.
#include "mdt/lector_mdt.h"
#include "mdt/mdt.h"
#include "texto/texto_entrada.h"
#include "utilidades/edicion_dibujo.h"

namespace {

// Loads drawing, model and code list in that order, so the first one that fails decides the
// status, and only then changes heights, rewriting one entity at a time.
int32_t proyecta(const char* ruta_dibujo, const char* ruta_lista, const char* ruta_modelo) {
  CFicheroVexo dibujo;
  if (ruta_dibujo == nullptr || !abre_para_editar(dibujo, ruta_dibujo)) return 2;
  ModeloMdt modelo;
  if (ruta_modelo == nullptr || !lee_mdt(modelo, ruta_modelo)) return 3;
  std::vector<int32_t> codigos;
  if (ruta_lista == nullptr || lee_lista_codigos(ruta_lista, codigos) != 0) return 97;
  for (auto& e : dibujo.entidades) {
    if (!e->Viva() || e->puntos.empty() || e->BuscaCodigoEnLista(codigos) < 0) continue;
    // A text's further points hold its characters.
    const std::size_t n = e->Tipo() == vexo::kKindLine ? e->puntos.size() : 1;
    // The result can be ignored: a point that no triangle holds is left untouched, and mode 0
    // changes only z. Each search starts at the last triangle found, which suits consecutive
    // points of a line.
    for (std::size_t k = 0; k < n; ++k) busca_triangulo(modelo, e->puntos[k], 0);
    // Reached even when no point of the entity fell inside the model.
    if (clasifica_grabacion(dibujo.Graba(*e)) == Guardado::kFallo) return kDibujoNoEscrito;
  }
  return dibujo.Vuelca() ? 0 : kDibujoNoEscrito;
}

}  // namespace

int32_t ProyectarSobreMDT(const char* dibujo, const char* lista, const char* modelo) {
  return protege(2, [&] { return proyecta(dibujo, lista, modelo); });
}
