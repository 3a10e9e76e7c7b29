// JuntaProximas with a small limit on drawings of N short lines spread at a
// fixed density (the square grows with N): chains of segments with gaps of
// 2 to 9 units and lines scattered between them, limit 10. Only the ends
// within the limit are looked at, so the time per line should stay flat as
// N grows; 100,000 lines should take well under a second.
// BM_ParesPorLazo: the candidate search by the loop over every pair of lines
// on the same drawings, for comparison (quadratic).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "dibujo.h"
#include "dibujo_junta_pares.h"

using namespace Nodera;

namespace {

constexpr int kLimite = 10;

CDibujo<int> Dibujo(int lineas) {
  std::mt19937 rng(5);
  const int lado = static_cast<int>(std::sqrt(static_cast<double>(lineas)) * 400.0);
  std::uniform_int_distribution<int> lugar(0, lado), paso(-50, 50), hueco(2, 9);
  CDibujo<int> d;
  for (int i = 0; i < lineas;) {
    // A chain of 10 segments along x with small gaps, then 10 scattered lines.
    const int y = lugar(rng);
    int x = lugar(rng);
    for (int k = 0; k < 10 && i < lineas; ++k, ++i) {
      CLinea<int> l("CURVA");
      l << CPunto<int>(x, y, 0) << CPunto<int>(x + 60, y + paso(rng) / 10, 0);
      x += 60 + hueco(rng);
      d.Inserta(l);
    }
    for (int k = 0; k < 10 && i < lineas; ++k, ++i) {
      CLinea<int> l("CURVA");
      const int a = lugar(rng), b = lugar(rng);
      l << CPunto<int>(a, b, 0) << CPunto<int>(a + 60 + paso(rng), b + paso(rng), 0);
      d.Inserta(l);
    }
  }
  return d;
}

void BM_JuntaProximasConLimite(benchmark::State& state) {
  const CDibujo<int> original = Dibujo(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    CDibujo<int> d(original);
    state.ResumeTiming();
    d.JuntaProximas(kLimite);
    benchmark::DoNotOptimize(d.CantidadTotal());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_JuntaProximasConLimite)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);

// The candidate pairs alone, by the grid and by the pair loop.
template <bool kRejilla>
void BM_Pares(benchmark::State& state) {
  CDibujo<int> d = Dibujo(static_cast<int>(state.range(0)));
  std::vector<CEntidadVexo<int>*> entidades;
  std::vector<int> participan;
  for (unsigned i = 0; i < d.CantidadTotal(); ++i) {
    entidades.push_back(d[i]);
    participan.push_back(static_cast<int>(i));
  }
  const double umbral = kLimite * 10000.0;
  for (auto _ : state) {
    const auto pares = kRejilla ? geo::ParesPorRejilla(entidades, participan, umbral)
                                : geo::ParesPorLazo(entidades, participan, umbral, false);
    benchmark::DoNotOptimize(pares.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Pares<true>)->Name("BM_ParesPorRejilla")->Arg(5000)->Arg(20000)->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pares<false>)->Name("BM_ParesPorLazo")->Arg(5000)->Arg(10000)->Arg(20000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
