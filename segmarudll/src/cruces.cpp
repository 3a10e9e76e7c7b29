#include "cruces.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "fichero_red.h"
#include "geometria_red.h"

namespace segmaru {

namespace {

// The halving search of a pair of lines visits the point ranges of each line
// as a binary tree: range [a, b] splits at a + (b - a) / 2 until it holds one
// segment, and at each step both lines split together, the current line's
// half first. The path of a segment in its line's tree, as bits from the top
// (a segment's range stops splitting earlier in a shorter line; the missing
// bits are 0), interleaved with the other segment's path, orders the segment
// pairs exactly as the search meets them. 15000 points need 14 levels.
uint32_t camino(int32_t ultimo, int32_t segmento) {
  uint32_t bits = 0;
  int nivel = 0;
  int32_t a = 0;
  int32_t b = ultimo;
  while (b - a > 1) {
    const int32_t e = a + (b - a) / 2;
    if (segmento < e) {
      b = e;
    } else {
      a = e;
      bits |= 1u << (15 - nivel);
    }
    ++nivel;
  }
  return bits;
}

uint64_t orden_halving(uint32_t camino_l, uint32_t camino_c) {
  uint64_t clave = 0;
  for (int bit = 15; bit >= 0; --bit) {
    clave = (clave << 2) | (((camino_l >> bit) & 1u) << 1) | ((camino_c >> bit) & 1u);
  }
  return clave;
}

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

// The extents of one segment, for the sweep.
struct CajaSegmento {
  int32_t xmin = 0;
  int32_t xmax = 0;
  int32_t ymin = 0;
  int32_t ymax = 0;
  uint32_t linea = 0;
  int32_t segmento = 0;
};

bool solapan(const CajaSegmento& s, const CajaSegmento& t) {
  return s.xmin <= t.xmax && t.xmin <= s.xmax && s.ymin <= t.ymax && t.ymin <= s.ymax;
}

bool solapan_lineas(const LineaRed& l, const LineaRed& c) {
  return c.ymin <= l.ymax && c.ymax >= l.ymin && c.xmin <= l.xmax && c.xmax >= l.xmin;
}

class Buscador {
 public:
  Buscador(const Contexto& ctx, const RedLineas& red) : red_(red), en_particion_(ctx.parte()) {}

  std::vector<CruceOrdenado> busca() {
    prepara_segmentos();
    barrido();
    picos();
    return std::move(cruces_);
  }

 private:
  void prepara_segmentos() {
    std::size_t total = 0;
    for (const LineaRed& l : red_.lineas) total += l.num_puntos - 1;
    segmentos_.reserve(total);
    for (std::size_t li = 0; li < red_.lineas.size(); ++li) {
      const auto p = red_.puntos_de(li);
      for (std::size_t s = 0; s + 1 < p.size(); ++s) {
        segmentos_.push_back({std::min(p[s].x, p[s + 1].x), std::max(p[s].x, p[s + 1].x),
                              std::min(p[s].y, p[s + 1].y), std::max(p[s].y, p[s + 1].y),
                              static_cast<uint32_t>(li), static_cast<int32_t>(s)});
      }
    }
    std::sort(segmentos_.begin(), segmentos_.end(), [](const CajaSegmento& a, const CajaSegmento& b) {
      if (a.ymin != b.ymin) return a.ymin < b.ymin;
      if (a.linea != b.linea) return a.linea < b.linea;
      return a.segmento < b.segmento;
    });
  }

  // Sweep upwards over the segments by their lowest y, keeping the segments
  // still reached (their boxes enlarged by 1 unit, as the crossing test
  // enlarges them) in buckets by x. Every pair of enlarged boxes that meet is
  // seen once, in the first bucket both share.
  void barrido() {
    if (segmentos_.empty()) return;
    int64_t x0 = std::numeric_limits<int64_t>::max();
    int64_t x1 = std::numeric_limits<int64_t>::min();
    double suma_anchos = 0;
    for (const CajaSegmento& s : segmentos_) {
      x0 = std::min(x0, int64_t{s.xmin} - 1);
      x1 = std::max(x1, int64_t{s.xmax} + 1);
      suma_anchos += static_cast<double>(int64_t{s.xmax} - s.xmin + 3);
    }
    const int64_t rango = x1 - x0 + 1;
    constexpr int64_t kMaxCubetas = int64_t{1} << 20;
    int64_t ancho = std::max<int64_t>(1, static_cast<int64_t>(suma_anchos / static_cast<double>(segmentos_.size())));
    if (rango / ancho + 1 > kMaxCubetas) ancho = rango / kMaxCubetas + 1;
    const std::size_t num_cubetas = static_cast<std::size_t>(rango / ancho + 1);
    std::vector<std::vector<uint32_t>> cubetas(num_cubetas);
    auto cubeta = [&](int64_t x) { return static_cast<std::size_t>((x - x0) / ancho); };

    for (uint32_t idx = 0; idx < segmentos_.size(); ++idx) {
      const CajaSegmento& s = segmentos_[idx];
      const std::size_t b0 = cubeta(int64_t{s.xmin} - 1);
      const std::size_t b1 = cubeta(int64_t{s.xmax} + 1);
      for (std::size_t b = b0; b <= b1; ++b) {
        std::vector<uint32_t>& activos = cubetas[b];
        for (std::size_t k = 0; k < activos.size();) {
          const CajaSegmento& t = segmentos_[activos[k]];
          if (int64_t{t.ymax} + 2 < s.ymin) {  // passed for good
            activos[k] = activos.back();
            activos.pop_back();
            continue;
          }
          if (int64_t{t.xmin} <= int64_t{s.xmax} + 2 && int64_t{t.xmax} + 2 >= s.xmin &&
              cubeta(int64_t{std::max(s.xmin, t.xmin)} - 1) == b) {
            candidato(t, s);
          }
          ++k;
        }
      }
      for (std::size_t b = b0; b <= b1; ++b) cubetas[b].push_back(idx);
    }
  }

  void candidato(const CajaSegmento& s, const CajaSegmento& t) {
    if (s.linea == t.linea) {
      const LineaRed& l = red_.lineas[s.linea];
      if (l.num_puntos <= 2) return;
      if (s.segmento - t.segmento <= 1 && t.segmento - s.segmento <= 1) return;
      if (!solapan(s, t)) return;
      prueba(s.linea, s.segmento, s.linea, t.segmento, true);
      prueba(s.linea, t.segmento, s.linea, s.segmento, true);
      return;
    }
    const CajaSegmento& en_l = s.linea < t.linea ? s : t;
    const CajaSegmento& en_c = s.linea < t.linea ? t : s;
    const LineaRed& l = red_.lineas[en_l.linea];
    const LineaRed& c = red_.lineas[en_c.linea];
    if (!solapan_lineas(l, c)) return;
    // Two single segments are tested at once; longer lines reach a segment
    // pair only when the segments' own extents meet.
    const bool dos_segmentos = l.num_puntos == 2 && c.num_puntos == 2;
    if (!dos_segmentos && !solapan(en_l, en_c)) return;
    prueba(en_l.linea, en_l.segmento, en_c.linea, en_c.segmento, false);
  }

  void prueba(uint32_t li, int32_t a, uint32_t ci, int32_t c, bool propio) {
    const auto p = red_.puntos_de(li);
    const auto q = red_.puntos_de(ci);
    const int32_t ultimo_p = static_cast<int32_t>(p.size()) - 1;
    const int32_t ultimo_q = static_cast<int32_t>(q.size()) - 1;
    PuntoXY x;
    if (!corte_segmentos(p.data(), a, ultimo_p, q.data(), c, ultimo_q, propio, en_particion_, x)) return;
    const int32_t zp = altura_en(p[a], p[a + 1], x.x, x.y);
    const int32_t zq = altura_en(q[c], q[c + 1], x.x, x.y);
    const uint64_t orden = orden_halving(camino(ultimo_p, a), camino(ultimo_q, c)) << 1;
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
        const CruceLinea c{1, p[0].x, p[0].y, p[2].z, p[0].z};
        cruces_.push_back({li, li, -1, kOrdenPicos, c});
        cruces_.push_back({li, li, -1, kOrdenPicos + 1, {1, c.x, c.y, c.z_otra, c.z_propia}});
      }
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
  std::vector<CajaSegmento> segmentos_;
  std::vector<CruceOrdenado> cruces_;
};

}  // namespace

void carga_lineas(const Contexto& ctx, RedLineas& red) {
  red.libera();
  FicheroRed fichero;
  if (!fichero.abre(ctx.dibujo)) return;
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
    l.enlaces = std::move(r.links);
    red.puntos.insert(red.puntos.end(), r.points.begin(), r.points.end());
    red.lineas.push_back(std::move(l));
  }
}

void busca_cruces(const Contexto& ctx, RedLineas& red) {
  std::vector<CruceOrdenado> encontrados = Buscador(ctx, red).busca();
  std::sort(encontrados.begin(), encontrados.end(), antes);
  red.cruces.clear();
  red.cruces.reserve(encontrados.size());
  red.inicio_cruces.assign(red.lineas.size() + 1, 0);
  for (const CruceOrdenado& c : encontrados) {
    red.cruces.push_back(c.cruce);
    ++red.inicio_cruces[c.linea + 1];
  }
  std::partial_sum(red.inicio_cruces.begin(), red.inicio_cruces.end(), red.inicio_cruces.begin());
}

}  // namespace segmaru
