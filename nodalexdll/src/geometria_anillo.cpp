#include "geometria_anillo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace nodalex {

namespace {

enum Cruce { kNinguno, kFrontera, kEnP, kEnQ, kPleno };

// The crossing abscissa of the edge P-Q with the horizontal line y = ty,
// truncated toward zero; the edge is not horizontal and ty lies within it.
int64_t abscisa_corte(const vexo::Point& p, const vexo::Point& q, int32_t ty) {
  const double dx = static_cast<double>(int64_t{q.x} - p.x);
  const double dy = static_cast<double>(int64_t{q.y} - p.y);
  const double x = dx / dy * static_cast<double>(int64_t{ty} - p.y) + p.x;
  return static_cast<int64_t>(std::trunc(x));
}

bool dentro_de_cerrado(int32_t v, int32_t a, int32_t b) {
  return v >= std::min(a, b) && v <= std::max(a, b);
}

Cruce cruce_arista(const vexo::Point& p, const vexo::Point& q, int32_t tx, int32_t ty) {
  if (p.y == q.y || !dentro_de_cerrado(ty, p.y, q.y)) return kNinguno;
  const int64_t x = abscisa_corte(p, q, ty);
  if (x < tx) return kNinguno;
  if (x == tx) return kFrontera;
  if (ty == p.y) return kEnP;
  if (ty == q.y) return kEnQ;
  return kPleno;
}

int32_t media(int64_t a, int64_t b) { return static_cast<int32_t>((a + b) / 2); }

}  // namespace

void monta_anillo(const TablaLineas& tabla, std::span<const int32_t> referencias,
                  std::vector<vexo::Point>& anillo) {
  anillo.clear();
  for (const int32_t r : referencias) {
    const LineaTopo* l = tabla.busca(std::abs(r));
    if (l == nullptr) continue;
    const auto puntos = tabla.puntos_de(*l);
    if (!anillo.empty()) anillo.pop_back();
    if (r > 0) {
      anillo.insert(anillo.end(), puntos.begin(), puntos.end());
    } else {
      anillo.insert(anillo.end(), puntos.rbegin(), puntos.rend());
    }
  }
}

Extension extension_de(std::span<const vexo::Point> puntos) {
  Extension e;
  if (puntos.empty()) return e;
  e.xmin = e.xmax = puntos[0].x;
  e.ymin = e.ymax = puntos[0].y;
  for (const vexo::Point& p : puntos) {
    e.xmin = std::min(e.xmin, p.x);
    e.xmax = std::max(e.xmax, p.x);
    e.ymin = std::min(e.ymin, p.y);
    e.ymax = std::max(e.ymax, p.y);
  }
  return e;
}

double area_anillo(std::span<const vexo::Point> anillo) {
  __int128 suma = 0;
  for (std::size_t i = 0; i + 1 < anillo.size(); ++i) {
    const int64_t dx = int64_t{anillo[i + 1].x} - anillo[i].x;
    const int64_t sy = int64_t{anillo[i + 1].y} + anillo[i].y;
    suma += static_cast<__int128>(dx) * sy;
  }
  return 0.5 * static_cast<double>(suma) * 0.0001;
}

namespace {

bool anillo_cerrado(std::span<const vexo::Point> anillo) {
  const std::size_t n = anillo.size();
  return n >= 4 && anillo[n - 1].x == anillo[0].x && anillo[n - 1].y == anillo[0].y;
}

// Crossings of edge i (point i to point i + 1) with the ray from (tx, ty)
// towards growing x: 0 or 1, or -1 when the point is on the edge.
int cruces_arista(std::span<const vexo::Point> anillo, std::size_t i, int32_t tx, int32_t ty) {
  const std::size_t n = anillo.size();
  const vexo::Point& p = anillo[i];
  const vexo::Point& q = anillo[i + 1];
  switch (cruce_arista(p, q, tx, ty)) {
    case kNinguno:
      return 0;
    case kFrontera:
      return -1;
    case kPleno:
    case kEnQ:
      return 1;
    case kEnP: {
      // Back from the point before P (point n-2 comes before point 0) to
      // the nearest point off the line y = ty.
      std::size_t j = i == 0 ? n - 2 : i - 1;
      for (std::size_t paso = 0; anillo[j].y == ty && paso < n; ++paso) j = j == 0 ? n - 2 : j - 1;
      const int32_t d = anillo[j].y;
      const bool atraviesa = ty > std::min(d, q.y) && ty < std::max(d, q.y);
      return atraviesa ? 0 : 1;
    }
  }
  return 0;
}

}  // namespace

int punto_en_poligono(int32_t tx, int32_t ty, std::span<const vexo::Point> anillo) {
  if (!anillo_cerrado(anillo)) return kFuera;
  int cruces = 0;
  for (std::size_t i = 0; i + 1 < anillo.size(); ++i) {
    const int c = cruces_arista(anillo, i, tx, ty);
    if (c < 0) return kEnBorde;
    cruces += c;
  }
  return cruces % 2 == 1 ? kDentro : kFuera;
}

bool IndiceAnillo::construye(std::span<const vexo::Point> anillo) {
  if (!anillo_cerrado(anillo)) {
    bandas_ = {};
    return false;
  }
  bandas_.construye(anillo);
  return true;
}

int IndiceAnillo::punto_en_poligono(int32_t tx, int32_t ty, std::span<const vexo::Point> anillo) const {
  // Only edges whose height range holds ty can cross or touch the ray.
  int cruces = 0;
  for (const uint32_t i : bandas_.aristas_en(ty)) {
    const int c = cruces_arista(anillo, i, tx, ty);
    if (c < 0) return kEnBorde;
    cruces += c;
  }
  return cruces % 2 == 1 ? kDentro : kFuera;
}

void punto_interior(const Extension& e, std::span<const vexo::Point> anillo, int32_t& x, int32_t& y) {
  const int32_t tx = media(e.xmin, e.xmax);
  const int32_t ty = media(e.ymin, e.ymax);
  x = tx;
  y = ty;
  if (punto_en_poligono(tx, ty, anillo) == kDentro) return;
  std::vector<int64_t> cortes;
  for (std::size_t i = 0; i + 1 < anillo.size(); ++i) {
    const vexo::Point& p = anillo[i];
    const vexo::Point& q = anillo[i + 1];
    if (p.y == q.y || !dentro_de_cerrado(ty, p.y, q.y)) continue;
    const int64_t c = abscisa_corte(p, q, ty);
    // A crossing at Q is the next edge's crossing at its P.
    if (c != tx && ty == q.y) continue;
    cortes.push_back(c);
  }
  std::sort(cortes.begin(), cortes.end());
  for (std::size_t i = 0; i + 1 < cortes.size(); ++i) {
    const int32_t m = media(cortes[i], cortes[i + 1]);
    if (punto_en_poligono(m, ty, anillo) == kDentro) {
      x = m;
      return;
    }
  }
  if (cortes.size() >= 2) x = media(cortes[0], cortes[1]);
}

}  // namespace nodalex
