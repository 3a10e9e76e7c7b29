// BinInfo and ListaAtributos on a drawing of 100,000 entities (each with a
// secondary code and attribute links) against a catalogue of 3,000 codes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bd/listados.h"
#include "jet/jet.h"
#include "jet_fixtures/sample_databases.h"
#include "test_support.h"
#include "vexo/codec.h"

namespace {

// Times two listings over one shared drawing, which trabajo() builds on its first call and hands
// back unchanged on later ones. Both benchmarks ask for it before their loop, so building it is
// not timed. Each iteration passes file paths to the function under test and stops with an error
// on a nonzero return.
constexpr int kEntidades = 100000;
constexpr int kCodigos = 3000;

// dir must stay the first member: the path initialisers call it, and members are initialised in
// declaration order.
struct Trabajo {
  testsupport::TempDir dir;
  std::string dibujo = dir.file("hoja.bin");
  std::string modelo = dir.file("Modelo.mdb");
  std::string lista = dir.file("lista.txt");
};

const Trabajo& trabajo() {
  static Trabajo t;
  static bool hecho = [] {
    std::vector<unsigned char> bytes;
    for (int r = 0; r < kEntidades; ++r) {
      vexo::Record rec;
      // Codes run from 1000 to 6999, while the catalogue rows inserted below take only the even
      // ones: r = 1 gives 1007, which has no row among them, and r = 2 gives 1014, which has one.
      vexo::set_code(rec.header, std::to_string(1000 + (r * 7) % (2 * kCodigos)));
      rec.points = {{r, r, 0}, {r + 10, r + 5, 0}};
      vexo::Link secundario;
      secundario.table = 1;
      vexo::set_code(secundario, std::to_string(1000 + r % kCodigos));
      vexo::Link atributo;
      atributo.table = static_cast<int16_t>(3 + r % 20);
      atributo.mslink = r % 30000;
      rec.links = {secundario, atributo};
      rec.header.point_count = 2;
      rec.header.link_count = 2;
      rec.header.extents = vexo::point_extents(rec.points);
      vexo::encode_record(rec, bytes);
    }
    testsupport::write_file(t.dibujo, std::string(bytes.begin(), bytes.end()));
    // The list names the same drawing twice, so one ListaAtributos call is given 200,000 entities.
    testsupport::write_file(t.lista, t.dibujo + "\n" + t.dibujo + "\n");
    jet_fixtures::make_model_database(t.modelo);
    jet::Connection c;
    c.open_file(t.modelo);
    jet::Transaction tx(c);
    // One prepared statement serves all 3,000 rows, which go in together at the commit.
    jet::Statement alta(c, "INSERT INTO Catalogo (MSLINK, Descripcion) VALUES (?, ?)");
    for (int k = 0; k < kCodigos; ++k) alta.execute({1000 + 2 * k, "codigo " + std::to_string(k)});
    tx.commit();
    return true;
  }();
  (void)hecho;
  return t;
}

void BM_BinInfo(benchmark::State& state) {
  const Trabajo& t = trabajo();
  for (auto _ : state) {
    if (BinInfo(t.dibujo.c_str(), t.modelo.c_str()) != 0) {
      state.SkipWithError("BinInfo failed");
      break;
    }
  }
}
BENCHMARK(BM_BinInfo)->Unit(benchmark::kMillisecond);

void BM_ListaAtributos(benchmark::State& state) {
  const Trabajo& t = trabajo();
  const std::string salida = t.dir.file("salida.ATR");
  for (auto _ : state) {
    if (ListaAtributos(t.lista.c_str(), salida.c_str()) != 0) {
      state.SkipWithError("ListaAtributos failed");
      break;
    }
  }
}
BENCHMARK(BM_ListaAtributos)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
