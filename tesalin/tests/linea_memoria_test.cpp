// An allocation failure while a point is appended loses the point and
// nothing else: the replaced operator new fails on request.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "linea.h"

namespace {
bool falla_reserva = false;
}

void* operator new(std::size_t n) {
  if (falla_reserva) throw std::bad_alloc();
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

TEST(LineaMemoria, AFailedAppendLosesThePointSilently) {
  Nodera::CLinea<int> l("7");
  falla_reserva = true;
  EXPECT_NO_THROW(l << Nodera::CPunto<int>(5, 6, 7));
  falla_reserva = false;
  EXPECT_EQ(l.NPuntos(), 0u);
  EXPECT_EQ(l.Max.x, 5);  // the box had already grown
  l << Nodera::CPunto<int>(1, 1, 1);
  EXPECT_EQ(l.NPuntos(), 1u);
}
