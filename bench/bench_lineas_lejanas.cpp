// InsertarVertices and BuscarArcosColgantes on a sheet of 100,000 short
// lines (50,000 pairs: a horizontal line and a vertical one starting on its
// middle and stopping 5 units short of the next row), with and without one
// more line whose second vertex lies a thousand million units off the
// sheet. Each call runs in a process of its own, which prints its CPU time
// and its peak resident memory; the counters give both for the sheet with
// the far vertex and without it, and their ratios.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include "controles/controles.h"
#include "linea_vexo.h"
#include "proceso_nuevo.h"
#include "red/tramificador.h"
#include "test_support.h"

namespace {

constexpr int kColumnas = 250;
constexpr int kFilas = 200;

using linea_vexo::anade;

std::string hoja(bool lejana) {
  std::vector<unsigned char> bytes;
  for (int f = 0; f < kFilas; ++f) {
    for (int c = 0; c < kColumnas; ++c) {
      const int x = 200 * c, y = 200 * f;
      anade(bytes, {{x, y, 0}, {x + 100, y, 0}});
      anade(bytes, {{x + 50, y, 0}, {x + 50, y + 195, 0}});
    }
  }
  if (lejana) anade(bytes, {{-5000, -5000, 0}, {1000000000, 1000000000, 0}});
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Child: "exportacion origen carpeta" runs one export on a copy of the
// sheet and prints "cpu_seconds peak_kb"; exit 1 when the export fails.
int hijo(const std::vector<std::string>& args) {
  if (args.size() != 3) return 2;
  const std::string dibujo = args[2] + "/hoja.bin";
  testsupport::write_file(dibujo, testsupport::read_file(args[1]));
  const std::string lista = args[2] + "/lista.tab";
  testsupport::write_file(lista, "100\r\n");
  const double antes = bench::cpu_seconds();
  int32_t r = 0;
  if (args[0] == "InsertarVertices") {
    r = InsertarVertices(dibujo.c_str());
  } else {
    const double fleco = 0, busqueda = 10;
    const int32_t unidades = 1000, desplazamiento = 0;
    int32_t cuenta = 0;
    r = BuscarArcosColgantes(dibujo.c_str(), lista.c_str(), "ext1", &fleco, &busqueda, &cuenta, &unidades,
                             &desplazamiento);
  }
  const double cpu = bench::cpu_seconds() - antes;
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  std::printf("%f %ld\n", cpu, uso.ru_maxrss);
  return r == 0 ? 0 : 1;
}

struct Medida {
  double cpu = 0;
  double kb = 0;
};

Medida mide(const std::string& exportacion, const std::string& origen, const std::string& carpeta) {
  Medida m;
  std::sscanf(bench::run_child({exportacion, origen, carpeta}).c_str(), "%lf %lf", &m.cpu, &m.kb);
  return m;
}

void compara(benchmark::State& state, const std::string& exportacion) {
  testsupport::TempDir dir;
  const std::string con = dir.file("con.bin"), sin = dir.file("sin.bin");
  testsupport::write_file(con, hoja(true));
  testsupport::write_file(sin, hoja(false));
  Medida total_con, total_sin;
  for (auto _ : state) {
    const Medida a = mide(exportacion, con, dir.path());
    const Medida b = mide(exportacion, sin, dir.path());
    if (a.cpu <= 0 || b.cpu <= 0) state.SkipWithError("the child failed");
    total_con.cpu += a.cpu;
    total_con.kb = std::max(total_con.kb, a.kb);
    total_sin.cpu += b.cpu;
    total_sin.kb = std::max(total_sin.kb, b.kb);
    state.SetIterationTime(a.cpu > 0 ? a.cpu : 0);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms_far"] = total_con.cpu / n * 1e3;
  state.counters["ms_sheet"] = total_sin.cpu / n * 1e3;
  state.counters["time_ratio"] = total_sin.cpu > 0 ? total_con.cpu / total_sin.cpu : 0;
  state.counters["MB_far"] = total_con.kb / 1024;
  state.counters["MB_sheet"] = total_sin.kb / 1024;
  state.counters["memory_ratio"] = total_sin.kb > 0 ? total_con.kb / total_sin.kb : 0;
}

void BM_InsertarVertices(benchmark::State& state) { compara(state, "InsertarVertices"); }
void BM_BuscarArcosColgantes(benchmark::State& state) { compara(state, "BuscarArcosColgantes"); }

BENCHMARK(BM_InsertarVertices)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuscarArcosColgantes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return bench::main_with_child(argc, argv, hijo); }
