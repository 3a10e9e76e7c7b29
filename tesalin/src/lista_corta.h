// A short list of plain items held in its owner: up to N items in the list
// itself, more in one heap block. Its counts take 32 bits each, so that it
// costs the room of its items and one word: a node of a triangulation being
// built holds one (its break segments), and a build holds millions of nodes.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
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

  bool empty() const { return cantidad_ == 0; }
  std::size_t size() const { return cantidad_; }
  std::size_t capacity() const { return capacidad_; }
  const T* data() const { return EnMonton() ? u_.fuera : u_.dentro; }
  T* data() { return EnMonton() ? u_.fuera : u_.dentro; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + cantidad_; }
  T* begin() { return data(); }
  T* end() { return data() + cantidad_; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  T& operator[](std::size_t i) { return data()[i]; }
  const T& front() const { return data()[0]; }
  const T& back() const { return data()[cantidad_ - 1]; }

  void push_back(T v) {
    if (cantidad_ == capacidad_) Crece(2 * static_cast<std::size_t>(capacidad_));
    data()[cantidad_++] = v;
  }
  void pop_back() { --cantidad_; }
  // v in front of the item at `donde`; where it stands.
  T* insert(const T* donde, T v) {
    const std::size_t i = static_cast<std::size_t>(donde - data());
    if (cantidad_ == capacidad_) Crece(2 * static_cast<std::size_t>(capacidad_));
    T* d = data();
    std::copy_backward(d + i, d + cantidad_, d + cantidad_ + 1);
    d[i] = v;
    ++cantidad_;
    return d + i;
  }
  // Removes the item at `donde`; what follows it moves up.
  T* erase(const T* donde) {
    T* d = data();
    const std::size_t i = static_cast<std::size_t>(donde - d);
    std::copy(d + i + 1, d + cantidad_, d + i);
    --cantidad_;
    return d + i;
  }
  void reserve(std::size_t n) {
    if (n > capacidad_) Crece(n);
  }
  // n items: the first ones kept, new ones value-initialized.
  void resize(std::size_t n) {
    if (n > cantidad_) {
      reserve(n);
      std::fill(data() + cantidad_, data() + n, T{});
    }
    cantidad_ = static_cast<std::uint32_t>(n);
  }
  // Empties the list and gives its room back.
  void clear() {
    if (EnMonton()) ::operator delete(u_.fuera);
    cantidad_ = 0;
    capacidad_ = N;
  }

 private:
  bool EnMonton() const { return capacidad_ > N; }
  // Room for n items (more than there is room for), the present ones kept.
  // Out of line: the rare path, and inlined where a list is known empty GCC
  // 12 took its inline room for an array of no items and warned of the copy.
  [[gnu::noinline]] void Crece(std::size_t n) {
    T* nuevo = static_cast<T*>(::operator new(n * sizeof(T)));
    std::copy(begin(), end(), nuevo);
    if (EnMonton()) ::operator delete(u_.fuera);
    u_.fuera = nuevo;
    capacidad_ = static_cast<std::uint32_t>(n);
  }
  // The n items at `items` in place of these. A longer list gets its room
  // first: a failed allocation leaves the list as it was.
  void Asigna(const T* items, std::size_t n) {
    if (n > capacidad_) {
      T* nuevo = static_cast<T*>(::operator new(n * sizeof(T)));
      clear();
      u_.fuera = nuevo;
      capacidad_ = static_cast<std::uint32_t>(n);
    }
    std::copy(items, items + n, data());
    cantidad_ = static_cast<std::uint32_t>(n);
  }
  // The other list's items and room, the other left empty.
  void Toma(CListaCorta& otra) noexcept {
    cantidad_ = otra.cantidad_;
    capacidad_ = otra.capacidad_;
    if (otra.EnMonton())
      u_.fuera = otra.u_.fuera;
    else
      std::copy(otra.u_.dentro, otra.u_.dentro + otra.cantidad_, u_.dentro);
    otra.cantidad_ = 0;
    otra.capacidad_ = N;
  }

  std::uint32_t cantidad_ = 0, capacidad_ = N;
  union Items {
    Items() {}
    T dentro[N];
    T* fuera;
  } u_;
};

}  // namespace Nodera
