/*
 * Rebuilds each line that has crossings as one or more new records and deletes the old one. For
 * each line, the crossings go into a table, are sorted along the line and then merged into its
 * points. The resulting pieces are appended to the drawing. The end points of untouched lines and
 * of new pieces collect in one tree, which the free-end check reads once all lines are done. A
 * failed write skips that check.
 */
#include "particion.h"

#include <unistd.h>

#include <utility>

#include "extremos.h"
#include "fichero_red.h"
#include "geometria_red.h"
#include "redtopo/escritor_entidad.h"

namespace segmaru {

namespace {

bool menor(const CruceTabla& a, const CruceTabla& b) {
  if (a.segmento != b.segmento) return a.segmento < b.segmento;
  return a.distancia2 < b.distancia2;
}

// The line's new point lists: its points with the crossings inserted, cut
// after every crossing in split mode -1.
std::vector<std::vector<vexo::Point>> trozos(std::span<const vexo::Point> p, const std::vector<CruceTabla>& tabla,
                                              bool cortar) {
  std::vector<std::vector<vexo::Point>> salida;
  std::vector<vexo::Point> actual;
  std::size_t t = 0;
  for (std::size_t k = 0; k < p.size(); ++k) {
    actual.push_back(p[k]);
    // t only moves forward, so the table must already be in ascending segment order; an entry out
    // of order would hold back all those after it.
    for (; t < tabla.size() && tabla[t].segmento == static_cast<int32_t>(k); ++t) {
      const CruceTabla& c = tabla[t];
      // A crossing on the point just added gives no second vertex. Otherwise its height comes from
      // the segment p[k] to p[k + 1], which the last point does not have.
      if (k + 1 < p.size() && !(actual.back().x == c.x && actual.back().y == c.y)) {
        actual.push_back({c.x, c.y, altura_en(p[k], p[k + 1], c.x, c.y)});
      }
      if (cortar) {
        // The cut point ends one piece and starts the next: (0,0)-(10,0) cut at (4,0) gives
        // (0,0)-(4,0) and (4,0)-(10,0).
        const vexo::Point ultimo = actual.back();
        salida.push_back(std::move(actual));
        actual = {ultimo};
      }
    }
  }
  salida.push_back(std::move(actual));
  return salida;
}

}  // namespace

// Distances 9, 4, 1, 0 on one segment become 1, 0, 9, 4 at gap 2, then 0, 1, 4, 9 at gap 1.
void ordena_cruces(std::vector<CruceTabla>& tabla) {
  const std::size_t n = tabla.size();
  for (std::size_t salto = n / 2; salto > 0; salto /= 2) {
    bool cambio = true;
    while (cambio) {
      cambio = false;
      for (std::size_t i = 0; i + salto < n; ++i) {
        if (menor(tabla[i + salto], tabla[i])) {
          std::swap(tabla[i], tabla[i + salto]);
          cambio = true;
        }
      }
    }
  }
}

int32_t parte_lineas(Contexto& ctx, RedLineas& red) {
  ArbolExtremos arbol;
  bool bien = true;
  {
    FicheroRed fichero;
    if (!abre_dibujo_sin_cargar(fichero, ctx)) {
      red.libera();
      return kDibujoNoAbierto;
    }
    std::vector<CruceTabla> tabla;
    std::vector<redtopo::RegistroEscrito> escritos;
    for (std::size_t li = 0; li < red.lineas.size(); ++li) {
      const LineaRed& linea = red.lineas[li];
      const auto puntos = red.puntos_de(li);
      const auto cruces = red.cruces_de(li);
      if (cruces.empty()) {
        arbol.inserta(puntos.front(), linea.offset);
        arbol.inserta(puntos.back(), linea.offset);
        continue;
      }
      tabla.clear();
      for (const CruceLinea& c : cruces) {
        const vexo::Point& origen = puntos[static_cast<std::size_t>(c.segmento)];
        const int64_t dx = int64_t{c.x} - origen.x;
        const int64_t dy = int64_t{c.y} - origen.y;
        tabla.push_back({c.segmento, c.x, c.y, dx * dx + dy * dy});
      }
      ordena_cruces(tabla);

      // New records first; the old one is deleted only once all of them are
      // written.
      const off_t fin_anterior = ::lseek(fichero.fd(), 0, SEEK_END);
      escritos.clear();
      for (const auto& trozo : trozos(puntos, tabla, ctx.modo_particion == -1)) {
        if (redtopo::escribe_entidad(fichero.fd(), linea.cabecera, trozo, linea.enlaces, &escritos) ==
            redtopo::ResultadoEscritura::kFallo) {
          bien = false;
          break;
        }
      }
      if (!bien) {
        // Drops the pieces of this line already appended, which would otherwise lie over its live
        // old record. Lines split earlier stay split.
        if (fin_anterior >= 0 && ::ftruncate(fichero.fd(), fin_anterior) != 0) {
          // The failure is reported through the result.
        }
        break;
      }
      for (const redtopo::RegistroEscrito& r : escritos) {
        arbol.inserta(r.primero, r.offset);
        arbol.inserta(r.ultimo, r.offset);
      }
      fichero.borra_en(linea.offset);
    }
  }
  red.libera();
  if (!bien) return kEscrituraFallida;
  return comprueba_extremos(ctx, arbol) ? kCompletado : kDibujoNoAbierto;
}

}  // namespace segmaru
