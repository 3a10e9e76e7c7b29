// BuscaCortes cutting lines of 500 points at their crossings.
// Break lines: L smooth lines over one square whose boxes overlap widely, each
// crossing some others (the target scale is 5,000 lines); the counter
// "cruces" is the number of crossings found. Tangle: random-walk lines that
// cross one another and themselves hundreds of times, so the time goes with
// the pieces written.
#include <benchmark/benchmark.h>

#include "ayuda_cortes.h"
#include "dibujo.h"

using namespace Nodera;

namespace {

constexpr int kLado = 100000;

// Crossings found: vertices given the mark, two per crossing.
double Cruces(const CDibujo<int>& original) {
  CDibujo<int> d(original);
  d.BuscaCortes(ZPropia, false, 0, 23);
  double marcados = 0;
  for (unsigned i = 0; i < d.CantidadTotal(); ++i)
    for (unsigned k = 0; k < d[i]->NPuntos(); ++k) marcados += d[i]->Punto(static_cast<int>(k)).GetTipo() == 23;
  return marcados / 2;
}

void Corta(benchmark::State& state, const CDibujo<int>& original) {
  for (auto _ : state) {
    state.PauseTiming();
    CDibujo<int> d(original);
    state.ResumeTiming();
    d.BuscaCortes(ZPropia, true, 0, 0);
    state.counters["piezas"] = d.CantidadTotal();
  }
  state.counters["cruces"] = Cruces(original);
}

void BM_BuscaCortesRupturas(benchmark::State& state) {
  Corta(state, prueba::LineasDeRuptura<int>(static_cast<int>(state.range(0)), 500, kLado));
}
BENCHMARK(BM_BuscaCortesRupturas)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_BuscaCortesEnredo(benchmark::State& state) {
  Corta(state, prueba::LineasAlAzar<int>(static_cast<int>(state.range(0)), 500));
}
BENCHMARK(BM_BuscaCortesEnredo)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
