// ProyectarSobreMDT: 200,000 one-point entities projected onto a model of
// about 400,000 triangles, beside the same searches through the walk over the
// file order on a tenth of the points (the ratio shows what the box index
// saves).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "mdt/codec.h"
#include "mdt/lector_mdt.h"
#include "mdt/mdt.h"
#include "test_support.h"
#include "vexo/codec.h"

namespace {

constexpr int kCeldas = 448;  // 448 x 448 cells, two triangles each: 401,408 triangles
// Spacing of the grid's vertices, so the model spans 0 to 448,000 on both axes.
constexpr int32_t kLado = 1000;
constexpr int kEntidades = 200000;

struct Hoja {
  testsupport::TempDir dir;
  std::string dibujo, modelo, lista;
  std::vector<vexo::Point> puntos;
};

// Built on the first call and shared by both benchmarks. The object is never deleted, so the
// returned reference stays valid for the whole run.
const Hoja& hoja() {
  static const Hoja* h = [] {
    auto* r = new Hoja;
    mdt::Model m;
    // Vertex numbers count from 1, row by row with 449 to a row, and must follow the push order
    // below: num(0, 0) is 1, num(1, 0) is 450.
    const auto num = [](int i, int j) { return i * (kCeldas + 1) + j + 1; };
    for (int i = 0; i <= kCeldas; ++i) {
      // The remainder keeps heights within 0 to 4999, under the header's max_z: i = 100, j = 20
      // gives 5520, so 520.
      for (int j = 0; j <= kCeldas; ++j) m.vertices.push_back({i * kLado, j * kLado, (i * 37 + j * 91) % 5000});
    }
    for (int i = 0; i < kCeldas; ++i) {
      for (int j = 0; j < kCeldas; ++j) {
        mdt::Triangle a, b;
        // Both triangles share the diagonal from (i, j) to (i + 1, j + 1) and turn the same way;
        // the first cell gives 1, 450, 451 and 1, 451, 2.
        a.vertex[0] = num(i, j), a.vertex[1] = num(i + 1, j), a.vertex[2] = num(i + 1, j + 1);
        b.vertex[0] = num(i, j), b.vertex[1] = num(i + 1, j + 1), b.vertex[2] = num(i, j + 1);
        m.triangles.push_back(a);
        m.triangles.push_back(b);
      }
    }
    m.header.max_x = m.header.max_y = kCeldas * kLado;
    m.header.max_z = 5000;
    m.header.max_distancia = kLado;
    std::vector<unsigned char> b;
    mdt::encode_model(m, b);
    r->modelo = r->dir.file("hoja.mdt");
    testsupport::write_file(r->modelo, std::string(b.begin(), b.end()));

    std::mt19937 azar(5);
    // Both ends are included, so a point may lie on the model's border but not beyond it.
    std::uniform_int_distribution<int32_t> pos(0, kCeldas * kLado);
    std::vector<unsigned char> d;
    for (int k = 0; k < kEntidades; ++k) {
      vexo::Record rec;
      vexo::set_code(rec.header, "100");
      rec.points.push_back({pos(azar), pos(azar), 0});
      rec.header.point_count = 1;
      rec.header.extents = vexo::point_extents(rec.points);
      vexo::encode_record(rec, d);
      // Kept so that BM_Busquedas can search for the same points without reading the drawing.
      r->puntos.push_back(rec.points.back());
    }
    r->dibujo = r->dir.file("hoja.bin");
    testsupport::write_file(r->dibujo, std::string(d.begin(), d.end()));
    r->lista = r->dir.file("lista.tab");
    // The same code that every record carries.
    testsupport::write_file(r->lista, "100\r\n");
    return r;
  }();
  return *h;
}

void BM_ProyectarSobreMDT(benchmark::State& state) {
  const Hoja& h = hoja();
  for (auto _ : state) {
    if (ProyectarSobreMDT(h.dibujo.c_str(), h.lista.c_str(), h.modelo.c_str()) != 0) state.SkipWithError("failed");
  }
  state.SetItemsProcessed(state.iterations() * kEntidades);
}
BENCHMARK(BM_ProyectarSobreMDT)->Unit(benchmark::kMillisecond);

// The searches alone, through the index and through the walk.
void BM_Busquedas(benchmark::State& state) {
  const Hoja& h = hoja();
  ModeloMdt m;
  lee_mdt(m, h.modelo);
  const bool indice = state.range(0) == 1;
  // The walk gets 20,000 points instead of 200,000, so compare items per second, not the times.
  const std::size_t n = indice ? h.puntos.size() : h.puntos.size() / 10;
  for (auto _ : state) {
    for (std::size_t k = 0; k < n; ++k) {
      // A copy, so the stored points stay the same for each iteration.
      vexo::Point p = h.puntos[k];
      benchmark::DoNotOptimize(indice ? busca_triangulo(m, p, 0) : busca_triangulo_recorriendo(m, p, 0));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_Busquedas)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
