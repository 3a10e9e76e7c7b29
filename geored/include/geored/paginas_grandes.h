// Large arrays read at random (a model's triangles, the cells of an index):
// asked to lie on huge pages, so that filling them takes a fraction of the
// page faults and searching them a fraction of the address-translation
// misses. Only a hint: where the system gives no huge pages nothing changes.
#pragma once
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace geored {

// The hint for the whole huge pages within [p, p + bytes), best before the
// memory is first touched.
inline void pide_paginas_grandes(const void* p, std::size_t bytes) {
  constexpr uintptr_t kPagina = uintptr_t{2} << 20;
  const uintptr_t desde = (reinterpret_cast<uintptr_t>(p) + kPagina - 1) & ~(kPagina - 1);
  const uintptr_t hasta = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kPagina - 1);
  if (hasta > desde) ::madvise(reinterpret_cast<void*>(desde), hasta - desde, MADV_HUGEPAGE);
}

// Room for n items in an empty vector, on huge pages.
template <typename T>
void reserva_en_paginas_grandes(std::vector<T>& v, std::size_t n) {
  v.reserve(n);
  pide_paginas_grandes(v.data(), v.capacity() * sizeof(T));
}

}  // namespace geored
