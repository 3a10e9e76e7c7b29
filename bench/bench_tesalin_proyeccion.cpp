// Heights from a built model: 200,000 points projected onto a model of about
// 400,000 triangles (a jittered 448 x 448 grid, two triangles a cell), first
// with the search index already built, then including its build after an
// edit of the model.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "triangulacion.h"

using namespace Nodera;

namespace {

// Times height look-ups on one large model shared by both benchmarks. hoja builds the grid, its
// triangles and the fixed probe points on first use; Proyecta then runs every probe and fails the
// benchmark if one is not found. The first benchmark makes one look-up before timing, while the
// second adds a triangle inside each timed round.
constexpr int kCeldas = 448;  // 401,408 triangles
constexpr int kLado = 1000;
constexpr int kPuntos = 200000;

// semilla must come before mdt, which takes its address. extra lives here because triangles are
// made from pointers to its points.
struct Hoja {
  CDataSemilla semilla{2};
  CTriangulacion mdt{&semilla};
  std::vector<CCoor3D<int>> sondas;
  CCoor3D<int> extra[3];
};

Hoja& hoja() {
  static Hoja* h = [] {
    auto* r = new Hoja;
    std::mt19937 azar(7);
    std::uniform_int_distribution<int> mueve(-300, 300), alto(1000, 90000);
    CSetPuntosMdt puntos;
    // Matches the order of the push_back calls below, j running fastest: node (1, 0) is number
    // 449.
    const auto num = [](int i, int j) { return static_cast<unsigned int>(i * (kCeldas + 1) + j); };
    for (int i = 0; i <= kCeldas; ++i)
      for (int j = 0; j <= kCeldas; ++j) {
        // Border nodes are not moved, so the outline stays the square from 0 to 448,000 from which
        // the probes are drawn.
        const bool borde = i == 0 || j == 0 || i == kCeldas || j == kCeldas;
        puntos.push_back(CCoor3D<int>(i * kLado + (borde ? 0 : mueve(azar)), j * kLado + (borde ? 0 : mueve(azar)),
                                      alto(azar), static_cast<int>(num(i, j) + 1)),
                         true);
      }
    r->mdt.SetPuntosMdt(puntos);
    for (int i = 0; i < kCeldas; ++i)
      for (int j = 0; j < kCeldas; ++j) {
        CCoor3D<int>* a = r->mdt.PunteroAPunto(num(i, j));
        CCoor3D<int>* b = r->mdt.PunteroAPunto(num(i + 1, j));
        CCoor3D<int>* c = r->mdt.PunteroAPunto(num(i + 1, j + 1));
        CCoor3D<int>* d = r->mdt.PunteroAPunto(num(i, j + 1));
        // The two triangles of a cell share the diagonal a-c; in the first cell they are nodes 0,
        // 449, 450 and 0, 450, 1.
        r->mdt.Inserta(CTriangulo(a, b, c), false, true, false);
        r->mdt.Inserta(CTriangulo(a, c, d), false, true, false);
      }
    std::uniform_int_distribution<int> pos(0, kCeldas * kLado);
    for (int k = 0; k < kPuntos; ++k) r->sondas.emplace_back(pos(azar), pos(azar), 0);
    // These points lie outside the grid at negative coordinates, so the triangle added later
    // covers no probe.
    r->extra[0] = CCoor3D<int>(-5000, -5000, 0);
    r->extra[1] = CCoor3D<int>(-4000, -5000, 0);
    r->extra[2] = CCoor3D<int>(-5000, -4000, 0);
    return r;
  }();
  return *h;
}

void Proyecta(benchmark::State& state, Hoja& h) {
  int halladas = 0;
  // p is a copy, so the stored probes stay the same for every round.
  for (CCoor3D<int> p : h.sondas) halladas += h.mdt.Proyecta(p, false);
  if (halladas != kPuntos) state.SkipWithError("a point inside the model was not found");
}

void BM_ProyectaPuntos(benchmark::State& state) {
  Hoja& h = hoja();
  CCoor3D<int> p(1, 1, 0);
  h.mdt.Proyecta(p, false);  // builds the index
  for (auto _ : state) Proyecta(state, h);
  state.SetItemsProcessed(state.iterations() * kPuntos);
}
BENCHMARK(BM_ProyectaPuntos)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each round first changes the triangle set, so the index is rebuilt.
void BM_ProyectaPuntosConIndiceNuevo(benchmark::State& state) {
  Hoja& h = hoja();
  for (auto _ : state) {
    h.mdt.Inserta(CTriangulo(&h.extra[0], &h.extra[1], &h.extra[2]), true, false, false);
    Proyecta(state, h);
  }
  state.SetItemsProcessed(state.iterations() * kPuntos);
}
BENCHMARK(BM_ProyectaPuntosConIndiceNuevo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
