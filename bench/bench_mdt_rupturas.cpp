// CrearMDT on a gridded elevation model, alone and with its contour lines as
// break lines, against a dedicated triangulator on the same input in the
// same run: CGAL's Delaunay triangulation for the grid points, its
// constrained Delaunay triangulation for the points and contour segments.
// Two sizes: a 402 x 343 grid and four times its points (804 x 686), each
// built several times (medians). The points and contours are also built by
// CGAL's conforming Delaunay triangulation, which holds every segment as
// edges of a Delaunay triangulation as CrearMDT does. Prints the time
// ratios after the table, then the memory each build adds at its peak,
// measured in a process of its own for each build. Spot heights alone on a
// few long lines (240,000 on 3 horizontal ones, 150,000 on 5 vertical
// ones) are built beside CGAL's Delaunay triangulation too.
//
// Crossing break lines, each against CGAL on the same points and segments:
// a grid of N horizontal and N vertical two-point lines 2 units apart at
// one height (N = 400, 800, 1000), and 10 units apart (N = 1000), against
// its conforming triangulation; the
// small grid with its contours and 400 straight lines across the sheet at
// other heights, against its conforming triangulation; a line digitised
// twice with a jitter of 0.1 to 1 unit at a job's coordinates (two copies
// of 1,150 points, and of 37,000), against its constrained triangulation;
// zig-zag lines between two clusters 3.1e6 units apart, crossing themselves
// (98 spot heights and 7 lines of 95 vertices, 38 and 15 lines of 200),
// against its constrained triangulation, with the vertices of each model
// as a counter.
//
//   bench_mdt_rupturas [--modelos=DIR] [--sin-memoria] [benchmark flags]
// --modelos keeps the model files built (each input's last), to compare
// outputs across changes;
// --sin-memoria leaves the memory tables out (the second one gives the
// crossing grids of N = 1000 and the small grid with 400 lines against
// CGAL's conforming triangulation).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Triangulation_conformer_2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "cgal_mdt.h"
#include "linea_vexo.h"
#include "proceso_nuevo.h"
#include "mdt/codec.h"
#include "mdt/mdt.h"
#include "test_support.h"
#include "vexo/codec.h"

namespace {

using cgal_mdt::K;
using cgal_mdt::Restringida;
using Delaunay = CGAL::Delaunay_triangulation_2<K>;

constexpr int32_t kUnidades = 100;  // hundredths of a metre
constexpr double kPasoX = 7400, kPasoY = 9300;
constexpr double kEquidistancia = 630;  // 6.3 m between contour lines
constexpr std::size_t kPorLinea = 100;  // vertices of a contour record at most

std::string g_modelos;  // where to keep the models built; empty: nowhere

// A smooth terrain in hundredths of a metre: a few long waves over hills.
double Altura(double x, double y) {
  const double u = x / 100.0, v = y / 100.0;  // metres
  return 100.0 * (400 + 90 * std::sin(u / 900 + 0.3) * std::cos(v / 1300) + 60 * std::sin((u + v) / 700) +
                  35 * std::cos((u - 2 * v) / 450 + 1.1) + 20 * std::sin(u / 260) * std::sin(v / 310));
}

struct Rejilla {
  int nx = 0, ny = 0;
  std::vector<double> z;  // row by row
  double x(int i) const { return 1000000 + kPasoX * i; }
  double y(int j) const { return 4000000 + kPasoY * j; }
  double at(int i, int j) const { return z[static_cast<std::size_t>(j) * nx + i]; }
};

Rejilla Muestrea(int nx, int ny) {
  Rejilla r;
  r.nx = nx;
  r.ny = ny;
  r.z.resize(static_cast<std::size_t>(nx) * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) r.z[static_cast<std::size_t>(j) * nx + i] = std::round(Altura(r.x(i), r.y(j)));
  return r;
}

using Linea = std::vector<vexo::Point>;

// Contour lines by marching squares. A crossing lies on a grid edge, named
// by the edge; each cell joins the crossings of its edges in pairs, and the
// pairs chain into lines through shared edges. Lines are cut into records
// of kPorLinea vertices at most, consecutive records sharing an end.
std::vector<Linea> Curvas(const Rejilla& r) {
  std::vector<Linea> lineas;
  double zmin = r.z[0], zmax = r.z[0];
  for (double v : r.z) zmin = std::min(zmin, v), zmax = std::max(zmax, v);
  // Edge ids: horizontal edge (i,j)-(i+1,j) is 2*(j*nx+i), vertical (i,j)-(i,j+1) is 2*(j*nx+i)+1.
  auto hid = [&](int i, int j) { return 2 * (static_cast<long long>(j) * r.nx + i); };
  auto vid = [&](int i, int j) { return 2 * (static_cast<long long>(j) * r.nx + i) + 1; };
  for (double nivel = std::ceil(zmin / kEquidistancia) * kEquidistancia + kEquidistancia / 2; nivel < zmax;
       nivel += kEquidistancia) {
    // Levels lie halfway between multiples of 0.5 m so no grid height equals one.
    std::map<long long, vexo::Point> puntos;
    std::map<long long, std::vector<long long>> junto;
    auto cruce = [&](long long id, double xa, double ya, double za, double xb, double yb, double zb) {
      if (puntos.count(id) == 0) {
        const double t = (nivel - za) / (zb - za);
        puntos[id] = {static_cast<int32_t>(std::lround(xa + t * (xb - xa))),
                      static_cast<int32_t>(std::lround(ya + t * (yb - ya))), static_cast<int32_t>(nivel)};
      }
    };
    for (int j = 0; j + 1 < r.ny; ++j)
      for (int i = 0; i + 1 < r.nx; ++i) {
        const double z00 = r.at(i, j), z10 = r.at(i + 1, j), z01 = r.at(i, j + 1), z11 = r.at(i + 1, j + 1);
        std::vector<long long> e;  // crossed edges, counter-clockwise from the bottom
        if ((z00 < nivel) != (z10 < nivel)) {
          e.push_back(hid(i, j));
          cruce(e.back(), r.x(i), r.y(j), z00, r.x(i + 1), r.y(j), z10);
        }
        if ((z10 < nivel) != (z11 < nivel)) {
          e.push_back(vid(i + 1, j));
          cruce(e.back(), r.x(i + 1), r.y(j), z10, r.x(i + 1), r.y(j + 1), z11);
        }
        if ((z01 < nivel) != (z11 < nivel)) {
          e.push_back(hid(i, j + 1));
          cruce(e.back(), r.x(i), r.y(j + 1), z01, r.x(i + 1), r.y(j + 1), z11);
        }
        if ((z00 < nivel) != (z01 < nivel)) {
          e.push_back(vid(i, j));
          cruce(e.back(), r.x(i), r.y(j), z00, r.x(i), r.y(j + 1), z01);
        }
        if (e.size() == 2) {
          junto[e[0]].push_back(e[1]);
          junto[e[1]].push_back(e[0]);
        } else if (e.size() == 4) {
          // Saddle: the cell centre decides which corners connect.
          const bool alto = (z00 + z10 + z01 + z11) / 4 >= nivel;
          const bool esquina00Alta = z00 >= nivel;
          const int a = (alto == esquina00Alta) ? 0 : 1;  // pair edges (a, a+1) and (a+2, (a+3)%4)
          junto[e[a]].push_back(e[a + 1]);
          junto[e[a + 1]].push_back(e[a]);
          junto[e[a + 2]].push_back(e[(a + 3) % 4]);
          junto[e[(a + 3) % 4]].push_back(e[a + 2]);
        }
      }
    // Chains: from open ends first, then the closed rings left.
    std::map<long long, bool> usado;
    auto traza = [&](long long inicio) {
      std::vector<long long> cadena{inicio};
      usado[inicio] = true;
      for (;;) {
        long long siguiente = -1;
        for (long long n : junto[cadena.back()])
          if (!usado[n]) {
            siguiente = n;
            break;
          }
        if (siguiente < 0) {
          // A ring closes on its start.
          const auto& v = junto[cadena.back()];
          if (cadena.size() > 2 && std::find(v.begin(), v.end(), inicio) != v.end()) cadena.push_back(inicio);
          break;
        }
        usado[siguiente] = true;
        cadena.push_back(siguiente);
      }
      Linea l;
      for (long long id : cadena) {
        l.push_back(puntos[id]);
        if (l.size() == kPorLinea) {
          lineas.push_back(l);
          l = {l.back()};
        }
      }
      if (l.size() > 1) lineas.push_back(l);
    };
    for (const auto& [id, v] : junto)
      if (v.size() == 1 && !usado[id]) traza(id);
    for (const auto& [id, v] : junto)
      if (!usado[id]) traza(id);
  }
  return lineas;
}

struct Hoja {
  testsupport::TempDir dir;
  std::string lista, rejilla, curvas;
  std::vector<K::Point_2> puntos;                 // grid points
  std::size_t vertices = 0;                       // of the contour records
  std::vector<std::pair<K::Point_2, std::size_t>> todos;  // grid points and contour vertices, numbered
  std::vector<std::pair<std::size_t, std::size_t>> segmentos;  // of the contours, by number
  std::vector<unsigned char> bytes;               // the drawing of the points and contours
};

const Hoja& LaHoja(int nx, int ny) {
  // Kept for the whole run; their folders go at exit.
  static std::map<int, std::unique_ptr<Hoja>> hojas;
  std::unique_ptr<Hoja>& h = hojas[nx];
  if (h != nullptr) return *h;
  h = std::make_unique<Hoja>();
  const Rejilla r = Muestrea(nx, ny);
  std::vector<unsigned char> d;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const vexo::Point p{static_cast<int32_t>(r.x(i)), static_cast<int32_t>(r.y(j)), static_cast<int32_t>(r.at(i, j))};
      linea_vexo::anade(d, {p});
      h->puntos.emplace_back(p.x, p.y);
    }
  h->rejilla = h->dir.file("rejilla.bin");
  testsupport::write_file(h->rejilla, std::string(d.begin(), d.end()));
  for (const K::Point_2& p : h->puntos) h->todos.emplace_back(p, h->todos.size());
  std::size_t lineas = 0;
  for (const Linea& l : Curvas(r)) {
    linea_vexo::anade(d, l);
    ++lineas;
    h->vertices += l.size();
    for (std::size_t k = 0; k < l.size(); ++k) {
      if (k > 0) h->segmentos.emplace_back(h->todos.size() - 1, h->todos.size());
      h->todos.emplace_back(K::Point_2(l[k].x, l[k].y), h->todos.size());
    }
  }
  h->curvas = h->dir.file("curvas.bin");
  testsupport::write_file(h->curvas, std::string(d.begin(), d.end()));
  h->bytes = d;
  h->lista = h->dir.file("lista.tab");
  testsupport::write_file(h->lista, "100\r\n");
  std::printf("grid %d x %d: %zu points; %zu contour records, %zu vertices\n", nx, ny, h->puntos.size(),
              lineas, h->vertices);
  return *h;
}

// The model built kept under --modelos as `nombre`.
void Guarda(const std::string& modelo, const std::string& nombre) {
  if (!g_modelos.empty())
    std::filesystem::copy_file(modelo, g_modelos + "/" + nombre, std::filesystem::copy_options::overwrite_existing);
}

void Crea(benchmark::State& state, bool con_curvas) {
  const int nx = static_cast<int>(state.range(0)), ny = static_cast<int>(state.range(1));
  const Hoja& h = LaHoja(nx, ny);
  const std::string modelo =
      h.dir.file(std::string(con_curvas ? "curvas_" : "rejilla_") + std::to_string(nx) + ".mdt");
  for (auto _ : state)
    if (CrearMDT((con_curvas ? h.curvas : h.rejilla).c_str(), h.lista.c_str(), modelo.c_str(), &kUnidades) != 0)
      state.SkipWithError("the build failed");
  Guarda(modelo, std::filesystem::path(modelo).filename().string());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(h.puntos.size() + (con_curvas ? h.vertices : 0)));
}

// CGAL's triangulation of the sheet: Delaunay of the grid points, or the
// constrained one of the points and contours, made conforming when asked.
enum class Triangulador { kDelaunay, kRestringida, kConforme };

std::size_t TriangulaCgal(const Hoja& h, Triangulador que) {
  if (que == Triangulador::kDelaunay) {
    Delaunay t;
    t.insert(h.puntos.begin(), h.puntos.end());
    return t.number_of_faces();
  }
  Restringida t;
  cgal_mdt::Construye(t, h.todos, h.segmentos);
  if (que == Triangulador::kConforme) CGAL::make_conforming_Delaunay_2(t);
  return t.number_of_faces();
}

void Cgal(benchmark::State& state, Triangulador que) {
  const Hoja& h = LaHoja(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(TriangulaCgal(h, que));
  const bool con_curvas = que != Triangulador::kDelaunay;
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(h.puntos.size() + (con_curvas ? h.vertices : 0)));
}

void BM_CrearMDTRejilla(benchmark::State& s) { Crea(s, false); }
void BM_CrearMDTCurvas(benchmark::State& s) { Crea(s, true); }
void BM_CgalDelaunay(benchmark::State& s) { Cgal(s, Triangulador::kDelaunay); }
void BM_CgalRestringida(benchmark::State& s) { Cgal(s, Triangulador::kRestringida); }
void BM_CgalConforme(benchmark::State& s) { Cgal(s, Triangulador::kConforme); }

// A drawing of break lines (and points) built beside its CGAL input.
struct Cruces {
  testsupport::TempDir dir;
  std::string dibujo, lista;
  std::vector<std::pair<K::Point_2, std::size_t>> todos;
  std::vector<std::pair<std::size_t, std::size_t>> segmentos;
  std::size_t vertices = 0;

  // A line appended to the drawing bytes d and to CGAL's input, in records
  // of kPorLinea vertices at most, consecutive records sharing an end.
  void Anade(std::vector<unsigned char>& d, const Linea& l) {
    for (std::size_t s = 0; s + 1 < l.size(); s += kPorLinea - 1)
      linea_vexo::anade(d, Linea(l.begin() + static_cast<std::ptrdiff_t>(s),
                                 l.begin() + static_cast<std::ptrdiff_t>(std::min(s + kPorLinea, l.size()))));
    vertices += l.size();
    for (std::size_t k = 0; k < l.size(); ++k) {
      if (k > 0) segmentos.emplace_back(todos.size() - 1, todos.size());
      todos.emplace_back(K::Point_2(l[k].x, l[k].y), todos.size());
    }
  }
  void Escribe(const std::vector<unsigned char>& d) {
    dibujo = dir.file("dibujo.bin");
    testsupport::write_file(dibujo, std::string(d.begin(), d.end()));
    lista = dir.file("lista.tab");
    testsupport::write_file(lista, "100\r\n");
  }
};

// N horizontal and N vertical two-point lines `paso` units apart, at one
// height.
std::unique_ptr<Cruces> Malla(int n, int paso) {
  auto c = std::make_unique<Cruces>();
  std::vector<unsigned char> d;
  constexpr int32_t x0 = 4301000, y0 = 5807000, z = 50000;
  for (int k = 0; k < n; ++k) {
    c->Anade(d, {{x0 - 1, y0 + paso * k, z}, {x0 + paso * n - 1, y0 + paso * k, z}});
    c->Anade(d, {{x0 + paso * k, y0 - 1, z}, {x0 + paso * k, y0 + paso * n - 1, z}});
  }
  c->Escribe(d);
  std::printf("crossing grid %d, %d apart: %zu vertices, %d crossings\n", n, paso, c->vertices, n * n);
  return c;
}

// The small grid's points and contours, and 400 straight lines from edge
// to edge of the sheet, each at a height of its own above the terrain.
std::unique_ptr<Cruces> CurvasYRectas() {
  const Hoja& h = LaHoja(402, 343);
  auto c = std::make_unique<Cruces>();
  std::vector<unsigned char> d = h.bytes;
  c->todos = h.todos;
  c->segmentos = h.segmentos;
  c->vertices = h.puntos.size() + h.vertices;
  const Rejilla r;  // for the sheet's corner
  const double xMax = r.x(401), yMax = r.y(342);
  std::mt19937 g(20261216);
  auto entre = [&](double lo, double hi) { return lo + (hi - lo) * (static_cast<double>(g()) / 4294967296.0); };
  for (int k = 0; k < 400; ++k) {
    const int32_t z = 80000 + 37 * k;
    const bool horizontal = k % 2 == 0;
    const vexo::Point a = horizontal ? vexo::Point{static_cast<int32_t>(r.x(0)), static_cast<int32_t>(entre(r.y(0), yMax)), z}
                                     : vexo::Point{static_cast<int32_t>(entre(r.x(0), xMax)), static_cast<int32_t>(r.y(0)), z};
    const vexo::Point b = horizontal ? vexo::Point{static_cast<int32_t>(xMax), static_cast<int32_t>(entre(r.y(0), yMax)), z}
                                     : vexo::Point{static_cast<int32_t>(entre(r.x(0), xMax)), static_cast<int32_t>(yMax), z};
    c->Anade(d, {a, b});
  }
  c->Escribe(d);
  std::printf("grid 402 x 343 with contours and 400 lines: %zu vertices\n", c->vertices);
  return c;
}

// A meandering line of n vertices about 10 units apart, digitised twice:
// each copy off the line by a jitter of its own, 0.1 to 1 unit, rounded.
std::unique_ptr<Cruces> DosVeces(int n) {
  auto c = std::make_unique<Cruces>();
  std::vector<unsigned char> d;
  std::mt19937 g(static_cast<uint32_t>(n) * 7919u + 3u);
  auto unidad = [&] { return static_cast<double>(g()) / 4294967296.0; };
  std::vector<std::pair<double, double>> base;
  double x = 4301000, y = 5807000, rumbo = 0.3;
  for (int k = 0; k < n; ++k) {
    base.emplace_back(x, y);
    rumbo += 0.2 * (unidad() - 0.5);
    x += 10 * std::cos(rumbo);
    y += 10 * std::sin(rumbo);
  }
  for (int copia = 0; copia < 2; ++copia) {
    const double amplitud = 0.1 + 0.9 * unidad();
    Linea l;
    for (const auto& [bx, by] : base)
      l.push_back({static_cast<int32_t>(std::lround(bx + amplitud * (2 * unidad() - 1))),
                   static_cast<int32_t>(std::lround(by + amplitud * (2 * unidad() - 1))), 40000 + copia});
    c->Anade(d, l);
  }
  c->Escribe(d);
  std::printf("line of %d points digitised twice: %zu vertices\n", n, c->vertices);
  return c;
}

// Zig-zag lines between two clusters 3.1e6 units apart, each line's
// vertices alternating between them (a sigma of 16 units along the clusters'
// axis, 2 across it), each line 1000 units across from the one before: the
// segments of a line cross each other at angles near 1e-6 rad. 98 spot
// heights and 7 lines of 95 vertices (n = 95), or 38 and 15 lines of 200
// (n = 200).
std::unique_ptr<Cruces> ZigZag(int n) {
  auto c = std::make_unique<Cruces>();
  std::vector<unsigned char> d;
  std::mt19937 g(static_cast<uint32_t>(n) * 104729u + 11u);
  std::normal_distribution<double> a_lo_largo(0.0, 16.0), a_traves(0.0, 2.0);
  constexpr int32_t x0 = 4301000, y0 = 5807000, lejos = 3100000, carril = 1000;
  auto en = [&](int racimo, int linea) {
    return vexo::Point{x0 + racimo * lejos + static_cast<int32_t>(std::lround(a_lo_largo(g))),
                       y0 + linea * carril + static_cast<int32_t>(std::lround(a_traves(g))),
                       40000 + static_cast<int32_t>(g() % 1000)};
  };
  const int puntos = n == 95 ? 98 : 38, lineas = n == 95 ? 7 : 15;
  for (int k = 0; k < puntos; ++k) {
    const vexo::Point p = en(k % 2, 0);
    linea_vexo::anade(d, Linea{p});
    c->todos.emplace_back(K::Point_2(p.x, p.y), c->todos.size());
    ++c->vertices;
  }
  for (int k = 0; k < lineas; ++k) {
    Linea l;
    for (int v = 0; v < n; ++v) l.push_back(en((k + v) % 2, k));
    c->Anade(d, l);
  }
  c->Escribe(d);
  std::printf("%d points and %d zig-zag lines of %d vertices between far clusters\n", puntos, lineas, n);
  return c;
}

// The inputs, made once for the whole run (their folders go at exit).
const Cruces& LaEntrada(int que, int n) {
  static std::map<std::pair<int, int>, std::unique_ptr<Cruces>> entradas;
  std::unique_ptr<Cruces>& c = entradas[{que, n}];
  if (c == nullptr)
    c = que == 0 ? Malla(n, 2) : que == 1 ? CurvasYRectas() : que == 2 ? DosVeces(n) : que == 3 ? ZigZag(n) : Malla(n, 10);
  return *c;
}

// The vertices of a model file; 0 when it cannot be read.
std::size_t VerticesDelModelo(const std::string& modelo) {
  std::ifstream f(modelo, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  mdt::Reader r(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
  mdt::Header h;
  std::vector<mdt::Vertex> v;
  if (r.header(h) != mdt::Reader::Result::kRead || r.vertices(v) != mdt::Reader::Result::kRead) return 0;
  return v.size();
}

// state.range(0): 0 the crossing grid, 1 the contours and lines, 2 the
// line digitised twice, 3 the zig-zags between far clusters, 4 the crossing
// grid 10 units apart; range(1) its size. The zig-zags and the line
// digitised twice against CGAL's constrained triangulation, the others
// against its conforming one.
void CreaCruces(benchmark::State& state) {
  const Cruces& c = LaEntrada(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const std::string modelo = c.dir.file("cruces.mdt");
  // A zig-zag build may leave segments out (9): it is measured all the same.
  int32_t estado = 0;
  for (auto _ : state)
    if ((estado = CrearMDT(c.dibujo.c_str(), c.lista.c_str(), modelo.c_str(), &kUnidades)) != 0 &&
        !(estado == 9 && state.range(0) == 3))
      state.SkipWithError("the build failed");
  state.counters["status"] = estado;
  Guarda(modelo, "cruces_" + std::to_string(state.range(0)) + "_" + std::to_string(state.range(1)) + ".mdt");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(c.vertices));
  state.counters["vertices"] = static_cast<double>(VerticesDelModelo(modelo));
}

// CGAL's triangulation of the input: constrained for the line digitised
// twice and the zig-zags, conforming for the others; its vertices.
std::size_t TriangulaCgal(const Cruces& c, int que) {
  Restringida t;
  cgal_mdt::Construye(t, c.todos, c.segmentos);
  if (que != 2 && que != 3) CGAL::make_conforming_Delaunay_2(t);
  return t.number_of_vertices();
}

void CgalCruces(benchmark::State& state) {
  const Cruces& c = LaEntrada(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::size_t vertices = 0;
  for (auto _ : state) {
    vertices = TriangulaCgal(c, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(vertices);
  }
  state.counters["vertices"] = static_cast<double>(vertices);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(c.vertices));
}

// Spot heights on a few parallel lines across the sheet (horizontal or
// vertical, 2.5 km apart), about one a metre with a jitter of up to a
// metre, no break lines: every point of the outer lines lies on the hull.
struct EnLineas {
  testsupport::TempDir dir;
  std::string lista, dibujo;
  std::vector<K::Point_2> puntos;
};

const EnLineas& LasLineas(int lineas, int puntos, bool verticales) {
  static std::map<std::pair<int, int>, std::unique_ptr<EnLineas>> hojas;
  std::unique_ptr<EnLineas>& h = hojas[{lineas, verticales ? -puntos : puntos}];
  if (h != nullptr) return *h;
  h = std::make_unique<EnLineas>();
  std::mt19937 g(static_cast<unsigned>(7 * puntos + lineas));
  std::vector<unsigned char> d;
  for (int i = 0; i < puntos; ++i) {
    const int linea = i % lineas, k = i / lineas;
    const double a = 1000000 + 100.0 * k + static_cast<double>(g() % 100), b = 4000000 + 250000.0 * linea;
    const double x = verticales ? b : a, y = verticales ? a : b;
    const vexo::Point p{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(std::round(Altura(x, y)))};
    linea_vexo::anade(d, {p});
    h->puntos.emplace_back(p.x, p.y);
  }
  h->dibujo = h->dir.file("lineas.bin");
  testsupport::write_file(h->dibujo, std::string(d.begin(), d.end()));
  h->lista = h->dir.file("lista.tab");
  testsupport::write_file(h->lista, "100\r\n");
  std::printf("%d points on %d %s lines\n", puntos, lineas, verticales ? "vertical" : "horizontal");
  return *h;
}

void BM_CrearMDTEnLineas(benchmark::State& state) {
  const EnLineas& h = LasLineas(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0);
  const std::string modelo = h.dir.file("lineas.mdt");
  for (auto _ : state)
    if (CrearMDT(h.dibujo.c_str(), h.lista.c_str(), modelo.c_str(), &kUnidades) != 0)
      state.SkipWithError("the build failed");
  Guarda(modelo, "lineas_" + std::to_string(state.range(0)) + "_" + std::to_string(state.range(1)) + "_" +
                     std::to_string(state.range(2)) + ".mdt");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(h.puntos.size()));
}

void BM_CgalDelaunayEnLineas(benchmark::State& state) {
  const EnLineas& h = LasLineas(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0);
  for (auto _ : state) {
    Delaunay t;
    t.insert(h.puntos.begin(), h.puntos.end());
    benchmark::DoNotOptimize(t.number_of_faces());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(h.puntos.size()));
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when missing.
long EstadoKb(const std::string& campo) {
  std::ifstream estado("/proc/self/status");
  std::string linea;
  while (std::getline(estado, linea))
    if (linea.rfind(campo + ":", 0) == 0) return std::stol(linea.substr(campo.size() + 1));
  return -1;
}

// The peak reset to the resident memory now, and what making the input
// freed given back to the system, so that the build cannot reuse it unseen;
// the resident memory.
long EmpiezaMedida() {
  malloc_trim(0);
  { std::ofstream("/proc/self/clear_refs") << "5"; }
  return EstadoKb("VmRSS");
}

// Prints the kilobytes added to the resident memory at its peak since base.
int AcabaMedida(long base) {
  const long pico = EstadoKb("VmHWM");
  if (base < 0 || pico < 0) return 1;
  std::printf("%ld\n", pico - base);
  return 0;
}

// In a process of its own: the crossing input `que` of size n made, then
// one build of it, CrearMDT or CGAL's (cgal); prints the kilobytes the
// build added to the process's resident memory at its peak.
int MemoriaCruces(bool cgal, int que, int n) {
  const Cruces& c = LaEntrada(que, n);
  const long base = EmpiezaMedida();
  if (cgal) {
    benchmark::DoNotOptimize(TriangulaCgal(c, que));
  } else {
    const std::string modelo = c.dir.file("memoria.mdt");
    if (CrearMDT(c.dibujo.c_str(), c.lista.c_str(), modelo.c_str(), &kUnidades) != 0) return 1;
  }
  return AcabaMedida(base);
}

// In a process of its own: the sheet made, then one build of it; prints the
// kilobytes the build added to the process's resident memory at its peak
// (the peak is reset to the resident memory once the sheet is made).
int MemoriaHija(const std::string& que, int nx, int ny) {
  if (que == "cruces" || que == "cruces-cgal") return MemoriaCruces(que == "cruces-cgal", nx, ny);
  const Hoja& h = LaHoja(nx, ny);
  const long base = EmpiezaMedida();
  if (que == "rejilla" || que == "curvas") {
    const std::string modelo = h.dir.file("memoria.mdt");
    if (CrearMDT((que == "curvas" ? h.curvas : h.rejilla).c_str(), h.lista.c_str(), modelo.c_str(), &kUnidades) != 0)
      return 1;
  } else {
    const Triangulador t = que == "delaunay" ? Triangulador::kDelaunay
                           : que == "restringida" ? Triangulador::kRestringida
                                                  : Triangulador::kConforme;
    benchmark::DoNotOptimize(TriangulaCgal(h, t));
  }
  return AcabaMedida(base);
}

// The child's last line, in MB (the input's description comes before it).
double MegasDeHija(const std::vector<std::string>& argumentos) {
  const std::string salida = bench::run_child(argumentos);
  const std::size_t fin = salida.find_last_not_of('\n');
  if (fin == std::string::npos) return -1;
  const std::size_t linea = salida.find_last_of('\n', fin);
  return std::atof(salida.c_str() + (linea == std::string::npos ? 0 : linea + 1)) / 1024.0;
}

// The memory tables: each build in a child, both sizes of the sheet and
// the crossing inputs, and the ratios.
void TablaDeMemoria() {
  const char* tallas[][2] = {{"402", "343"}, {"804", "686"}};
  const char* builds[] = {"rejilla", "delaunay", "curvas", "restringida", "conforme"};
  std::printf("\nmemory added at the peak, MB\n%-10s", "grid");
  for (const char* b : builds) std::printf(" %12s", b);
  std::printf(" %14s %14s\n", "grid/Delaunay", "curvas/conf.");
  for (const auto& t : tallas) {
    std::map<std::string, double> mb;
    std::printf("%-10s", (std::string(t[0]) + "/" + t[1]).c_str());
    for (const char* b : builds) {
      mb[b] = MegasDeHija({b, t[0], t[1]});
      std::printf(" %12.1f", mb[b]);
    }
    std::printf(" %14.2f %14.2f\n", mb["rejilla"] / mb["delaunay"], mb["curvas"] / mb["conforme"]);
  }
  const struct {
    const char* nombre;
    const char *que, *n;
  } cruces[] = {{"crossings 0/1000", "0", "1000"}, {"crossings 4/1000", "4", "1000"}, {"crossings 1/400", "1", "400"}};
  std::printf("\nmemory added at the peak, MB\n%-18s %12s %12s %12s\n", "input", "CrearMDT", "CGAL conf.", "ratio");
  for (const auto& c : cruces) {
    const double propia = MegasDeHija({"cruces", c.que, c.n}), cgal = MegasDeHija({"cruces-cgal", c.que, c.n});
    std::printf("%-18s %12.1f %12.1f %12.2f\n", c.nombre, propia, cgal, propia / cgal);
  }
}

}  // namespace

// Processor time of the whole process: a build makes some of its parts on
// several threads.
#define TALLAS \
  Args({402, 343})->Args({804, 686})->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->MeasureProcessCPUTime()
BENCHMARK(BM_CrearMDTRejilla)->TALLAS;
BENCHMARK(BM_CgalDelaunay)->TALLAS;
BENCHMARK(BM_CrearMDTCurvas)->TALLAS;
BENCHMARK(BM_CgalRestringida)->TALLAS;
BENCHMARK(BM_CgalConforme)->TALLAS;
#define CRUCES \
  Args({0, 400})->Args({0, 800})->Args({0, 1000})->Args({4, 1000})->Args({1, 400})->Args({2, 1150})->Args({2, 37000}) \
      ->Args({3, 95})->Args({3, 200}) \
      ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->MeasureProcessCPUTime()
BENCHMARK(CreaCruces)->CRUCES;
BENCHMARK(CgalCruces)->CRUCES;
// Lines, points, vertical.
#define EN_LINEAS \
  Args({3, 240000, 0})->Args({5, 150000, 1})->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->MeasureProcessCPUTime()
BENCHMARK(BM_CrearMDTEnLineas)->EN_LINEAS;
BENCHMARK(BM_CgalDelaunayEnLineas)->EN_LINEAS;

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--hijo") == 0) return MemoriaHija(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  std::vector<char*> args;
  bool memoria = true;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--modelos=", 10) == 0)
      g_modelos = argv[i] + 10;
    else if (std::strcmp(argv[i], "--sin-memoria") == 0)
      memoria = false;
    else
      args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  cgal_mdt::Informe informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  auto& t = informe.tiempos;
  auto& cpu = informe.tiemposCpu;
  auto razon = [&](const char* que, const std::string& a, const std::string& b) {
    if (t.count(a) != 0 && t.count(b) != 0) std::printf("%-44s %6.2f %6.2f\n", que, t[a] / t[b], cpu[a] / cpu[b]);
  };
  std::printf("\nratios of medians%*s %6s %6s\n", 27, "", "time", "CPU");
  for (const char* g : {"402/343", "804/686"}) {
    const std::string s = g;
    razon(("grid alone / CGAL Delaunay, " + s).c_str(), "BM_CrearMDTRejilla/" + s, "BM_CgalDelaunay/" + s);
    razon(("with contours / CGAL conforming, " + s).c_str(), "BM_CrearMDTCurvas/" + s, "BM_CgalConforme/" + s);
    razon(("with contours / CGAL constrained, " + s).c_str(), "BM_CrearMDTCurvas/" + s, "BM_CgalRestringida/" + s);
  }
  for (const char* e : {"0/400", "0/800", "0/1000", "4/1000", "1/400"})
    razon((std::string("crossings ") + e + " / CGAL conforming").c_str(), std::string("CreaCruces/") + e,
          std::string("CgalCruces/") + e);
  for (const char* e : {"2/1150", "2/37000"})
    razon((std::string("digitised twice ") + e + " / CGAL constrained").c_str(), std::string("CreaCruces/") + e,
          std::string("CgalCruces/") + e);
  for (const char* e : {"3/95", "3/200"})
    razon((std::string("zig-zags ") + e + " / CGAL constrained").c_str(), std::string("CreaCruces/") + e,
          std::string("CgalCruces/") + e);
  for (const char* l : {"3/240000/0", "5/150000/1"})
    razon(("points on lines / CGAL Delaunay, " + std::string(l)).c_str(), std::string("BM_CrearMDTEnLineas/") + l,
          std::string("BM_CgalDelaunayEnLineas/") + l);
  razon("growth x4, grid alone", "BM_CrearMDTRejilla/804/686", "BM_CrearMDTRejilla/402/343");
  razon("growth x4, with contours", "BM_CrearMDTCurvas/804/686", "BM_CrearMDTCurvas/402/343");
  if (memoria) TablaDeMemoria();
  benchmark::Shutdown();
  return 0;
}
