// Break-line-like drawings for the crossing tests and benchmark: random-walk
// lines drifting along x over a square, so that many of their boxes overlap.
#pragma once
#include <random>

#include "dibujo.h"

namespace prueba {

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

}  // namespace prueba
