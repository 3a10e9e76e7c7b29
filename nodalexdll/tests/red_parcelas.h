// A generated parcel network for tests and benchmarks: a grid of cells with
// jittered corners at real map coordinates, each cell side a line of its own
// (random direction, a few slightly bent intermediate points), a centroid
// text in many cells and a small square island in some.
#pragma once
#include <cstdint>
#include <vector>

#include "vexo/codec.h"

namespace red_parcelas {

struct Opciones {
  int columnas = 70;
  int filas = 70;
  int puntos_intermedios = 2;
  int puntos_borde = -1;             // on the network's outer sides; -1: as the others
  int32_t lado = 1000;               // cell side, drawing units
  int32_t x0 = 40000000;             // 400 km east at 100 units a metre
  int32_t y0 = 450000000;            // 4500 km north
  int textos_por_mil = 612;          // cells with a centroid text
  int islas_por_mil = 50;            // cells with an island
  int islas_fuera = 0;               // islands off the network's lower and left sides
  uint64_t semilla = 12345;
};

struct Red {
  std::vector<std::vector<vexo::Point>> lineas;
  std::vector<vexo::Point> textos;
  std::size_t puntos = 0;
};

class Aleatorio {
 public:
  explicit Aleatorio(uint64_t s) : s_(s) {}
  uint32_t siguiente() {
    s_ = s_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(s_ >> 33);
  }
  int32_t entre(int32_t a, int32_t b) { return a + static_cast<int32_t>(siguiente() % static_cast<uint32_t>(b - a + 1)); }
  bool por_mil(int n) { return static_cast<int>(siguiente() % 1000) < n; }

 private:
  uint64_t s_;
};

inline Red genera(const Opciones& o) {
  Aleatorio r(o.semilla);
  const int nx = o.columnas + 1;
  const int ny = o.filas + 1;
  const int32_t jit = o.lado / 10;
  std::vector<vexo::Point> nodo(static_cast<std::size_t>(nx) * ny);
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      nodo[static_cast<std::size_t>(j) * nx + i] = {o.x0 + i * o.lado + r.entre(-jit, jit),
                                                     o.y0 + j * o.lado + r.entre(-jit, jit), r.entre(0, 5000)};
    }
  }
  auto en = [&](int i, int j) { return nodo[static_cast<std::size_t>(j) * nx + i]; };
  Red red;
  auto lado = [&](vexo::Point a, vexo::Point b, bool borde) {
    if (r.siguiente() % 2) std::swap(a, b);
    std::vector<vexo::Point> p{a};
    const int k = borde && o.puntos_borde >= 0 ? o.puntos_borde : o.puntos_intermedios;
    for (int t = 1; t <= k; ++t) {
      const int64_t x = a.x + (int64_t{b.x} - a.x) * t / (k + 1);
      const int64_t y = a.y + (int64_t{b.y} - a.y) * t / (k + 1);
      const int32_t d = o.lado / 40;
      p.push_back({static_cast<int32_t>(x) + r.entre(-d, d), static_cast<int32_t>(y) + r.entre(-d, d), a.z});
    }
    p.push_back(b);
    red.puntos += p.size();
    red.lineas.push_back(std::move(p));
  };
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      if (i + 1 < nx) lado(en(i, j), en(i + 1, j), j == 0 || j == ny - 1);
      if (j + 1 < ny) lado(en(i, j), en(i, j + 1), i == 0 || i == nx - 1);
    }
  }
  for (int j = 0; j < o.filas; ++j) {
    for (int i = 0; i < o.columnas; ++i) {
      const vexo::Point a = en(i, j), b = en(i + 1, j + 1);
      const int32_t cx = static_cast<int32_t>((int64_t{a.x} + b.x) / 2);
      const int32_t cy = static_cast<int32_t>((int64_t{a.y} + b.y) / 2);
      const bool isla = r.por_mil(o.islas_por_mil);
      if (isla) {
        // Off the centre, so the cell's text stays outside it; well inside
        // the cell whatever the jitter.
        const int32_t h = o.lado * 6 / 100;
        const int32_t ox = cx + o.lado * 12 / 100;
        std::vector<vexo::Point> p{{ox - h, cy - h, 0}, {ox - h, cy + h, 0}, {ox + h, cy + h, 0},
                                   {ox + h, cy - h, 0}, {ox - h, cy - h, 0}};
        if (r.siguiente() % 2) std::reverse(p.begin(), p.end());
        red.puntos += p.size();
        red.lineas.push_back(std::move(p));
        if (r.por_mil(500)) red.textos.push_back({ox, cy, 0});
      }
      if (r.por_mil(o.textos_por_mil)) red.textos.push_back({cx + r.entre(-50, 50), cy + r.entre(-50, 50), 0});
    }
  }
  // Islands along the coast, alternately below and left of the network, a
  // text in every other one.
  for (int k = 0; k < o.islas_fuera; ++k) {
    const int32_t a = static_cast<int32_t>(int64_t{k / 2} * o.columnas * o.lado / ((o.islas_fuera + 1) / 2));
    const int32_t d = 2 * o.lado + r.entre(-o.lado / 2, o.lado / 2);
    const int32_t cx = k % 2 ? o.x0 - d : o.x0 + a;
    const int32_t cy = k % 2 ? o.y0 + a : o.y0 - d;
    const int32_t h = o.lado / 8;
    std::vector<vexo::Point> p{{cx - h, cy - h, 0}, {cx + h, cy - h, 0}, {cx + h, cy + h, 0},
                               {cx - h, cy + h, 0}, {cx - h, cy - h, 0}};
    red.puntos += p.size();
    red.lineas.push_back(std::move(p));
    if (k % 4 < 2) red.textos.push_back({cx, cy, 0});
  }
  return red;
}

// One county of the tiled benchmark sheets: 36 x 36 cells, outer sides of
// 40 points, 100 islands off the lower and left sides.
inline Opciones condado() {
  Opciones o;
  o.columnas = 36;
  o.filas = 36;
  o.puntos_intermedios = 2;
  o.puntos_borde = 40;
  o.islas_fuera = 100;
  return o;
}

// `copias` copies of the network side by side in a square of copies (the
// next square number up), a gap of ten cells between them, like counties
// tiled into a larger sheet; with `marco`, a five-point closed line around
// all of them, as the frame of a real sheet.
inline Red tesela(Opciones o, int copias, bool marco) {
  int lado_copias = 1;
  while (lado_copias * lado_copias < copias) ++lado_copias;
  const int32_t paso_x = (o.columnas + 10) * o.lado;
  const int32_t paso_y = (o.filas + 10) * o.lado;
  const int32_t x0 = o.x0;
  const int32_t y0 = o.y0;
  Red red;
  for (int c = 0; c < copias; ++c) {
    o.x0 = x0 + (c % lado_copias) * paso_x;
    o.y0 = y0 + (c / lado_copias) * paso_y;
    Red copia = genera(o);
    red.puntos += copia.puntos;
    for (auto& l : copia.lineas) red.lineas.push_back(std::move(l));
    red.textos.insert(red.textos.end(), copia.textos.begin(), copia.textos.end());
  }
  if (marco) {
    const int32_t m = 5 * o.lado;
    const int32_t xa = x0 - m, ya = y0 - m;
    const int32_t xb = x0 + lado_copias * paso_x, yb = y0 + lado_copias * paso_y;
    red.lineas.push_back({{xa, ya, 0}, {xa, yb, 0}, {xb, yb, 0}, {xb, ya, 0}, {xa, ya, 0}});
    red.puntos += 5;
  }
  return red;
}

// The drawing file: the lines coded "100", then the texts coded "200".
inline std::vector<unsigned char> dibujo(const Red& red) {
  std::vector<unsigned char> datos;
  for (const auto& l : red.lineas) {
    vexo::Header h;
    vexo::set_code(h, "100");
    h.point_count = static_cast<uint16_t>(l.size());
    h.extents = vexo::point_extents(l);
    vexo::encode_record(h, l, {}, datos);
  }
  for (const auto& t : red.textos) {
    vexo::Header h;
    h.kind = vexo::kKindText;
    vexo::set_code(h, "200");
    std::vector<vexo::Point> p{t};
    vexo::put_text(p, "P");
    h.point_count = static_cast<uint16_t>(p.size());
    h.extents = vexo::point_extents(p);
    h.words[0] = 100;
    vexo::encode_record(h, p, {}, datos);
  }
  return datos;
}

}  // namespace red_parcelas
