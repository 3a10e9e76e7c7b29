// The line network and the controls of the processing library on one sheet
// of 20,000 lines and 2 million points: 12,000 closed contours around 60
// hills, 4,000 road axes in a grid of rows and columns of 100-point pieces
// joined end to end across the hills, 4,000 drainage lines running down
// the hills, and 2,000 spot heights with their texts. Each benchmark is
// one call on a fresh copy of the sheet.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "controles/controles.h"
#include "linea_vexo.h"
#include "red/tramificador.h"
#include "test_support.h"
#include "vexo/codec.h"

namespace {

using vexo::Point;

// Builds a synthetic sheet once in memory and times nine library calls on it. genera encodes the
// records into one byte string, hoja keeps it for the life of the process, and ejecuta writes it
// over the drawing file before each call, so edits made by one call never reach the next. Each BM_
// function supplies a lambda that writes the code lists it needs into the Sitio and makes the
// call. A result other than 0 marks the benchmark as failed.
constexpr int kColinas = 60;  // 10 x 6
constexpr int kCurvasPorColina = 200;
constexpr int kPuntos = 100;
constexpr int kSeparacion = 8400;
constexpr int kAncho = 10 * kSeparacion;
constexpr int kAlto = 6 * kSeparacion;

// The count is narrowed to 16 bits, so p may hold at most 65,535 points; the records made here
// hold 1 or 100.
void anade(std::vector<unsigned char>& bytes, const std::vector<Point>& p, const char* codigo) {
  vexo::Header h;
  vexo::set_code(h, codigo);
  h.point_count = static_cast<uint16_t>(p.size());
  h.extents = vexo::point_extents(p);
  vexo::encode_record(h, p, {}, bytes);
}

// Heights fall from the hill tops: contour j of a hill lies at 100 m - j m.
int32_t altura(int j) { return 100000 - 1000 * j; }

std::string genera() {
  std::vector<unsigned char> bytes;
  for (int c = 0; c < kColinas; ++c) {
    const double cx = 4200 + (c % 10) * kSeparacion;
    const double cy = 4200 + (c / 10) * kSeparacion;
    for (int j = 0; j < kCurvasPorColina; ++j) {
      std::vector<Point> p;
      for (int i = 0; i < kPuntos - 1; ++i) {
        const double t = 2 * M_PI * i / (kPuntos - 1);
        // The outermost ring, j = 199, reaches at most 4020 + 6 = 4026, less than half the hill
        // spacing (4200), so contours of neighbouring hills never meet. The phase shift of 0.3 per
        // ring changes the gap of 20 by less than 2, so rings of one hill do not cross.
        const double r = 40 + 20 * j + 6 * std::sin(5 * t + j * 0.3);
        p.push_back({static_cast<int32_t>(cx + r * std::cos(t)), static_cast<int32_t>(cy + r * std::sin(t)),
                     altura(j)});
      }
      // 99 angles plus this exact copy of the first point make the 100 points.
      p.push_back(p.front());
      anade(bytes, p, "100");
    }
    // Drainage: 66 or 67 lines per hill, from near the top outwards.
    for (int k = 0; k < 4000 / kColinas + (c < 4000 % kColinas ? 1 : 0); ++k) {
      // 4000 / 60 leaves a remainder of 40, so the first 40 hills get 67 lines: 40 * 67 + 20 * 66
      // = 4000.
      const double t = 2 * M_PI * k / 67.0 + 0.01;
      std::vector<Point> p;
      for (int i = 0; i < kPuntos; ++i) {
        const double r = 45 + 40 * i + 5 * std::sin(i * 0.7);
        // The radius grows by about 40 per point, so the height drops by about 2000 per step; the
        // extra 40 on one point in seven bends the profile but never makes it climb.
        p.push_back({static_cast<int32_t>(cx + r * std::cos(t + 0.002 * i)),
                     static_cast<int32_t>(cy + r * std::sin(t + 0.002 * i)),
                     static_cast<int32_t>(100000 - 50 * r + (i % 7 == 3 ? 40 : 0))});
      }
      anade(bytes, p, "2");
    }
  }
  // Roads: 40 rows and 40 columns of 50 pieces each.
  for (int fila = 0; fila < 40; ++fila) {
    const int y0 = 600 + fila * (kAlto - 1200) / 39;
    for (int k = 0; k < 50; ++k) {
      std::vector<Point> p;
      for (int i = 0; i < kPuntos; ++i) {
        // At i = 99 the second term is the full piece width, 1680, which is where piece k + 1
        // starts. As y and z depend on x alone, the two ends coincide in all three coordinates.
        const int x = k * kAncho / 50 + i * (kAncho / 50) / (kPuntos - 1);
        p.push_back({x, y0 + static_cast<int>(150 * std::sin(x * 0.001)), 50000 + x / 10});
      }
      anade(bytes, p, "800");
    }
  }
  for (int columna = 0; columna < 40; ++columna) {
    const int x0 = 600 + columna * (kAncho - 1200) / 39;
    for (int k = 0; k < 50; ++k) {
      std::vector<Point> p;
      for (int i = 0; i < kPuntos; ++i) {
        // Pieces join as in the rows, here 1008 long. Height follows y instead of x, so a row and
        // a column generally differ in height where they cross.
        const int y = k * kAlto / 50 + i * (kAlto / 50) / (kPuntos - 1);
        p.push_back({x0 + static_cast<int>(150 * std::sin(y * 0.001)), y, 50000 + y / 10});
      }
      anade(bytes, p, "800");
    }
  }
  // Spot heights with their texts.
  for (int k = 0; k < 2000; ++k) {
    // 7919 shares no factor with 84,000, so the 2,000 spots have distinct x values. The largest
    // product, 1999 * 104729, is about 209 million and fits an int.
    const Point p{(k * 7919) % kAncho, (k * 104729) % kAlto, 12345 + k};
    anade(bytes, {p}, "50");
    char texto[32];
    // The zero padding matters: 12345 gives 12.345 and 13005 gives 13.005.
    std::snprintf(texto, sizeof texto, "%d.%03d", p.z / 1000, p.z % 1000);
    linea_vexo::anade_texto(bytes, {p.x + 30, p.y, p.z}, texto);
  }
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The first use comes from ejecuta while timing is paused, so generating the sheet is not
// measured.
const std::string& hoja() {
  static const std::string datos = genera();
  return datos;
}

// dir must stay declared before dibujo, whose initializer uses it.
struct Sitio {
  testsupport::TempDir dir;
  std::string dibujo = dir.file("hoja.bin");
  std::string lista(const std::string& nombre, const std::string& codigos) {
    const std::string ruta = dir.file(nombre);
    testsupport::write_file(ruta, codigos);
    return ruta;
  }
};

// The call runs with the clock on, so writing its short code lists counts; only the rewrite of the
// drawing is left out. MB_after is the size of the file left by the last call.
void ejecuta(benchmark::State& state, const std::function<int32_t(Sitio&)>& llamada) {
  Sitio sitio;
  for (auto _ : state) {
    state.PauseTiming();
    testsupport::write_file(sitio.dibujo, hoja());
    state.ResumeTiming();
    const int32_t r = llamada(sitio);
    if (r != 0) state.SkipWithError(("result " + std::to_string(r)).c_str());
  }
  state.counters["MB"] = static_cast<double>(hoja().size()) / 1e6;
  state.counters["MB_after"] = static_cast<double>(testsupport::read_file(sitio.dibujo).size()) / 1e6;
}

constexpr int32_t kUnidades = 1000;
constexpr int32_t kDesplazamiento = 0;

void BM_Tramificar(benchmark::State& state) {
  ejecuta(state, [](Sitio& s) {
    const std::string l = s.lista("l.tab", "100\n800\n2\n");
    const int32_t modo = -1;
    return TRAMIFICAR(s.dibujo.c_str(), l.c_str(), &modo);
  });
}

// The interval of 1000 equals the height step between neighbouring contours in altura.
void BM_ErroresZ2(benchmark::State& state) {
  ejecuta(state, [](Sitio& s) {
    const std::string l = s.lista("l.tab", "100\n2\n");
    const double correccion = 100, error = 500;
    int32_t cuenta = 0;
    const int32_t equidistancia = 1000;
    return ErroresZ2(s.dibujo.c_str(), l.c_str(), "errZalti1", &correccion, &error, &cuenta, &kUnidades,
                     &kDesplazamiento, &equidistancia);
  });
}

void BM_BuscarArcosColgantes(benchmark::State& state) {
  ejecuta(state, [](Sitio& s) {
    const std::string l = s.lista("l.tab", "800\n2\n");
    const double fleco = 50, busqueda = 500;
    int32_t cuenta = 0;
    return BuscarArcosColgantes(s.dibujo.c_str(), l.c_str(), "ext1", &fleco, &busqueda, &cuenta, &kUnidades,
                                &kDesplazamiento);
  });
}

void BM_ControlEjes(benchmark::State& state) {
  ejecuta(state, [](Sitio& s) {
    const std::string l = s.lista("l.tab", "800\n");
    int32_t cuenta = 0;
    return ControlEjes(s.dibujo.c_str(), l.c_str(), &cuenta, &kUnidades, &kDesplazamiento);
  });
}

void BM_InsertarVertices(benchmark::State& state) {
  ejecuta(state, [](Sitio& s) { return InsertarVertices(s.dibujo.c_str()); });
}

void BM_Folquet(benchmark::State& state) {
  ejecuta(state, [](Sitio& s) {
    const std::string l = s.lista("l.tab", "100\n800\n2\n");
    return Folquet(s.dibujo.c_str(), l.c_str());
  });
}

// The texts in genera carry three decimals, the number passed here.
void BM_ControlPuntoYTextoDeCota(benchmark::State& state) {
  ejecuta(state, [](Sitio& s) {
    const std::string p = s.lista("p.tab", "50\n"), t = s.lista("t.tab", "60\n");
    const std::string tareas = s.dibujo + ".PtT1.task.xml";
    int32_t cuenta = 0;
    const int32_t decimales = 3;
    return ControlPuntoYTextoDeCota(s.dibujo.c_str(), tareas.c_str(), p.c_str(), t.c_str(), &cuenta, &kUnidades,
                                    &kDesplazamiento, &decimales);
  });
}

void BM_ZFija2(benchmark::State& state) {
  ejecuta(state, [](Sitio& s) {
    const std::string c = s.lista("c.tab", "100\n"), d = s.lista("d.tab", "101\n");
    const std::string tareas = s.dibujo + ".ZFija1.task.xml";
    int32_t cuenta = 0;
    const int32_t equidistancia = 1000;
    return ZFija2(s.dibujo.c_str(), c.c_str(), d.c_str(), tareas.c_str(), &cuenta, &kUnidades, &kDesplazamiento,
                  &equidistancia);
  });
}

void BM_BajaZ(benchmark::State& state) {
  ejecuta(state, [](Sitio& s) {
    const std::string l = s.lista("l.tab", "2\n");
    int32_t cuenta = 0;
    const int32_t tolerancia = 100;
    return BajaZ(s.dibujo.c_str(), l.c_str(), &cuenta, &kUnidades, &kDesplazamiento, &tolerancia);
  });
}

BENCHMARK(BM_Tramificar)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ErroresZ2)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BuscarArcosColgantes)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ControlEjes)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_InsertarVertices)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Folquet)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ControlPuntoYTextoDeCota)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ZFija2)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BajaZ)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
