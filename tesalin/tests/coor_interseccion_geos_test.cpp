// Segment crossings compared with GEOS on random segment pairs that are not
// degenerate (no crossing near an end point, no near-parallel pair, no pair
// that nearly touches).
#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "coor.h"

using namespace Nodera;

namespace {

class Geos {
 public:
  Geos() : ctx_(GEOS_init_r()) {}
  ~Geos() { GEOS_finish_r(ctx_); }

  GEOSGeometry* Segmento(double x0, double y0, double x1, double y1) {
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(ctx_, 2, 2);
    GEOSCoordSeq_setXY_r(ctx_, s, 0, x0, y0);
    GEOSCoordSeq_setXY_r(ctx_, s, 1, x1, y1);
    return GEOSGeom_createLineString_r(ctx_, s);
  }

  // The crossing of two segments: 0 none, 1 one point (px, py), 2 anything else.
  // distancia: the least distance between the two segments.
  int Cruce(const double s[8], double& px, double& py, double& distancia) {
    GEOSGeometry* a = Segmento(s[0], s[1], s[2], s[3]);
    GEOSGeometry* b = Segmento(s[4], s[5], s[6], s[7]);
    GEOSDistance_r(ctx_, a, b, &distancia);
    GEOSGeometry* i = GEOSIntersection_r(ctx_, a, b);
    int tipo = 2;
    if (GEOSisEmpty_r(ctx_, i) == 1) {
      tipo = 0;
    } else if (GEOSGeomTypeId_r(ctx_, i) == GEOS_POINT) {
      GEOSGeomGetX_r(ctx_, i, &px);
      GEOSGeomGetY_r(ctx_, i, &py);
      tipo = 1;
    }
    GEOSGeom_destroy_r(ctx_, i);
    GEOSGeom_destroy_r(ctx_, a);
    GEOSGeom_destroy_r(ctx_, b);
    return tipo;
  }

 private:
  GEOSContextHandle_t ctx_;
};

double Dist(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

// The crossing lies well away from all four end points, and the segments
// are far from parallel.
bool NoDegenerado(const double s[8], double px, double py, double margen) {
  for (int i = 0; i < 8; i += 2)
    if (Dist(px, py, s[i], s[i + 1]) < margen) return false;
  const double ux = s[2] - s[0], uy = s[3] - s[1], vx = s[6] - s[4], vy = s[7] - s[5];
  const double seno = std::fabs(ux * vy - uy * vx) / (std::hypot(ux, uy) * std::hypot(vx, vy));
  return seno > 0.05;
}

template <class T>
void Compara(double escala, double tolerancia, bool enteros) {
  Geos geos;
  std::mt19937_64 rng(enteros ? 11 : 12);
  std::uniform_real_distribution<double> u(-escala, escala);
  int cruces = 0, separados = 0;
  for (int n = 0; n < 20000; ++n) {
    double s[8];
    for (double& v : s) v = enteros ? std::round(u(rng)) : u(rng);
    double gx = 0, gy = 0, distancia = 0;
    const int tipo = geos.Cruce(s, gx, gy, distancia);
    const CCoor2D<T> a(static_cast<T>(s[0]), static_cast<T>(s[1])), b(static_cast<T>(s[2]), static_cast<T>(s[3]));
    const CCoor2D<T> c(static_cast<T>(s[4]), static_cast<T>(s[5])), d(static_cast<T>(s[6]), static_cast<T>(s[7]));
    CCoor2D<T> p(0, 0);
    if (tipo == 1 && NoDegenerado(s, gx, gy, escala * 1e-3)) {
      ++cruces;
      ASSERT_EQ(p.InterSegmentoXY(a, b, c, d, true), 1) << "pair " << n;
      ASSERT_NEAR(p.x, gx, tolerancia) << "pair " << n;
      ASSERT_NEAR(p.y, gy, tolerancia) << "pair " << n;
      CCoor2D<T> q(0, 0);  // the order of the pieces does not matter
      ASSERT_EQ(q.InterSegmentoXY(c, d, a, b, true), 1);
      ASSERT_NEAR(q.x, p.x, tolerancia);
      ASSERT_NEAR(q.y, p.y, tolerancia);
    } else if (tipo == 0 && distancia > escala * 1e-3) {
      ++separados;
      ASSERT_EQ(p.InterSegmentoXY(a, b, c, d, true), 0) << "pair " << n;
    }
  }
  EXPECT_GT(cruces, 1000);
  EXPECT_GT(separados, 1000);
}

}  // namespace

TEST(InterseccionGeos, DoubleTwinAgreesWithGeos) { Compara<double>(1000.0, 1e-6, false); }

TEST(InterseccionGeos, IntTwinIsWithinHalfAUnitOfGeos) {
  // Integer map coordinates around a sheet of 10 km at centimetre units.
  Compara<int>(1e6, 0.5 + 1e-9, true);
}
