// PtCurvas on generated sheets of lines of 4 to 12 points, at a quarter, a
// half and the whole of the sheet, each run in a process of its own that
// prints its CPU time and peak resident memory; beside it, in the same run,
// CrearMDT alone on the same sheet (the part of PtCurvas that builds the
// scratch model), the check alone on the model CrearMDT left (the part of
// PtCurvas after the build) and CGAL's constrained Delaunay triangulation of
// the same lines (the points and every segment), loaded from the same file.
//
// The sheet: one line a cell of 1000 units (10 m at units 100), cells in a
// scrambled file order (as lines are digitised, not as they lie); four in
// five are contour pieces at one height (code 100, in the model), one in
// five are 3DT lines whose height changes along them (code 200); both codes
// are tested. No two lines cross.
//
//   bench_pt_curvas [--entidades=N] [benchmark flags]
// N is the whole sheet (250,000 unless given; the sheet of the field report
// is 1,000,000). The counters give ms and MB per size and the growth from a
// quarter to the whole (four times the data), and the ratio of PtCurvas's
// peak memory to CGAL's on the whole sheet.
//
// "--hijo hoja N SHEET" writes a sheet of N lines to SHEET; "--hijo WHAT
// SHEET FOLDER" runs WHAT (PtCurvas, CrearMDT, cgal) on SHEET in FOLDER;
// "--hijo curvas SHEET FOLDER" the check on the model CrearMDT left there.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "mdt/controles_mdt.h"
#include "mdt/mdt.h"
#include "linea_vexo.h"
#include "proceso_nuevo.h"
#include "test_support.h"
#include "vexo/codec.h"

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vertice = CGAL::Triangulation_vertex_base_with_info_2<std::size_t, K, CGAL::Triangulation_vertex_base_2<K>>;
using Cara = CGAL::Constrained_triangulation_face_base_2<K>;
using Restringida = CGAL::Constrained_Delaunay_triangulation_2<K, CGAL::Triangulation_data_structure_2<Vertice, Cara>,
                                                               CGAL::Exact_predicates_tag>;

int g_entidades = 250000;
constexpr int32_t kLado = 1000;
constexpr int32_t kUnidades = 100;

std::string hoja(int entidades) {
  const int columnas = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(entidades))));
  // A stride prime to the count visits every cell once in a scrambled order.
  int64_t paso = 7919;
  while (std::gcd(paso, static_cast<int64_t>(entidades)) != 1) ++paso;
  std::vector<unsigned char> d;
  std::vector<vexo::Point> l;
  for (int k = 0; k < entidades; ++k) {
    const int64_t celda = k * paso % entidades;
    const int32_t cx = static_cast<int32_t>(celda % columnas) * kLado, cy = static_cast<int32_t>(celda / columnas) * kLado;
    const int n = 4 + k % 9;
    const bool curva = k % 5 != 0;
    const int32_t z = 100000 + static_cast<int32_t>(std::lround(20000 * std::sin(cx / 37000.0) * std::cos(cy / 53000.0)));
    l.clear();
    for (int j = 0; j < n; ++j) {
      const int32_t x = cx + 100 + j * 800 / (n - 1);
      const int32_t y = cy + 500 + static_cast<int32_t>(std::lround(300 * std::sin(k * 0.37 + j * 0.9)));
      l.push_back({x, y, curva ? z : z + 10 * j});
    }
    linea_vexo::anade(d, l, curva ? "100" : "200");
  }
  return {reinterpret_cast<const char*>(d.data()), d.size()};
}

// The lines of a sheet as CGAL takes them: every point, inserted at once
// (CGAL sorts them along a space-filling curve), then every segment between
// the vertices of its ends.
void cgal(const std::string& ruta) {
  const std::string b = testsupport::read_file(ruta);
  const std::span<const unsigned char> datos(reinterpret_cast<const unsigned char*>(b.data()), b.size());
  std::vector<std::pair<K::Point_2, std::size_t>> puntos;
  std::vector<std::pair<std::size_t, std::size_t>> segmentos;
  vexo::Record r;
  for (std::size_t at = 0;;) {
    const vexo::ReadInfo info = vexo::read_record(datos, at, r);
    if (info.result != vexo::kRead) break;
    at += info.size;
    for (std::size_t k = 0; k < r.points.size(); ++k) {
      if (k > 0) segmentos.emplace_back(puntos.size() - 1, puntos.size());
      puntos.emplace_back(K::Point_2(r.points[k].x, r.points[k].y), puntos.size());
    }
  }
  Restringida t;
  t.insert(puntos.begin(), puntos.end());
  std::vector<Restringida::Vertex_handle> v(puntos.size());
  for (auto it = t.finite_vertices_begin(); it != t.finite_vertices_end(); ++it) v[it->info()] = it;
  for (const auto& [a, c] : segmentos)
    if (v[a] != Restringida::Vertex_handle() && v[c] != Restringida::Vertex_handle() && v[a] != v[c])
      t.insert_constraint(v[a], v[c]);
  benchmark::DoNotOptimize(t.number_of_faces());
}

// Child: prints "cpu_seconds peak_kb"; exit 1 when the export fails.
int hijo(const std::vector<std::string>& args) {
  if (args.size() != 3) return 2;
  if (args[0] == "hoja") {
    testsupport::write_file(args[2], hoja(std::stoi(args[1])));
    return 0;
  }
  const double antes = bench::cpu_seconds();
  int32_t r = 0;
  if (args[0] == "cgal") {
    cgal(args[1]);
  } else {
    // The model has the name PtCurvas gives it, so that the check alone
    // runs on what CrearMDT left in the same folder.
    const std::string dibujo = args[2] + "/hoja.bin", mdt = args[2] + "/hoja.MDT2";
    const std::string modelo = args[2] + "/modelo.tab", probadas = args[2] + "/probadas.tab";
    const std::string tareas = args[2] + "/hoja.task.xml";
    const int32_t unidades = kUnidades, desplazamiento = 0, tolerancia = 50;
    int32_t cuenta = 0;
    if (args[0] == "curvas") {
      r = comprueba_curvas(dibujo.c_str(), mdt, probadas.c_str(), tareas.c_str(), &cuenta, &unidades,
                           &desplazamiento, &tolerancia);
    } else {
      std::filesystem::copy_file(args[1], dibujo, std::filesystem::copy_options::overwrite_existing);
      testsupport::write_file(modelo, "100\r\n");
      testsupport::write_file(probadas, "100\r\n200\r\n");
      if (args[0] == "CrearMDT") {
        r = CrearMDT(dibujo.c_str(), modelo.c_str(), mdt.c_str(), &unidades);
      } else {
        r = PtCurvas(dibujo.c_str(), modelo.c_str(), probadas.c_str(), tareas.c_str(), &cuenta, &unidades,
                     &desplazamiento, &tolerancia);
      }
    }
  }
  const double cpu = bench::cpu_seconds() - antes;
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  std::printf("%f %ld\n", cpu, uso.ru_maxrss);
  return r == 0 ? 0 : 1;
}

struct Hojas {
  testsupport::TempDir dir;
  std::string rutas[3];
  testsupport::TempDir modelos[3];  // where CrearMDT leaves the models the check alone reads
};

const Hojas& las_hojas() {
  static Hojas h;
  if (h.rutas[0].empty()) {
    for (int i = 0; i < 3; ++i) {
      h.rutas[i] = h.dir.file("hoja_" + std::to_string(i) + ".bin");
      if (bench::run_child({"hoja", std::to_string(g_entidades >> (2 - i)), h.rutas[i]}).empty() &&
          !std::filesystem::exists(h.rutas[i]))
        std::fprintf(stderr, "the sheet was not written\n");
    }
  }
  return h;
}

double g_pico_cgal = 0, g_pico_pt = 0;  // peak KB on the whole sheet

// Runs WHAT on 1/4, 1/2 and all of the sheet, each in a folder of its own
// (CrearMDT and the check alone in the folders of the models).
void escala(benchmark::State& state, const std::string& que) {
  const Hojas& h = las_hojas();
  testsupport::TempDir trabajo[3];
  const bool en_modelos = que == "CrearMDT" || que == "curvas";
  const double pico = bench::growth_by_four(state, [&](int i) {
    return std::vector<std::string>{que, h.rutas[i], (en_modelos ? h.modelos[i] : trabajo[i]).path()};
  });
  if (que == "cgal") g_pico_cgal = pico;
  if (que == "PtCurvas") g_pico_pt = pico;
}

void BM_PtCurvas(benchmark::State& state) { escala(state, "PtCurvas"); }
void BM_CrearMDT(benchmark::State& state) { escala(state, "CrearMDT"); }
void BM_ComprobacionSola(benchmark::State& state) { escala(state, "curvas"); }
void BM_CgalRestringida(benchmark::State& state) { escala(state, "cgal"); }

BENCHMARK(BM_PtCurvas)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CrearMDT)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
// After BM_CrearMDT, whose models it reads.
BENCHMARK(BM_ComprobacionSola)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CgalRestringida)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int principal(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--entidades=", 12) == 0)
      g_entidades = std::max(4, std::atoi(argv[i] + 12));
    else
      args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  if (g_pico_cgal > 0 && g_pico_pt > 0)
    std::printf("\npeak memory on %d lines, PtCurvas / CGAL constrained: %.2f\n", g_entidades, g_pico_pt / g_pico_cgal);
  benchmark::Shutdown();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--hijo") return hijo(std::vector<std::string>(argv + 2, argv + argc));
  return principal(argc, argv);
}
