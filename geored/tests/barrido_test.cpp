// The sweep proposes exactly the segment pairs of the halving search, and
// orden_halving puts them in that search's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "geored/barrido.h"

namespace {

using Par = std::tuple<uint32_t, int32_t, uint32_t, int32_t>;

// Plain recursive halving search, used as the reference: pares holds the segment pairs in the
// order the recursion reaches them. The lines are held by reference and must outlive it.
struct Busqueda {
  const std::vector<std::vector<vexo::Point>>& lineas;
  std::vector<Par> pares;

  // Fills c with xmin, ymin, xmax, ymax over points a to b, both included.
  static void caja(const std::vector<vexo::Point>& p, int a, int b, int32_t* c) {
    c[0] = c[2] = p[a].x;
    c[1] = c[3] = p[a].y;
    for (int i = a; i <= b; ++i) {
      c[0] = std::min(c[0], p[i].x), c[2] = std::max(c[2], p[i].x);
      c[1] = std::min(c[1], p[i].y), c[3] = std::max(c[3], p[i].y);
    }
  }
  void rangos(uint32_t l, int a, int b, uint32_t m, int c, int d) {
    // A range already down to one segment splits into itself and an empty rest: 0 to 1 gives 0 to
    // 1 and 1 to 1. This guard ends the empty half.
    if (a == b || c == d) return;
    int32_t ca[4], cc[4];
    caja(lineas[l], a, b, ca);
    caja(lineas[m], c, d, cc);
    if (ca[0] > cc[2] || cc[0] > ca[2] || ca[1] > cc[3] || cc[1] > ca[3]) return;
    if (b - a == 1 && d - c == 1) {
      // Within one line, a segment is not paired with itself or with a neighbour sharing its end
      // point. Other pairs arise twice, as (a, c) and (c, a), because both ranges start out as the
      // whole line.
      const bool vecinos = l == m && std::abs(a - c) <= 1;
      if (!vecinos) pares.emplace_back(l, a, m, c);
      return;
    }
    const int ea = a + std::max(1, (b - a) / 2);
    const int ec = c + std::max(1, (d - c) / 2);
    // The order of these four calls defines the expected order: the first line's half decides
    // before the second's.
    rangos(l, a, ea, m, c, ec);
    rangos(l, a, ea, m, ec, d);
    rangos(l, ea, b, m, c, ec);
    rangos(l, ea, b, m, ec, d);
  }
  void par(uint32_t l, uint32_t m) {
    const int na = static_cast<int>(lineas[l].size()) - 1;
    const int nb = static_cast<int>(lineas[m].size()) - 1;
    if (na == 1 && nb == 1) {
      pares.emplace_back(l, 0, m, 0);
    } else {
      rangos(l, 0, na, m, 0, nb);
    }
  }
};

TEST(Barrido, ProposesTheHalvingSearchPairsInItsOrder) {
  std::mt19937 azar(7);
  std::vector<std::vector<vexo::Point>> lineas;
  for (int i = 0; i < 60; ++i) {
    std::vector<vexo::Point> p;
    const int n = 2 + static_cast<int>(azar() % 9);
    int32_t x = static_cast<int32_t>(azar() % 200), y = static_cast<int32_t>(azar() % 200);
    for (int k = 0; k < n; ++k) {
      p.push_back({x, y, 0});
      x += static_cast<int32_t>(azar() % 61) - 30;
      y += static_cast<int32_t>(azar() % 61) - 30;
    }
    lineas.push_back(p);
  }
  // Lines in the order of their lowest y, as the searches list them.
  std::vector<geored::LineaBarrido> vista;
  for (const auto& p : lineas) {
    int32_t c[4];
    Busqueda::caja(p, 0, static_cast<int>(p.size()) - 1, c);
    vista.push_back({p, c[0], c[1], c[2], c[3]});
  }
  // The early break in the reference loop needs ascending ymin, and line numbers on both sides
  // must refer to this same order.
  std::stable_sort(vista.begin(), vista.end(), [](auto& a, auto& b) { return a.ymin < b.ymin; });
  std::vector<std::vector<vexo::Point>> ordenadas;
  for (auto& v : vista) ordenadas.emplace_back(v.puntos.begin(), v.puntos.end());
  // Points each view at the sorted copies, so index i names the same line for the sweep and for
  // the reference.
  for (std::size_t i = 0; i < vista.size(); ++i) vista[i].puntos = ordenadas[i];

  Busqueda esperada{ordenadas, {}};
  for (uint32_t l = 0; l < ordenadas.size(); ++l) {
    if (ordenadas[l].size() >= 3) esperada.par(l, l);
    for (uint32_t m = l + 1; m < ordenadas.size(); ++m) {
      // Later lines start at least as high, so none of them can reach this one.
      if (vista[m].ymin > vista[l].ymax) break;
      if (vista[m].xmin <= vista[l].xmax && vista[m].xmax >= vista[l].xmin) esperada.par(l, m);
    }
  }

  struct Hallado {
    uint32_t l;
    int64_t m;
    uint64_t orden;
    Par par;
  };
  std::vector<Hallado> hallados;
  geored::busca_pares(vista, [&](const geored::ParSegmentos& p) {
    const int32_t ul = static_cast<int32_t>(ordenadas[p.linea_l].size()) - 1;
    const int32_t uc = static_cast<int32_t>(ordenadas[p.linea_c].size()) - 1;
    // The -1 sorts a line's pairs with itself before its pairs with other lines, as the reference
    // loop produces them. The field is signed and 64 bits wide to hold -1 beside any line number.
    hallados.push_back({p.linea_l, p.propio ? -1 : int64_t{p.linea_c}, geored::orden_halving(ul, p.a, uc, p.c),
                        {p.linea_l, p.a, p.linea_c, p.c}});
  });
  // The sweep reports pairs in its own order, so they are sorted by line, other line and halving
  // key before the comparison.
  std::sort(hallados.begin(), hallados.end(), [](const Hallado& a, const Hallado& b) {
    return std::tie(a.l, a.m, a.orden) < std::tie(b.l, b.m, b.orden);
  });
  std::vector<Par> obtenidos;
  for (const Hallado& h : hallados) obtenidos.push_back(h.par);
  // Guards against a comparison of nearly empty lists, which would pass while proving little.
  ASSERT_GT(esperada.pares.size(), 100u);
  EXPECT_EQ(obtenidos, esperada.pares);
}

}  // namespace
