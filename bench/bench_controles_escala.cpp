// ControlEjes and ControlPuntoYTextoDeCota on generated sheets of 25,000,
// 50,000 and 100,000 entities, each run in a process of its own that
// prints its CPU time and peak resident memory; the counters give both for
// each size and their growth from the quarter sheet to the whole one (four
// times the data).
//
// Axes: rows of 3-point road pieces (code 800, one in ten 801) joined end
// to end, one in three drawn against its row, one in seven starting at
// another height than the piece before ends, every fourth node of a row the
// foot of a short spur (a junction). Heights: spot points (code 50) 400
// units apart on average with a text (code 60, size 100, two decimals) 30
// units to the right of each; one text in nine at another height, one
// point in thirteen without its text, one text in eleven a second one for
// its point. County boundaries: ControlEjes on 2, 24 and 96 tiled copies of
// the parcel network of the topology benchmarks (every cell side a line,
// four lines at most nodes), the growth from 2 copies to 24 and to 96.
//
// "--hijo hoja CONTROL SHEET" writes the whole sheet of CONTROL to SHEET;
// "--hijo CONTROL SHEET FOLDER" runs one control on a copy of SHEET in
// FOLDER and leaves its outputs there, to compare builds with cmp.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "controles/controles.h"
#include "linea_vexo.h"
#include "proceso_nuevo.h"
#include "red_parcelas.h"
#include "test_support.h"
#include "vexo/codec.h"

namespace {

using vexo::Point;

constexpr int kEntidades = 100000;

std::string bytes_de(const std::vector<unsigned char>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string hoja_ejes(int entidades) {
  constexpr int kPiezas = 100, kRamales = 25, kLargo = 100;
  std::vector<unsigned char> bytes;
  for (int fila = 0, n = 0; n < entidades; ++fila) {
    const int y = fila * kLargo;
    for (int k = 0; k < kPiezas && n < entidades; ++k, ++n) {
      const int x = k * kLargo;
      const int32_t z0 = 1000 * fila + 10 * k + (k % 7 == 3 ? 500 : 0), z1 = 1000 * fila + 10 * (k + 1);
      std::vector<Point> p{{x, y, z0}, {x + kLargo / 2, y + 5, (z0 + z1) / 2}, {x + kLargo, y, z1}};
      if (k % 3 == 1) p = {p[2], p[1], p[0]};
      linea_vexo::anade(bytes, p, k % 10 == 9 ? "801" : "800");
    }
    for (int k = 0; k < kRamales && n < entidades; ++k, ++n) {
      const int x = 4 * k * kLargo;
      linea_vexo::anade(bytes, {{x, y, 1000 * fila + 40 * k}, {x, y + kLargo / 2, 1000 * fila}}, "800");
    }
  }
  return bytes_de(bytes);
}

std::string hoja_cotas(int entidades) {
  // The sheet's side grows with the root of the count: the same density.
  const int lado = static_cast<int>(400 * std::sqrt(entidades / 2.0));
  std::vector<unsigned char> bytes;
  for (int k = 0, n = 0; n < entidades; ++k) {
    const Point p{static_cast<int32_t>(int64_t{k} * 7919 % lado), static_cast<int32_t>(int64_t{k} * 104729 % lado),
                  100000 + k % 50000};
    linea_vexo::anade(bytes, {p}, "50");
    ++n;
    const int textos = k % 13 == 5 ? 0 : k % 11 == 4 ? 2 : 1;
    for (int t = 0; t < textos && n < entidades; ++t, ++n) {
      const int32_t z = k % 9 == 2 ? p.z + 70 : p.z;
      char texto[32];
      std::snprintf(texto, sizeof texto, "%d.%02d", z / 1000, z % 1000 / 10);
      linea_vexo::anade_texto(bytes, {p.x + 30 + 40 * t, p.y, z}, texto);
    }
  }
  return bytes_de(bytes);
}

// The county boundaries of the parcel networks, `copias` copies tiled side
// by side: every line coded 100.
constexpr int kCopias[] = {2, 24, 96};
std::string hoja_condados(int copias) {
  return bytes_de(red_parcelas::dibujo(red_parcelas::tesela(red_parcelas::condado(), copias, false)));
}

// Child: "control sheet folder"; prints "cpu_seconds peak_kb"; exit 1 when
// the control fails.
int hijo(const std::vector<std::string>& args) {
  if (args.size() != 3) return 2;
  if (args[0] == "hoja") {
    testsupport::write_file(args[2], args[1] == "ControlEjes"          ? hoja_ejes(kEntidades)
                                     : args[1] == "ControlEjesCondados" ? hoja_condados(kCopias[2])
                                                                        : hoja_cotas(kEntidades));
    return 0;
  }
  const std::string dibujo = args[2] + "/hoja.bin";
  std::filesystem::copy_file(args[1], dibujo, std::filesystem::copy_options::overwrite_existing);
  const std::string codigos = args[2] + "/codigos.tab", textos = args[2] + "/textos.tab";
  testsupport::write_file(codigos, args[0] == "ControlEjes"          ? "800\r\n801\r\n"
                                   : args[0] == "ControlEjesCondados" ? "100\r\n"
                                                                      : "50\r\n");
  testsupport::write_file(textos, "60\r\n");
  const int32_t unidades = 1000, desplazamiento = 0, decimales = 2;
  int32_t cuenta = 0;
  const double antes = bench::cpu_seconds();
  int32_t r = 0;
  if (args[0] == "ControlEjes" || args[0] == "ControlEjesCondados") {
    r = ControlEjes(dibujo.c_str(), codigos.c_str(), &cuenta, &unidades, &desplazamiento);
  } else {
    const std::string tareas = args[2] + "/hoja.PtT1.task.xml";
    r = ControlPuntoYTextoDeCota(dibujo.c_str(), tareas.c_str(), codigos.c_str(), textos.c_str(), &cuenta, &unidades,
                                 &desplazamiento, &decimales);
  }
  const double cpu = bench::cpu_seconds() - antes;
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  std::printf("%f %ld\n", cpu, uso.ru_maxrss);
  return r == 0 ? 0 : 1;
}

// Runs the control on three sizes of sheet, `hoja(i)` for i = 0, 1, 2;
// ms_* and MB_* per size (named by `nombres`), growth_time and
// growth_memory from the first size to the last.
void escala(benchmark::State& state, const std::string& control, const std::function<std::string(int)>& hoja,
            const std::array<std::string, 3>& nombres) {
  testsupport::TempDir dir;
  std::string hojas[3];
  for (int i = 0; i < 3; ++i) {
    hojas[i] = dir.file("hoja_" + nombres[i] + ".bin");
    testsupport::write_file(hojas[i], hoja(i));
  }
  bench::growth_by_four(
      state, [&](int i) { return std::vector<std::string>{control, hojas[i], dir.path()}; }, nombres);
}

// A quarter, half and all of the generated sheet.
void escala(benchmark::State& state, const std::string& control, std::string (*hoja)(int)) {
  escala(state, control, [hoja](int i) { return hoja(kEntidades >> (2 - i)); }, {"q", "h", "1"});
}

void BM_ControlEjes(benchmark::State& state) { escala(state, "ControlEjes", hoja_ejes); }
void BM_ControlPuntoYTextoDeCota(benchmark::State& state) { escala(state, "ControlPuntoYTextoDeCota", hoja_cotas); }
// 2, 24 and 96 copies of the county boundaries: growth_time is 96 copies
// over 2; growth_12x is 24 copies over 2 (twelve times the data).
void BM_ControlEjesCondados(benchmark::State& state) {
  escala(state, "ControlEjesCondados", [](int i) { return hoja_condados(kCopias[i]); }, {"2", "24", "96"});
  const double dos = state.counters["ms_2"];
  state.counters["growth_12x"] = dos > 0 ? state.counters["ms_24"] / dos : 0;
}

BENCHMARK(BM_ControlEjes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ControlPuntoYTextoDeCota)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ControlEjesCondados)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return bench::main_with_child(argc, argv, hijo); }
