// Sorting a large array by counting: on an unsigned key of a known width,
// in passes of 11 bits from the lowest, each pass stable. A few passes
// over the array where a comparison sort of millions of entries takes
// some twenty.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Nodera {

// v in the order of clave(item), which takes `bits` bits at most; items of
// one key keep their order.
template <class T, class A, class Clave>
void OrdenaPorClave(std::vector<T, A>& v, int bits, const Clave& clave) {
  constexpr int kBits = 11;
  constexpr std::uint64_t kMascara = (std::uint64_t{1} << kBits) - 1;
  if (bits <= 0 || v.size() < 2) return;
  std::vector<T, A> otro(v.size());
  std::vector<std::size_t> cuenta(kMascara + 1);
  for (int desde = 0; desde < bits; desde += kBits) {
    std::fill(cuenta.begin(), cuenta.end(), 0);
    for (const T& t : v) ++cuenta[(clave(t) >> desde) & kMascara];
    std::size_t suma = 0;
    for (std::size_t& c : cuenta) suma += std::exchange(c, suma);
    for (const T& t : v) otro[cuenta[(clave(t) >> desde) & kMascara]++] = t;
    v.swap(otro);
  }
}

}  // namespace Nodera
