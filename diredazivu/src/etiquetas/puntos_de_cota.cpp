#include "etiquetas/puntos_de_cota.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace {

int64_t coordenada(const vexo::Point& p, int eje) { return eje == 0 ? p.x : p.y; }

}  // namespace

PuntosDeCota::PuntosDeCota(std::vector<vexo::Point> puntos) : puntos_(std::move(puntos)) {
  if (puntos_.size() > UINT32_MAX) throw std::length_error("demasiados puntos de cota");
  orden_.resize(puntos_.size());
  std::iota(orden_.begin(), orden_.end(), 0u);
  Construye(0, orden_.size(), 0);
}

PuntosDeCota::Distancia2 PuntosDeCota::Distancia2Entre(int64_t x0, int64_t y0, int64_t x1,
                                                       int64_t y1) {
  const auto dx = static_cast<Distancia2>(x1 > x0 ? x1 - x0 : x0 - x1);
  const auto dy = static_cast<Distancia2>(y1 > y0 ? y1 - y0 : y0 - y1);
  return dx * dx + dy * dy;
}

// The middle element of each range splits it on the axis: the elements
// before it are not greater on that axis, those after it not smaller.
void PuntosDeCota::Construye(std::size_t desde, std::size_t hasta, int eje) {
  if (hasta - desde <= 1) return;
  const std::size_t medio = desde + (hasta - desde) / 2;
  std::nth_element(orden_.begin() + desde, orden_.begin() + medio, orden_.begin() + hasta,
                   [&](uint32_t a, uint32_t b) {
                     return coordenada(puntos_[a], eje) < coordenada(puntos_[b], eje);
                   });
  Construye(desde, medio, 1 - eje);
  Construye(medio + 1, hasta, 1 - eje);
}

void PuntosDeCota::Busca(std::size_t desde, std::size_t hasta, int eje, int64_t x, int64_t y,
                         Cercano& mejor) const {
  if (desde >= hasta) return;
  const std::size_t medio = desde + (hasta - desde) / 2;
  const uint32_t i = orden_[medio];
  const vexo::Point& p = puntos_[i];
  const Distancia2 d = Distancia2Entre(x, y, p.x, p.y);
  if (d < mejor.distancia2 || (d == mejor.distancia2 && i < mejor.indice)) mejor = {i, d};

  const int64_t q = eje == 0 ? x : y;
  const int64_t corte = coordenada(p, eje);
  const bool antes = q < corte;
  if (antes) Busca(desde, medio, 1 - eje, x, y, mejor);
  else Busca(medio + 1, hasta, 1 - eje, x, y, mejor);
  // The other side lies at least this far away; a point exactly as far may
  // still come first in order, so only a strictly greater bound prunes.
  const auto plano = static_cast<Distancia2>(antes ? corte - q : q - corte);
  if (plano * plano > mejor.distancia2) return;
  if (antes) Busca(medio + 1, hasta, 1 - eje, x, y, mejor);
  else Busca(desde, medio, 1 - eje, x, y, mejor);
}

PuntosDeCota::Cercano PuntosDeCota::MasCercano(int32_t x, int32_t y) const {
  Cercano mejor{puntos_.size(), ~Distancia2{0}};
  Busca(0, orden_.size(), 0, x, y, mejor);
  return mejor;
}
