/*
 * Compares points exactly, interpolates heights in plan and computes directions, without shared
 * state.
 */
#include "vexo/geometria_vexo.h"

#include <cmath>

bool puntos_distintos(const vexo::Point& a, const vexo::Point& b) {
  return a.x != b.x || a.y != b.y || a.z != b.z;
}

void interpola_z(vexo::Point& p, const vexo::Point& a, const vexo::Point& b) {
  auto distancia = [](const vexo::Point& u, const vexo::Point& v) {
    const double dx = static_cast<double>(u.x) - v.x;
    const double dy = static_cast<double>(u.y) - v.y;
    return std::sqrt(dx * dx + dy * dy);
  };
  const double da = distancia(p, a);
  const double db = distancia(p, b);
  // Both distances are zero only when all three points coincide in plan; returning here avoids
  // 0/0.
  if (da + db == 0.0) {
    p.z = a.z;
    return;
  }
  // Heights 10 and 20 with da = 3, db = 1 give 17.5, stored as 17.
  const double z = a.z + (static_cast<double>(b.z) - a.z) * da / (da + db);
  p.z = static_cast<int32_t>(z);
}

double acimut(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  if (dx == 0.0 && dy == 0.0) return 0.0;
  // Swapped arguments put zero at +y, so +x gives pi/2.
  double a = std::atan2(dx, dy);
  if (a < 0.0) a += 6.283185307179586;
  if (a == 0.0) return 1e-8;
  return a;
}
