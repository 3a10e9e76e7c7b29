// CTopologia::BuscaPoligono on a sheet of 5,000 polygons: 50,000 look-ups
// through the extents index beside the same look-ups by scanning.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "hoja_poligonos.h"
#include "test_support.h"
#include "topologia/topologia.h"
#include "vexo/fichero_vexo.h"

namespace {

// Compares two ways of finding the polygon that holds a point, on the same loaded topology and the
// same 50,000 points. cargada writes the drawing and its topology to a temporary directory, loads
// them once and prepares the points; busca then runs all of them through one method or the other
// and counts the hits.
struct Cargada {
  testsupport::TempDir dir;
  CFicheroVexo fichero;
  CTopologia topologia;
  std::vector<vexo::Point> consultas;
};

Cargada& cargada() {
  static Cargada c;
  // A static initializer runs once, so later calls return the loaded data at once.
  static const bool lista = [] {
    const auto h = hoja_poligonos::genera(100, 50, 50000, [](int c, int f) { return std::to_string(c + f); });
    const std::string ruta = c.dir.file("hoja.bin");
    testsupport::write_file(ruta, h.dibujo);
    testsupport::write_file(c.dir.file("hoja.top"), h.topologia);
    c.fichero.Abre(ruta);
    std::string r = ruta;
    // Stops the program unless all 100 * 50 polygons loaded, as timings on a partial sheet would
    // mean nothing.
    if (c.topologia.Carga(c.fichero, r, 0) != kTopologiaCargada || c.topologia.poligonos.size() != 5000) std::abort();
    for (int i = 0; i < 50000; ++i) {
      // The products need 64 bits: 49,999 * 104729 is about 5.2 billion, beyond int32_t.
      c.consultas.push_back({static_cast<int32_t>(int64_t{i} * 7919 % (100 * hoja_poligonos::kLado)),
                            static_cast<int32_t>(int64_t{i} * 104729 % (50 * hoja_poligonos::kLado)), 0});
    }
    return true;
  }();
  (void)lista;
  return c;
}

void busca(benchmark::State& state, bool indice) {
  Cargada& c = cargada();
  for (auto _ : state) {
    int halladas = 0;
    for (const auto& p : c.consultas) {
      // A result of 0 or more counts as a hit.
      halladas += (indice ? c.topologia.BuscaPoligono(p, false, nullptr)
                          : c.topologia.BuscaPoligonoRecorriendo(p, false, nullptr)) >= 0;
    }
    benchmark::DoNotOptimize(halladas);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(c.consultas.size()));
}

void BM_BuscaPoligonoIndice(benchmark::State& s) { busca(s, true); }
void BM_BuscaPoligonoRecorrido(benchmark::State& s) { busca(s, false); }
BENCHMARK(BM_BuscaPoligonoIndice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuscaPoligonoRecorrido)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
