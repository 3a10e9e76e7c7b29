// OrdenarFicheroVexo: the drawing rewritten compacted, grouped by kind.
#include <algorithm>
#include <vector>

#include "utilidades/avisos.h"
#include "utilidades/edicion_dibujo.h"
#include "utilidades/utilidades.h"
#include "vexo/pasada_bruta.h"
#include "vfs/atomic_file.h"

namespace {

enum class Grupo { kLineas, kTextos, kPuntos, kNinguno };

Grupo grupo_de(const vexo::Header& h) {
  if (h.status != vexo::kStatusLive) return Grupo::kNinguno;
  if (h.kind == vexo::kKindText) return Grupo::kTextos;
  if (h.kind != vexo::kKindLine) return Grupo::kNinguno;
  return h.point_count > 1 ? Grupo::kLineas : Grupo::kPuntos;
}

int32_t ordena(char* ruta_dada) {
  const std::string ruta = pon_extension_argumento(ruta_dada, ".bin");
  // Read-only: the drawing is replaced whole, never written into, so a
  // drawing the caller may not write is refused by the new file (3) as for
  // any other caller. It is held under the editors' lock until the new file
  // has its name: an edit running beside the sort would go into the file
  // the sort replaces and be lost, so one in progress refuses the sort (2).
  AvisosEnConsola consola;
  PasadaBruta pasada;
  pasada.AvisaEn(&consola.avisos);
  if (abre_pasada_para_editar(pasada, ruta, vfs::Access::ReadExclusive) != PasadaBruta::Apertura::kAbierta) return 2;

  // The new file is written beside the drawing and takes its name only once
  // it is complete; on any failure the drawing stays as it was.
  vfs::AtomicFile nuevo(ruta, &consola.carpetas);
  if (!nuevo.ok()) return 3;
  constexpr std::size_t kBloque = std::size_t{4} << 20;
  // The block, or the drawing's own size when smaller: a small drawing is
  // sorted without taking megabytes.
  std::size_t total = 0;
  for (std::size_t i = 0; i < pasada.NumRegistros(); ++i) total += pasada.Bytes(i).size();
  std::vector<unsigned char> bytes;
  bytes.reserve(std::min(kBloque, total));
  bool escrito = true;
  for (const Grupo grupo : {Grupo::kLineas, Grupo::kTextos, Grupo::kPuntos}) {
    for (std::size_t i = 0; i < pasada.NumRegistros(); ++i) {
      if (grupo_de(pasada.Cabecera(i)) != grupo) continue;
      const auto registro = pasada.Bytes(i);
      bytes.insert(bytes.end(), registro.begin(), registro.end());
      if (bytes.size() >= kBloque) {
        escrito = escrito && nuevo.write(bytes.data(), bytes.size());
        bytes.clear();
      }
    }
  }
  escrito = escrito && nuevo.write(bytes.data(), bytes.size());
  return escrito && nuevo.commit() ? 0 : 3;
}

}  // namespace

int32_t OrdenarFicheroVexo(char* ruta) {
  return protege(2, 1, [&] { return ordena(ruta); });
}
