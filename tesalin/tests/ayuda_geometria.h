// Helpers of the geometry tests: both twins through one typed test.
#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "coor.h"

namespace prueba {

using Gemelos = ::testing::Types<int, double>;

// The int twin must hit the value exactly, the double twin within 1e-9.
template <class C>
void ExpectPlano(const C& c, double x, double y, const char* que = "") {
  EXPECT_NEAR(c.x, x, 1e-9) << que;
  EXPECT_NEAR(c.y, y, 1e-9) << que;
}

template <class C>
void Expect3D(const C& c, double x, double y, double z, const char* que = "") {
  ExpectPlano(c, x, y, que);
  EXPECT_NEAR(c.z, z, 1e-9) << que;
}

}  // namespace prueba
