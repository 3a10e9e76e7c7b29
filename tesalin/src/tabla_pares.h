// A table from 64-bit keys (node pairs) to values, in one array: open
// addressing with linear probing, at most half full. The splits of the break
// segments look their pairs up several times each; a node-based map took an
// allocation per pair and a cache miss per look-up. A large array lies on
// huge pages: it is filled at once and read at random.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "geored/paginas_grandes.h"

namespace Nodera {

// One key for a node pair, whichever end comes first.
inline std::uint64_t ClavePar(int u, int v) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(std::min(u, v))) << 32) |
         static_cast<std::uint32_t>(std::max(u, v));
}

template <class V>
class CTablaPares {
 public:
  // The value of `clave`; null when it has none.
  V* Busca(std::uint64_t clave) {
    if (clave == 0) return hayCero_ ? &cero_ : nullptr;
    if (cuenta_ == 0) return nullptr;
    for (std::size_t i = Inicio(clave);; i = (i + 1) & mascara_) {
      Casilla& c = casillas_[i];
      const std::uint64_t k = c.Clave();
      if (k == 0) return nullptr;
      if (k == clave) return &c.valor;
    }
  }
  const V* Busca(std::uint64_t clave) const { return const_cast<CTablaPares*>(this)->Busca(clave); }
  bool Contiene(std::uint64_t clave) const { return Busca(clave) != nullptr; }
  // Brings the slot a search for `clave` starts at towards the cache, for a
  // caller that knows its keys ahead: look-ups at random wait on memory.
  // Always inlined: the compiler takes a function that only prefetches for
  // one without effects, and drops the calls it has not inlined.
  [[gnu::always_inline]] void Anticipa(std::uint64_t clave) const {
    if (bits_ > 0) __builtin_prefetch(casillas_.data() + Inicio(clave));
  }

  // The value of `clave`, entered as V{} when it had none.
  V& operator[](std::uint64_t clave) {
    if (clave == 0) {
      if (!hayCero_) cero_ = V{};
      hayCero_ = true;
      return cero_;
    }
    if (2 * (cuenta_ + 1) > casillas_.size()) Crece(bits_ == 0 ? 4 : bits_ + 1);
    for (std::size_t i = Inicio(clave);; i = (i + 1) & mascara_) {
      Casilla& c = casillas_[i];
      const std::uint64_t k = c.Clave();
      if (k == 0) {
        c = Casilla(clave);
        ++cuenta_;
        return c.valor;
      }
      if (k == clave) return c.valor;
    }
  }

  // Room for n keys other than 0 in all, so that entering them moves no
  // entry: a table whose size is known is made once instead of doubling.
  void Reserva(std::size_t n) {
    int bits = std::max(bits_, 4);
    while ((std::size_t{1} << bits) < 2 * n) ++bits;
    if (bits > bits_) Crece(bits);
  }

  bool empty() const { return size() == 0; }
  std::size_t size() const { return cuenta_ + (hayCero_ ? 1 : 0); }
  // Empties the table and releases its array.
  void clear() {
    Casillas().swap(casillas_);
    cuenta_ = 0;
    mascara_ = 0;
    bits_ = 0;
    hayCero_ = false;
    cero_ = V{};
  }

 private:
  // A slot: key 0 marks it empty (the key 0 itself is held apart), so that
  // a slot is no larger than its key and value. The key is kept in two
  // halves, so that a value of 4 bytes or less makes a slot of 12, not 16.
  struct Casilla {
    Casilla() = default;
    explicit Casilla(std::uint64_t clave)
        : baja(static_cast<std::uint32_t>(clave)), alta(static_cast<std::uint32_t>(clave >> 32)) {}
    std::uint64_t Clave() const { return static_cast<std::uint64_t>(alta) << 32 | baja; }
    std::uint32_t baja = 0, alta = 0;
    V valor{};
  };

  // Fibonacci hashing: the top bits of the key times 2^64 / phi.
  std::size_t Inicio(std::uint64_t clave) const {
    return static_cast<std::size_t>((clave * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
  }

  // The array becomes 2^bits slots holding every entry.
  void Crece(int bits) {
    Casillas viejas;
    viejas.swap(casillas_);
    bits_ = bits;
    casillas_.assign(std::size_t{1} << bits_, Casilla{});
    mascara_ = casillas_.size() - 1;
    for (Casilla& c : viejas) {
      if (c.Clave() == 0) continue;
      std::size_t i = Inicio(c.Clave());
      while (casillas_[i].Clave() != 0) i = (i + 1) & mascara_;
      casillas_[i] = std::move(c);
    }
  }

  using Casillas = geored::VectorGrande<Casilla>;
  Casillas casillas_;
  std::size_t cuenta_ = 0;  // keys held in the array
  std::size_t mascara_ = 0;
  int bits_ = 0;
  bool hayCero_ = false;
  V cero_{};
};

// A list of 64-bit keys for each of some 64-bit keys (node pairs): the
// lists one after another in one array, each found through a CTablaPares.
// A list replaced or dropped leaves its stretch unused until clear. Every
// list held has an item at least: an empty one is none.
class CListasPares {
 public:
  // The list of `clave`; empty when it has none.
  std::span<const std::uint64_t> Busca(std::uint64_t clave) const {
    const Tramo* t = tabla_.Busca(clave);
    if (t == nullptr) return {};
    return {valores_.data() + t->desde, t->cuantos};
  }
  bool Contiene(std::uint64_t clave) const { return !Busca(clave).empty(); }
  // `lista` becomes the list of `clave` (none when empty); it must not be a
  // list of this table.
  void Pon(std::uint64_t clave, std::span<const std::uint64_t> lista) {
    if (lista.empty()) {
      Quita(clave);
      return;
    }
    Tramo& t = tabla_[clave];
    if (t.cuantos == 0) ++listas_;
    t.desde = valores_.size();
    t.cuantos = lista.size();
    valores_.insert(valores_.end(), lista.begin(), lista.end());
  }
  // Room for `listas` more lists of `valores` items in all.
  void Reserva(std::size_t listas, std::size_t valores) {
    tabla_.Reserva(tabla_.size() + listas);
    valores_.reserve(valores_.size() + valores);
  }
  void Quita(std::uint64_t clave) {
    Tramo* t = tabla_.Busca(clave);
    if (t == nullptr || t->cuantos == 0) return;
    t->cuantos = 0;
    --listas_;
  }
  bool empty() const { return listas_ == 0; }
  void clear() {
    tabla_.clear();
    std::vector<std::uint64_t>().swap(valores_);
    listas_ = 0;
  }

 private:
  struct Tramo {
    std::size_t desde = 0;
    std::size_t cuantos = 0;
  };
  CTablaPares<Tramo> tabla_;
  std::vector<std::uint64_t> valores_;
  std::size_t listas_ = 0;  // keys with a list
};

}  // namespace Nodera
