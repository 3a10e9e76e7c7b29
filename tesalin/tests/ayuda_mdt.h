// Helpers of the terrain-model tests: drawings of spot heights, a build with
// every code accepted, the triangles of a model as vertex triples and an
// exact-integer empty-circle check.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dibujo.h"
#include "triangulacion.h"

namespace prueba {

struct Pt {
  int x, y, z = 0;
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

namespace prueba {

// What is wrong with a model built from spot heights and two-point or longer
// break lines, found with exact integer predicates; empty when nothing is:
// one orientation, no edge of more than two triangles, Euler's count of a
// disc covering the vertices' convex hull exactly once (the triangles' area
// the hull's), every point a vertex, every other node on a break line with
// a height its lines give, spot heights unchanged, every break segment a
// chain of break-coded edges within rounding of its line, and empty circles
// across every edge that is no break edge. The segments in `sueltos` (the
// build's report of those it could not hold) need no chain.
inline std::string Defectos(const Nodera::CTriangulacion& m, const std::vector<Pt>& puntos,
                            const std::vector<std::vector<Pt>>& lineas, bool todasConservadas = true,
                            const std::vector<std::pair<Pt, Pt>>& sueltos = {}) {
  using I = __int128;
  using XY = std::pair<int, int>;
  const std::vector<Tri> tris = Triangulos(m);
  if (tris.empty()) return "no triangle";
  // The library's own check first; what follows checks the same and more
  // by other means.
  if (std::string d = m.DefectoDelModelo(); !d.empty()) return d;
  auto giro = [](const Pt& a, const Pt& b, const Pt& c) {
    const I g = (static_cast<I>(b.x) - a.x) * (static_cast<I>(c.y) - a.y) -
                (static_cast<I>(b.y) - a.y) * (static_cast<I>(c.x) - a.x);
    return (g > 0) - (g < 0);
  };
  // p lies within the square root of r2 units of segment a-b, exactly.
  auto cerca = [](const Pt& p, const Pt& a, const Pt& b, I r2) {
    const I px = static_cast<I>(p.x) - a.x, py = static_cast<I>(p.y) - a.y;
    const I bx = static_cast<I>(b.x) - a.x, by = static_cast<I>(b.y) - a.y;
    const I l2 = bx * bx + by * by, t = px * bx + py * by;
    if (l2 > 0 && t >= 0 && t <= l2) {
      const I c = px * by - py * bx;
      return c * c <= r2 * l2;
    }
    const I qx = static_cast<I>(p.x) - b.x, qy = static_cast<I>(p.y) - b.y;
    return px * px + py * py <= r2 || qx * qx + qy * qy <= r2;
  };
  // Rounding a crossing and then a guard 2 units from it to whole units puts
  // a node up to the square root of 2 units off its line; a node that serves
  // several lines meeting near one place, up to 2 units off some of them.
  constexpr I kDeriva2 = 2, kDerivaCompartida2 = 4;
  const Nodera::CSetTriangulos& set = m.GetTriangulos();
  struct Lado {
    int veces = 0;
    bool ruptura = false;
    Pt opuesto[2];
  };
  std::map<std::pair<XY, XY>, Lado> lados;
  std::map<XY, int> z;
  int sentido = 0;
  for (unsigned int i = 0; i < tris.size(); ++i) {
    const Tri& t = tris[i];
    const int g = giro(t[0], t[1], t[2]);
    if (g == 0) return "a flat triangle";
    if (sentido != 0 && g != sentido) return "triangles of both orientations";
    sentido = g;
    for (int k = 0; k < 3; ++k) {
      XY p{t[k].x, t[k].y}, q{t[(k + 1) % 3].x, t[(k + 1) % 3].y};
      if (q < p) std::swap(p, q);
      Lado& l = lados[{p, q}];
      if (l.veces == 2) return "an edge of more than two triangles";
      l.opuesto[l.veces++] = t[(k + 2) % 3];
      l.ruptura = l.ruptura || set.at(i)->Ruptura(k) >= 0;
      z[{t[k].x, t[k].y}] = t[k].z;
    }
  }
  if (static_cast<long>(z.size()) - static_cast<long>(lados.size()) + static_cast<long>(tris.size()) != 1)
    return "Euler's count is not a disc's";
  // The vertices' convex hull, its corners only (a run along one line
  // keeps its ends).
  std::vector<XY> vertices;
  for (const auto& [p, altura] : z) vertices.push_back(p);  // in x, then y order
  auto cruz = [](const XY& a, const XY& b, const XY& c) {
    return (static_cast<I>(b.first) - a.first) * (static_cast<I>(c.second) - a.second) -
           (static_cast<I>(b.second) - a.second) * (static_cast<I>(c.first) - a.first);
  };
  std::vector<XY> casco;
  for (int pasada = 0; pasada < 2; ++pasada) {
    const std::size_t base = casco.size();
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      const XY& p = pasada == 0 ? vertices[i] : vertices[vertices.size() - 1 - i];
      while (casco.size() >= base + 2 && cruz(casco[casco.size() - 2], casco.back(), p) <= 0) casco.pop_back();
      casco.push_back(p);
    }
    casco.pop_back();
  }
  // A disc covers the convex hull of its vertices when no vertex lies
  // outside the line of any of its border edges: when no corner of the hull
  // does, as the farthest vertex from a line is one.
  for (unsigned int i = 0; i < tris.size(); ++i)
    for (int k = 0; k < 3; ++k) {
      const Pt& p = tris[i][k];
      const Pt& q = tris[i][(k + 1) % 3];
      XY a{p.x, p.y}, b{q.x, q.y};
      if (b < a) std::swap(a, b);
      if (lados[{a, b}].veces != 1) continue;
      for (const XY& esquina : casco)
        if (giro(p, q, Pt{esquina.first, esquina.second, 0}) == -sentido)
          return "the triangles do not cover the hull: (" + std::to_string(esquina.first) + "," +
                 std::to_string(esquina.second) + ") lies outside border edge (" + std::to_string(p.x) + "," +
                 std::to_string(p.y) + ")-(" + std::to_string(q.x) + "," + std::to_string(q.y) + ")";
    }
  // Covered exactly once: the triangles' area is the hull's.
  {
    I areaCasco = 0, areaTriangulos = 0;
    for (std::size_t i = 1; i + 1 < casco.size(); ++i) areaCasco += cruz(casco[0], casco[i], casco[i + 1]);
    for (const Tri& t : tris) {
      const I a = cruz({t[0].x, t[0].y}, {t[1].x, t[1].y}, {t[2].x, t[2].y});
      areaTriangulos += a < 0 ? -a : a;
    }
    if (areaTriangulos != areaCasco) return "the triangles' area is not the hull's";
  }
  // Every node's height comes from the lines it lies on. A node that is no
  // spot height (a vertex, a crossing, a guard or a split point) lies within
  // rounding of a break segment, and its height within the heights of the
  // segments there and of the segments that meet them (within 2 units):
  // crossings take the rule's height of their lines, and splits and guards
  // interpolate between such nodes.
  {
    struct Tramo {
      Pt a, b;
      int bajo, alto;
    };
    // A segment's heights: those given at its ends, by the line and by spot
    // heights there, and those of the nodes there, which the rule may change
    // after a split has taken its height from the earlier one.
    std::multimap<XY, int> cotas;
    for (const Pt& p : puntos) cotas.insert({{p.x, p.y}, p.z});
    std::vector<Tramo> tramos;
    for (const auto& l : lineas)
      for (std::size_t k = 0; k + 1 < std::max<std::size_t>(l.size(), 2); ++k) {
        const Pt& a = l[k];
        const Pt& b = l[std::min(k + 1, l.size() - 1)];
        Tramo t{a, b, std::min(a.z, b.z), std::max(a.z, b.z)};
        auto anade = [&t](int h) {
          t.bajo = std::min(t.bajo, h);
          t.alto = std::max(t.alto, h);
        };
        for (const Pt& e : {a, b}) {
          if (auto it = z.find({e.x, e.y}); it != z.end()) anade(it->second);
          for (auto [it, fin] = cotas.equal_range({e.x, e.y}); it != fin; ++it) anade(it->second);
        }
        tramos.push_back(t);
      }
    auto seCortan = [&](const Tramo& s, const Tramo& t) {
      const int g1 = giro(s.a, s.b, t.a), g2 = giro(s.a, s.b, t.b), g3 = giro(t.a, t.b, s.a), g4 = giro(t.a, t.b, s.b);
      return (g1 * g2 < 0 && g3 * g4 < 0) || cerca(t.a, s.a, s.b, kDerivaCompartida2) ||
             cerca(t.b, s.a, s.b, kDerivaCompartida2) || cerca(s.a, t.a, t.b, kDerivaCompartida2) ||
             cerca(s.b, t.a, t.b, kDerivaCompartida2);
    };
    // Each segment's heights widened by those of the segments meeting it.
    std::vector<std::pair<int, int>> rango(tramos.size());
    for (std::size_t i = 0; i < tramos.size(); ++i) {
      rango[i] = {tramos[i].bajo, tramos[i].alto};
      for (std::size_t j = 0; j < tramos.size(); ++j)
        if (j != i && seCortan(tramos[i], tramos[j]))
          rango[i] = {std::min(rango[i].first, tramos[j].bajo), std::max(rango[i].second, tramos[j].alto)};
    }
    std::set<XY> dados;
    for (const Pt& p : puntos) dados.insert({p.x, p.y});
    for (const auto& [p, altura] : z) {
      const Pt n{p.first, p.second, altura};
      bool sobreAlguna = false, enRango = false;
      for (std::size_t i = 0; i < tramos.size() && !enRango; ++i)
        if (cerca(n, tramos[i].a, tramos[i].b, kDeriva2)) {
          sobreAlguna = true;
          enRango = rango[i].first <= altura && altura <= rango[i].second;
        }
      const std::string lugar = "node (" + std::to_string(p.first) + "," + std::to_string(p.second) + ")";
      if (dados.count(p)) continue;  // a spot height: checked below
      if (!sobreAlguna) return lugar + " is no point given and lies on no break line";
      if (!enRango)
        return "height " + std::to_string(altura) + " of " + lugar + " lies outside the heights of its break lines";
    }
  }
  std::set<XY> deRuptura;
  for (const auto& l : lineas)
    for (const Pt& p : l) deRuptura.insert({p.x, p.y});
  for (const Pt& p : puntos) {
    auto it = z.find({p.x, p.y});
    if (it == z.end()) return "point (" + std::to_string(p.x) + "," + std::to_string(p.y) + ") is no vertex";
    if (it->second != p.z && !deRuptura.count({p.x, p.y}))
      return "height of (" + std::to_string(p.x) + "," + std::to_string(p.y) + ") changed";
  }
  // Break segments: a walk from one end to the other over break edges whose
  // vertices lie within rounding of the segment and advance along it. A
  // vertical segment is held by the vertex at its place.
  std::map<XY, std::vector<XY>> deR;
  for (const auto& [par, l] : lados)
    if (l.ruptura) {
      deR[par.first].push_back(par.second);
      deR[par.second].push_back(par.first);
    }
  for (const auto& l : lineas)
    for (std::size_t k = 0; k + 1 < l.size() && todasConservadas; ++k) {
      const Pt& a = l[k];
      const Pt& b = l[k + 1];
      if (!z.count({a.x, a.y}) || !z.count({b.x, b.y}))
        return "end of a break segment is no vertex";
      if (a.x == b.x && a.y == b.y) continue;
      auto mismo = [](const Pt& u, const Pt& v) { return u.x == v.x && u.y == v.y; };
      if (std::any_of(sueltos.begin(), sueltos.end(), [&](const std::pair<Pt, Pt>& s) {
            return (mismo(s.first, a) && mismo(s.second, b)) || (mismo(s.first, b) && mismo(s.second, a));
          }))
        continue;
      const double dx = b.x - static_cast<double>(a.x), dy = b.y - static_cast<double>(a.y);
      const double largo = std::hypot(dx, dy);
      auto avance = [&](const XY& p) { return ((p.first - a.x) * dx + (p.second - a.y) * dy) / largo; };
      auto enLinea = [&](const XY& p) {
        const Pt n{p.first, p.second};
        if (cerca(n, a, b, kDeriva2)) return true;
        if (!cerca(n, a, b, kDerivaCompartida2)) return false;
        for (const auto& o : lineas)
          for (std::size_t j = 0; j + 1 < o.size(); ++j)
            if (&o[j] != &a && cerca(n, o[j], o[j + 1], kDerivaCompartida2)) return true;
        return false;
      };
      std::set<XY> vistos{{a.x, a.y}};
      std::vector<XY> pila{{a.x, a.y}};
      bool llega = false;
      while (!pila.empty() && !llega) {
        const XY p = pila.back();
        pila.pop_back();
        for (const XY& q : deR[p]) {
          if (!enLinea(q) || avance(q) <= avance(p) || !vistos.insert(q).second) continue;
          if (q == XY{b.x, b.y}) llega = true;
          pila.push_back(q);
        }
      }
      if (!llega)
        return "break segment (" + std::to_string(a.x) + "," + std::to_string(a.y) + ")-(" + std::to_string(b.x) +
               "," + std::to_string(b.y) + ") is no chain of break edges";
    }
  for (const auto& [par, l] : lados) {
    if (l.veces < 2 || l.ruptura) continue;
    const Pt p{par.first.first, par.first.second, 0}, q{par.second.first, par.second.second, 0};
    const Pt& c = l.opuesto[0];
    const Pt& d = l.opuesto[1];
    const Pt pc{c.x, c.y, 0}, pd{d.x, d.y, 0};
    if (DentroDelCirculo(p, q, pc, pd) || DentroDelCirculo(p, q, pd, pc))
      return "edge (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")-(" + std::to_string(q.x) + "," +
             std::to_string(q.y) + ") is not Delaunay";
  }
  return {};
}

}  // namespace prueba
