// Nodalex2004 on generated parcel networks: about 10,000 lines with 40,000
// points and 3,000 centroids, and one of about 500,000 points; then 1, 4, 16
// and 64 tiled copies of a smaller network (about 2,800 lines and 17,000
// points each, its outer sides as detailed as a coast, 100 islands off it),
// alone and inside a five-point frame line, and the frame's cost as a ratio
// of the two on the same machine in one benchmark. The label is a
// checksum of the topology file and the error drawing, to compare outputs
// between builds.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "nodalex2004.h"
#include "proceso_nuevo.h"
#include "red_parcelas.h"
#include "test_support.h"

namespace {

// A sheet written to a folder of its own, ready for Nodalex2004.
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

// One run of the tool on the prepared sheet; its result.
int32_t llama(Preparado& p) {
  std::string bin = p.dir.file("hoja.bin");
  std::string tab = p.dir.file("borde.tab");
  std::string top = p.dir.file("hoja.TOP");
  std::string err = p.dir.file("errores.BIN");
  int32_t h = 1, a = 1, b = 1, c = 1;
  return Nodalex2004(bin.data(), top.data(), err.data(), tab.data(), &h, &a, &b, &c);
}

// "top=<checksum> err=<checksum>" of the outputs of the last run.
std::string etiqueta(Preparado& p) {
  char e[64];
  std::snprintf(e, sizeof e, "top=%016llx err=%016llx",
                static_cast<unsigned long long>(suma(testsupport::read_file(p.dir.file("hoja.TOP")))),
                static_cast<unsigned long long>(suma(testsupport::read_file(p.dir.file("errores.BIN")))));
  return e;
}

void corre(benchmark::State& state, const red_parcelas::Red& red) {
  Preparado p;
  prepara(p, red);
  for (auto _ : state) {
    if (llama(p) != 0) state.SkipWithError("Nodalex2004 failed");
  }
  state.counters["lines"] = static_cast<double>(p.lineas);
  state.counters["points"] = static_cast<double>(p.puntos);
  state.counters["texts"] = static_cast<double>(p.textos);
  state.SetLabel(etiqueta(p));
}

void Nodalex(benchmark::State& state, red_parcelas::Opciones o) { corre(state, red_parcelas::genera(o)); }

red_parcelas::Opciones tesela_condado() {
  red_parcelas::Opciones o;
  o.columnas = 36;
  o.filas = 36;
  o.puntos_intermedios = 2;
  o.puntos_borde = 40;
  o.islas_fuera = 100;
  return o;
}

// Argument: the number of copies.
void Teselado(benchmark::State& state, bool marco) {
  corre(state, red_parcelas::tesela(tesela_condado(), static_cast<int>(state.range(0)), marco));
}

// The frame's cost alone: each iteration runs the same tiled sheet without
// and with its frame line, in turns so that both see the same machine, and
// takes the CPU time of each run. The iteration's time is the framed run;
// x_marco is framed over unframed, over at least two seconds of framed runs.
void Marco(benchmark::State& state) {
  const int copias = static_cast<int>(state.range(0));
  Preparado sin, con;
  prepara(sin, red_parcelas::tesela(tesela_condado(), copias, false));
  prepara(con, red_parcelas::tesela(tesela_condado(), copias, true));
  // Neither run is the first of the process.
  if (llama(sin) != 0 || llama(con) != 0) state.SkipWithError("Nodalex2004 failed");
  bool sin_primero = true;
  bench::time_against(
      state,
      [&] {
        double t[2] = {-1, -1};
        for (int k = 0; k < 2; ++k) {
          const bool con_marco = sin_primero == (k == 1);
          const double t0 = bench::cpu_seconds();
          const bool ok = llama(con_marco ? con : sin) == 0;
          t[con_marco] = ok ? bench::cpu_seconds() - t0 : -1;
        }
        sin_primero = !sin_primero;
        return std::pair(t[1], t[0]);
      },
      "con_marco_ms", "sin_marco_ms", "x_marco");
  state.counters["points"] = static_cast<double>(con.puntos);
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
BENCHMARK(Marco)->RangeMultiplier(4)->Range(1, 64)->UseManualTime()->MinTime(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
