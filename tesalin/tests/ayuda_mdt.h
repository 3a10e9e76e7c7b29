// Helpers of the terrain-model tests: drawings of spot heights, a build with
// every code accepted, the triangles of a model as vertex triples and an
// exact-integer empty-circle check.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "dibujo.h"
#include "triangulacion.h"

namespace prueba {

struct Pt {
  int x, y, z;
  auto operator<=>(const Pt&) const = default;
};
using Tri = std::array<Pt, 3>;

// Parameters that take every entity as vertices and, with rupturas, every
// line as a break line.
inline Nodera::CDataTriangulacion DataTodo(bool rupturas) {
  Nodera::CDataTriangulacion d;
  const Nodera::CElementoVexoTab todo(Nodera::CTipoDat::Grafico, "*", 70, 70, 70, 0, 0, "", 1);
  d.CodigosVertices.Inserta(todo, true);
  if (rupturas) d.CodigosRupturas.Inserta(todo, true);
  return d;
}

inline void AnadePuntos(Nodera::CDibujo<int>& dibujo, const std::vector<Pt>& puntos) {
  for (const Pt& p : puntos) {
    Nodera::CLinea<int> l("1");
    l << Nodera::CPunto<int>(p.x, p.y, p.z);
    dibujo.Inserta(l);
  }
}

inline void AnadeLinea(Nodera::CDibujo<int>& dibujo, const std::vector<Pt>& puntos,
                       const std::string& codigo = "CURVA") {
  Nodera::CLinea<int> l(codigo);
  for (const Pt& p : puntos) l << Nodera::CPunto<int>(p.x, p.y, p.z);
  dibujo.Inserta(l);
}

// A model built from spot heights and break lines ("MURO"); tests derive
// from it to reach the protected state they check.
struct ModeloAbierto : Nodera::CTriangulacion {
  Nodera::CDataSemilla semilla{2};
  explicit ModeloAbierto(bool rupturas = false) : Nodera::CTriangulacion(&semilla, DataTodo(rupturas)) {}
  int Construye(const std::vector<Pt>& puntos, const std::vector<std::vector<Pt>>& lineas = {}) {
    Nodera::CDibujo<int> d(&semilla);
    AnadePuntos(d, puntos);
    for (const auto& l : lineas) AnadeLinea(d, l, "MURO");
    return Run(d, true, nullptr, 0.1, 0);
  }
  Nodera::CTriangulo& T(unsigned int i) { return *Triangulos.at(i); }
};

// A model on two decimals built from spot heights and, with rupturas, break
// lines.
struct Modelo {
  Nodera::CDataSemilla semilla{2};
  Nodera::CTriangulacion mdt;
  explicit Modelo(bool rupturas = false) : mdt(&semilla, DataTodo(rupturas)) {}
  int Run(const std::vector<Pt>& puntos, const std::vector<std::vector<Pt>>& lineas = {}) {
    Nodera::CDibujo<int> d(&semilla);
    AnadePuntos(d, puntos);
    for (const auto& l : lineas) AnadeLinea(d, l);
    return mdt.Run(d, true, nullptr, 0.1, 0);
  }
};

// Triangles of the model in set order, each as its vertices in stored order.
inline std::vector<Tri> Triangulos(const Nodera::CTriangulacion& m) {
  std::vector<Tri> v;
  const Nodera::CSetTriangulos& set = m.GetTriangulos();
  for (unsigned int i = 0; i < set.size(); ++i) {
    const Nodera::CTriangulo& t = *set.at(i);
    v.push_back({Pt{t.P1()->x, t.P1()->y, t.P1()->z}, Pt{t.P2()->x, t.P2()->y, t.P2()->z},
                 Pt{t.P3()->x, t.P3()->y, t.P3()->z}});
  }
  return v;
}

// A triangle with its vertices sorted: the same set whatever the rotation.
inline Tri Normal(Tri t) {
  std::sort(t.begin(), t.end());
  return t;
}

// Sign of the in-circle determinant of d against the circle through a, b, c
// (counter-clockwise: positive inside), in exact integers.
inline int InCirculo(const Pt& a, const Pt& b, const Pt& c, const Pt& d) {
  using I = __int128;
  const I adx = a.x - static_cast<I>(d.x), ady = a.y - static_cast<I>(d.y);
  const I bdx = b.x - static_cast<I>(d.x), bdy = b.y - static_cast<I>(d.y);
  const I cdx = c.x - static_cast<I>(d.x), cdy = c.y - static_cast<I>(d.y);
  const I det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) -
                (bdx * bdx + bdy * bdy) * (adx * cdy - cdx * ady) +
                (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
  const I orient = (static_cast<I>(b.x) - a.x) * (static_cast<I>(c.y) - a.y) -
                   (static_cast<I>(b.y) - a.y) * (static_cast<I>(c.x) - a.x);
  const int s = (det > 0) - (det < 0);
  return orient > 0 ? s : -s;
}

// d lies strictly inside the circle through a, b, c by more than the
// tolerance of the library's in-circle test (1e-14 + 2 r 1e-7 on r^2 - d^2).
inline bool DentroDelCirculo(const Pt& a, const Pt& b, const Pt& c, const Pt& d) {
  if (InCirculo(a, b, c, d) <= 0) return false;
  const long double ax = a.x, ay = a.y, bx = b.x - ax, by = b.y - ay, cx = c.x - ax, cy = c.y - ay;
  const long double den = 2 * (bx * cy - by * cx);
  const long double ux = (cy * (bx * bx + by * by) - by * (cx * cx + cy * cy)) / den;
  const long double uy = (bx * (cx * cx + cy * cy) - cx * (bx * bx + by * by)) / den;
  const long double r2 = ux * ux + uy * uy;
  const long double dx = d.x - ax - ux, dy = d.y - ay - uy;
  const long double t = 1e-14L + 2 * std::sqrt(r2) * 1e-7L;
  return r2 - (dx * dx + dy * dy) > t;
}

}  // namespace prueba
