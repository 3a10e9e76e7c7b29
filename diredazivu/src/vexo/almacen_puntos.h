// AlmacenPuntos: one large block that holds the points of the entities of
// one loaded drawing file one after another, so that a load touches few
// fresh pages (huge pages where the kernel offers them) instead of one heap
// block per entity. Entities keep their points in a PuntosVexo, a vector
// whose allocator takes memory from the store while the load runs and from
// the heap at any other time. Every allocator that names a store keeps it
// alive, so entities may be moved out of their file and outlive it; copies
// (Clona) get heap memory and keep nothing alive.
#pragma once
#include <atomic>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

#include "vexo/codec.h"

class AlmacenPuntos {
 public:
  // A store with room for `bytes`, its one reference held by the caller;
  // null when there is no memory for it (the heap serves instead).
  static AlmacenPuntos* Crea(std::size_t bytes);
  AlmacenPuntos(const AlmacenPuntos&) = delete;
  AlmacenPuntos& operator=(const AlmacenPuntos&) = delete;

  // `bytes` aligned to `alineacion` from the store; null once it is closed
  // or when it has no room left.
  void* Toma(std::size_t bytes, std::size_t alineacion) noexcept;
  // Nothing more is handed out; what was stays until the store goes.
  void Cierra() noexcept { abierto_ = false; }
  bool Contiene(const void* p) const noexcept;

  void Retiene() noexcept { referencias_.fetch_add(1, std::memory_order_relaxed); }
  // The last release frees the store.
  void Suelta() noexcept;

 private:
  AlmacenPuntos(void* bloque, unsigned char* base, std::size_t capacidad);
  ~AlmacenPuntos();

  void* bloque_;
  unsigned char* base_;
  std::size_t capacidad_;
  std::size_t usado_ = 0;
  bool abierto_ = true;
  std::atomic<long> referencias_{1};
};

template <typename T>
class AsignadorPuntos {
 public:
  using value_type = T;
  // Copies of a vector start on the heap; assignment keeps each vector's
  // own allocator; a moved or swapped vector takes its memory's allocator.
  using propagate_on_container_copy_assignment = std::false_type;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  using is_always_equal = std::false_type;

  AsignadorPuntos() noexcept = default;
  explicit AsignadorPuntos(AlmacenPuntos* almacen) noexcept : almacen_(almacen) {
    if (almacen_) almacen_->Retiene();
  }
  AsignadorPuntos(const AsignadorPuntos& otro) noexcept : AsignadorPuntos(otro.almacen_) {}
  template <typename U>
  AsignadorPuntos(const AsignadorPuntos<U>& otro) noexcept : AsignadorPuntos(otro.almacen()) {}
  AsignadorPuntos& operator=(const AsignadorPuntos& otro) noexcept {
    if (otro.almacen_) otro.almacen_->Retiene();
    if (almacen_) almacen_->Suelta();
    almacen_ = otro.almacen_;
    return *this;
  }
  ~AsignadorPuntos() {
    if (almacen_) almacen_->Suelta();
  }

  T* allocate(std::size_t n) {
    if (almacen_ && n <= SIZE_MAX / sizeof(T)) {
      if (void* p = almacen_->Toma(n * sizeof(T), alignof(T))) return static_cast<T*>(p);
    }
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (almacen_ && almacen_->Contiene(p)) return;  // freed with the store
    std::allocator<T>().deallocate(p, n);
  }
  AsignadorPuntos select_on_container_copy_construction() const noexcept { return {}; }

  AlmacenPuntos* almacen() const noexcept { return almacen_; }
  template <typename U>
  friend bool operator==(const AsignadorPuntos& a, const AsignadorPuntos<U>& b) noexcept {
    return a.almacen_ == b.almacen();
  }

 private:
  AlmacenPuntos* almacen_ = nullptr;
};

using PuntosVexo = std::vector<vexo::Point, AsignadorPuntos<vexo::Point>>;
