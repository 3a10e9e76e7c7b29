// Whether a model is a triangulation at all, and the one the build's tie
// rule defines: checked with exact predicates, on the generated triangles or
// on the linked rings of the nodes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "predicados.h"
#include "triangulacion.h"

namespace Nodera {

namespace {

// A triangle, clockwise as the model keeps them, and which of its sides
// (corner k to k + 1) are break edges.
struct Cara {
  std::array<const CCoor3D<int>*, 3> v;
  std::array<bool, 3> ruptura;
};

std::uint64_t Clave(const CCoor3D<int>& p) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) << 32 | static_cast<std::uint32_t>(p.y);
}

struct Dirigido {
  std::uint64_t desde, hasta;
  bool operator==(const Dirigido&) const = default;
};
struct HashDirigido {
  std::size_t operator()(const Dirigido& d) const {
    return std::hash<std::uint64_t>()(d.desde * 0x9E3779B97F4A7C15ull ^ d.hasta);
  }
};

std::string Lugar(const CCoor3D<int>& p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

// The corners of the convex hull of the places, counter-clockwise, a run
// along one line keeping its ends only.
std::vector<const CCoor3D<int>*> Casco(std::vector<const CCoor3D<int>*> p) {
  std::sort(p.begin(), p.end(), [](const CCoor3D<int>* a, const CCoor3D<int>* b) {
    return a->x != b->x ? a->x < b->x : a->y < b->y;
  });
  std::vector<const CCoor3D<int>*> casco;
  for (int pasada = 0; pasada < 2; ++pasada) {
    const std::size_t base = casco.size();
    for (std::size_t i = 0; i < p.size(); ++i) {
      const CCoor3D<int>* q = pasada == 0 ? p[i] : p[p.size() - 1 - i];
      while (casco.size() >= base + 2 && Giro(*casco[casco.size() - 2], *casco.back(), *q) <= 0) casco.pop_back();
      casco.push_back(q);
    }
    casco.pop_back();
  }
  return casco;
}

// Twice the area a triangle or polygon encloses, positive counter-clockwise.
__int128 Area2(const std::vector<const CCoor3D<int>*>& p) {
  __int128 a = 0;
  for (std::size_t i = 1; i + 1 < p.size(); ++i) a += Cruz(*p[0], *p[i], *p[i + 1]);
  return a;
}

// The faces tile the hull of the places once, clockwise, each directed
// side in one face; the sides of one face only run along the hull. So the
// faces cover each point of the hull as many times as the hull's outline
// goes round it: once, as their area is the hull's.
std::string Mosaico(const std::vector<Cara>& caras, const std::vector<const CCoor3D<int>*>& lugares,
                    std::unordered_map<Dirigido, std::pair<std::size_t, int>, HashDirigido>& lados) {
  const std::vector<const CCoor3D<int>*> casco = Casco(lugares);
  const __int128 areaCasco = casco.size() >= 3 ? Area2(casco) : 0;
  __int128 area = 0;
  std::unordered_map<std::uint64_t, char> vertices;
  for (std::size_t i = 0; i < caras.size(); ++i) {
    const Cara& c = caras[i];
    if (Giro(*c.v[0], *c.v[1], *c.v[2]) >= 0)
      return "el triángulo " + Lugar(*c.v[0]) + " " + Lugar(*c.v[1]) + " " + Lugar(*c.v[2]) +
             " no gira en sentido horario";
    area -= Cruz(*c.v[0], *c.v[1], *c.v[2]);
    for (int k = 0; k < 3; ++k) {
      vertices[Clave(*c.v[k])] = 1;
      if (!lados.emplace(Dirigido{Clave(*c.v[k]), Clave(*c.v[(k + 1) % 3])}, std::pair(i, k)).second)
        return "el lado " + Lugar(*c.v[k]) + "-" + Lugar(*c.v[(k + 1) % 3]) +
               " está en dos triángulos en el mismo sentido";
    }
  }
  for (const auto& [d, cara] : lados) {
    if (lados.count(Dirigido{d.hasta, d.desde}) != 0) continue;
    const Cara& c = caras[cara.first];
    const CCoor3D<int>& p = *c.v[cara.second];
    const CCoor3D<int>& q = *c.v[(cara.second + 1) % 3];
    for (const CCoor3D<int>* e : casco)
      if (Giro(p, q, *e) > 0) return "el lado de borde " + Lugar(p) + "-" + Lugar(q) + " queda dentro de la envolvente";
  }
  if (area != areaCasco) return "los triángulos no cubren la envolvente una vez";
  if (areaCasco != 0)
    for (const CCoor3D<int>* l : lugares)
      if (vertices.count(Clave(*l)) == 0) return "el punto " + Lugar(*l) + " no es vértice";
  return {};
}

// Across every side that is no break edge, the other triangle's corner
// lies outside the circle by the tie rule the build takes.
std::string Vacios(const std::vector<Cara>& caras,
                   const std::unordered_map<Dirigido, std::pair<std::size_t, int>, HashDirigido>& lados) {
  for (const auto& [d, cara] : lados) {
    const auto otro = lados.find(Dirigido{d.hasta, d.desde});
    if (otro == lados.end() || d.desde > d.hasta) continue;
    const Cara& c = caras[cara.first];
    const Cara& o = caras[otro->second.first];
    const int k = cara.second, j = otro->second.second;
    if (c.ruptura[static_cast<std::size_t>(k)] || o.ruptura[static_cast<std::size_t>(j)]) continue;
    const CCoor3D<int>& p = *c.v[static_cast<std::size_t>(k)];
    const CCoor3D<int>& q = *c.v[static_cast<std::size_t>((k + 1) % 3)];
    if (DentroDelCirculoSinEmpates(p, q, *c.v[static_cast<std::size_t>((k + 2) % 3)],
                                   *o.v[static_cast<std::size_t>((j + 2) % 3)]) > 0)
      return "el lado " + Lugar(p) + "-" + Lugar(q) + " no es de Delaunay";
  }
  return {};
}

std::string Defecto(const std::vector<Cara>& caras, const std::vector<const CCoor3D<int>*>& lugares) {
  std::unordered_map<Dirigido, std::pair<std::size_t, int>, HashDirigido> lados;
  lados.reserve(3 * caras.size());
  std::string d = Mosaico(caras, lugares, lados);
  return d.empty() ? Vacios(caras, lados) : d;
}

bool Real(const CPuntoMdt* p) { return p != nullptr && p->Num() >= 0; }

}  // namespace

std::string CTriangulacion::DefectoDelModelo() const {
  std::vector<Cara> caras;
  caras.reserve(Triangulos.size());
  for (unsigned int i = 0; i < Triangulos.size(); ++i) {
    const CTriangulo& t = *Triangulos.at(i);
    if (t.Borrado()) continue;
    if (!t.P1() || !t.P2() || !t.P3()) return "un triángulo sin sus vértices";
    caras.push_back({{t.P1(), t.P2(), t.P3()}, {t.Ruptura(0) >= 0, t.Ruptura(1) >= 0, t.Ruptura(2) >= 0}});
  }
  std::vector<const CCoor3D<int>*> lugares;
  lugares.reserve(Puntos.size());
  for (unsigned int i = 0; i < Puntos.size(); ++i)
    if (Puntos.at(i)->Num() >= 0) lugares.push_back(Puntos.at(i));
  return Defecto(caras, lugares);
}

std::string CTriangulacion::DefectoDeLosAnillos() const {
  // Each triangle (n, u, w), u then w in n's ring, is in its three
  // corners' rings; it is taken from its corner of least number.
  std::vector<Cara> caras;
  std::unordered_map<Dirigido, int, HashDirigido> vistas;
  std::vector<const CCoor3D<int>*> lugares;
  lugares.reserve(Nodos.size());
  std::vector<const CPuntoMdt*> reales;
  for (const CPuntoMdt* n : Nodos) {
    if (!Real(n)) continue;
    lugares.push_back(n);
    // Each neighbour once: one entered twice side by side makes no triangle
    // of its own, and the rings would pass with it.
    reales.clear();
    for (const CPuntoMdt* u : n->Vecinos)
      if (Real(u)) reales.push_back(u);
    std::sort(reales.begin(), reales.end());
    if (const auto doble = std::adjacent_find(reales.begin(), reales.end()); doble != reales.end())
      return "el anillo de " + Lugar(*n) + " tiene " + Lugar(**doble) + " dos veces";
    const std::size_t k = n->Vecinos.size();
    for (std::size_t i = 0; i < k; ++i) {
      const CPuntoMdt* u = n->Vecinos[i];
      const CPuntoMdt* w = n->Vecinos[(i + 1) % k];
      if (!Real(u) || !Real(w) || u == w) continue;
      ++vistas[Dirigido{Clave(*u), Clave(*w)}];
      if (n->Num() > u->Num() || n->Num() > w->Num()) continue;
      auto ruptura = [](const CPuntoMdt* a, const CPuntoMdt* b) {
        return a->EsPuntoRuptura(b->Num()) || b->EsPuntoRuptura(a->Num());
      };
      caras.push_back({{n, u, w}, {ruptura(n, u), ruptura(u, w), ruptura(w, n)}});
    }
  }
  // A triangle one ring holds and another lacks: the rings disagree.
  for (const Cara& c : caras)
    for (int k = 0; k < 3; ++k) {
      const auto it = vistas.find(Dirigido{Clave(*c.v[(k + 1) % 3]), Clave(*c.v[(k + 2) % 3])});
      if (it == vistas.end() || it->second != 1)
        return "los anillos de " + Lugar(*c.v[0]) + " " + Lugar(*c.v[1]) + " " + Lugar(*c.v[2]) + " no concuerdan";
    }
  std::size_t tomadas = 0;
  for (const auto& [d, veces] : vistas) tomadas += static_cast<std::size_t>(veces);
  if (tomadas != 3 * caras.size()) return "un anillo tiene un triángulo que falta en los anillos de sus vértices";
  return Defecto(caras, lugares);
}

}  // namespace Nodera
