// A short list of addresses held in its owner, as a node's ring of
// neighbours: up to N entries in the list itself, each as its distance from
// the list in 8-byte steps (32 bits, half an address), so that a node holds
// its ring in 8 + 4N bytes. Nodes are made side by side in large blocks, so
// a ring's neighbours lie within reach; a list of more entries, or holding
// one beyond reach (a point kept apart), keeps plain addresses in one heap
// block. Reads give addresses; a copy or move re-encodes them for the
// list's own place.
#pragma once
#include <algorithm>
#include <climits>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <new>

namespace Nodera {

template <class T, std::uint32_t N>
class CListaCercana {
  static_assert(N > 0 && N % 2 == 0, "the entries fill whole 8-byte words");

 public:
  using value_type = T*;

  // Reads the list's entries by value: the list holds no address to point at.
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T*;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = T*;

    const_iterator() = default;
    const_iterator(const CListaCercana* l, std::size_t i) : l_(l), i_(static_cast<difference_type>(i)) {}
    T* operator*() const { return l_->Lee(static_cast<std::size_t>(i_)); }
    T* operator[](difference_type d) const { return l_->Lee(static_cast<std::size_t>(i_ + d)); }
    const_iterator& operator++() { ++i_; return *this; }
    const_iterator operator++(int) { const_iterator r = *this; ++i_; return r; }
    const_iterator& operator--() { --i_; return *this; }
    const_iterator operator--(int) { const_iterator r = *this; --i_; return r; }
    const_iterator& operator+=(difference_type d) { i_ += d; return *this; }
    const_iterator& operator-=(difference_type d) { i_ -= d; return *this; }
    friend const_iterator operator+(const_iterator a, difference_type d) { return a += d; }
    friend const_iterator operator+(difference_type d, const_iterator a) { return a += d; }
    friend const_iterator operator-(const_iterator a, difference_type d) { return a -= d; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.i_ - b.i_; }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.i_ <=> b.i_; }
    std::size_t Indice() const { return static_cast<std::size_t>(i_); }

   private:
    const CListaCercana* l_ = nullptr;
    difference_type i_ = 0;
  };
  using iterator = const_iterator;

  CListaCercana() {}
  CListaCercana(std::initializer_list<T*> items) { Asigna(items.begin(), items.size()); }
  CListaCercana(const CListaCercana& otra) { Copia(otra); }
  CListaCercana& operator=(const CListaCercana& otra) {
    if (this != &otra) Copia(otra);
    return *this;
  }
  CListaCercana& operator=(std::initializer_list<T*> items) {
    Asigna(items.begin(), items.size());
    return *this;
  }
  // A list on the heap hands its block over; one held in itself is copied
  // (its distances are from its own place). The other is left empty.
  CListaCercana(CListaCercana&& otra) { Toma(otra); }
  CListaCercana& operator=(CListaCercana&& otra) {
    if (this != &otra) Toma(otra);
    return *this;
  }
  ~CListaCercana() { clear(); }

  bool empty() const { return cantidad_ == 0; }
  std::size_t size() const { return cantidad_; }
  std::size_t capacity() const { return EnMonton() ? capacidad_ : N; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, cantidad_}; }
  T* operator[](std::size_t i) const { return Lee(i); }
  T* front() const { return Lee(0); }
  T* back() const { return Lee(cantidad_ - 1); }
  // Where the entries lie (to bring them towards the cache).
  const void* Sitio() const { return EnMonton() ? static_cast<const void*>(u_.fuera) : u_.dentro; }

  // Entry i becomes p.
  void Pon(std::size_t i, T* p) {
    std::int32_t d = kNulo;
    if (!EnMonton() && !Cerca(p, d)) AlMonton(std::max<std::size_t>(cantidad_, N));
    if (EnMonton())
      u_.fuera[i] = p;
    else
      u_.dentro[i] = d;
  }
  void push_back(T* p) { insert(end(), p); }
  void pop_back() { --cantidad_; }
  // p in front of the entry at `donde`; where it stands.
  const_iterator insert(const_iterator donde, T* p) {
    const std::size_t i = donde.Indice();
    std::int32_t d = kNulo;
    if (!EnMonton() && (cantidad_ == N || !Cerca(p, d))) AlMonton(2 * std::max<std::size_t>(cantidad_, N / 2));
    if (EnMonton() && cantidad_ == capacidad_) AlMonton(2 * static_cast<std::size_t>(capacidad_));
    if (EnMonton()) {
      std::copy_backward(u_.fuera + i, u_.fuera + cantidad_, u_.fuera + cantidad_ + 1);
      u_.fuera[i] = p;
    } else {
      std::copy_backward(u_.dentro + i, u_.dentro + cantidad_, u_.dentro + cantidad_ + 1);
      u_.dentro[i] = d;
    }
    ++cantidad_;
    return {this, i};
  }
  // Removes the entry at `donde`; what follows it moves up.
  const_iterator erase(const_iterator donde) {
    const std::size_t i = donde.Indice();
    if (EnMonton())
      std::copy(u_.fuera + i + 1, u_.fuera + cantidad_, u_.fuera + i);
    else
      std::copy(u_.dentro + i + 1, u_.dentro + cantidad_, u_.dentro + i);
    --cantidad_;
    return {this, i};
  }
  void reserve(std::size_t n) {
    if (n > capacity()) AlMonton(n);
  }
  // n entries: the first ones kept, new ones null.
  void resize(std::size_t n) {
    if (n > cantidad_) {
      reserve(n);
      if (EnMonton())
        std::fill(u_.fuera + cantidad_, u_.fuera + n, nullptr);
      else
        std::fill(u_.dentro + cantidad_, u_.dentro + n, kNulo);
    }
    cantidad_ = static_cast<std::uint32_t>(n);
  }
  // The n entries at `items` in place of these.
  void assign(T* const* items, std::size_t n) { Asigna(items, n); }
  // Empties the list and gives its room back.
  void clear() {
    if (EnMonton()) ::operator delete(u_.fuera);
    cantidad_ = 0;
    capacidad_ = 0;
  }

 private:
  static constexpr std::int32_t kNulo = INT32_MIN;  // a null entry
  static constexpr std::intptr_t kPaso = 8;

  bool EnMonton() const { return capacidad_ != 0; }
  T* Lee(std::size_t i) const {
    if (EnMonton()) return u_.fuera[i];
    const std::int32_t d = u_.dentro[i];
    if (d == kNulo) return nullptr;
    return reinterpret_cast<T*>(reinterpret_cast<std::intptr_t>(this) + static_cast<std::intptr_t>(d) * kPaso);
  }
  // The distance of p in steps from the list; false when out of reach.
  bool Cerca(const T* p, std::int32_t& d) const {
    if (p == nullptr) {
      d = kNulo;
      return true;
    }
    const std::intptr_t bytes = reinterpret_cast<std::intptr_t>(p) - reinterpret_cast<std::intptr_t>(this);
    if (bytes % kPaso != 0 || bytes / kPaso <= INT32_MIN || bytes / kPaso > INT32_MAX) return false;
    d = static_cast<std::int32_t>(bytes / kPaso);
    return true;
  }
  // The entries moved to a heap block of room for n (as many as held at
  // least); the block is taken first, so a failed allocation leaves the list
  // as it was.
  void AlMonton(std::size_t n) {
    T** nuevo = static_cast<T**>(::operator new(n * sizeof(T*)));
    for (std::size_t i = 0; i < cantidad_; ++i) nuevo[i] = Lee(i);
    if (EnMonton()) ::operator delete(u_.fuera);
    u_.fuera = nuevo;
    capacidad_ = static_cast<std::uint32_t>(n);
  }
  // The n entries read by `lee` in place of these: in the list when they fit
  // and are within reach, else in a block of exactly their number (taken
  // before anything changes).
  template <class Lector>
  void Rellena(std::size_t n, Lector lee) {
    bool cerca = n <= N;
    std::int32_t d[N] = {};
    for (std::size_t i = 0; cerca && i < n; ++i) cerca = Cerca(lee(i), d[i]);
    if (cerca) {
      clear();
      std::copy(d, d + n, u_.dentro);
    } else if (EnMonton() && capacidad_ >= n) {
      for (std::size_t i = 0; i < n; ++i) u_.fuera[i] = lee(i);
    } else {
      T** nuevo = static_cast<T**>(::operator new(n * sizeof(T*)));
      for (std::size_t i = 0; i < n; ++i) nuevo[i] = lee(i);
      clear();
      u_.fuera = nuevo;
      capacidad_ = static_cast<std::uint32_t>(n);
    }
    cantidad_ = static_cast<std::uint32_t>(n);
  }
  void Asigna(T* const* items, std::size_t n) {
    Rellena(n, [items](std::size_t i) { return items[i]; });
  }
  void Copia(const CListaCercana& otra) {
    Rellena(otra.size(), [&otra](std::size_t i) { return otra.Lee(i); });
  }
  void Toma(CListaCercana& otra) {
    if (!otra.EnMonton()) {
      Copia(otra);
    } else {
      clear();
      u_.fuera = otra.u_.fuera;
      cantidad_ = otra.cantidad_;
      capacidad_ = otra.capacidad_;
      otra.capacidad_ = 0;
    }
    otra.cantidad_ = 0;
  }

  std::uint32_t cantidad_ = 0;
  std::uint32_t capacidad_ = 0;  // 0: the entries in the list itself
  union Entradas {
    Entradas() {}
    std::int32_t dentro[N];
    T** fuera;
  } u_;
};

}  // namespace Nodera
