// Buffered binary output over a write function; remembers any failure.
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

namespace nodalex {

class SalidaBinaria {
 public:
  using Escribe = std::function<bool(const void*, std::size_t)>;
  explicit SalidaBinaria(Escribe escribe) : escribe_(std::move(escribe)) {}

  // Room to encode into; written out once enough is pending.
  std::vector<unsigned char>& bufer() { return pendiente_; }
  void listo() {
    if (pendiente_.size() >= kBloque) vuelca();
  }
  // Writes what is pending; false when this or any earlier write failed.
  bool vuelca() {
    if (!pendiente_.empty() && !fallo_) fallo_ = !escribe_(pendiente_.data(), pendiente_.size());
    pendiente_.clear();
    return !fallo_;
  }
  bool fallo() const { return fallo_; }

 private:
  static constexpr std::size_t kBloque = std::size_t{1} << 20;
  Escribe escribe_;
  std::vector<unsigned char> pendiente_;
  bool fallo_ = false;
};

// Writes everything to a descriptor at its position; false on a short write.
bool escribe_todo(int fd, const void* datos, std::size_t n);

}  // namespace nodalex
