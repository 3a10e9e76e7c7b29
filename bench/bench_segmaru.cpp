// The line-network tool on a sheet of 20,000 contour lines of 200 points
// (4 million points): 100 hills of 200 nested closed contours, whose
// bounding boxes nest inside one another, crossed by a few long lines.
// Each benchmark is one call of Segmaru2004 with one switch on, as the
// geometric control makes it: crossing markers, duplicate markers, joins of
// the contours cut in halves, and cutting the lines at their crossings.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "segmaru2004.h"
#include "proceso_nuevo.h"
#include "test_support.h"
#include "vexo/codec.h"

namespace {

using vexo::Point;

constexpr int kColinas = 100;        // 10 x 10 hills
constexpr int kCurvasPorColina = 200;
constexpr int kPuntos = 200;
constexpr int kSeparacion = 8400;    // between hill centres

std::vector<Point> curva(int colina, int j) {
  const double cx = 5000 + (colina % 10) * kSeparacion;
  const double cy = 5000 + (colina / 10) * kSeparacion;
  std::vector<Point> p;
  for (int i = 0; i < kPuntos - 1; ++i) {
    const double t = 2 * M_PI * i / (kPuntos - 1);
    const double r = 50 + 20 * j + 8 * std::sin(5 * t + j * 0.3);
    p.push_back({static_cast<int32_t>(cx + r * std::cos(t)), static_cast<int32_t>(cy + r * std::sin(t)), 1000 + 100 * j});
  }
  p.push_back(p.front());  // closed
  return p;
}

void anade(std::vector<unsigned char>& bytes, const std::vector<Point>& p, const char* codigo) {
  vexo::Header h;
  vexo::set_code(h, codigo);
  h.point_count = static_cast<uint16_t>(p.size());
  h.extents = vexo::point_extents(p);
  vexo::encode_record(h, p, {}, bytes);
}

// Long lines across the sheet, each crossing thousands of contours.
void anade_transversales(std::vector<unsigned char>& bytes) {
  for (int k = 0; k < 8; ++k) {
    std::vector<Point> p;
    for (int i = 0; i < kPuntos; ++i) {
      const int x = i * (10 * kSeparacion) / kPuntos;
      p.push_back({x, 3000 + k * 10500 + static_cast<int>(2500 * std::sin(i * 0.05 + k)), 500});
    }
    anade(bytes, p, "200");
  }
}

enum class Hoja { kCurvasYTransversales, kCurvasYDuplicadas, kCurvasEnMitades };

std::string genera(Hoja hoja, int colinas = kColinas) {
  std::vector<unsigned char> bytes;
  for (int c = 0; c < colinas; ++c) {
    for (int j = 0; j < kCurvasPorColina; ++j) {
      const std::vector<Point> p = curva(c, j);
      if (hoja == Hoja::kCurvasEnMitades) {
        anade(bytes, std::vector<Point>(p.begin(), p.begin() + kPuntos / 2), "100");
        anade(bytes, std::vector<Point>(p.begin() + kPuntos / 2 - 1, p.end()), "100");
      } else {
        anade(bytes, p, "100");
      }
    }
  }
  if (hoja == Hoja::kCurvasYTransversales) anade_transversales(bytes);
  if (hoja == Hoja::kCurvasYDuplicadas) {
    for (int c = 0; c < kColinas; c += 5) {
      for (int j = 0; j < kCurvasPorColina; j += 10) {
        std::vector<Point> p = curva(c, j);
        std::reverse(p.begin(), p.end());
        anade(bytes, p, "100");
      }
    }
  }
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

struct Interruptores {
  int16_t cruces = 0, particion = 0, duplicadas = 0, union_lineas = 0;
};

void ejecuta(benchmark::State& state, Hoja hoja, Interruptores s, bool edita) {
  testsupport::TempDir dir;
  const std::string dibujo = dir.file("hoja.bin");
  const std::string errores = dir.file("errores.bin");
  const std::string lista = dir.file("lista.txt");
  const std::string datos = genera(hoja);
  testsupport::write_file(dibujo, datos);
  testsupport::write_file(lista, "100\n200\n");
  const int32_t h = 10;
  const double a = 0, b = 0;
  const int16_t cero = 0;
  int32_t n1 = 0, n2 = 0, n3 = 0;
  for (auto _ : state) {
    if (edita) {
      state.PauseTiming();
      testsupport::write_file(dibujo, datos);
      state.ResumeTiming();
    }
    const int32_t r = Segmaru2004(dibujo.c_str(), errores.c_str(), lista.c_str(), &h, &a, &b, &s.cruces, &s.particion,
                                  &s.duplicadas, &s.union_lineas, &cero, &n1, &n2, &n3, "NULL");
    if (r != 0) state.SkipWithError("Segmaru2004 failed");
  }
  state.counters["ERROR1"] = n1;
  state.counters["ERROR2"] = n2;
  state.counters["ERROR3"] = n3;
  state.counters["MB"] = static_cast<double>(datos.size()) / 1e6;
}

void BM_Cruces(benchmark::State& state) {
  ejecuta(state, Hoja::kCurvasYTransversales, {.cruces = 1}, false);
}
void BM_Duplicadas(benchmark::State& state) {
  ejecuta(state, Hoja::kCurvasYDuplicadas, {.duplicadas = 1}, false);
}
void BM_Union(benchmark::State& state) {
  ejecuta(state, Hoja::kCurvasEnMitades, {.union_lineas = -1}, true);
}
void BM_CorteEnCruces(benchmark::State& state) {
  ejecuta(state, Hoja::kCurvasYTransversales, {.particion = -1}, true);
}

int32_t cruces(const std::string& dibujo, const std::string& errores, const std::string& lista) {
  const int32_t h = 10;
  const double a = 0, b = 0;
  const int16_t uno = 1, cero = 0;
  int32_t n1 = 0, n2 = 0, n3 = 0;
  return Segmaru2004(dibujo.c_str(), errores.c_str(), lista.c_str(), &h, &a, &b, &uno, &cero, &cero, &cero, &cero,
                     &n1, &n2, &n3, "NULL");
}

// A child: CPU seconds of a first crossing search on the drawing and of a
// second one on the same drawing, printed.
int hijo(const std::vector<std::string>& args) {
  if (args.size() != 3) return 1;
  const double t0 = bench::cpu_seconds();
  if (cruces(args[0], args[1], args[2]) != 0) return 1;
  const double t1 = bench::cpu_seconds();
  if (cruces(args[0], args[1], args[2]) != 0) return 1;
  const double t2 = bench::cpu_seconds();
  std::printf("%.9f %.9f\n", t1 - t0, t2 - t1);
  return 0;
}

// The first call of a process against a later one, on a sheet of a tenth of
// the size (10 hills, 2,000 contours, 400,000 points, about 5 MB): the first
// call pays for every page of memory it touches for the first time.
void BM_PrimeraLlamada(benchmark::State& state) {
  testsupport::TempDir dir;
  const std::string dibujo = dir.file("hoja.bin");
  const std::string errores = dir.file("errores.bin");
  const std::string lista = dir.file("lista.txt");
  testsupport::write_file(dibujo, genera(Hoja::kCurvasYTransversales, 10));
  testsupport::write_file(lista, "100\n200\n");
  bench::time_against(
      state,
      [&] {
        double t1 = -1, t2 = -1;
        std::sscanf(bench::run_child({dibujo, errores, lista}).c_str(), "%lf %lf", &t1, &t2);
        return std::pair(t1, t2);
      },
      "primera_ms", "posterior_ms", "x_posterior");
}
BENCHMARK(BM_PrimeraLlamada)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Cruces)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Duplicadas)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Union)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CorteEnCruces)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return bench::main_with_child(argc, argv, hijo); }
