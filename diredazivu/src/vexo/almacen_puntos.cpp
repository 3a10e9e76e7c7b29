#include "vexo/almacen_puntos.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::size_t kPaginaEnorme = std::size_t{2} << 20;

}  // namespace

AlmacenPuntos* AlmacenPuntos::Crea(std::size_t bytes) {
  if (bytes == 0 || bytes > SIZE_MAX / 4) return nullptr;
  // A store of whole huge pages, aligned on one, where it fills at least one.
  // Taken from malloc, which hands a program that loads file after file the
  // memory of the last store again, already backed.
  const bool enormes = bytes >= kPaginaEnorme;
  const std::size_t capacidad = enormes ? (bytes + kPaginaEnorme - 1) / kPaginaEnorme * kPaginaEnorme : bytes;
  void* bloque = std::malloc(capacidad + (enormes ? kPaginaEnorme : 0));
  if (bloque == nullptr) return nullptr;
  auto direccion = reinterpret_cast<std::uintptr_t>(bloque);
  if (enormes) direccion = (direccion + kPaginaEnorme - 1) / kPaginaEnorme * kPaginaEnorme;
  auto* base = reinterpret_cast<unsigned char*>(direccion);
  vexo::advise_huge_pages(base, capacidad);
  try {
    return new AlmacenPuntos(bloque, base, capacidad);
  } catch (...) {
    std::free(bloque);  // the store that could not be made gives its block back
    throw;
  }
}

AlmacenPuntos::AlmacenPuntos(void* bloque, unsigned char* base, std::size_t capacidad)
    : bloque_(bloque), base_(base), capacidad_(capacidad) {}

AlmacenPuntos::~AlmacenPuntos() { std::free(bloque_); }

void* AlmacenPuntos::Toma(std::size_t bytes, std::size_t alineacion) noexcept {
  if (!abierto_) return nullptr;
  const std::size_t desde = (usado_ + alineacion - 1) / alineacion * alineacion;
  if (desde > capacidad_ || bytes > capacidad_ - desde) return nullptr;
  usado_ = desde + bytes;
  return base_ + desde;
}

bool AlmacenPuntos::Contiene(const void* p) const noexcept {
  const auto d = reinterpret_cast<std::uintptr_t>(p);
  const auto b = reinterpret_cast<std::uintptr_t>(base_);
  return d >= b && d < b + capacidad_;
}

void AlmacenPuntos::Suelta() noexcept {
  if (referencias_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}
