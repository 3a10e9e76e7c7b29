// The polygon edits on a sheet of 5,000 polygons and 50,000 entities (grid
// lines, centroids, building squares, labels). Each iteration edits fresh
// copies of the drawings; restoring them is not timed.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "hoja_poligonos.h"
#include "poligonos/poligonos.h"
#include "test_support.h"

namespace {

// The grid has 100 x 50 = 5,000 cells; the entity total goes to the generator separately.
constexpr int kColumnas = 100, kFilas = 50, kEntidades = 50000;

// Shared by all the benchmarks. The paths stay fixed for the whole run; `a` and `top_a` get fresh
// contents before each iteration, while `b` and `top_b` are written once from `completa`.
struct Fixture {
  testsupport::TempDir dir;
  hoja_poligonos::Hoja completa;  // every polygon with a centroid
  hoja_poligonos::Hoja media;     // every other polygon without one
  std::string a, b;               // the edited drawing and the undivided one
  std::string top_a, top_b;
};

// Built on the first call and kept until the process ends. `f` is declared before `lista`, whose
// initialiser fills it, so the sheets and the list files are produced just once however many
// benchmarks ask for them.
Fixture& fixture() {
  static Fixture f;
  static const bool lista = [] {
    // Pairs of horizontal neighbours share a centroid text.
    f.completa = hoja_poligonos::genera(kColumnas, kFilas, kEntidades,
                                        [](int c, int r) { return std::to_string(r * kColumnas + c / 2); });
    // Keeps the text where column plus row is even, like a chessboard. One cell of each pair
    // sharing a number survives, so no text repeats here: row 0 keeps columns 0, 2, 4 with texts
    // 0, 1, 2, and row 1 keeps columns 1, 3 with 100, 101.
    f.media = hoja_poligonos::genera(kColumnas, kFilas, kEntidades, [](int c, int r) {
      return (c + r) % 2 ? std::string() : std::to_string(r * kColumnas + c / 2);
    });
    f.a = f.dir.file("a.bin");
    f.b = f.dir.file("b.bin");
    f.top_a = f.dir.file("a.top");
    f.top_b = f.dir.file("b.top");
    testsupport::write_file(f.b, f.completa.dibujo);
    testsupport::write_file(f.top_b, f.completa.topologia);
    testsupport::write_file(f.dir.file("lista.txt"), "200\r\n");
    testsupport::write_file(f.dir.file("etiquetas.txt"), "\"Casa grande\" 900\r\n");
    testsupport::write_file(f.dir.file("codigos.txt"), "300\r\n301\r\n");
    testsupport::write_file(f.dir.file("tabla.txt"), "8 44 casa\r\n8 45 nave\r\n");
    testsupport::write_file(f.dir.file("etiquetas_uso.txt"), "400\r\n");
    // This list and the two below hold paths, not data, so they stay valid when the drawings they
    // name are rewritten between iterations.
    testsupport::write_file(f.dir.file("cambiarz.txt"), f.a + "\r\n7 " + f.top_a + "\r\n");
    testsupport::write_file(f.dir.file("tren1.txt"), f.a + "\r\n" + f.b + "\r\n 300 \r\n7 " + f.top_b + "\r\n");
    testsupport::write_file(f.dir.file("tren2.txt"), f.a + "\r\n7 " + f.top_a + "\r\n");
    return true;
  }();
  (void)lista;
  return f;
}

// Calls fixture() before the loop, so building the sheets is never timed. `media` chooses which
// sheet is restored into `a` and `top_a`; a nonzero result from `exporta` marks the benchmark as
// failed.
void edicion(benchmark::State& state, bool media, const std::function<int32_t(Fixture&)>& exporta) {
  Fixture& f = fixture();
  const hoja_poligonos::Hoja& hoja = media ? f.media : f.completa;
  for (auto _ : state) {
    state.PauseTiming();
    testsupport::write_file(f.a, hoja.dibujo);
    testsupport::write_file(f.top_a, hoja.topologia);
    state.ResumeTiming();
    if (exporta(f) != 0) state.SkipWithError("the export failed");
  }
}

// The paths are copied because data() hands out writable characters, and the shared fixture's own
// strings must keep their values for the next iteration.
void quintara(benchmark::State& state, int32_t modo, const char* codigo) {
  edicion(state, false, [modo, codigo](Fixture& f) {
    std::string dibujo = f.a, top = f.top_a;
    return Quintara(&modo, dibujo.data(), top.data(), codigo, f.dir.file("tabla.txt").c_str());
  });
}

// In the table, the flag picks the sheet: true edits `media`, where half the polygons lack a
// centroid, false edits `completa`.
void registra() {
  const int32_t no_urbano = 0;
  const std::tuple<const char*, bool, std::function<int32_t(Fixture&)>> ediciones[] = {
      {"PonerDiredazivu", false, [](Fixture& f) { return PonerDiredazivu(f.a.c_str(), 301, "900", 250, 7); }},
      {"AgruparPoligonos", false,
       [](Fixture& f) {
         std::string top = f.top_a;
         return AgruparPoligonos(f.a.c_str(), top.data(), 300, 0, 0);
       }},
      {"CambiarZaDiredazivu", false,
       [](Fixture& f) {
         return CambiarZaDiredazivu(f.dir.file("cambiarz.txt").c_str(), f.dir.file("lista.txt").c_str());
       }},
      {"PartirPoligonosPonerCodigoDeBorde", false,
       [](Fixture& f) { return PartirPoligonosPonerCodigoDeBorde(f.dir.file("tren1.txt").c_str()); }},
      {"PartirPoligonosDuplicarDiredazivu", true,
       [](Fixture& f) {
         return PartirPoligonosDuplicarDiredazivu(f.dir.file("tren1.txt").c_str(), f.dir.file("tren2.txt").c_str());
       }},
      {"Construcciones", true,
       [](Fixture& f) {
         std::string top = f.top_a;
         return Construcciones(f.a.c_str(), top.data(), 300, "900", f.dir.file("etiquetas.txt").c_str(),
                               f.dir.file("codigos.txt").c_str(), 51, 250, 0);
       }},
      {"Pelmar2008", false,
       [no_urbano](Fixture& f) {
         std::string dibujo = f.a, top = f.top_a;
         return Pelmar2008(dibujo.data(), top.data(), "66", "601", &no_urbano,
                           f.dir.file("etiquetas_uso.txt").c_str());
       }},
  };
  for (const auto& [nombre, media, exporta] : ediciones) {
    // Captured by value: the table is a local that is gone by the time the benchmarks run, after
    // registra() has returned. The fixed iteration count also bounds how often the untimed restore
    // is repeated.
    benchmark::RegisterBenchmark(nombre, [media, exporta](benchmark::State& s) { edicion(s, media, exporta); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
  const std::pair<int32_t, const char*> modos[] = {{0, "000066"}, {1, "400"}, {2, "400"}, {3, "400"}};
  for (const auto& [modo, codigo] : modos) {
    benchmark::RegisterBenchmark(("Quintara/" + std::to_string(modo)).c_str(),
                                 [modo, codigo](benchmark::State& s) { quintara(s, modo, codigo); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
}

}  // namespace

// Registration has to come before the run, which only sees benchmarks already registered. It
// touches no files: the fixture is created when the first selected edit starts.
int main(int argc, char** argv) {
  registra();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
