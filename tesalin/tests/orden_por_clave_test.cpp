#include "orden_por_clave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

using namespace Nodera;

namespace {

// Keys of every width up to 64 bits (passes of 11 bits: widths on both sides
// of a pass's end), few and many repeated, each item with its place in the
// input: the order is a stable sort's by the key.
TEST(OrdenPorClave, SortsAsAStableSortByTheKey) {
  std::mt19937_64 g(90210);
  for (const int bits : {1, 5, 11, 12, 22, 23, 33, 63, 64})
    for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3000}}) {
      SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(n) + " items");
      const std::uint64_t mascara = bits == 64 ? UINT64_MAX : (std::uint64_t{1} << bits) - 1;
      std::vector<std::pair<std::uint64_t, std::size_t>> v;
      for (std::size_t i = 0; i < n; ++i) v.emplace_back(g() & mascara & (i % 3 == 0 ? 0xFFu : UINT64_MAX), i);
      auto esperado = v;
      std::stable_sort(esperado.begin(), esperado.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      OrdenaPorClave(v, bits, [](const auto& e) { return e.first; });
      EXPECT_EQ(v, esperado);
    }
}

// Words sorted by their bits from `desde` up, the low bits (a place in the
// input) left as they are: the bits below `desde` never decide, and a digit
// all words share (keys of few distinct values) is skipped without harm.
TEST(OrdenPorClave, SortsWordsByTheirUpperBitsOnly) {
  std::mt19937_64 g(90211);
  for (const int desde : {3, 12, 20})
    for (const int ancho : {1, 11, 30, 64 - 20})
      for (const std::uint64_t pocos : {std::uint64_t{0}, std::uint64_t{0xF0F}}) {
        SCOPED_TRACE(std::to_string(desde) + " + " + std::to_string(ancho) + " bits, mask " + std::to_string(pocos));
        const std::size_t n = std::size_t{1} << desde > 5000 ? 5000 : std::size_t{1} << desde;
        const std::uint64_t mascara = (ancho == 64 ? UINT64_MAX : (std::uint64_t{1} << ancho) - 1) & (pocos ? pocos : UINT64_MAX);
        std::vector<std::uint64_t> v(n), otro(n);
        for (std::size_t i = 0; i < n; ++i) v[i] = (g() & mascara) << desde | i;
        auto esperado = v;
        std::stable_sort(esperado.begin(), esperado.end(),
                         [&](std::uint64_t a, std::uint64_t b) { return a >> desde < b >> desde; });
        OrdenaPorClave(v, otro, n, desde, desde + ancho, [](std::uint64_t w) { return w; });
        EXPECT_EQ(v, esperado);
      }
}

}  // namespace
