#include "duplicadas.h"

#include <algorithm>
#include <vector>

#include "fichero_red.h"

namespace segmaru {

namespace {

// Lines: stored xmin, ymin, xmax. Texts: x, y, x of the insertion point.
struct ClaveDuplicada {
  int32_t v1 = 0;
  int32_t v2 = 0;
  int32_t v3 = 0;
  std::size_t registro = 0;  // index in file order
};

std::size_t puntos_comparados(const vexo::Record& r) {
  return r.header.kind == vexo::kKindText ? 1 : r.points.size();
}

// All points equal in order, or all equal with one of the two reversed.
bool misma_geometria(const vexo::Record& a, const vexo::Record& b, std::size_t n) {
  bool directo = true;
  bool inverso = true;
  for (std::size_t k = 0; k < n && (directo || inverso); ++k) {
    const vexo::Point& p = a.points[k];
    const vexo::Point& q = b.points[k];
    const vexo::Point& r = b.points[n - 1 - k];
    directo = directo && p.x == q.x && p.y == q.y;
    inverso = inverso && p.x == r.x && p.y == r.y;
  }
  return directo || inverso;
}

void marca_duplicada(Contexto& ctx, const vexo::Record& r, std::size_t n) {
  int32_t x = r.points[0].x;
  int32_t y = r.points[0].y;
  if (n >= 2) {
    const vexo::Point& a = r.points[n / 2 - 1];
    const vexo::Point& b = r.points[n / 2];
    x = static_cast<int32_t>((int64_t{a.x} + b.x) / 2);
    y = static_cast<int32_t>((int64_t{a.y} + b.y) / 2);
  }
  ctx.marca({x, y, 0, 0, 0, 0, kMarcaError3});
}

}  // namespace

bool busca_duplicadas(Contexto& ctx) {
  FicheroRed fichero;
  if (!abre_dibujo(fichero, ctx)) return false;
  std::vector<vexo::Record>& registros = fichero.registros();

  std::vector<ClaveDuplicada> claves;
  std::vector<int> posicion(registros.size(), 0);  // matching pattern entry
  for (std::size_t i = 0; i < registros.size(); ++i) {
    const vexo::Record& r = registros[i];
    if (r.header.status != vexo::kStatusLive) continue;
    if (r.header.kind != vexo::kKindLine && r.header.kind != vexo::kKindText) continue;
    const redtopo::Coincidencia c = ctx.coincide(r);
    if (!c) continue;
    posicion[i] = c.posicion;
    if (r.header.kind == vexo::kKindLine) {
      const vexo::Extents& e = r.header.extents;
      claves.push_back({e.min_x, e.min_y, e.max_x, i});
    } else {
      claves.push_back({r.points[0].x, r.points[0].y, r.points[0].x, i});
    }
  }
  // Ascending second value, file order among equals.
  std::stable_sort(claves.begin(), claves.end(),
                   [](const ClaveDuplicada& a, const ClaveDuplicada& b) { return a.v2 < b.v2; });

  // For each key, the later keys of equal second value with equal first and
  // third values: the same (v2, v1, v3) group, in the same order.
  std::vector<std::size_t> grupo(claves.size());
  for (std::size_t i = 0; i < grupo.size(); ++i) grupo[i] = i;
  std::sort(grupo.begin(), grupo.end(), [&](std::size_t a, std::size_t b) {
    const ClaveDuplicada& ka = claves[a];
    const ClaveDuplicada& kb = claves[b];
    if (ka.v2 != kb.v2) return ka.v2 < kb.v2;
    if (ka.v1 != kb.v1) return ka.v1 < kb.v1;
    if (ka.v3 != kb.v3) return ka.v3 < kb.v3;
    return a < b;
  });
  std::vector<std::size_t> siguiente(claves.size(), claves.size());  // next key of the same group
  for (std::size_t k = 0; k + 1 < grupo.size(); ++k) {
    const ClaveDuplicada& a = claves[grupo[k]];
    const ClaveDuplicada& b = claves[grupo[k + 1]];
    if (a.v1 == b.v1 && a.v2 == b.v2 && a.v3 == b.v3) siguiente[grupo[k]] = grupo[k + 1];
  }

  for (std::size_t i = 0; i < claves.size(); ++i) {
    for (std::size_t j = siguiente[i]; j < claves.size(); j = siguiente[j]) {
      vexo::Record& ri = registros[claves[i].registro];
      vexo::Record& rj = registros[claves[j].registro];
      if (ri.header.status != vexo::kStatusLive) break;
      if (rj.header.status != vexo::kStatusLive || rj.header.kind != ri.header.kind) continue;
      const std::size_t n = puntos_comparados(ri);
      if (puntos_comparados(rj) != n || !misma_geometria(ri, rj, n)) continue;
      if (ctx.duplicadas > 0) {
        marca_duplicada(ctx, ri, n);
        break;
      }
      if (posicion[claves[i].registro] > posicion[claves[j].registro]) {
        fichero.borra(ri);
      } else {
        fichero.borra(rj);
      }
    }
  }
  return true;
}

}  // namespace segmaru
