// Work of a build run on two threads at once.
#pragma once
#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace Nodera {

// The least number of vertices whose work is shared out among threads:
// below it starting a thread costs more than it saves.
constexpr std::size_t kVerticesEnHilos = 65536;
// The most threads a build's work is shared out among.
constexpr unsigned int kHilosMaximos = 4;

// The threads for work on so many vertices: one below kVerticesEnHilos.
inline unsigned HilosPara(std::size_t vertices) {
  return vertices >= kVerticesEnHilos ? std::clamp(std::thread::hardware_concurrency(), 1u, kHilosMaximos) : 1u;
}
// Whether work on so many vertices is worth a thread beside this one.
inline bool EnHilos(std::size_t vertices) { return HilosPara(vertices) > 1; }

// Runs `otro` on a thread of its own while `aqui` runs on this one, and
// returns once both have ended; an exception of `otro` is thrown here then
// (one of `aqui` goes first). Without a thread to be had both run here.
template <class Otro, class Aqui>
void ALaPar(Otro&& otro, Aqui&& aqui) {
  std::exception_ptr error;
  {
    std::jthread hilo;
    try {
      hilo = std::jthread([&] {
        try {
          otro();
        } catch (...) {
          error = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      otro();
    }
    aqui();
  }
  if (error) std::rethrow_exception(error);
}

// Runs f(parte, desde, hasta) on [0, cantidad) cut into `partes`
// consecutive parts (numbered from 0), each on a thread of its own but the first, which runs here; returns
// once all have ended, an exception of a part thrown here then. A part
// without a thread to be had runs here.
template <class F>
void EnPartes(std::size_t cantidad, unsigned partes, F&& f) {
  if (partes < 1) partes = 1;
  std::vector<std::exception_ptr> errores(partes);
  {
    std::vector<std::jthread> hilos;
    auto parte = [&](unsigned i) {
      try {
        f(i, cantidad * i / partes, cantidad * (i + 1) / partes);
      } catch (...) {
        errores[i] = std::current_exception();
      }
    };
    for (unsigned i = 1; i < partes; ++i) {
      try {
        hilos.emplace_back(parte, i);
      } catch (const std::system_error&) {
        parte(i);
      }
    }
    parte(0);
  }
  for (const std::exception_ptr& e : errores)
    if (e) std::rethrow_exception(e);
}

}  // namespace Nodera
