#include "geored/barrido.h"

#include <algorithm>
#include <limits>

namespace geored {

namespace {

// The halving search visits the point ranges of each line as a binary tree:
// range [a, b] splits at a + (b - a) / 2 until it holds one segment, and at
// each step both lines split together, the first line's half first. The path
// of a segment in its line's tree, as bits from the top (a segment's range
// stops splitting earlier in a shorter line; the missing bits are 0),
// interleaved with the other segment's path, orders the segment pairs exactly
// as the search meets them. 65536 points need 16 levels.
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

bool solapan_lineas(const LineaBarrido& l, const LineaBarrido& c) {
  return c.ymin <= l.ymax && c.ymax >= l.ymin && c.xmin <= l.xmax && c.xmax >= l.xmin;
}

class Barrido {
 public:
  Barrido(std::span<const LineaBarrido> lineas, const std::function<void(const ParSegmentos&)>& par,
          const std::function<bool(uint32_t, uint32_t)>& acepta)
      : lineas_(lineas), par_(par), acepta_(acepta) {}

  void recorre() {
    prepara();
    barre();
  }

 private:
  void prepara() {
    std::size_t total = 0;
    for (const LineaBarrido& l : lineas_) total += l.puntos.size() > 1 ? l.puntos.size() - 1 : 0;
    segmentos_.reserve(total);
    for (std::size_t li = 0; li < lineas_.size(); ++li) {
      const auto p = lineas_[li].puntos;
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
  void barre() {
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
      if (lineas_[s.linea].puntos.size() <= 2) return;
      if (s.segmento - t.segmento <= 1 && t.segmento - s.segmento <= 1) return;
      if (!solapan(s, t)) return;
      par_({s.linea, s.segmento, s.linea, t.segmento, true});
      par_({s.linea, t.segmento, s.linea, s.segmento, true});
      return;
    }
    const CajaSegmento& en_l = s.linea < t.linea ? s : t;
    const CajaSegmento& en_c = s.linea < t.linea ? t : s;
    const LineaBarrido& l = lineas_[en_l.linea];
    const LineaBarrido& c = lineas_[en_c.linea];
    if (!solapan_lineas(l, c)) return;
    // Two single segments are tested at once; longer lines reach a segment
    // pair only when the segments' own extents meet.
    const bool dos_segmentos = l.puntos.size() == 2 && c.puntos.size() == 2;
    if (!dos_segmentos && !solapan(en_l, en_c)) return;
    if (acepta_ && !acepta_(en_l.linea, en_c.linea)) return;
    par_({en_l.linea, en_l.segmento, en_c.linea, en_c.segmento, false});
  }

  std::span<const LineaBarrido> lineas_;
  const std::function<void(const ParSegmentos&)>& par_;
  const std::function<bool(uint32_t, uint32_t)>& acepta_;
  std::vector<CajaSegmento> segmentos_;
};

}  // namespace

void busca_pares(std::span<const LineaBarrido> lineas, const std::function<void(const ParSegmentos&)>& par,
                 const std::function<bool(uint32_t, uint32_t)>& acepta_lineas) {
  Barrido(lineas, par, acepta_lineas).recorre();
}

uint64_t orden_halving(int32_t ultimo_l, int32_t a, int32_t ultimo_c, int32_t c) {
  const uint32_t camino_l = camino(ultimo_l, a);
  const uint32_t camino_c = camino(ultimo_c, c);
  uint64_t clave = 0;
  for (int bit = 15; bit >= 0; --bit) {
    clave = (clave << 2) | (((camino_l >> bit) & 1u) << 1) | ((camino_c >> bit) & 1u);
  }
  return clave;
}

}  // namespace geored
