// Nodalex2004 on generated parcel networks: about 10,000 lines with 40,000
// points and 3,000 centroids, and one of about 500,000 points; then 1, 4, 16
// and 64 tiled copies of a smaller network (about 2,800 lines and 17,000
// points each, its outer sides as detailed as a coast, 100 islands off it),
// alone and inside a five-point frame line. The label is a
// checksum of the topology file and the error drawing, to compare outputs
// between builds.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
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

// FNV-1a of the bytes.
uint64_t suma(const std::string& bytes) {
  uint64_t h = 1469598103934665603ULL;
  for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  return h;
}

void prepara(Preparado& p, const red_parcelas::Red& red) {
  const auto datos = red_parcelas::dibujo(red);
  testsupport::write_file(p.dir.file("hoja.bin"), std::string(reinterpret_cast<const char*>(datos.data()), datos.size()));
  testsupport::write_file(p.dir.file("borde.tab"), "100\r\n200\r\n");
  p.lineas = red.lineas.size();
  p.puntos = red.puntos;
  p.textos = red.textos.size();
}

void corre(benchmark::State& state, const red_parcelas::Red& red) {
  Preparado p;
  prepara(p, red);
  std::string top = p.dir.file("hoja.TOP");
  std::string err = p.dir.file("errores.BIN");
  for (auto _ : state) {
    std::string bin = p.dir.file("hoja.bin");
    std::string tab = p.dir.file("borde.tab");
    std::string t = top, e = err;
    int32_t h = 1, a = 1, b = 1, c = 1;
    const int32_t r = Nodalex2004(bin.data(), t.data(), e.data(), tab.data(), &h, &a, &b, &c);
    if (r != 0) state.SkipWithError("Nodalex2004 failed");
  }
  state.counters["lines"] = static_cast<double>(p.lineas);
  state.counters["points"] = static_cast<double>(p.puntos);
  state.counters["texts"] = static_cast<double>(p.textos);
  char etiqueta[64];
  std::snprintf(etiqueta, sizeof etiqueta, "top=%016llx err=%016llx",
                static_cast<unsigned long long>(suma(testsupport::read_file(top))),
                static_cast<unsigned long long>(suma(testsupport::read_file(err))));
  state.SetLabel(etiqueta);
}

void Nodalex(benchmark::State& state, red_parcelas::Opciones o) { corre(state, red_parcelas::genera(o)); }

// Argument: the number of copies.
void Teselado(benchmark::State& state, bool marco) {
  red_parcelas::Opciones o;
  o.columnas = 36;
  o.filas = 36;
  o.puntos_intermedios = 2;
  o.puntos_borde = 40;
  o.islas_fuera = 100;
  corre(state, red_parcelas::tesela(o, static_cast<int>(state.range(0)), marco));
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
BENCHMARK_CAPTURE(Teselado, sin_marco, false)->RangeMultiplier(4)->Range(1, 64)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Teselado, con_marco, true)->RangeMultiplier(4)->Range(1, 64)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
