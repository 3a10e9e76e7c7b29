/*
 * Loads the listed lines of the drawing into RedLineas and fills in where they cross. carga_lineas
 * has to run first, because its list order gives the line numbers that the search sorts by.
 * Buscador collects hits in whatever order the sweep and the spike pass deliver them, entering
 * each hit once per side with a sort key. busca_cruces then sorts them and cuts the single array
 * into one range per line.
 */
#include "cruces.h"

#include <algorithm>
#include <numeric>

#include "fichero_red.h"
#include "geometria_red.h"
#include "geored/barrido.h"

namespace segmaru {

namespace {

// The end spikes of a line come after its own halving search.
constexpr uint64_t kOrdenPicos = uint64_t{1} << 40;

// A crossing found, with the place it takes in its line's list: the crossing
// lists fill as the search goes through the list line by line (i), against
// itself first (j = -1) and then against each later line (j), each pair in
// halving order (orden).
struct CruceOrdenado {
  uint32_t linea = 0;
  uint32_t i = 0;
  int64_t j = 0;
  uint64_t orden = 0;
  CruceLinea cruce;
};

bool antes(const CruceOrdenado& a, const CruceOrdenado& b) {
  if (a.linea != b.linea) return a.linea < b.linea;
  if (a.i != b.i) return a.i < b.i;
  if (a.j != b.j) return a.j < b.j;
  return a.orden < b.orden;
}

class Buscador {
 public:
  Buscador(const Contexto& ctx, const RedLineas& red) : red_(red), en_particion_(ctx.parte()) {}

  std::vector<CruceOrdenado> busca() {
    std::vector<geored::LineaBarrido> lineas;
    lineas.reserve(red_.lineas.size());
    for (std::size_t i = 0; i < red_.lineas.size(); ++i) {
      const LineaRed& l = red_.lineas[i];
      lineas.push_back({red_.puntos_de(i), l.xmin, l.ymin, l.xmax, l.ymax});
    }
    geored::busca_pares(lineas, [this](const geored::ParSegmentos& p) {
      prueba(p.linea_l, p.a, p.linea_c, p.c, p.propio);
    });
    picos();
    return std::move(cruces_);
  }

 private:
  void prueba(uint32_t li, int32_t a, uint32_t ci, int32_t c, bool propio) {
    const auto p = red_.puntos_de(li);
    const auto q = red_.puntos_de(ci);
    const int32_t ultimo_p = static_cast<int32_t>(p.size()) - 1;
    const int32_t ultimo_q = static_cast<int32_t>(q.size()) - 1;
    PuntoXY x;
    if (!corte_segmentos(p.data(), a, ultimo_p, q.data(), c, ultimo_q, propio, en_particion_, x)) return;
    const int32_t zp = altura_en(p[a], p[a + 1], x.x, x.y);
    const int32_t zq = altura_en(q[c], q[c + 1], x.x, x.y);
    // The shift frees the lowest bit to tell the two entries of one hit apart. When a line crosses
    // itself both go into the same list with equal i and j, and without that bit std::sort could
    // leave them in either order.
    const uint64_t orden = geored::orden_halving(ultimo_p, a, ultimo_q, c) << 1;
    const int64_t j = propio ? -1 : int64_t{ci};
    cruces_.push_back({li, li, j, orden, {a, x.x, x.y, zp, zq}});
    cruces_.push_back({ci, li, j, orden | 1u, {c, x.x, x.y, zq, zp}});
  }

  // A line that goes out and straight back at its start or at its end.
  void picos() {
    for (uint32_t li = 0; li < red_.lineas.size(); ++li) {
      const auto p = red_.puntos_de(li);
      const std::size_t n = p.size();
      if (n <= 2) continue;
      if (mismo_xy(p[2], p[0])) {
        // The spike is placed on segment 1, whose end p[2] falls on p[0]. Both entries share
        // segment and point; only the two heights are swapped.
        const CruceLinea c{1, p[0].x, p[0].y, p[2].z, p[0].z};
        cruces_.push_back({li, li, -1, kOrdenPicos, c});
        cruces_.push_back({li, li, -1, kOrdenPicos + 1, {1, c.x, c.y, c.z_otra, c.z_propia}});
      }
      // With three points this would be the same pair as the test above, so n > 3 keeps it from
      // being entered twice. For n = 5, s is 1: segment 1 ends at p[2], the point p[4] returns to.
      if (n > 3 && mismo_xy(p[n - 1], p[n - 3])) {
        const int32_t s = static_cast<int32_t>(n) - 4;
        const CruceLinea c{s, p[n - 3].x, p[n - 3].y, p[n - 3].z, p[n - 1].z};
        cruces_.push_back({li, li, -1, kOrdenPicos + 2, c});
        cruces_.push_back({li, li, -1, kOrdenPicos + 3, {s, c.x, c.y, c.z_otra, c.z_propia}});
      }
    }
  }

  const RedLineas& red_;
  const bool en_particion_;
  std::vector<CruceOrdenado> cruces_;
};

}  // namespace

bool carga_lineas(const Contexto& ctx, RedLineas& red) {
  red.libera();
  FicheroRed fichero;
  if (!abre_dibujo(fichero, ctx)) return false;
  std::vector<vexo::Record>& registros = fichero.registros();
  std::vector<std::size_t> elegidos;
  for (std::size_t i = 0; i < registros.size(); ++i) {
    if (es_linea_viva(registros[i]) && ctx.coincide(registros[i])) elegidos.push_back(i);
  }
  // Ascending stored ymin; equal ymin in reverse file order.
  std::sort(elegidos.begin(), elegidos.end(), [&](std::size_t a, std::size_t b) {
    const int32_t ya = registros[a].header.extents.min_y;
    const int32_t yb = registros[b].header.extents.min_y;
    if (ya != yb) return ya < yb;
    return a > b;
  });
  std::size_t total = 0;
  for (std::size_t i : elegidos) total += registros[i].points.size();
  red.puntos.reserve(total);
  red.lineas.reserve(elegidos.size());
  for (std::size_t i : elegidos) {
    vexo::Record& r = registros[i];
    LineaRed l;
    l.offset = static_cast<int64_t>(r.offset);
    l.xmin = r.header.extents.min_x;
    l.ymin = r.header.extents.min_y;
    l.xmax = r.header.extents.max_x;
    l.ymax = r.header.extents.max_y;
    l.primer_punto = red.puntos.size();
    l.num_puntos = r.points.size();
    l.cabecera = r.header;
    // The links are moved out of the loaded record, so coincide cannot be asked about it after
    // this point.
    l.enlaces = std::move(r.links);
    red.puntos.insert(red.puntos.end(), r.points.begin(), r.points.end());
    red.lineas.push_back(std::move(l));
  }
  return true;
}

void busca_cruces(const Contexto& ctx, RedLineas& red) {
  std::vector<CruceOrdenado> encontrados = Buscador(ctx, red).busca();
  std::sort(encontrados.begin(), encontrados.end(), antes);
  red.cruces.clear();
  red.cruces.reserve(encontrados.size());
  red.inicio_cruces.assign(red.lineas.size() + 1, 0);
  for (const CruceOrdenado& c : encontrados) {
    red.cruces.push_back(c.cruce);
    // Counts go one place to the right so that the running sum turns them into start positions: 2,
    // 0 and 1 crossings give 0, 2, 0, 1 and then 0, 2, 2, 3.
    ++red.inicio_cruces[c.linea + 1];
  }
  std::partial_sum(red.inicio_cruces.begin(), red.inicio_cruces.end(), red.inicio_cruces.begin());
}

}  // namespace segmaru
