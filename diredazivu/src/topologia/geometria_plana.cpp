#include "topologia/geometria_plana.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool fuera_de_cerrado(int32_t v, int32_t a, int32_t b) { return v < std::min(a, b) || v > std::max(a, b); }

// dx / dy x (py - y1) + x1, in floating point.
double abscisa(const vexo::Point& a, const vexo::Point& b, int32_t py) {
  const double dx = static_cast<double>(int64_t{b.x} - a.x);
  const double dy = static_cast<double>(int64_t{b.y} - a.y);
  return dx / dy * static_cast<double>(int64_t{py} - a.y) + a.x;
}

int32_t media(int64_t a, int64_t b) { return static_cast<int32_t>((a + b) / 2); }

}  // namespace

int cruce_arista(const vexo::Point& a, const vexo::Point& b, const vexo::Point& p) {
  if (a.y == b.y) return 0;
  if (fuera_de_cerrado(p.y, a.y, b.y)) return 0;
  const double dx = static_cast<double>(int64_t{b.x} - a.x);
  const double dy = static_cast<double>(int64_t{b.y} - a.y);
  const double distancia =
      std::fabs(dx * static_cast<double>(int64_t{p.y} - a.y) - dy * static_cast<double>(int64_t{p.x} - a.x)) /
      std::sqrt(dx * dx + dy * dy);
  if (distancia < 1) return -1;
  if (p.x > abscisa(a, b, p.y)) return 0;
  if (p.y == a.y) return 2;
  if (p.y == b.y) return 3;
  return 1;
}

int corte_horizontal(const vexo::Point& a, const vexo::Point& b, const vexo::Point& p, int32_t* x) {
  if (a.y == b.y || fuera_de_cerrado(p.y, a.y, b.y)) return 0;
  const int32_t corte = static_cast<int32_t>(std::trunc(abscisa(a, b, p.y)));
  *x = corte;
  if (corte == p.x) return -1;
  if (p.y == b.y) return 3;
  return 1;
}

namespace {

bool anillo_cerrado(std::span<const vexo::Point> anillo) {
  const std::size_t n = anillo.size();
  return n >= 4 && anillo[0].x == anillo[n - 1].x && anillo[0].y == anillo[n - 1].y;
}

// Edge j (point j to point j + 1) of the point-in-ring walk: the answer when
// the point is on its first vertex or on the edge, else -1 after counting
// its crossing of the ray.
int arista_de_anillo(const vexo::Point& p, std::span<const vexo::Point> anillo, std::size_t j, int* cruces) {
  const std::size_t n = anillo.size();
  if (anillo[j].x == p.x && anillo[j].y == p.y) return kEnVertice;
  switch (cruce_arista(anillo[j], anillo[j + 1], p)) {
    case -1:
      return kEnArista;
    case 1:
    case 3:
      ++*cruces;
      break;
    case 2: {
      // The ray passes through point j: back (point n-2 comes before
      // point 0) to the nearest point off the ray's line.
      std::size_t k = j == 0 ? n - 2 : j - 1;
      for (std::size_t paso = 0; anillo[k].y == p.y && paso < n; ++paso) k = k == 0 ? n - 2 : k - 1;
      const int32_t d = anillo[k].y;
      const int32_t e = anillo[j + 1].y;
      const bool atraviesa = p.y > std::min(d, e) && p.y < std::max(d, e);
      if (!atraviesa) ++*cruces;
      break;
    }
    default:
      break;
  }
  return -1;
}

}  // namespace

int punto_en_anillo(const vexo::Point& p, std::span<const vexo::Point> anillo) {
  if (!anillo_cerrado(anillo)) return kFueraDeAnillo;
  int cruces = 0;
  for (std::size_t j = 0; j + 1 < anillo.size(); ++j) {
    const int r = arista_de_anillo(p, anillo, j, &cruces);
    if (r >= 0) return r;
  }
  return cruces % 2 == 1 ? kDentroDeAnillo : kFueraDeAnillo;
}

void CIndiceAnillo::Construye(std::span<const vexo::Point> anillo) {
  if (anillo_cerrado(anillo)) {
    bandas_.construye(anillo);
  } else {
    bandas_ = {};
  }
}

int CIndiceAnillo::Posicion(const vexo::Point& p, std::span<const vexo::Point> anillo) const {
  if (!Sirve(anillo)) return punto_en_anillo(p, anillo);
  // A vertex at p, an edge through p or a crossing of the ray all need an
  // edge whose height range holds p.y; the edges come in ring order.
  int cruces = 0;
  for (const uint32_t j : bandas_.aristas_en(p.y)) {
    const int r = arista_de_anillo(p, anillo, j, &cruces);
    if (r >= 0) return r;
  }
  return cruces % 2 == 1 ? kDentroDeAnillo : kFueraDeAnillo;
}

void punto_interior(vexo::Point* q, std::span<const vexo::Point> anillo) {
  *q = vexo::Point{};
  const std::size_t n = anillo.size();
  if (n == 0) return;
  int64_t suma_z = 0;
  for (const vexo::Point& p : anillo) suma_z += p.z;
  q->z = static_cast<int32_t>(suma_z / static_cast<int64_t>(n));
  const vexo::Extents e = vexo::point_extents(anillo);
  q->x = media(e.min_x, e.max_x);
  q->y = media(e.min_y, e.max_y);
  if (punto_en_anillo(*q, anillo) == kDentroDeAnillo) return;
  std::vector<int32_t> cortes;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    int32_t x = 0;
    const int r = corte_horizontal(anillo[i], anillo[i + 1], *q, &x);
    if (r == 1 || r == -1) cortes.push_back(x);
  }
  std::sort(cortes.begin(), cortes.end());
  for (std::size_t i = 0; i + 1 < cortes.size(); ++i) {
    const vexo::Point m{media(cortes[i], cortes[i + 1]), q->y, q->z};
    if (punto_en_anillo(m, anillo) == kDentroDeAnillo) {
      q->x = m.x;
      return;
    }
  }
  if (cortes.size() >= 2) q->x = media(cortes[0], cortes[1]);
}
