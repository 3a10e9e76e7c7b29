// Nodalex2004 on generated parcel networks: about 10,000 lines with 40,000
// points and 3,000 centroids, and one of about 500,000 points; then 1, 4, 16
// and 64 tiled copies of a smaller network (about 2,800 lines and 17,000
// points each, its outer sides as detailed as a coast, 100 islands off it),
// alone and inside a five-point frame line, and the frame's cost as a ratio
// of the two on the same machine in one benchmark; MarcoEscala takes time
// and peak memory of 16, 32 and 64 copies with and without the frame, each
// run in a process of its own. The label is a checksum of the topology file
// and the error drawing, to compare outputs between builds;
// "--hijo hoja COPIES FOLDER" prepares the framed sheet of COPIES copies in
// FOLDER; "--hijo SHEET_FOLDER FOLDER" runs the tool on a prepared sheet and
// leaves its outputs in FOLDER, to compare them with cmp.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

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

// The sheet's drawing and code list written to `carpeta`.
void escribe(const std::string& carpeta, const red_parcelas::Red& red) {
  const auto datos = red_parcelas::dibujo(red);
  testsupport::write_file(carpeta + "/hoja.bin", std::string(reinterpret_cast<const char*>(datos.data()), datos.size()));
  testsupport::write_file(carpeta + "/borde.tab", "100\r\n200\r\n");
}

void prepara(Preparado& p, const red_parcelas::Red& red) {
  escribe(p.dir.path(), red);
  p.lineas = red.lineas.size();
  p.puntos = red.puntos;
  p.textos = red.textos.size();
}

// One run of the tool on the sheet prepared in `carpeta`; its result.
int32_t llama(const std::string& carpeta) {
  std::string bin = carpeta + "/hoja.bin";
  std::string tab = carpeta + "/borde.tab";
  std::string top = carpeta + "/hoja.TOP";
  std::string err = carpeta + "/errores.BIN";
  int32_t h = 1, a = 1, b = 1, c = 1;
  return Nodalex2004(bin.data(), top.data(), err.data(), tab.data(), &h, &a, &b, &c);
}

int32_t llama(Preparado& p) { return llama(p.dir.path()); }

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

// Argument: the number of copies.
void Teselado(benchmark::State& state, bool marco) {
  corre(state, red_parcelas::tesela(red_parcelas::condado(), static_cast<int>(state.range(0)), marco));
}

// The frame's cost alone: each iteration runs the same tiled sheet without
// and with its frame line, in turns so that both see the same machine, and
// takes the CPU time of each run. The iteration's time is the framed run;
// x_marco is framed over unframed, over at least two seconds of framed runs.
void Marco(benchmark::State& state) {
  const int copias = static_cast<int>(state.range(0));
  Preparado sin, con;
  prepara(sin, red_parcelas::tesela(red_parcelas::condado(), copias, false));
  prepara(con, red_parcelas::tesela(red_parcelas::condado(), copias, true));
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

// Child: "sheet folder" runs the tool once on a copy of the prepared
// sheet's drawing and code list in folder, leaving its outputs there, and
// prints "cpu_seconds peak_kb"; exit 1 when the tool fails.
int hijo(const std::vector<std::string>& args) {
  if (args.size() == 3 && args[0] == "hoja") {  // "hoja COPIES FOLDER": the framed tiled sheet
    escribe(args[2], red_parcelas::tesela(red_parcelas::condado(), std::stoi(args[1]), true));
    return 0;
  }
  if (args.size() != 2) return 2;
  for (const char* f : {"/hoja.bin", "/borde.tab"}) {
    std::filesystem::copy_file(args[0] + f, args[1] + f, std::filesystem::copy_options::overwrite_existing);
  }
  const double antes = bench::cpu_seconds();
  const int32_t r = llama(args[1]);
  const double cpu = bench::cpu_seconds() - antes;
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  std::printf("%f %ld\n", cpu, uso.ru_maxrss);
  return r == 0 ? 0 : 1;
}

// 16, 32 and 64 tiled copies (a quarter, half and all of about 236,000
// entities), each without and with its frame, in processes of their own:
// ms_* and MB_* for each (s: unframed, m: framed), x_marco_* framed over
// unframed, and growth_* from a quarter to the whole.
void MarcoEscala(benchmark::State& state) {
  const int copias[] = {16, 32, 64};
  Preparado hojas[3][2];
  for (int i = 0; i < 3; ++i) {
    for (int m = 0; m < 2; ++m) prepara(hojas[i][m], red_parcelas::tesela(red_parcelas::condado(), copias[i], m == 1));
  }
  testsupport::TempDir salida;
  double cpu[3][2] = {}, kb[3][2] = {};
  for (auto _ : state) {
    double ultima = 0;
    for (int i = 0; i < 3; ++i) {
      for (int m = 0; m < 2; ++m) {
        double c = 0, k = 0;
        if (std::sscanf(bench::run_child({hojas[i][m].dir.path(), salida.path()}).c_str(), "%lf %lf", &c, &k) != 2) {
          state.SkipWithError("Nodalex2004 failed");
        }
        cpu[i][m] += c;
        kb[i][m] = std::max(kb[i][m], k);
        ultima = c;
      }
    }
    state.SetIterationTime(ultima);
  }
  const double n = static_cast<double>(state.iterations());
  const char* tamanos[] = {"q", "h", "1"};
  for (int i = 0; i < 3; ++i) {
    const std::string t = tamanos[i];
    state.counters["ms_s" + t] = cpu[i][0] / n * 1e3;
    state.counters["ms_m" + t] = cpu[i][1] / n * 1e3;
    state.counters["MB_s" + t] = kb[i][0] / 1024;
    state.counters["MB_m" + t] = kb[i][1] / 1024;
    state.counters["x_marco_" + t] = cpu[i][0] > 0 ? cpu[i][1] / cpu[i][0] : 0;
  }
  state.counters["growth_s"] = cpu[0][0] > 0 ? cpu[2][0] / cpu[0][0] : 0;
  state.counters["growth_m"] = cpu[0][1] > 0 ? cpu[2][1] / cpu[0][1] : 0;
  state.counters["entities"] = static_cast<double>(hojas[2][1].lineas + hojas[2][1].textos);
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
BENCHMARK(MarcoEscala)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::main_with_child(argc, argv, hijo); }
