// Large arrays read at random (a model's triangles, the cells of an index):
// asked to lie on huge pages, so that filling them takes a fraction of the
// page faults and searching them a fraction of the address-translation
// misses. Only a hint: where the system gives no huge pages nothing changes.
#pragma once
#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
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

// A huge page, and the least array given room of its own on them.
inline constexpr std::size_t kPaginaGrande = std::size_t{2} << 20;
inline constexpr std::size_t kMinimoEnPaginasGrandes = std::size_t{1} << 20;

// The length of the mapping for `bytes`: whole huge pages. The last one is
// mostly used (the arrays are a megabyte or more) and costs one page fault
// where its stretch in small pages would cost one for each 4 KiB of it.
inline std::size_t largo_mapeado(std::size_t bytes) noexcept {
  return (bytes + kPaginaGrande - 1) / kPaginaGrande * kPaginaGrande;
}

// Room of its own for `bytes`: a mapping of whole huge pages that starts on
// one, on huge pages at once (`de_una_vez`: filled by one page fault per
// huge page where small pages take 512) or on small pages until its holder
// asks for huge pages (pide_paginas_grandes) where it is about to fill a
// large part. Throws std::bad_alloc.
inline void* mapea_en_paginas_grandes(std::size_t bytes, bool de_una_vez = true) {
  if (bytes > SIZE_MAX - 2 * kPaginaGrande) throw std::bad_alloc();
  const std::size_t largo = largo_mapeado(bytes);
  // Mapped one huge page longer, then cut to the stretch that starts on one.
  void* m = ::mmap(nullptr, largo + kPaginaGrande, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) throw std::bad_alloc();
  const auto inicio = reinterpret_cast<uintptr_t>(m);
  const uintptr_t desde = (inicio + kPaginaGrande - 1) & ~(kPaginaGrande - 1);
  const uintptr_t hasta = desde + largo, fin = inicio + largo + kPaginaGrande;
  if (desde > inicio) ::munmap(m, desde - inicio);
  if (fin > hasta) ::munmap(reinterpret_cast<void*>(hasta), fin - hasta);
  // Small pages are asked for too, where the system would give huge pages
  // to every large mapping.
  ::madvise(reinterpret_cast<void*>(desde), largo, de_una_vez ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
  return reinterpret_cast<void*>(desde);
}

// Gives back the room mapea_en_paginas_grandes gave for `bytes`.
inline void desmapea_en_paginas_grandes(void* p, std::size_t bytes) noexcept {
  if (p != nullptr) ::munmap(p, largo_mapeado(bytes));
}

// The allocator of a build's large arrays: an array of a megabyte or more
// gets room of its own, a smaller one the heap's. An array sized to what it
// holds (`kDeUnaVez`) is on huge pages at once; room reserved ahead of its
// filling (a zone of a model that may stay nearly empty) waits for its
// holder's antes_de_llenar, so that a small model touches a few small pages,
// not whole huge pages the system must clear.
template <typename T, bool kDeUnaVez = true>
struct AsignadorPaginasGrandes {
  using value_type = T;
  template <typename U>
  struct rebind {
    using other = AsignadorPaginasGrandes<U, kDeUnaVez>;
  };
  AsignadorPaginasGrandes() = default;
  template <typename U>
  AsignadorPaginasGrandes(const AsignadorPaginasGrandes<U, kDeUnaVez>&) noexcept {}
  static bool Grande(std::size_t n) { return n >= kMinimoEnPaginasGrandes / sizeof(T); }
  T* allocate(std::size_t n) {
    if (!Grande(n)) return std::allocator<T>().allocate(n);
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(mapea_en_paginas_grandes(n * sizeof(T), kDeUnaVez));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (Grande(n))
      desmapea_en_paginas_grandes(p, n * sizeof(T));
    else
      std::allocator<T>().deallocate(p, n);
  }
  template <typename U>
  bool operator==(const AsignadorPaginasGrandes<U, kDeUnaVez>&) const noexcept {
    return true;
  }
};

// A vector of a build's large arrays.
template <typename T>
using VectorGrande = std::vector<T, AsignadorPaginasGrandes<T>>;

// The least fill of reserved room that asks for huge pages: clearing a huge
// page costs about what some dozens of small pages cost in page faults.
inline constexpr std::size_t kLlenoEnPaginasGrandes = std::size_t{256} << 10;

// The allocator of room reserved ahead of its filling (a zone of a model
// that may stay nearly empty). Room that is to hold kLlenoEnPaginasGrandes
// or more (`propia`) is AsignadorPaginasGrandes<T, false>'s: of its own, on
// small pages until its holder's antes_de_llenar asks for huge pages. Room
// that is to hold less is the heap's, however large: a small model then
// reuses the heap's pages build after build, where a mapping of its own was
// mapped, faulted in page by page and unmapped (with a flush of every
// processor's address translations) each time. The choice travels with the
// room: the allocator is moved, swapped and copied along with it.
template <typename T>
class AsignadorReservado {
 public:
  using value_type = T;
  using propagate_on_container_copy_assignment = std::true_type;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  using is_always_equal = std::false_type;
  template <typename U>
  struct rebind {
    using other = AsignadorReservado<U>;
  };
  explicit AsignadorReservado(bool propia = true) noexcept : propia_(propia) {}
  template <typename U>
  AsignadorReservado(const AsignadorReservado<U>& otro) noexcept : propia_(otro.Propia()) {}
  bool Propia() const noexcept { return propia_; }
  T* allocate(std::size_t n) {
    return propia_ ? AsignadorPaginasGrandes<T, false>().allocate(n) : std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (propia_)
      AsignadorPaginasGrandes<T, false>().deallocate(p, n);
    else
      std::allocator<T>().deallocate(p, n);
  }
  template <typename U>
  bool operator==(const AsignadorReservado<U>& otro) const noexcept {
    return propia_ == otro.Propia();
  }

 private:
  bool propia_;
};

// A vector whose room is reserved ahead of its filling.
template <typename T>
using VectorReservado = std::vector<T, AsignadorReservado<T>>;

// An empty reserved vector that is to hold about `esperados` items: its
// room its own when they fill kLlenoEnPaginasGrandes or more, else the heap's.
template <typename T>
VectorReservado<T> reservado_para(std::size_t esperados) {
  return VectorReservado<T>(AsignadorReservado<T>(esperados >= kLlenoEnPaginasGrandes / sizeof(T)));
}

// Before a reserved vector grows to n items: its room of its own goes on
// huge pages when n items fill kLlenoEnPaginasGrandes or more. (Huge pages
// where small ones were touched already are left to the system.)
template <typename T>
void antes_de_llenar(VectorReservado<T>& v, std::size_t n) {
  if (v.get_allocator().Propia() && AsignadorPaginasGrandes<T, false>::Grande(v.capacity()) &&
      n >= kLlenoEnPaginasGrandes / sizeof(T))
    ::madvise(v.data(), largo_mapeado(v.capacity() * sizeof(T)), MADV_HUGEPAGE);
}

// Faults in now the pages of [desde, hasta), room of its own mapping, so
// that whoever fills it later takes no page fault there. Only a hint: the
// contents are untouched, and a system without it faults them in as they fill.
inline void puebla_tramo(const void* desde, const void* hasta) {
#ifdef MADV_POPULATE_WRITE
  constexpr uintptr_t kPagina = 4096;
  const uintptr_t a = reinterpret_cast<uintptr_t>(desde) & ~(kPagina - 1);
  const uintptr_t b = reinterpret_cast<uintptr_t>(hasta);
  if (b > a) ::madvise(reinterpret_cast<void*>(a), b - a, MADV_POPULATE_WRITE);
#else
  static_cast<void>(desde);
  static_cast<void>(hasta);
#endif
}

// The same a huge page at a time from the end back, for a thread that
// faults the room in while another fills it from the start: the two then
// meet once. Faulting forward, the filler would catch up and fault the same
// fresh huge pages side by side with it, and the system clears one for each
// and throws one away.
inline void puebla_tramo_desde_el_final(const void* desde, const void* hasta) {
  const auto a = reinterpret_cast<uintptr_t>(desde);
  for (uintptr_t b = reinterpret_cast<uintptr_t>(hasta); b > a;) {
    const uintptr_t c = std::max(a, (b - 1) & ~(kPaginaGrande - 1));
    puebla_tramo(reinterpret_cast<const void*>(c), reinterpret_cast<const void*>(b));
    b = c;
  }
}

// Room for n items in v, faulted in at once for a caller about to fill it
// (the heap's as well as room of its own): page faults taken one page at a
// time as the items come cost about ten times as much.
template <typename T, typename A>
void reserva_poblada(std::vector<T, A>& v, std::size_t n) {
  v.reserve(n);
  if (n > v.size()) puebla_tramo(v.data() + v.size(), v.data() + n);
}

// The room for a vector's items past its end up to the n-th, faulted in now
// where it is room of its own (the heap's is left to fill as it comes): for
// a thread that has time while another is to fill the vector.
template <typename T>
void puebla(VectorReservado<T>& v, std::size_t n) {
  if (v.get_allocator().Propia() && AsignadorPaginasGrandes<T, false>::Grande(v.capacity()) && n > v.size())
    puebla_tramo(v.data() + v.size(), v.data() + std::min(n, v.capacity()));
}
template <typename T>
void puebla(VectorGrande<T>& v, std::size_t n) {
  if (AsignadorPaginasGrandes<T>::Grande(v.capacity()) && n > v.size())
    puebla_tramo(v.data() + v.size(), v.data() + std::min(n, v.capacity()));
}

}  // namespace geored
