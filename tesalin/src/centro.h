// The circle of the Delaunay neighbour search: the circle through three
// integer points and the in-circle test with its tie-break.
#pragma once
#include "coor.h"

namespace Nodera {

class TESALIN_API CCentro : public CCoor3D<double> {
 public:
  CCentro() = default;
  CCentro(const CCentro&) = default;
  CCentro& operator=(const CCentro&) = default;
  ~CCentro() override;

  double Radio() const { return radio_; }
  double Radio2() const { return radio2_; }  // the mean squared distance, as computed

  // This becomes the circle through p1, p2, p3 (plan); false, with radius 0
  // and the centre unchanged, for collinear points.
  bool Centro3P(const CCoor3D<int>& p1, const CCoor3D<int>& p2, const CCoor3D<int>& p3);
  // With this holding the circle through p1, p2, p3: whether p4 takes p3's
  // place. When true this holds the circle through p1, p2, p4.
  bool EstaDentro(const CCoor3D<int>& p1, const CCoor3D<int>& p2, const CCoor3D<int>& p3,
                  const CCoor3D<int>& p4);
  // This becomes the sphere through four points (3-D).
  bool Centro4P(const CCoor3D<int>& p1, const CCoor3D<int>& p2, const CCoor3D<int>& p3,
                const CCoor3D<int>& p4);

 private:
  bool Circulo(const CCoor3D<int>& a, const CCoor3D<int>& b, const CCoor3D<int>& c);

  double radio_ = 0.0;
  double radio2_ = 0.0;
};

}  // namespace Nodera
