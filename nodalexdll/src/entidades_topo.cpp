/*
 * Opens a drawing and gathers from it the lines and texts that a pattern list picks, as input for
 * building polygons. abre_dibujo must succeed first, since lee_entidades goes on with the reader
 * it leaves loaded. Points of the accepted lines go into one shared array, and the line table
 * refers to them by index and count.
 */
#include "entidades_topo.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "escritor_errores.h"
#include "redtopo/aviso_dano.h"
#include "redtopo/lector_registros.h"

namespace nodalex {

const LineaTopo* TablaLineas::busca(int32_t id) const {
  // Relies on the ids ascending, which lee_entidades gives by appending in file order. An id that
  // falls between two entries lands on the larger one, so equality is checked before returning it.
  auto it = std::lower_bound(lineas.begin(), lineas.end(), id,
                             [](const LineaTopo& l, int32_t v) { return l.id < v; });
  return it != lineas.end() && it->id == id ? &*it : nullptr;
}

bool abre_dibujo(const std::string& ruta, redtopo::LectorRegistros& lector) {
  const bool abierto = lector.abre(ruta);
  // The tool's log is the console.
  for (const std::string& linea : lector.avisos().take()) std::fputs(linea.c_str(), stdout);
  std::fflush(stdout);
  if (abierto) return true;
  // Part of a drawing builds no topology of it: refused as not opened, the
  // notice on the console.
  if (lector.danado()) {
    std::fputs(redtopo::aviso_dibujo_danado(ruta, lector.fin()).c_str(), stdout);
    std::fflush(stdout);
  }
  return false;
}

int lee_entidades(redtopo::LectorRegistros& lector, const redtopo::ListaPatrones& patrones,
                  EscritorErrores& errores, int32_t medio_lado, EntradaTopo& entrada) {
  entrada = EntradaTopo{};
  bool linea_corta = false;
  vexo::Record r;
  while (lector.siguiente(r)) {
    // Entities are named by offset + 1 in a signed 32-bit field.
    if (r.offset >= static_cast<std::size_t>(INT32_MAX)) break;
    if (r.header.status != vexo::kStatusLive) continue;
    if (r.header.kind != vexo::kKindLine && r.header.kind != vexo::kKindText) continue;
    const redtopo::Coincidencia c =
        patrones.busca(r.header, r.links, redtopo::EnlacesQueCuentan::kTablaPositiva);
    if (!c) continue;
    const int32_t id = static_cast<int32_t>(r.offset + 1);
    if (r.header.kind == vexo::kKindLine) {
      // Reading goes on after a short line, so one run marks them all; the result code waits until
      // the end.
      if (r.points.size() < 2) {
        errores.marca_errcen(r.points.front(), medio_lado);
        linea_corta = true;
      }
      LineaTopo l;
      l.id = id;
      // Taken before the insert, so it is the index of this line's first point: lines of 3 and 2
      // points get 0 and 3. An index stays good when the array reallocates.
      l.primero = static_cast<uint32_t>(entrada.lineas.puntos.size());
      l.num_puntos = static_cast<uint32_t>(r.points.size());
      l.clase = static_cast<int16_t>(c.clase());
      entrada.lineas.puntos.insert(entrada.lineas.puntos.end(), r.points.begin(), r.points.end());
      entrada.lineas.lineas.push_back(l);
    } else {
      entrada.centroides.push_back(CentroideTopo{id, r.points.front()});
    }
  }
  entrada.datos = lector.suelta_datos();
  if (entrada.lineas.lineas.empty()) return kSinLineas;
  if (linea_corta) return kLineaDeUnPunto;
  return kLecturaBien;
}

}  // namespace nodalex
