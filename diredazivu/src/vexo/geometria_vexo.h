// Small geometric helpers of the entity model.
#pragma once
#include "vexo/codec.h"

// True when x, y or z differ.
bool puntos_distintos(const vexo::Point& a, const vexo::Point& b);
// Sets p.z by planimetric distance between a and b (truncated toward zero);
// a.z when p is at no distance from both.
void interpola_z(vexo::Point& p, const vexo::Point& a, const vexo::Point& b);
// Direction from point 1 to point 2 from +y toward +x in [0, 2*pi); an exact
// 0 is returned as 1e-8, so that 0 means coincident points (no direction).
double acimut(double x1, double y1, double x2, double y2);
