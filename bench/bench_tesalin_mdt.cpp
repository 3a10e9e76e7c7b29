// Terrain-model builds: spot heights scattered over a sheet, and a contour
// sheet whose lines are break lines. Reports points per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <set>

#include "triangulacion.h"

using namespace Nodera;

namespace {

CDataTriangulacion Todo(bool rupturas) {
  CDataTriangulacion d;
  const CElementoVexoTab todo(CTipoDat::Grafico, "*", 70, 70, 70, 0, 0, "", 1);
  d.CodigosVertices.Inserta(todo, true);
  if (rupturas) d.CodigosRupturas.Inserta(todo, true);
  return d;
}

// n spot heights on a 10 km sheet (2 decimals).
void Cotas(CDibujo<int>& d, int n) {
  std::mt19937 g(17);
  std::uniform_int_distribution<int> c(0, 1000000), z(10000, 90000);
  std::set<std::pair<int, int>> vistos;
  // Counts distinct positions, not draws: a repeated (x, y) is dropped and drawn again, so exactly
  // n points go in.
  while (static_cast<int>(vistos.size()) < n) {
    const int x = c(g), y = c(g);
    if (!vistos.insert({x, y}).second) continue;
    CLinea<int> l("COTA");
    l << CPunto<int>(x, y, z(g));
    d.Inserta(l);
  }
}

// Contour lines: closed wavy rings around hill tops, `vertices` in all.
void Curvas(CDibujo<int>& d, int lineas, int vertices) {
  // Both divisions drop remainders; 300,000 / 2000 = 150 vertices and 2000 / 20 = 100 rings per
  // hill are exact.
  const int porLinea = vertices / lineas;
  const int cerros = 20;
  const int porCerro = lineas / cerros;
  for (int c = 0; c < cerros; ++c) {
    const double cx = 100000 + 200000.0 * (c % 5), cy = 100000 + 200000.0 * (c / 5);
    for (int k = 1; k <= porCerro; ++k) {
      // The largest ring reaches 900 * 100 * 1.05 = 94,500, under half the hill spacing of
      // 200,000, so hills stay apart.
      const double r = 900.0 * k;
      CLinea<int> l("CURVA");
      for (int j = 0; j < porLinea; ++j) {
        const double a = 2 * 3.141592653589793 * j / porLinea;
        const double rr = r * (1 + 0.05 * std::sin(5 * a + k));
        l << CPunto<int>(static_cast<int>(std::lround(cx + rr * std::cos(a))),
                         static_cast<int>(std::lround(cy + rr * std::sin(a))), 100000 - 100 * k);
      }
      // Closing repeats the first vertex, so a ring holds 151 points while the reported rate
      // counts 150.
      l << l.Punto(0);
      d.Inserta(l);
    }
  }
}

void Construye(benchmark::State& state, bool curvas) {
  // Declared first so that it outlives the drawing and the models given its address.
  CDataSemilla semilla(2);
  CDibujo<int> original(&semilla);
  if (curvas)
    Curvas(original, 2000, static_cast<int>(state.range(0)));
  else
    Cotas(original, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    CDibujo<int> d(original);
    CTriangulacion mdt(&semilla, Todo(curvas));
    state.ResumeTiming();
    const int r = mdt.Run(d, true, nullptr, 0.1);
    if (r != 1) state.SkipWithError("the build failed");
    benchmark::DoNotOptimize(mdt.CantidadTriangulos());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MdtCotas(benchmark::State& state) { Construye(state, false); }
void BM_MdtCurvas(benchmark::State& state) { Construye(state, true); }

}  // namespace

BENCHMARK(BM_MdtCotas)->Arg(30000)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MdtCurvas)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
