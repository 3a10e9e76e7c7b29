// Line drawings for the crossing tests and benchmark.
#pragma once
#include <cmath>
#include <random>

#include "dibujo.h"

namespace prueba {

// Random-walk lines drifting along x over a square: on a small square they
// cross one another and themselves many times (a tangle, not a map).
template <class T>
Nodera::CDibujo<T> LineasAlAzar(int cantidad, int puntos, int lado = 1000000, unsigned semilla = 11) {
  std::mt19937 rng(semilla);
  std::uniform_int_distribution<int> inicio(0, lado), paso(-400, 400);
  Nodera::CDibujo<T> d;
  for (int l = 0; l < cantidad; ++l) {
    Nodera::CLinea<T> linea("BREAK");
    int x = inicio(rng), y = inicio(rng);
    for (int i = 0; i < puntos; ++i) {
      linea << Nodera::CPunto<T>(x, y, i);
      x += paso(rng) + 60;
      y += paso(rng);
    }
    d.Inserta(linea);
  }
  return d;
}

// Break lines over one area: smooth lines of 20-unit steps whose heading
// turns slowly, started anywhere on the square in any direction, with
// heights along them. Their boxes overlap widely while each line crosses
// only some others, and itself seldom.
template <class T>
Nodera::CDibujo<T> LineasDeRuptura(int cantidad, int puntos, int lado, unsigned semilla = 5) {
  std::mt19937 rng(semilla);
  std::uniform_real_distribution<double> inicio(0.0, lado), rumbo(0.0, 6.283185307179586);
  std::normal_distribution<double> giro(0.0, 0.04), pendiente(0.0, 0.3);
  Nodera::CDibujo<T> d;
  for (int l = 0; l < cantidad; ++l) {
    Nodera::CLinea<T> linea("BREAK");
    double x = inicio(rng), y = inicio(rng), z = 1000.0, a = rumbo(rng);
    for (int i = 0; i < puntos; ++i) {
      linea << Nodera::CPunto<T>(static_cast<T>(std::lround(x)), static_cast<T>(std::lround(y)),
                                 static_cast<T>(std::lround(z)));
      a += giro(rng);
      x += 20.0 * std::cos(a);
      y += 20.0 * std::sin(a);
      z += pendiente(rng);
    }
    d.Inserta(linea);
  }
  return d;
}

}  // namespace prueba
