// BuscaCortes on break-line-like drawings: L random-walk lines of 500 points
// spread over a square so that their boxes overlap, cut at their crossings.
// The target scale is 5,000 lines.
#include <benchmark/benchmark.h>

#include "ayuda_cortes.h"
#include "dibujo.h"

using namespace Nodera;

namespace {

void BM_BuscaCortes(benchmark::State& state) {
  const CDibujo<int> original = prueba::LineasAlAzar<int>(static_cast<int>(state.range(0)), 500);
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
