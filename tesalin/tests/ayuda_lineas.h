// Helpers of the polyline and drawing tests: lines from coordinate lists.
#pragma once
#include <cmath>
#include <initializer_list>
#include <string>

#include "linea.h"

namespace prueba {

struct Xyz {
  double x, y, z = 0;
  short tipo = 0;
};

template <class T>
Nodera::CLinea<T> Linea(std::initializer_list<Xyz> puntos, const std::string& codigo = "100") {
  Nodera::CLinea<T> l(codigo);
  for (const Xyz& p : puntos) {
    Nodera::CPunto<T> q(static_cast<T>(p.x), static_cast<T>(p.y), static_cast<T>(p.z));
    q.SetTipo(p.tipo);
    l << q;
  }
  return l;
}

// The line with one more link, of table 1 and the given value.
template <class T>
Nodera::CLinea<T> ConAtr(Nodera::CLinea<T> l, int valor) {
  l.InsertaAtr(Nodera::CAtrVexo(1, valor, ""));
  return l;
}

// x, y, z of every point (to the nearest unit), for comparing with a table.
template <class T>
std::string Texto(const Nodera::CLinea<T>& l) {
  std::string s;
  for (const auto& p : l.Puntos()) {
    if (!s.empty()) s += ' ';
    s += "(" + std::to_string(std::llround(p.x)) + "," + std::to_string(std::llround(p.y)) + "," +
         std::to_string(std::llround(p.z)) + ")";
  }
  return s;
}

}  // namespace prueba
