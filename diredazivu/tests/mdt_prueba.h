// Terrain-model fixtures: model files written through the file codec from a
// list of vertices and triangles, with the header's extents and largest
// triangle x extent computed from them.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mdt/codec.h"
#include "test_support.h"

namespace mdt_prueba {

struct Tri {
  int32_t a, b, c;  // vertex numbers from 1
};

inline mdt::Model modelo(const std::vector<mdt::Vertex>& vertices, const std::vector<Tri>& triangulos) {
  mdt::Model m;
  m.vertices = vertices;
  if (!vertices.empty()) {
    auto& h = m.header;
    h.min_x = h.max_x = vertices[0].x;
    h.min_y = h.max_y = vertices[0].y;
    h.min_z = h.max_z = vertices[0].z;
    for (const auto& v : vertices) {
      h.min_x = std::min(h.min_x, v.x), h.max_x = std::max(h.max_x, v.x);
      h.min_y = std::min(h.min_y, v.y), h.max_y = std::max(h.max_y, v.y);
      h.min_z = std::min(h.min_z, v.z), h.max_z = std::max(h.max_z, v.z);
    }
  }
  for (const Tri& t : triangulos) {
    mdt::Triangle r;
    r.vertex[0] = t.a, r.vertex[1] = t.b, r.vertex[2] = t.c;
    m.triangles.push_back(r);
    const auto x = [&](int32_t k) { return k >= 1 && k <= static_cast<int32_t>(vertices.size()) ? vertices[k - 1].x : 0; };
    const int32_t lo = std::min({x(t.a), x(t.b), x(t.c)}), hi = std::max({x(t.a), x(t.b), x(t.c)});
    m.header.max_distancia = std::max(m.header.max_distancia, hi - lo);
  }
  return m;
}

inline std::string bytes(const mdt::Model& m) {
  std::vector<unsigned char> b;
  mdt::encode_model(m, b);
  return std::string(b.begin(), b.end());
}

inline void escribe(const std::string& ruta, const mdt::Model& m) { testsupport::write_file(ruta, bytes(m)); }

// A square grid of n x n cells of `lado` units from (x0, y0), two triangles a
// cell, heights from `z(x, y)`. Triangles ascend by least x, as a build
// writes them.
template <typename Z>
mdt::Model rejilla(int n, int32_t lado, int32_t x0, int32_t y0, Z&& z) {
  std::vector<mdt::Vertex> v;
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j <= n; ++j) {
      const int32_t x = x0 + i * lado, y = y0 + j * lado;
      v.push_back({x, y, z(x, y)});
    }
  }
  const auto num = [n](int i, int j) { return i * (n + 1) + j + 1; };
  std::vector<Tri> t;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      t.push_back({num(i, j), num(i + 1, j), num(i + 1, j + 1)});
      t.push_back({num(i, j), num(i + 1, j + 1), num(i, j + 1)});
    }
  }
  return modelo(v, t);
}

// An independent height: the triangle of the grid that holds (x, y) found by
// barycentric coordinates, its plane's height there plus 0.1, truncated.
struct Barycentrica {
  const mdt::Model& m;
  std::optional<int32_t> altura(int32_t x, int32_t y) const {
    for (const mdt::Triangle& t : m.triangles) {
      const mdt::Vertex& a = m.vertices[t.vertex[0] - 1];
      const mdt::Vertex& b = m.vertices[t.vertex[1] - 1];
      const mdt::Vertex& c = m.vertices[t.vertex[2] - 1];
      const double d = double(b.x - a.x) * (c.y - a.y) - double(c.x - a.x) * (b.y - a.y);
      const double l2 = (double(x - a.x) * (c.y - a.y) - double(c.x - a.x) * (y - a.y)) / d;
      const double l3 = (double(b.x - a.x) * (y - a.y) - double(x - a.x) * (b.y - a.y)) / d;
      const double l1 = 1 - l2 - l3;
      if (l1 < 0 || l2 < 0 || l3 < 0) continue;
      for (const mdt::Vertex* v : {&a, &b, &c}) {
        if (x == v->x && y == v->y) return v->z;  // a vertex's own height
      }
      const double z = l1 * a.z + l2 * b.z + l3 * c.z + 0.1;
      // Where the height lands on a whole unit, rounding decides the side of
      // the truncation: no independent answer.
      if (std::fabs(z - std::round(z)) < 1e-6) return std::nullopt;
      return static_cast<int32_t>(z);
    }
    return std::nullopt;
  }
};

}  // namespace mdt_prueba
