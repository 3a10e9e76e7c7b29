// The arrays on huge pages of their own: where they start, what they keep
// as they grow and shrink, and the sizes no room can hold.
#include "geored/paginas_grandes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>

namespace {

bool EnPaginaGrande(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % geored::kPaginaGrande == 0; }

// A large array starts on a huge page of its own, keeps its items as it
// grows past its room and shrinks, and a small one lies in the heap.
TEST(PaginasGrandes, LargeArraysStartOnAHugePageAndKeepTheirItems) {
  geored::VectorGrande<std::uint32_t> v;
  v.reserve(geored::kMinimoEnPaginasGrandes / sizeof(std::uint32_t));
  EXPECT_TRUE(EnPaginaGrande(v.data()));
  for (std::uint32_t i = 0; i < 3 * geored::kPaginaGrande / sizeof(std::uint32_t) + 7; ++i) v.push_back(i);
  EXPECT_TRUE(EnPaginaGrande(v.data()));
  std::uint64_t suma = 0;
  for (std::size_t i = 0; i < v.size(); ++i) suma += v[i] == i ? 1 : 0;
  EXPECT_EQ(suma, v.size());
  v.resize(10);
  v.shrink_to_fit();
  EXPECT_EQ(v.back(), 9u);

  geored::VectorGrande<char> pequeno(1000, 'a');
  EXPECT_FALSE(EnPaginaGrande(pequeno.data()));
  EXPECT_EQ(std::accumulate(pequeno.begin(), pequeno.end(), 0), 1000 * 'a');
}

TEST(PaginasGrandes, AnImpossibleSizeThrows) {
  geored::AsignadorPaginasGrandes<std::uint64_t> a;
  EXPECT_THROW(static_cast<void>(a.allocate(SIZE_MAX / 4)), std::bad_array_new_length);
}

}  // namespace
