// BuscaCortes on break-line-like drawings: L random-walk lines of 500 points
// spread over a square so that their boxes overlap, cut at their crossings.
// The target scale is 5,000 lines.
#include <benchmark/benchmark.h>

#include <random>

#include "dibujo.h"

using namespace Nodera;

namespace {

CDibujo<int> Lineas(int cantidad, int puntos) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> inicio(0, 1000000), paso(-400, 400);
  CDibujo<int> d;
  for (int l = 0; l < cantidad; ++l) {
    CLinea<int> linea("BREAK");
    int x = inicio(rng), y = inicio(rng);
    for (int i = 0; i < puntos; ++i) {
      linea << CPunto<int>(x, y, i);
      x += paso(rng) + 60;
      y += paso(rng);
    }
    d.Inserta(linea);
  }
  return d;
}

void BM_BuscaCortes(benchmark::State& state) {
  const CDibujo<int> original = Lineas(static_cast<int>(state.range(0)), 500);
  for (auto _ : state) {
    state.PauseTiming();
    CDibujo<int> d(original);
    state.ResumeTiming();
    d.BuscaCortes(ZPropia, true, 0, 0);
    state.counters["piezas"] = d.CantidadTotal();
  }
}
BENCHMARK(BM_BuscaCortes)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
