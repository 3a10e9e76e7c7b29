// Nodalex2004 on generated parcel networks: about 10,000 lines with 40,000
// points and 3,000 centroids, and one of about 500,000 points.
#include <benchmark/benchmark.h>

#include <string>

#include "nodalex2004.h"
#include "red_parcelas.h"
#include "test_support.h"

namespace {

struct Preparado {
  testsupport::TempDir dir;
  std::size_t lineas = 0;
  std::size_t puntos = 0;
  std::size_t textos = 0;
};

void prepara(Preparado& p, const red_parcelas::Opciones& o) {
  const red_parcelas::Red red = red_parcelas::genera(o);
  const auto datos = red_parcelas::dibujo(red);
  testsupport::write_file(p.dir.file("hoja.bin"), std::string(reinterpret_cast<const char*>(datos.data()), datos.size()));
  testsupport::write_file(p.dir.file("borde.tab"), "100\r\n200\r\n");
  p.lineas = red.lineas.size();
  p.puntos = red.puntos;
  p.textos = red.textos.size();
}

void Nodalex(benchmark::State& state, red_parcelas::Opciones o) {
  Preparado p;
  prepara(p, o);
  for (auto _ : state) {
    std::string bin = p.dir.file("hoja.bin");
    std::string tab = p.dir.file("borde.tab");
    std::string top = tab, err = tab, lis = tab;
    int32_t h = 1, a = 1, b = 1, c = 1;
    const int32_t r = Nodalex2004(bin.data(), top.data(), err.data(), lis.data(), &h, &a, &b, &c);
    if (r != 0) state.SkipWithError("Nodalex2004 failed");
  }
  state.counters["lines"] = static_cast<double>(p.lineas);
  state.counters["points"] = static_cast<double>(p.puntos);
  state.counters["texts"] = static_cast<double>(p.textos);
}

red_parcelas::Opciones red_40000_puntos() {
  red_parcelas::Opciones o;
  o.columnas = 70;
  o.filas = 70;
  o.puntos_intermedios = 2;
  return o;
}

red_parcelas::Opciones red_500000_puntos() {
  red_parcelas::Opciones o;
  o.columnas = 160;
  o.filas = 160;
  o.puntos_intermedios = 8;
  return o;
}

BENCHMARK_CAPTURE(Nodalex, red_40000_puntos, red_40000_puntos())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Nodalex, red_500000_puntos, red_500000_puntos())->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
