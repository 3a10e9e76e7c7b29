// A table from 64-bit keys (node pairs) to values, in one array: open
// addressing with linear probing, at most half full. The splits of the break
// segments look their pairs up several times each; a node-based map took an
// allocation per pair and a cache miss per look-up.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Nodera {

template <class V>
class CTablaPares {
 public:
  // The value of `clave`; null when it has none.
  V* Busca(std::uint64_t clave) {
    if (cuenta_ == 0) return nullptr;
    for (std::size_t i = Inicio(clave);; i = (i + 1) & mascara_) {
      Casilla& c = casillas_[i];
      if (!c.llena) return nullptr;
      if (c.clave == clave) return &c.valor;
    }
  }
  const V* Busca(std::uint64_t clave) const { return const_cast<CTablaPares*>(this)->Busca(clave); }
  bool Contiene(std::uint64_t clave) const { return Busca(clave) != nullptr; }

  // The value of `clave`, entered as V{} when it had none.
  V& operator[](std::uint64_t clave) {
    if (2 * (cuenta_ + 1) > casillas_.size()) Crece();
    for (std::size_t i = Inicio(clave);; i = (i + 1) & mascara_) {
      Casilla& c = casillas_[i];
      if (!c.llena) {
        c = Casilla{clave, V{}, true};
        ++cuenta_;
        return c.valor;
      }
      if (c.clave == clave) return c.valor;
    }
  }

  bool empty() const { return cuenta_ == 0; }
  std::size_t size() const { return cuenta_; }
  // Empties the table and releases its array.
  void clear() {
    std::vector<Casilla>().swap(casillas_);
    cuenta_ = 0;
    mascara_ = 0;
    bits_ = 0;
  }

 private:
  struct Casilla {
    std::uint64_t clave = 0;
    V valor{};
    bool llena = false;
  };

  // Fibonacci hashing: the top bits of the key times 2^64 / phi.
  std::size_t Inicio(std::uint64_t clave) const {
    return bits_ == 0 ? 0 : static_cast<std::size_t>((clave * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
  }

  void Crece() {
    std::vector<Casilla> viejas;
    viejas.swap(casillas_);
    bits_ = bits_ == 0 ? 4 : bits_ + 1;
    casillas_.assign(std::size_t{1} << bits_, Casilla{});
    mascara_ = casillas_.size() - 1;
    cuenta_ = 0;
    for (Casilla& c : viejas)
      if (c.llena) (*this)[c.clave] = std::move(c.valor);
  }

  std::vector<Casilla> casillas_;
  std::size_t cuenta_ = 0;
  std::size_t mascara_ = 0;
  int bits_ = 0;
};

}  // namespace Nodera
