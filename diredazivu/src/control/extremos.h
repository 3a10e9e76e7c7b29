// A map from the (x, y) of an end point to the entities of a drawing whose
// first or last point lies there, for the controls that look for the lines
// meeting at a point.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "vexo/fichero_vexo.h"

inline uint64_t clave_xy(int32_t x, int32_t y) {
  return (uint64_t{static_cast<uint32_t>(x)} << 32) | static_cast<uint32_t>(y);
}

class CMapaDeExtremos {
 public:
  // Files every entity with points that `usa` accepts under its first and
  // its last point (once when both share x and y).
  template <typename Usa>
  void Construye(const CFicheroVexo& dibujo, Usa&& usa) {
    mapa_.clear();
    for (std::size_t i = 0; i < dibujo.entidades.size(); ++i) {
      const CEntidad& e = *dibujo.entidades[i];
      if (e.puntos.empty() || !usa(e)) continue;
      const vexo::Point& a = e.puntos.front();
      const vexo::Point& b = e.puntos.back();
      mapa_[clave_xy(a.x, a.y)].push_back(static_cast<int>(i));
      if (a.x != b.x || a.y != b.y) mapa_[clave_xy(b.x, b.y)].push_back(static_cast<int>(i));
    }
  }
  // The entities ending at (x, y), in drawing order.
  const std::vector<int>& En(int32_t x, int32_t y) const {
    static const std::vector<int> ninguna;
    const auto it = mapa_.find(clave_xy(x, y));
    return it == mapa_.end() ? ninguna : it->second;
  }

 private:
  std::unordered_map<uint64_t, std::vector<int>> mapa_;
};
