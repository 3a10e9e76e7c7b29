// Spot points searched for the one nearest to a place in the plane: a k-d
// tree over (x, y) that gives the same answer as a linear search in the
// points' order (the first of equally near points).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vexo/codec.h"

class PuntosDeCota {
 public:
  // Squared plane distances: the coordinates are 32-bit, so these need more
  // than 64 bits.
  using Distancia2 = unsigned __int128;

  explicit PuntosDeCota(std::vector<vexo::Point> puntos);
  bool Vacio() const { return puntos_.empty(); }
  const vexo::Point& Punto(std::size_t i) const { return puntos_[i]; }

  struct Cercano {
    std::size_t indice = 0;  // in the order given
    Distancia2 distancia2 = 0;
  };
  // The point nearest to (x, y) in the plane; the lowest index among equally
  // near ones. Only when not Vacio().
  Cercano MasCercano(int32_t x, int32_t y) const;

  static Distancia2 Distancia2Entre(int64_t x0, int64_t y0, int64_t x1, int64_t y1);

 private:
  void Construye(std::size_t desde, std::size_t hasta, int eje);
  void Busca(std::size_t desde, std::size_t hasta, int eje, int64_t x, int64_t y,
             Cercano& mejor) const;

  std::vector<vexo::Point> puntos_;
  std::vector<uint32_t> orden_;  // indices of puntos_, arranged as an implicit tree
};
