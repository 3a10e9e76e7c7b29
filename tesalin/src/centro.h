// The circle of the Delaunay neighbour search: the circle through three
// integer points and the in-circle test with its tie-break. The decisions
// are exact (predicados.h); the centre and radius, in doubles, only bound
// where the searches look.
#pragma once
#include <algorithm>
#include <cmath>
#include "coor.h"
#include "numerico.h"
#include "predicados.h"

namespace Nodera {

class TESALIN_API CCentro : public CCoor3D<double> {
 public:
  CCentro() = default;
  CCentro(const CCentro&) = default;
  CCentro& operator=(const CCentro&) = default;
  ~CCentro();

  double Radio() const { return radio_; }
  double Radio2() const { return radio2_; }  // the mean squared distance, as computed
  // How far from the centre a point can lie and still be on or inside the
  // circle, the centre's rounding included: the reach of the walks that
  // look for such points, so that every point tied on the circle is met
  // whatever the walk's order.
  double Alcance() const { return radio_ + 1e-6 * (1.0 + radio_); }
  // The circle passes through three points not on one line.
  bool Valido() const { return valido_; }
  // Where the point (x, y) lies against the circle, exactly: 1 strictly
  // inside, 0 on it, -1 outside (always -1 without a circle).
  int Lado(long long x, long long y) const {
    return valido_ ? DentroDelCirculo(tx_[0], ty_[0], tx_[1], ty_[1], tx_[2], ty_[2], x, y) : -1;
  }

  // This becomes the circle through p1, p2, p3 (plan); false, with radius 0
  // and the centre unchanged, for collinear points.
  bool Centro3P(const CCoor3D<int>& p1, const CCoor3D<int>& p2, const CCoor3D<int>& p3);
  // With this holding the circle through p1, p2, p3: whether p4 takes p3's
  // place (inside the circle, or on it and inside by the tie rule of
  // DentroDelCirculoSinEmpates). When true this holds the circle through
  // p1, p2, p4.
  bool EstaDentro(const CCoor3D<int>& p1, const CCoor3D<int>& p2, const CCoor3D<int>& p3,
                  const CCoor3D<int>& p4);
  // The first half of that test, for the point (x, y): -2 when it does not
  // lie strictly to the right of p1 -> p2; else 1 inside the circle, 0 on it,
  // -1 outside. Negative: p4 there never takes p3's
  // place and the circle stays.
  int SignoDentro(const CCoor3D<int>& p1, const CCoor3D<int>& p2, int x, int y) const;
  // The second half, given p4's SignoDentro.
  bool EstaDentro(const CCoor3D<int>& p1, const CCoor3D<int>& p2, const CCoor3D<int>& p3,
                  const CCoor3D<int>& p4, int signo);
  // This becomes the sphere through four points (3-D).
  bool Centro4P(const CCoor3D<int>& p1, const CCoor3D<int>& p2, const CCoor3D<int>& p3,
                const CCoor3D<int>& p4);

 private:
  bool Circulo(const CCoor3D<int>& a, const CCoor3D<int>& b, const CCoor3D<int>& c);

  double radio_ = 0.0;
  double radio2_ = 0.0;
  // The three points the circle passes through.
  bool valido_ = false;
  int tx_[3] = {0, 0, 0}, ty_[3] = {0, 0, 0};
};

// SignoDentro for many points against one pivot p1 -> p2 and one circle
// (read as it stands at each call).
class CPruebaDentro {
 public:
  CPruebaDentro(const CCoor3D<int>& p1, const CCoor3D<int>& p2, const CCentro& circulo)
      : x1_(p1.x), y1_(p1.y), x2_(p2.x), y2_(p2.y), circulo_(&circulo) {}
  int Signo(int x, int y) const {
    // 1. The point strictly to the right of p1 -> p2.
    const __int128 s = static_cast<__int128>(x2_ - x1_) * (y - y1_) - static_cast<__int128>(y2_ - y1_) * (x - x1_);
    if (s >= 0) return -2;
    // 2. In-circle test.
    return circulo_->Lado(x, y);
  }

 private:
  long long x1_, y1_, x2_, y2_;
  const CCentro* circulo_;
};

inline int CCentro::SignoDentro(const CCoor3D<int>& p1, const CCoor3D<int>& p2, int x, int y) const {
  return CPruebaDentro(p1, p2, *this).Signo(x, y);
}

}  // namespace Nodera
