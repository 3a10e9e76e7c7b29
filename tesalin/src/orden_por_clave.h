// Sorting a large array by counting: on the bits of an unsigned key, in
// passes of 11 bits from the lowest, each pass stable. A few passes over the
// array where a comparison sort of millions of entries takes some twenty.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Nodera {

// v[0, n) in the order of the bits [desde, hasta) of clave(item), items equal
// there kept in their order. `otro` is room for n items, left unwritten until
// a pass fills it; the two are swapped at each pass, so the caller owns both
// (`Arreglo`: a vector, or a pointer holder with operator[] and swap). Every
// digit is counted in one pass over v; a digit every item shares is skipped.
template <class Arreglo, class Clave>
void OrdenaPorClave(Arreglo& v, Arreglo& otro, std::size_t n, int desde, int hasta, const Clave& clave) {
  constexpr int kBits = 11;
  constexpr std::uint64_t kMascara = (std::uint64_t{1} << kBits) - 1;
  if (hasta <= desde || n < 2) return;
  const int digitos = (hasta - desde + kBits - 1) / kBits;
  std::vector<std::size_t> cuenta(static_cast<std::size_t>(digitos) << kBits, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t k = clave(v[i]) >> desde;
    for (int d = 0; d < digitos; ++d) ++cuenta[(static_cast<std::size_t>(d) << kBits) + ((k >> (d * kBits)) & kMascara)];
  }
  for (int d = 0; d < digitos; ++d) {
    const int bit = desde + d * kBits;
    std::size_t* c = &cuenta[static_cast<std::size_t>(d) << kBits];
    if (c[(clave(v[0]) >> bit) & kMascara] == n) continue;
    std::size_t suma = 0;
    for (std::size_t b = 0; b <= kMascara; ++b) suma += std::exchange(c[b], suma);
    for (std::size_t i = 0; i < n; ++i) otro[c[(clave(v[i]) >> bit) & kMascara]++] = v[i];
    v.swap(otro);
  }
}

// A vector in the order of clave(item), which takes `bits` bits at most.
template <class T, class A, class Clave>
void OrdenaPorClave(std::vector<T, A>& v, int bits, const Clave& clave) {
  if (v.size() < 2) return;
  std::vector<T, A> otro(v.size());
  OrdenaPorClave(v, otro, v.size(), 0, bits, clave);
}

}  // namespace Nodera
