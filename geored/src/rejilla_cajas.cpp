/*
 * Finds candidate boxes near a query box through grids whose cell side doubles from level to
 * level. Each box is filed by its larger dimension on one level, once per cell it covers. Boxes
 * are added first, then the entries are sorted, and only then searched, since the search relies on
 * binary lookup.
 */
#include "geored/rejilla_cajas.h"

#include <algorithm>
#include <tuple>

namespace geored {

namespace {

// Rounds down for negative values too: with side 10, -1 and -10 give cell -1 and -11 gives -2.
// Plain division would merge the cells on both sides of zero.
int64_t celda(int64_t v, int64_t lado) { return v >= 0 ? v / lado : -((-v + lado - 1) / lado); }

bool antes(int64_t i, int64_t j, int64_t oi, int64_t oj) { return i != oi ? i < oi : j < oj; }

}  // namespace

// A side of zero would never grow by doubling in nivel_de and would divide by zero in celda.
RejillaCajas::RejillaCajas(int64_t lado) : lado_(std::max<int64_t>(lado, 1)) {}

// Picks the first level whose side exceeds the width: side 10 and width 25 pass 10 and 20 and stop
// at 40. A box thus covers at most two cells along each axis.
RejillaCajas::Nivel& RejillaCajas::nivel_de(int64_t ancho) {
  std::size_t k = 0;
  for (int64_t lado = lado_; ancho >= lado; lado *= 2) ++k;
  while (niveles_.size() <= k) niveles_.push_back({lado_ << niveles_.size(), {}});
  return niveles_[k];
}

void RejillaCajas::anade(uint32_t id, const Caja& caja) {
  Nivel& n = nivel_de(std::max(caja.xmax - caja.xmin, caja.ymax - caja.ymin));
  for (int64_t i = celda(caja.xmin, n.lado); i <= celda(caja.xmax, n.lado); ++i) {
    for (int64_t j = celda(caja.ymin, n.lado); j <= celda(caja.ymax, n.lado); ++j) n.entradas.push_back({i, j, id});
  }
}

void RejillaCajas::ordena() {
  for (Nivel& n : niveles_) {
    std::sort(n.entradas.begin(), n.entradas.end(), [](const Entrada& a, const Entrada& b) {
      return std::tie(a.i, a.j, a.id) < std::tie(b.i, b.j, b.id);
    });
  }
}

std::size_t RejillaCajas::entradas() const {
  std::size_t n = 0;
  for (const Nivel& nivel : niveles_) n += nivel.entradas.size();
  return n;
}

// Appends to ids without clearing it. An id can appear several times, once per shared cell, and
// sharing a cell does not prove that the boxes meet, so callers filter both.
void RejillaCajas::busca(const Caja& caja, std::vector<uint32_t>& ids) const {
  for (const Nivel& n : niveles_) {
    if (n.entradas.empty()) continue;
    const int64_t i0 = celda(caja.xmin, n.lado), i1 = celda(caja.xmax, n.lado);
    const int64_t j0 = celda(caja.ymin, n.lado), j1 = celda(caja.ymax, n.lado);
    // A box over more cells than the level holds entries: read them all.
    if (static_cast<double>(i1 - i0 + 1) * static_cast<double>(j1 - j0 + 1) > static_cast<double>(n.entradas.size())) {
      for (const Entrada& e : n.entradas) {
        if (e.i >= i0 && e.i <= i1 && e.j >= j0 && e.j <= j1) ids.push_back(e.id);
      }
      continue;
    }
    for (int64_t i = i0; i <= i1; ++i) {
      for (int64_t j = j0; j <= j1; ++j) {
        auto it = std::lower_bound(n.entradas.begin(), n.entradas.end(), std::pair{i, j},
                                   [](const Entrada& e, const std::pair<int64_t, int64_t>& c) {
                                     return antes(e.i, e.j, c.first, c.second);
                                   });
        for (; it != n.entradas.end() && it->i == i && it->j == j; ++it) ids.push_back(it->id);
      }
    }
  }
}

}  // namespace geored
