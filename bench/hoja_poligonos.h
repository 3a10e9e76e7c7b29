// A sheet for the polygon benchmarks: a grid of square polygons whose sides
// are shared lines, each with a centroid text, padded with spot-height texts
// up to a number of entities; the drawing's bytes and its topology's bytes.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "topo/codec.h"
#include "vexo/codec.h"

namespace hoja_poligonos {

constexpr int32_t kLado = 1000;  // side of a cell, in drawing units
constexpr int kPuntosPorLado = 10;

struct Hoja {
  std::string dibujo;
  std::string topologia;
};

inline vexo::Record texto(const std::string& codigo, const std::string& contenido, vexo::Point p) {
  vexo::Record r;
  r.header.kind = vexo::kKindText;
  vexo::set_code(r.header, codigo);
  r.points = {p};
  vexo::put_text(r.points, contenido);
  r.header.point_count = static_cast<uint16_t>(r.points.size());
  r.header.words[vexo::kWordSize] = 200;
  r.header.extents = vexo::text_extents(p, 200, 0, contenido.size(), false);
  return r;
}

// `columnas` x `filas` cells; the centroid text of cell (c, f) is
// contenido(c, f), with code "200".
inline Hoja genera(int columnas, int filas, int entidades,
                   const std::function<std::string(int, int)>& contenido) {
  std::vector<unsigned char> bytes;
  auto anade = [&](const vexo::Record& r) {
    const int32_t offset = static_cast<int32_t>(bytes.size());
    vexo::encode_record(r, bytes);
    return offset + 1;  // the topology's reference
  };
  auto lado = [&](vexo::Point a, vexo::Point b) {
    vexo::Record r;
    vexo::set_code(r.header, "300");
    for (int k = 0; k < kPuntosPorLado; ++k) {
      r.points.push_back({a.x + (b.x - a.x) * k / (kPuntosPorLado - 1), a.y + (b.y - a.y) * k / (kPuntosPorLado - 1),
                          1000 + k});
    }
    r.header.point_count = kPuntosPorLado;
    r.header.extents = vexo::point_extents(r.points);
    return anade(r);
  };
  // Horizontal side (c, f) from (c, f) to (c + 1, f); vertical from (c, f) to (c, f + 1).
  std::vector<int32_t> horizontal, vertical;
  for (int f = 0; f <= filas; ++f) {
    for (int c = 0; c < columnas; ++c) horizontal.push_back(lado({c * kLado, f * kLado, 0}, {(c + 1) * kLado, f * kLado, 0}));
  }
  for (int f = 0; f < filas; ++f) {
    for (int c = 0; c <= columnas; ++c) vertical.push_back(lado({c * kLado, f * kLado, 0}, {c * kLado, (f + 1) * kLado, 0}));
  }
  std::vector<unsigned char> top;
  int creadas = static_cast<int>(horizontal.size() + vertical.size());
  for (int f = 0; f < filas; ++f) {
    for (int c = 0; c < columnas; ++c) {
      const vexo::Point centro{c * kLado + kLado / 2, f * kLado + kLado / 2, 0};
      topo::CabeceraPoligono p;
      p.id = f * columnas + c + 1;
      p.type = topo::kTypePolygon;
      p.interior_x = p.test_x = centro.x;
      p.interior_y = p.test_y = centro.y;
      p.xmin = c * kLado;
      p.ymin = f * kLado;
      p.xmax = (c + 1) * kLado;
      p.ymax = (f + 1) * kLado;
      p.area = double{kLado} * kLado;
      p.vertex_count = 4 * (kPuntosPorLado - 1) + 1;
      p.centroid = anade(texto("200", contenido(c, f), centro));
      ++creadas;
      const std::vector<int32_t> refs = {
          horizontal[static_cast<std::size_t>(f * columnas + c)],
          vertical[static_cast<std::size_t>(f * (columnas + 1) + c + 1)],
          -horizontal[static_cast<std::size_t>((f + 1) * columnas + c)],
          -vertical[static_cast<std::size_t>(f * (columnas + 1) + c)]};
      p.reference_count = 4;
      topo::encode_record(p, refs, top);
    }
  }
  for (int i = 0; creadas < entidades; ++i, ++creadas) {
    const vexo::Point p{static_cast<int32_t>(int64_t{i} * 7919 % (columnas * kLado)),
                        static_cast<int32_t>(int64_t{i} * 104729 % (filas * kLado)), 100000 + i};
    anade(texto("100", std::to_string(p.z / 1000.0), p));
  }
  return {std::string(bytes.begin(), bytes.end()), std::string(top.begin(), top.end())};
}

}  // namespace hoja_poligonos
