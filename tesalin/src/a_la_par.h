// Work of a build run on several threads at once.
#pragma once
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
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

// A build's threads, started once and given its work round by round: a
// round costs the threads a wake-up where threads started for it cost each
// a start and a join. Owned by the build that uses it, ended with it.
class CHilos {
 public:
  // `cantidad` threads in all, the caller's one of them: the others are
  // started now, fewer where the system gives fewer.
  explicit CHilos(unsigned cantidad);
  ~CHilos();
  CHilos(const CHilos&) = delete;
  CHilos& operator=(const CHilos&) = delete;
  // The threads a round may use, the caller's included.
  unsigned Cantidad() const { return static_cast<unsigned>(hilos_.size()) + 1; }
  // Runs tarea(i) for every i in [0, partes): 0 on the calling thread, the
  // others on the threads started; returns once all have ended. `tarea`
  // throws nothing. False, with nothing run, when more parts are asked for
  // than there are threads or a round is running (a round's parts give out
  // no round of their own): the caller then shares the work out itself.
  bool Ronda(unsigned partes, const std::function<void(unsigned)>& tarea);

 private:
  void Espera(unsigned hilo);

  std::mutex m_;
  std::condition_variable aviso_, hecho_;
  const std::function<void(unsigned)>* tarea_ = nullptr;
  unsigned partes_ = 0;
  std::uint64_t ronda_ = 0;
  unsigned pendientes_ = 0;
  bool ocupado_ = false, cierra_ = false;
  std::vector<std::thread> hilos_;
};

// Runs f(parte, desde, hasta) on [0, cantidad) cut into `partes`
// consecutive parts (numbered from 0), each on a thread of its own but the
// first, which runs here: the threads of `hilos` where it has them free,
// else threads started for the parts. Returns once all have ended, an
// exception of a part thrown here then. A part without a thread to be had
// runs here.
template <class F>
void EnPartes(CHilos* hilos, std::size_t cantidad, unsigned partes, F&& f) {
  if (partes < 1) partes = 1;
  std::vector<std::exception_ptr> errores(partes);
  auto parte = [&](unsigned i) {
    try {
      f(i, cantidad * i / partes, cantidad * (i + 1) / partes);
    } catch (...) {
      errores[i] = std::current_exception();
    }
  };
  if (partes == 1 || hilos == nullptr || !hilos->Ronda(partes, parte)) {
    std::vector<std::jthread> iniciados;
    for (unsigned i = 1; i < partes; ++i) {
      try {
        iniciados.emplace_back(parte, i);
      } catch (const std::system_error&) {
        parte(i);
      }
    }
    parte(0);
  }
  for (const std::exception_ptr& e : errores)
    if (e) std::rethrow_exception(e);
}

// The same on threads started for the parts.
template <class F>
void EnPartes(std::size_t cantidad, unsigned partes, F&& f) {
  EnPartes(nullptr, cantidad, partes, f);
}

// Runs f(parte, tanda, desde, hasta) over [0, cantidad) cut into runs of
// `tanda` (the last one shorter), on `partes` parts as EnPartes does: each
// part takes the next run as it ends the one it took, so that the parts end
// together where some runs cost more than others. Which part takes a run
// varies from call to call: f's result must not depend on it (`parte`
// serves to choose the part's own scratch room).
template <class F>
void EnTandas(CHilos* hilos, std::size_t cantidad, unsigned partes, std::size_t tanda, F&& f) {
  if (tanda < 1) tanda = 1;
  const std::size_t tandas = (cantidad + tanda - 1) / tanda;
  std::atomic<std::size_t> proxima{0};
  EnPartes(hilos, partes, partes, [&](unsigned parte, std::size_t, std::size_t) {
    for (std::size_t t; (t = proxima.fetch_add(1, std::memory_order_relaxed)) < tandas;)
      f(parte, t, t * tanda, std::min(cantidad, (t + 1) * tanda));
  });
}

// Runs `otro` on another thread (one of `hilos` where it has one free)
// while `aqui` runs on this one, and returns once both have ended; an
// exception of `otro` is thrown here then (one of `aqui` goes first).
// Without a thread to be had both run here.
template <class Otro, class Aqui>
void ALaPar(CHilos* hilos, Otro&& otro, Aqui&& aqui) {
  EnPartes(hilos, 2, 2, [&](unsigned parte, std::size_t, std::size_t) {
    if (parte == 0)
      aqui();
    else
      otro();
  });
}

// The same on a thread started for `otro`.
template <class Otro, class Aqui>
void ALaPar(Otro&& otro, Aqui&& aqui) {
  ALaPar(nullptr, otro, aqui);
}

}  // namespace Nodera
