#include "a_la_par.h"

namespace Nodera {

CHilos::CHilos(unsigned cantidad) {
  hilos_.reserve(cantidad > 1 ? cantidad - 1 : 0);
  for (unsigned i = 1; i < cantidad; ++i) {
    try {
      hilos_.emplace_back([this, i] { Espera(i); });
    } catch (...) {
      // No thread (or no room for one) to be had: the rounds that need more
      // threads than started share their work out as if there were none.
      break;
    }
  }
}

CHilos::~CHilos() {
  {
    std::lock_guard<std::mutex> l(m_);
    cierra_ = true;
  }
  aviso_.notify_all();
  for (std::thread& h : hilos_) h.join();
}

bool CHilos::Ronda(unsigned partes, const std::function<void(unsigned)>& tarea) {
  {
    std::lock_guard<std::mutex> l(m_);
    if (ocupado_ || partes > Cantidad()) return false;
    ocupado_ = true;
    tarea_ = &tarea;
    partes_ = partes;
    pendientes_ = static_cast<unsigned>(hilos_.size());
    ++ronda_;
  }
  aviso_.notify_all();
  tarea(0);
  std::unique_lock<std::mutex> l(m_);
  hecho_.wait(l, [this] { return pendientes_ == 0; });
  ocupado_ = false;
  tarea_ = nullptr;
  return true;
}

void CHilos::Espera(unsigned hilo) {
  std::uint64_t vista = 0;
  std::unique_lock<std::mutex> l(m_);
  for (;;) {
    aviso_.wait(l, [&] { return cierra_ || ronda_ != vista; });
    if (cierra_) return;
    vista = ronda_;
    if (hilo < partes_) {
      const std::function<void(unsigned)>* tarea = tarea_;
      l.unlock();
      (*tarea)(hilo);
      l.lock();
    }
    if (--pendientes_ == 0) hecho_.notify_one();
  }
}

}  // namespace Nodera
