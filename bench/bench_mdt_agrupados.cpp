// CrearMDT on clustered spot heights: a few tight clusters far apart over a
// 10 km sheet (units 100) with break lines between the clusters that cross
// nothing, against CGAL's conforming Delaunay triangulation of the same
// points and segments in the same run. Prints the vertex counts of both
// models and the ratios of the medians of their times (wall clock, and
// processor time, which leaves out the wait for the disk) after the table.
//
//   bench_mdt_agrupados [benchmark flags]
#include <benchmark/benchmark.h>

#include <CGAL/Triangulation_conformer_2.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cgal_mdt.h"
#include "linea_vexo.h"
#include "mdt/lector_mdt.h"
#include "mdt/mdt.h"
#include "test_support.h"
#include "vexo/codec.h"

namespace {

using cgal_mdt::K;
using cgal_mdt::Restringida;

constexpr int32_t kUnidades = 100;          // hundredths of a metre
constexpr int64_t kX0 = 500000, kY0 = 4000000;  // the sheet's corner
constexpr int64_t kLado = 1000000;          // 10 km
constexpr int kGrupos = 5;
constexpr int64_t kRadio = 20;              // of a cluster: 0.2 m
constexpr int64_t kSeparacion = 150000;     // between cluster centres at least
constexpr int kIntentos = 10000;            // draws of a break line before giving up

struct Punto {
  int64_t x, y;
  bool operator<(const Punto& o) const { return x != o.x ? x < o.x : y < o.y; }
  bool operator==(const Punto& o) const { return x == o.x && y == o.y; }
};

int Orienta(const Punto& a, const Punto& b, const Punto& c) {
  const int64_t d = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);  // coordinates of 21 bits
  return (d > 0) - (d < 0);
}

bool Sobre(const Punto& a, const Punto& b, const Punto& p) {  // p collinear with a-b: within its box?
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

// Whether the closed segments a-b and c-d share a point.
bool Tocan(const Punto& a, const Punto& b, const Punto& c, const Punto& d) {
  const int o1 = Orienta(a, b, c), o2 = Orienta(a, b, d), o3 = Orienta(c, d, a), o4 = Orienta(c, d, b);
  if (o1 != o2 && o3 != o4 && o1 * o2 <= 0 && o3 * o4 <= 0 && (o1 != 0 || o2 != 0)) return true;
  return (o1 == 0 && Sobre(a, b, c)) || (o2 == 0 && Sobre(a, b, d)) || (o3 == 0 && Sobre(c, d, a)) ||
         (o4 == 0 && Sobre(c, d, b));
}

struct Sheet {
  std::vector<vexo::Point> puntos;                // spot heights, at distinct places
  std::vector<std::vector<vexo::Point>> lineas;   // break lines, crossing nothing
};

// Deterministic for a seed: raw draws of the engine, no library distribution.
Sheet Agrupados(int n_puntos, int n_lineas, uint32_t semilla) {
  std::mt19937 g(semilla);
  auto entre = [&](int64_t lo, int64_t hi) { return lo + static_cast<int64_t>(g() % static_cast<uint64_t>(hi - lo + 1)); };
  std::vector<Punto> centros;
  std::vector<int64_t> base;  // ground height of each cluster
  while (static_cast<int>(centros.size()) < kGrupos) {
    const Punto c{entre(2 * kRadio, kLado - 2 * kRadio), entre(2 * kRadio, kLado - 2 * kRadio)};
    bool lejos = true;
    for (const Punto& o : centros) lejos = lejos && std::max(std::abs(o.x - c.x), std::abs(o.y - c.y)) >= kSeparacion;
    if (!lejos) continue;
    centros.push_back(c);
    base.push_back(entre(10000, 60000));
  }
  Sheet h;
  std::set<Punto> usados;
  while (static_cast<int>(h.puntos.size()) < n_puntos) {
    const int k = static_cast<int>(h.puntos.size()) % kGrupos;
    const Punto p{centros[k].x + entre(-kRadio, kRadio), centros[k].y + entre(-kRadio, kRadio)};
    if (!usados.insert(p).second) continue;
    h.puntos.push_back({static_cast<int32_t>(kX0 + p.x), static_cast<int32_t>(kY0 + p.y),
                        static_cast<int32_t>(base[k] + entre(-300, 300))});
  }
  // A line leaves from within one cluster and ends within another through one bend;
  // it is kept when none of its segments touches a segment kept before.
  std::vector<std::pair<Punto, Punto>> tramos;
  for (int i = 0; i < kIntentos && static_cast<int>(h.lineas.size()) < n_lineas; ++i) {
    const int a = static_cast<int>(g() % kGrupos), b = static_cast<int>(g() % kGrupos);
    if (a == b) continue;
    const Punto p{centros[a].x + entre(-kRadio, kRadio), centros[a].y + entre(-kRadio, kRadio)};
    const Punto q{centros[b].x + entre(-kRadio, kRadio), centros[b].y + entre(-kRadio, kRadio)};
    const int64_t dx = q.x - p.x, dy = q.y - p.y, t = entre(-20, 20);
    const Punto m{(p.x + q.x) / 2 - dy * t / 100, (p.y + q.y) / 2 + dx * t / 100};
    if (m.x < 0 || m.y < 0 || m.x > kLado || m.y > kLado || usados.count(p) || usados.count(q) || usados.count(m))
      continue;
    bool libre = true;
    for (const auto& [c, d] : tramos) libre = libre && !Tocan(p, m, c, d) && !Tocan(m, q, c, d);
    if (!libre || Orienta(p, m, q) == 0) continue;
    tramos.emplace_back(p, m);
    tramos.emplace_back(m, q);
    const int64_t zm = (base[a] + base[b]) / 2 + entre(-1000, 1000);
    auto v = [](const Punto& s, int64_t z) {
      return vexo::Point{static_cast<int32_t>(kX0 + s.x), static_cast<int32_t>(kY0 + s.y), static_cast<int32_t>(z)};
    };
    h.lineas.push_back({v(p, base[a]), v(m, zm), v(q, base[b])});
  }
  return h;
}

struct Hoja {
  testsupport::TempDir dir;
  std::string dibujo, lista;
  std::vector<cgal_mdt::Numerado> todos;   // spot heights and line vertices, numbered
  std::vector<cgal_mdt::Segmento> segmentos;  // of the break lines, by number
  std::size_t entrada = 0;                 // points and line vertices of the drawing
};

const Hoja& LaHoja(int n_puntos, int n_lineas) {
  // Kept for the whole run; their folders go at exit.
  static std::map<std::pair<int, int>, std::unique_ptr<Hoja>> hojas;
  std::unique_ptr<Hoja>& h = hojas[{n_puntos, n_lineas}];
  if (h != nullptr) return *h;
  h = std::make_unique<Hoja>();
  const Sheet s = Agrupados(n_puntos, n_lineas, 7919u * static_cast<uint32_t>(n_puntos) + static_cast<uint32_t>(n_lineas));
  std::vector<unsigned char> d;
  for (const vexo::Point& p : s.puntos) {
    linea_vexo::anade(d, {p});
    h->todos.emplace_back(K::Point_2(p.x, p.y), h->todos.size());
  }
  for (const auto& l : s.lineas) {
    linea_vexo::anade(d, l);
    for (std::size_t k = 0; k < l.size(); ++k) {
      if (k > 0) h->segmentos.emplace_back(h->todos.size() - 1, h->todos.size());
      h->todos.emplace_back(K::Point_2(l[k].x, l[k].y), h->todos.size());
    }
  }
  h->entrada = h->todos.size();
  h->dibujo = h->dir.file("agrupados.bin");
  testsupport::write_file(h->dibujo, std::string(d.begin(), d.end()));
  h->lista = h->dir.file("lista.tab");
  testsupport::write_file(h->lista, "100\r\n");
  std::printf("%zu spot heights in %d clusters, %zu break lines (%zu segments)\n", s.puntos.size(), kGrupos,
              s.lineas.size(), h->segmentos.size());
  return *h;
}

// Vertices of each size's models, ours and CGAL's, by point and line counts.
std::map<std::pair<int64_t, int64_t>, std::pair<std::size_t, std::size_t>> g_vertices;

void BM_CrearMDT(benchmark::State& state) {
  const Hoja& h = LaHoja(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const std::string modelo = h.dir.file("agrupados.mdt");
  for (auto _ : state)
    if (CrearMDT(h.dibujo.c_str(), h.lista.c_str(), modelo.c_str(), &kUnidades) != 0)
      state.SkipWithError("the build failed");
  if (ModeloMdt m; lee_mdt(m, modelo)) g_vertices[{state.range(0), state.range(1)}].first = m.vertices.size();
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(h.entrada));
}

void BM_CgalConforme(benchmark::State& state) {
  const Hoja& h = LaHoja(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::size_t vertices = 0;
  for (auto _ : state) {
    Restringida t;
    cgal_mdt::Construye(t, h.todos, h.segmentos);
    CGAL::make_conforming_Delaunay_2(t);
    vertices = t.number_of_vertices();
    benchmark::DoNotOptimize(t.number_of_faces());
  }
  g_vertices[{state.range(0), state.range(1)}].second = vertices;
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(h.entrada));
}

}  // namespace

// Spot heights and break lines, from a small sheet up to the counts at
// which a build once took minutes.
#define TALLAS Args({60, 8})->Args({120, 8})->Args({240, 16})->Args({343, 32})
// Each size built many times: a build's time moves with its write to disk.
BENCHMARK(BM_CrearMDT)->TALLAS->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15);
BENCHMARK(BM_CgalConforme)->TALLAS->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  cgal_mdt::Informe informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  auto& t = informe.tiempos;
  auto& cpu = informe.tiemposCpu;
  std::printf("\n%-12s %12s %12s %10s %10s\n", "points/lines", "vertices", "CGAL conf.", "time ratio", "CPU ratio");
  for (const auto& [talla, v] : g_vertices) {
    const std::string n = std::to_string(talla.first) + "/" + std::to_string(talla.second);
    std::printf("%-12s %12zu %12zu", n.c_str(), v.first, v.second);
    const std::string nuestro = "BM_CrearMDT/" + n, cgal = "BM_CgalConforme/" + n;
    if (t.count(nuestro) != 0 && t.count(cgal) != 0)
      std::printf(" %10.2f %10.2f", t[nuestro] / t[cgal], cpu[nuestro] / cpu[cgal]);
    std::printf("\n");
  }
  benchmark::Shutdown();
  return 0;
}
