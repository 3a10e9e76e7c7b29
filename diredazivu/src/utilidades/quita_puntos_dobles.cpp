// QuitaPuntosDobles: repeated vertices of the lines of some codes.
#include <unordered_set>

#include "utilidades/edicion_dibujo.h"
#include "utilidades/utilidades.h"

namespace {

// Drops every point whose x and y repeat those of the last point kept (z is
// not compared); the number dropped.
int32_t quita_repetidos(PuntosVexo& puntos) {
  if (puntos.empty()) return 0;
  std::size_t kept = 1;
  for (std::size_t i = 1; i < puntos.size(); ++i) {
    const vexo::Point& ultimo = puntos[kept - 1];
    if (puntos[i].x == ultimo.x && puntos[i].y == ultimo.y) continue;
    puntos[kept++] = puntos[i];
  }
  const auto quitados = static_cast<int32_t>(puntos.size() - kept);
  puntos.resize(kept);
  return quitados;
}

}  // namespace

int32_t QuitaPuntosDobles(const char* ruta, const int32_t* codigos, uint32_t num_codigos) {
  constexpr int32_t kNoAbierto = -2;
  constexpr int32_t kNoEscrito = -3;
  return protege(kNoAbierto, [&]() -> int32_t {
    CFicheroVexo fichero;
    if (ruta == nullptr || !abre_para_editar(fichero, ruta)) return kNoAbierto;
    std::unordered_set<int32_t> lista;
    if (codigos != nullptr) lista.insert(codigos, codigos + num_codigos);
    int32_t cuenta = 0;
    for (auto& e : fichero.entidades) {
      if (!e->Viva() || e->Tipo() != vexo::kKindLine) continue;
      if (!lista.contains(vexo::code_number(e->cabecera))) continue;
      if (e->NumPuntos() < 2) {
        const Guardado g = clasifica_grabacion(e->Borra(fichero.descriptor));
        if (g == Guardado::kFallo) return kNoEscrito;
        if (g == Guardado::kHecho) ++cuenta;
        continue;
      }
      const int32_t quitados = quita_repetidos(e->puntos);
      if (quitados == 0) continue;
      if (e->puntos.size() < 2) {
        // All its points share x and y: no line is left, so it is deleted
        // now, counted as its dropped points and the line.
        const Guardado g = clasifica_grabacion(e->Borra(fichero.descriptor));
        if (g == Guardado::kFallo) return kNoEscrito;
        if (g == Guardado::kHecho) cuenta += quitados + 1;
        continue;
      }
      e->cabecera.point_count = static_cast<uint16_t>(e->puntos.size());
      const Guardado g = guarda_reemplazando(*e, fichero.descriptor);
      if (g == Guardado::kFallo) return kNoEscrito;
      if (g == Guardado::kHecho) cuenta += quitados;
    }
    return cuenta;
  });
}
