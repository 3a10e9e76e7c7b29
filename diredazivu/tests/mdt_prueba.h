// Terrain-model fixtures: model files written through the file codec from a
// list of vertices and triangles, with the header's extents and largest
// triangle x extent computed from them.
#pragma once
#include <algorithm>
#include <cstdint>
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

}  // namespace mdt_prueba
