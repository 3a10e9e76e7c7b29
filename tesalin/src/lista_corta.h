// A short list of plain items held in its owner: up to N items in the list
// itself, more in one heap block that keeps its own capacity. It costs the
// room of its items and a 32-bit count, aligned as its items are: a node of
// a triangulation being built holds one (its break segments), and a build
// holds millions of nodes.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

namespace Nodera {

template <class T, std::uint32_t N>
class CListaCorta {
  static_assert(std::is_trivially_copyable_v<T> && N > 0);

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  CListaCorta() {}
  CListaCorta(std::initializer_list<T> items) { Asigna(items.begin(), items.size()); }
  CListaCorta(const CListaCorta& otra) { Asigna(otra.data(), otra.size()); }
  CListaCorta& operator=(const CListaCorta& otra) {
    if (this != &otra) Asigna(otra.data(), otra.size());
    return *this;
  }
  CListaCorta& operator=(std::initializer_list<T> items) {
    Asigna(items.begin(), items.size());
    return *this;
  }
  CListaCorta(CListaCorta&& otra) noexcept { Toma(otra); }
  CListaCorta& operator=(CListaCorta&& otra) noexcept {
    if (this != &otra) {
      clear();
      Toma(otra);
    }
    return *this;
  }
  ~CListaCorta() { clear(); }

  bool empty() const { return Cantidad() == 0; }
  std::size_t size() const { return Cantidad(); }
  std::size_t capacity() const { return Capacidad(); }
  const T* data() const { return EnMonton() ? Fuera() : u_.dentro; }
  T* data() { return EnMonton() ? Fuera() : u_.dentro; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + Cantidad(); }
  T* begin() { return data(); }
  T* end() { return data() + Cantidad(); }
  const T& operator[](std::size_t i) const { return data()[i]; }
  T& operator[](std::size_t i) { return data()[i]; }
  const T& front() const { return data()[0]; }
  const T& back() const { return data()[Cantidad() - 1]; }

  void push_back(T v) {
    const std::uint32_t n = Cantidad();
    if (n == Capacidad()) Crece(2 * static_cast<std::size_t>(n));
    data()[n] = v;
    ++cuenta_;
  }
  void pop_back() { --cuenta_; }
  // v in front of the item at `donde`; where it stands.
  T* insert(const T* donde, T v) {
    const std::size_t i = static_cast<std::size_t>(donde - data());
    const std::uint32_t n = Cantidad();
    if (n == Capacidad()) Crece(2 * static_cast<std::size_t>(n));
    T* d = data();
    std::copy_backward(d + i, d + n, d + n + 1);
    d[i] = v;
    ++cuenta_;
    return d + i;
  }
  // Removes the item at `donde`; what follows it moves up.
  T* erase(const T* donde) {
    T* d = data();
    const std::size_t i = static_cast<std::size_t>(donde - d);
    std::copy(d + i + 1, d + Cantidad(), d + i);
    --cuenta_;
    return d + i;
  }
  void reserve(std::size_t n) {
    if (n > Capacidad()) Crece(n);
  }
  // n items: the first ones kept, new ones value-initialized.
  void resize(std::size_t n) {
    if (n > Cantidad()) {
      reserve(n);
      std::fill(data() + Cantidad(), data() + n, T{});
    }
    cuenta_ = (cuenta_ & kEnMonton) | static_cast<std::uint32_t>(n);
  }
  // Empties the list and gives its room back.
  void clear() {
    if (EnMonton()) ::operator delete(Bloque());
    cuenta_ = 0;
  }

 private:
  // A heap block: its capacity, then its items.
  static constexpr std::size_t kCabecera = std::max(sizeof(std::uint32_t), alignof(T));
  static constexpr std::uint32_t kEnMonton = 0x80000000u;  // cuenta_'s mark: items on the heap

  std::uint32_t Cantidad() const { return cuenta_ & ~kEnMonton; }
  bool EnMonton() const { return (cuenta_ & kEnMonton) != 0; }
  T* Fuera() const {
    T* p;
    std::memcpy(&p, u_.fuera, sizeof p);
    return p;
  }
  unsigned char* Bloque() const { return reinterpret_cast<unsigned char*>(Fuera()) - kCabecera; }
  std::uint32_t Capacidad() const {
    if (!EnMonton()) return N;
    std::uint32_t c;
    std::memcpy(&c, Bloque(), sizeof c);
    return c;
  }
  // A heap block for n items (its capacity written), its items' room.
  static T* Nuevo(std::size_t n) {
    auto* bloque = static_cast<unsigned char*>(::operator new(kCabecera + n * sizeof(T)));
    const auto c = static_cast<std::uint32_t>(n);
    std::memcpy(bloque, &c, sizeof c);
    return reinterpret_cast<T*>(bloque + kCabecera);
  }
  // The items at `items` (a block from Nuevo) in place of the heap's or the
  // list's room; the count kept.
  void PonFuera(T* items) {
    if (EnMonton()) ::operator delete(Bloque());
    std::memcpy(u_.fuera, &items, sizeof items);
    cuenta_ |= kEnMonton;
  }
  // Room for n items (more than there is room for), the present ones kept.
  // Out of line: the rare path, and inlined where a list is known empty GCC
  // 12 took its inline room for an array of no items and warned of the copy.
  [[gnu::noinline]] void Crece(std::size_t n) {
    T* nuevo = Nuevo(std::max<std::size_t>(n, N + 1));
    std::copy(begin(), end(), nuevo);
    PonFuera(nuevo);
  }
  // The n items at `items` in place of these. A longer list gets its room
  // first: a failed allocation leaves the list as it was.
  void Asigna(const T* items, std::size_t n) {
    if (n > Capacidad()) {
      T* nuevo = Nuevo(n);
      clear();
      PonFuera(nuevo);
    }
    std::copy(items, items + n, data());
    cuenta_ = (cuenta_ & kEnMonton) | static_cast<std::uint32_t>(n);
  }
  // The other list's items and room, the other left empty.
  void Toma(CListaCorta& otra) noexcept {
    cuenta_ = otra.cuenta_;
    if (otra.EnMonton())
      std::memcpy(u_.fuera, otra.u_.fuera, sizeof u_.fuera);
    else
      std::copy(otra.u_.dentro, otra.u_.dentro + otra.Cantidad(), u_.dentro);
    otra.cuenta_ = 0;
  }

  // The count, and the mark of items on the heap in its top bit: the list
  // costs the room of its items and 4 bytes, aligned as its items are.
  std::uint32_t cuenta_ = 0;
  union Items {
    Items() {}
    T dentro[N];
    unsigned char fuera[sizeof(T*)];  // the heap's items' address
  } u_;
};

}  // namespace Nodera
