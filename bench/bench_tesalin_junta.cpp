// Junta on boundary-like drawings: N two-point segments forming long chains,
// in shuffled order, and a grid of crossing lines whose nodes meet four ends.
// The time per segment should stay flat as N grows (near-linear).
// JuntaProximas: the time per candidate pair of ends should grow as log R.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "dibujo.h"

using namespace Nodera;

namespace {

// Chains of 100 segments each, shuffled.
CDibujo<int> Cadenas(int segmentos) {
  std::vector<CLinea<int>> lineas;
  for (int i = 0; i < segmentos; ++i) {
    const int cadena = i / 100, k = i % 100;
    CLinea<int> l("LIMITE");
    l << CPunto<int>(k * 10, cadena * 10, 0) << CPunto<int>((k + 1) * 10, cadena * 10, 0);
    lineas.push_back(l);
  }
  std::shuffle(lineas.begin(), lineas.end(), std::mt19937(7));
  CDibujo<int> d;
  for (const auto& l : lineas) d.Inserta(l);
  return d;
}

void BM_JuntaCadenas(benchmark::State& state) {
  const CDibujo<int> original = Cadenas(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    CDibujo<int> d(original);
    state.ResumeTiming();
    d.Junta(0, 0, true, true, true, 0, 0);
    benchmark::DoNotOptimize(d.CantidadTotal());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_JuntaCadenas)->Arg(10000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

// A grid of unit segments: every inner node meets four ends.
void BM_JuntaMalla(benchmark::State& state) {
  const int lado = static_cast<int>(state.range(0));
  CDibujo<int> original;
  for (int i = 0; i <= lado; ++i)
    for (int k = 0; k < lado; ++k) {
      CLinea<int> h("M"), v("M");
      h << CPunto<int>(k, i, 0) << CPunto<int>(k + 1, i, 0);
      v << CPunto<int>(i, k, 0) << CPunto<int>(i, k + 1, 0);
      original.Inserta(h);
      original.Inserta(v);
    }
  for (auto _ : state) {
    state.PauseTiming();
    CDibujo<int> d(original);
    state.ResumeTiming();
    d.Junta(0, 0, false, true, true, 1, 1);
    benchmark::DoNotOptimize(d.CantidadTotal());
  }
  state.SetItemsProcessed(state.iterations() * 2 * lado * (lado + 1));
}
BENCHMARK(BM_JuntaMalla)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

// JuntaProximas with no distance limit: every pair of ends of lines of the
// same code is a candidate, R = 2L(L - 1) + L pairs for L lines, so the time
// per candidate pair should grow only as log R (the sort of the pairs). The
// lines are short segments scattered over a square.
void BM_JuntaProximas(benchmark::State& state) {
  const int lineas = static_cast<int>(state.range(0));
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> lugar(0, 1000000), paso(-50, 50);
  CDibujo<int> original;
  for (int i = 0; i < lineas; ++i) {
    CLinea<int> l("CURVA");
    const int x = lugar(rng), y = lugar(rng);
    l << CPunto<int>(x, y, 0) << CPunto<int>(x + 60 + paso(rng), y + paso(rng), 0);
    original.Inserta(l);
  }
  for (auto _ : state) {
    state.PauseTiming();
    CDibujo<int> d(original);
    state.ResumeTiming();
    d.JuntaProximas(0);
    benchmark::DoNotOptimize(d.CantidadTotal());
  }
  const std::int64_t pares = 2LL * lineas * (lineas - 1) + lineas;
  state.counters["pares"] = static_cast<double>(pares);
  state.SetItemsProcessed(state.iterations() * pares);
}
BENCHMARK(BM_JuntaProximas)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
