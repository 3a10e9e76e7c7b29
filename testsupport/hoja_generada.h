// A generated sheet of lines in the drawing builder's text form, for runs
// that compare the same lines at the origin and at a job's coordinates.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// `cuantas` lines, coded `codigo`, in a 1000000-unit square (a kilometre at
// 1000 units a metre) whose lower left corner is (dx, dy). Most are chains
// of 2 to 5 points, three in four starting where the line before ended, so
// that lines meet end to end as boundaries do; after a line whose first
// segment has a whole midpoint, one in three is a 2-point line crossing
// that segment there, on a whole unit inside both segments. The same
// arguments give the same sheet; sheets that differ only in (dx, dy) hold
// the same lines moved.
inline std::string hoja_generada(int cuantas, const std::string& codigo, int64_t dx, int64_t dy) {
  uint64_t estado = 0x9e3779b97f4a7c15u;
  auto siguiente = [&estado](int64_t tope) {
    estado = estado * 6364136223846793005u + 1442695040888963407u;
    return static_cast<int64_t>((estado >> 33) % static_cast<uint64_t>(tope));
  };
  constexpr int64_t kLado = 1000000;
  auto dentro = [](int64_t v) { return v < 0 ? 0 : v > kLado ? kLado : v; };
  std::string texto;
  auto escribe = [&](const std::vector<int64_t>& xy) {
    texto += "record code=\"" + codigo + "\"\n";
    for (std::size_t k = 0; k + 1 < xy.size(); k += 2) {
      texto += "  point " + std::to_string(xy[k] + dx) + " " + std::to_string(xy[k + 1] + dy) + " " +
               std::to_string(1000 + siguiente(500)) + "\n";
    }
    texto += "end\n";
  };
  int64_t x = siguiente(kLado + 1), y = siguiente(kLado + 1);
  std::vector<int64_t> linea;
  for (int i = 0; i < cuantas; ++i) {
    if (!linea.empty() && siguiente(3) == 0 && (linea[0] + linea[2]) % 2 == 0 && (linea[1] + linea[3]) % 2 == 0) {
      const int64_t mx = (linea[0] + linea[2]) / 2, my = (linea[1] + linea[3]) / 2;
      const int64_t ex = siguiente(20001) - 10000, ey = siguiente(20001) - 10000;
      if ((ex != 0 || ey != 0) && dentro(mx - ex) == mx - ex && dentro(mx + ex) == mx + ex &&
          dentro(my - ey) == my - ey && dentro(my + ey) == my + ey) {
        escribe({mx - ex, my - ey, mx + ex, my + ey});
        linea.clear();
        continue;
      }
    }
    if (siguiente(4) == 0) {
      x = siguiente(kLado + 1);
      y = siguiente(kLado + 1);
    }
    linea.assign({x, y});
    const int64_t puntos = 2 + siguiente(4);
    for (int64_t k = 1; k < puntos; ++k) {
      x = dentro(x + siguiente(40001) - 20000);
      y = dentro(y + siguiente(40001) - 20000);
      linea.insert(linea.end(), {x, y});
    }
    escribe(linea);
  }
  return texto;
}

// Where two texts of many lines part: "" when they are equal, else the
// number of the first line that differs, both versions of it and how many
// lines differ, so that a failure does not print whole sheets.
inline std::string primera_diferencia(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0, numero = 0, distintas = 0;
  std::string primera;
  while (i < a.size() || j < b.size()) {
    const std::size_t fa = std::min(a.find('\n', i), a.size()), fb = std::min(b.find('\n', j), b.size());
    const std::string la = a.substr(std::min(i, a.size()), fa - std::min(i, a.size()));
    const std::string lb = b.substr(std::min(j, b.size()), fb - std::min(j, b.size()));
    ++numero;
    if (la != lb && distintas++ == 0) primera = "line " + std::to_string(numero) + ": " + la + " | " + lb;
    i = fa + 1;
    j = fb + 1;
  }
  return distintas == 0 ? "" : primera + " (" + std::to_string(distintas) + " lines differ)";
}

}  // namespace testsupport
