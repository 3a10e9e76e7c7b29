// A sheet for the polygon benchmarks: a grid of square polygons whose sides
// are shared lines (code 300), most with a centroid text (code 200, linked
// to row id of table 7), a closed building square (code 301) inside each
// cell, and labels (code 400, linked to a cell's row) spread over the sheet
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
// contenido(c, f); an empty text: no centroid.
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
      const std::string t = contenido(c, f);
      if (!t.empty()) {
        vexo::Record centroide = texto("200", t, centro);
        vexo::Link l;
        l.table = 7;
        l.mslink = p.id;
        centroide.links.push_back(l);
        centroide.header.link_count = 1;
        p.centroid = anade(centroide);
        ++creadas;
      }
      const std::vector<int32_t> refs = {
          horizontal[static_cast<std::size_t>(f * columnas + c)],
          vertical[static_cast<std::size_t>(f * (columnas + 1) + c + 1)],
          -horizontal[static_cast<std::size_t>((f + 1) * columnas + c)],
          -vertical[static_cast<std::size_t>(f * (columnas + 1) + c)]};
      p.reference_count = 4;
      topo::encode_record(p, refs, top);
    }
  }
  for (int f = 0; f < filas; ++f) {
    for (int c = 0; c < columnas; ++c, ++creadas) {
      vexo::Record r;
      vexo::set_code(r.header, "301");
      const int32_t x = c * kLado + 100, y = f * kLado + 100, l = 200;
      r.points = {{x, y, 5}, {x + l, y, 5}, {x + l, y + l, 5}, {x, y + l, 5}, {x, y, 5}};
      r.header.point_count = 5;
      r.header.extents = vexo::point_extents(r.points);
      anade(r);
    }
  }
  for (int i = 0; creadas < entidades; ++i, ++creadas) {
    const vexo::Point p{static_cast<int32_t>(int64_t{i} * 7919 % (columnas * kLado)),
                        static_cast<int32_t>(int64_t{i} * 104729 % (filas * kLado)), 0};
    vexo::Record r = texto("400", i % 2 ? "casa" : "nave", p);
    vexo::Link l;
    l.table = 7;
    l.mslink = (p.y / kLado) * columnas + p.x / kLado + 1 + (i % 3 == 0);  // a third name a neighbour
    r.links.push_back(l);
    r.header.link_count = 1;
    anade(r);
  }
  return {std::string(bytes.begin(), bytes.end()), std::string(top.begin(), top.end())};
}

}  // namespace hoja_poligonos
