// Bulk edits on a drawing of 100,000 entities (50,000 lines of 20 points,
// 25,000 spot-height texts, 25,000 computed-height texts): PonerCotaCalc
// and CambCod, and beside them the other whole-drawing exports of the
// utility, change-table and label families. Each iteration edits a fresh
// copy of the drawing; the copy is not timed. The counter x_copia is the
// edit's time over that of CopiarFichero of the same drawing, timed in the
// same iterations.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cambios/cambios.h"
#include "etiquetas/etiquetas.h"
#include "hoja_poligonos.h"
#include "test_support.h"
#include "utilidades/utilidades.h"
#include "vexo/codec.h"

namespace {

constexpr int kLineas = 50000;
constexpr int kTextos = 50000;
constexpr int kPuntosPorLinea = 20;
constexpr int32_t kLado = 10000000;  // 10 km in millimetres

// The members fill in stages: dir exists from construction, prepara sets original and ruta, and
// the file at ruta is first written by edicion.
struct Fixture {
  testsupport::TempDir dir;
  std::string original;  // the drawing's bytes
  std::string ruta;      // the working copy
};

vexo::Record texto(int32_t codigo, const std::string& contenido, vexo::Point p) {
  return hoja_poligonos::texto(std::to_string(codigo), contenido, p);
}

// Builds the drawing in memory and writes the small tables that the edits read. The fixed seed
// makes the random sequence repeat from run to run. The spot heights must be made before the
// computed texts, which take positions from cotas.
void prepara(Fixture& x) {
  {
    std::mt19937 azar(2024);
    std::uniform_int_distribution<int32_t> coord(0, kLado);
    std::uniform_int_distribution<int32_t> cerca(-700, 700);
    std::vector<unsigned char> bytes;
    std::vector<vexo::Point> cotas;
    for (int i = 0; i < kLineas; ++i) {
      vexo::Record r;
      // Codes run from 300 to 309, so each one is carried by 5,000 lines.
      vexo::set_code(r.header, std::to_string(300 + i % 10));
      const int32_t x0 = coord(azar), y0 = coord(azar);
      for (int k = 0; k < kPuntosPorLinea; ++k) {
        // Every fifth vertex repeats the previous one in x and y.
        const int32_t paso = (k % 5 == 4) ? k - 1 : k;
        // At k = 4 the step is 3 again, so the vertex falls on the one before it in plan while its
        // height goes from 1003 to 1004. Each line has four such repeats, at k = 4, 9, 14 and 19.
        r.points.push_back({x0 + paso * 100, y0 + paso * 50, 1000 + k});
      }
      if (i % 2 == 0) {
        vexo::Link l;
        l.table = 5;
        l.mslink = i + 1;
        r.links.push_back(l);
        vexo::Link s;
        s.table = 1;
        vexo::set_code(s, "300");
        r.links.push_back(s);
      }
      // The counts and the extents are taken once the points and links are complete, so that the
      // header agrees with the body being encoded.
      r.header.point_count = kPuntosPorLinea;
      r.header.link_count = static_cast<uint8_t>(r.links.size());
      r.header.extents = vexo::point_extents(r.points);
      vexo::encode_record(r, bytes);
    }
    for (int i = 0; i < kTextos / 2; ++i) {
      // The height doubles as the text: i = 1 gives z = 100001 and the content "100.001000", as
      // std::to_string writes six decimals.
      const vexo::Point p{coord(azar), coord(azar), 100000 + i};
      cotas.push_back(p);
      vexo::encode_record(texto(100, std::to_string(p.z / 1000.0), p), bytes);
    }
    for (int i = 0; i < kTextos / 2; ++i) {
      // Half of the computed texts lie near a spot height.
      vexo::Point p{coord(azar), coord(azar), 0};
      if (i % 2 == 0) {
        // Here i is below cotas.size(), so the remainder is i itself and each even text gets a
        // spot height of its own, displaced by at most 700 units on each axis.
        const vexo::Point& c = cotas[static_cast<std::size_t>(i) % cotas.size()];
        p = {c.x + cerca(azar), c.y + cerca(azar), 0};
      }
      // One text in three reads "Casa", which matches the first row of kFilas; the others read
      // "x", the word given in texto.txt.
      vexo::encode_record(texto(200, i % 3 == 0 ? "Casa" : "x", p), bytes);
    }
    x.original.assign(bytes.begin(), bytes.end());
    x.ruta = x.dir.file("hoja.bin");
    // These tables are written once and shared by all iterations; edicion rewrites only the
    // drawing.
    testsupport::write_file(x.dir.file("cambcod.txt"), "300 400\n301 401\n302 402\n303 403\n304 404\n");
    testsupport::write_file(x.dir.file("anadir.txt"), "300 900\n");
    testsupport::write_file(x.dir.file("texto.txt"), "200 x y\n");
    testsupport::write_file(x.dir.file("registro.txt"), "5 1 6 1\n5 3 6 3\n");
    testsupport::write_file(x.dir.file("lista.txt"), "300\n301\n");
    testsupport::write_file(x.dir.file("centroides.txt"), "100 7\n");
  }
}

// The first call builds the drawing and later calls reuse it. The static bool makes prepara run
// once, after f has been constructed.
Fixture& fixture() {
  static Fixture f;
  static const bool preparada = (prepara(f), true);
  (void)preparada;
  return f;
}

double segundos(const std::function<void()>& haz) {
  const auto t0 = std::chrono::steady_clock::now();
  haz();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs one edit per iteration and adds up two times on the same clock, the edit's and the plain
// copy's. The fixture is fetched before the loop, so building it is not timed.
void edicion(benchmark::State& state, const std::function<int32_t(Fixture&)>& exporta) {
  Fixture& f = fixture();
  double edita = 0, copia = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The edits work on the file at ruta, so it is restored each time; otherwise the second
    // iteration would start from an already edited drawing.
    testsupport::write_file(f.ruta, f.original);
    copia += segundos([&] { CopiarFichero(f.ruta.c_str(), f.dir.file("referencia.bin").c_str()); });
    state.ResumeTiming();
    edita += segundos([&] { benchmark::DoNotOptimize(exporta(f)); });
  }
  // This is a ratio of the sums over all iterations, not a mean of ratios. It stays 0 if no copy
  // time was measured.
  state.counters["x_copia"] = copia > 0 ? edita / copia : 0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.original.size()));
}

// These codes match the ones prepara writes: 100 for spot heights, 200 for computed texts and 300
// to 302 for 15,000 of the lines. The calls in registra pass the array lengths as literals, so a
// change of size here must be repeated there.
const int32_t kCotas[] = {100};
const int32_t kCalc[] = {200};
const int32_t kCodigosLinea[] = {300, 301, 302};
const FilaEtiqueta kFilas[] = {{1, "Casa"}, {2, "Iglesia"}};

void registra() {
  const std::pair<const char*, std::function<int32_t(Fixture&)>> ediciones[] = {
      {"PonerCotaCalc",
       [](Fixture& f) { return PonerCotaCalc(f.ruta.c_str(), kCotas, 1, kCalc, 1, f.dir.file("e.txt").c_str(), 5); }},
      {"CambCod", [](Fixture& f) { return CambCod(f.ruta.c_str(), f.dir.file("cambcod.txt").c_str()); }},
      {"OrdenarFicheroVexo", [](Fixture& f) { return OrdenarFicheroVexo(f.ruta.data()); }},
      {"CambiarFecha", [](Fixture& f) { return CambiarFecha(f.ruta.c_str()); }},
      {"OrdenarAtrVexo", [](Fixture& f) { return OrdenarAtrVexo(f.ruta.c_str()); }},
      {"QuitaPuntosDobles", [](Fixture& f) { return QuitaPuntosDobles(f.ruta.c_str(), kCodigosLinea, 3); }},
      {"RenumerarDiredazivu", [](Fixture& f) { return RenumerarDiredazivu(f.ruta.c_str(), 200, 1); }},
      {"CopiarFichero", [](Fixture& f) { return CopiarFichero(f.ruta.c_str(), f.dir.file("copia.bin").c_str()); }},
      {"Binselec2",
       [](Fixture& f) {
         // The call takes a writable pointer, so the path needs a named string that lives until
         // the call returns.
         std::string salida = f.dir.file("sel.bin");
         return Binselec2(f.ruta.data(), salida.data(), f.dir.file("lista.txt").c_str());
       }},
      {"CambTexto", [](Fixture& f) { return CambTexto(f.ruta.c_str(), f.dir.file("texto.txt").c_str()); }},
      {"CambRegistro",
       [](Fixture& f) {
         int32_t n = 0;
         return CambRegistro(f.ruta.c_str(), f.dir.file("registro.txt").c_str(), &n);
       }},
      {"AnadirCodBorde", [](Fixture& f) { return AnadirCodBorde(f.ruta.c_str(), f.dir.file("anadir.txt").c_str()); }},
      {"BorrarAtrxCod", [](Fixture& f) { return BorrarAtrxCod(f.ruta.c_str(), f.dir.file("lista.txt").c_str()); }},
      {"PonerAtributosAEtiquetas",
       [](Fixture& f) {
         return PonerAtributosAEtiquetas(f.ruta.c_str(), kCalc, 1, kFilas, 2, 7, f.dir.file("et.txt").c_str());
       }},
      {"PonerAtributosADiredazivu",
       [](Fixture& f) { return PonerAtributosADiredazivu(f.ruta.c_str(), f.dir.file("centroides.txt").c_str()); }},
  };
  for (const auto& [nombre, exporta] : ediciones) {
    // The callable is captured by value because ediciones is local to this function, while the
    // benchmarks run after it has returned.
    benchmark::RegisterBenchmark(nombre, [exporta](benchmark::State& s) { edicion(s, exporta); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Registration has to come before RunSpecifiedBenchmarks, which runs only what is registered by
  // then.
  registra();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
