// CrearMDT from drawing files: 300,000 spot heights, and a contour sheet of
// 2,000 closed contour lines with 300,000 vertices that become break lines.
// Load, build and write of the model file included; reports points per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "linea_vexo.h"
#include "mdt/mdt.h"
#include "test_support.h"
#include "vexo/codec.h"

namespace {

constexpr int kPuntos = 300000;
constexpr int32_t kUnidades = 100;

struct Hoja {
  testsupport::TempDir dir;
  std::string dibujo, modelo, lista;
};

using linea_vexo::anade;

// Spot heights on a 10 km sheet, in hundredths.
std::vector<unsigned char> cotas() {
  std::mt19937 g(17);
  std::uniform_int_distribution<int32_t> c(0, 1000000), z(10000, 90000);
  std::set<std::pair<int32_t, int32_t>> vistos;
  std::vector<unsigned char> d;
  while (static_cast<int>(vistos.size()) < kPuntos) {
    const int32_t x = c(g), y = c(g);
    if (vistos.insert({x, y}).second) anade(d, {{x, y, z(g)}});
  }
  return d;
}

// Closed wavy rings around 20 hill tops.
std::vector<unsigned char> curvas() {
  constexpr int kLineas = 2000, kPorLinea = kPuntos / kLineas, kCerros = 20, kPorCerro = kLineas / kCerros;
  std::vector<unsigned char> d;
  for (int c = 0; c < kCerros; ++c) {
    const double cx = 100000 + 200000.0 * (c % 5), cy = 100000 + 200000.0 * (c / 5);
    for (int k = 1; k <= kPorCerro; ++k) {
      std::vector<vexo::Point> l;
      for (int j = 0; j < kPorLinea; ++j) {
        const double a = 2 * 3.141592653589793 * j / kPorLinea, r = 900.0 * k * (1 + 0.05 * std::sin(5 * a + k));
        l.push_back({static_cast<int32_t>(std::lround(cx + r * std::cos(a))),
                     static_cast<int32_t>(std::lround(cy + r * std::sin(a))), 100000 - 100 * k});
      }
      l.push_back(l.front());
      anade(d, l);
    }
  }
  return d;
}

const Hoja& hoja(bool con_curvas) {
  // Kept for the whole run; their folders go at exit.
  static std::unique_ptr<Hoja> h[2];
  if (h[con_curvas] == nullptr) {
    auto r = std::make_unique<Hoja>();
    const std::vector<unsigned char> d = con_curvas ? curvas() : cotas();
    r->dibujo = r->dir.file("hoja.bin");
    testsupport::write_file(r->dibujo, std::string(d.begin(), d.end()));
    r->lista = r->dir.file("lista.tab");
    testsupport::write_file(r->lista, "100\r\n");
    r->modelo = r->dir.file("hoja.mdt");
    h[con_curvas] = std::move(r);
  }
  return *h[con_curvas];
}

void Crea(benchmark::State& state, bool con_curvas) {
  const Hoja& h = hoja(con_curvas);
  for (auto _ : state) {
    if (CrearMDT(h.dibujo.c_str(), h.lista.c_str(), h.modelo.c_str(), &kUnidades) != 0)
      state.SkipWithError("the build failed");
  }
  state.SetItemsProcessed(state.iterations() * kPuntos);
}

void BM_CrearMDTCotas(benchmark::State& state) { Crea(state, false); }
void BM_CrearMDTCurvas(benchmark::State& state) { Crea(state, true); }

}  // namespace

BENCHMARK(BM_CrearMDTCotas)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CrearMDTCurvas)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
