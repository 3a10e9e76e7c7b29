// Work of a build run on two threads at once.
#pragma once
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>

namespace Nodera {

// The least number of vertices whose work is shared out among threads:
// below it starting a thread costs more than it saves.
constexpr std::size_t kVerticesEnHilos = 65536;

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

}  // namespace Nodera
