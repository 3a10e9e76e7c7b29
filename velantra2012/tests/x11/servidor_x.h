// What the tests on a real X server share: waiting for the window manager
// and running its tools.
#pragma once
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace servidor_x {

using Reloj = std::chrono::steady_clock;

// A program of the X tools run for a minute at most: one that hangs fails
// the test.
inline std::string Acotada(const std::string& orden) { return "timeout -s KILL 60 " + orden; }

// Runs a program of the X tools; its failure fails the test.
inline void Herramienta(const std::string& orden) { ASSERT_EQ(std::system(Acotada(orden).c_str()), 0) << orden; }

// Handles events until listo holds or ten seconds have passed; whether it holds.
inline bool Esperar(const std::function<bool()>& listo) {
  const auto fin = Reloj::now() + std::chrono::seconds(10);
  while (!listo() && Reloj::now() < fin) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return listo();
}

// Handles events until `medida` has kept one value for half a second (ten
// seconds at most); that value. The window manager frames a new window in
// steps: for a moment its frame's margins are known while its position is
// still the one it had before the manager placed it.
template <class Medida>
auto Asentado(Medida medida) {
  auto valor = medida();
  auto desde = Reloj::now();
  const auto fin = desde + std::chrono::seconds(10);
  while (Reloj::now() - desde < std::chrono::milliseconds(500) && Reloj::now() < fin) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (auto nuevo = medida(); nuevo != valor) {
      valor = nuevo;
      desde = Reloj::now();
    }
  }
  return valor;
}

// What a program of the X tools writes; its failure fails the test.
inline std::string Salida(const std::string& orden) {
  std::string texto;
  FILE* tubo = popen(Acotada(orden).c_str(), "r");
  if (!tubo) {
    ADD_FAILURE() << orden;
    return texto;
  }
  char trozo[4096];
  for (size_t leidos; (leidos = fread(trozo, 1, sizeof trozo, tubo)) > 0;) texto.append(trozo, leidos);
  EXPECT_EQ(pclose(tubo), 0) << orden;
  return texto;
}

inline std::string Id(const QWidget* ventana) { return std::to_string(ventana->winId()); }

}  // namespace servidor_x
