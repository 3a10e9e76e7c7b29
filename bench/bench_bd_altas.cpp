// PoneRegistroPorDefecto and runDBF2MDB inserting 50,000 rows each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bd/dbf2mdb.h"
#include "bd/registro_por_defecto.h"
#include "jet_fixtures/sample_databases.h"
#include "test_support.h"
#include "vexo/codec.h"

namespace {

// Times two bulk loads of 50,000 rows: a dBASE table into a database table, and default rows for
// the records of a drawing. Each benchmark builds its source data once, before the loop. Each
// iteration then makes new databases with the clock stopped, so the inserts start from the same
// state on every pass. A nonzero return ends the run with an error.
constexpr int kFilas = 50000;

// A dBASE III table of kFilas records: NOMBRE C(30), ALTURA N(8,2).
std::string tabla_dbase() {
  auto u16 = [](std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
  };
  std::string s(1, '\x03');
  s += std::string("\x7B\x03\x0F", 3);
  // The record count, low byte first: 50,000 is 0xC350, so the bytes are 50 C3 00 00.
  for (int i = 0; i < 4; ++i) s += static_cast<char>((kFilas >> (8 * i)) & 0xFF);
  // Header length, 97: the 32-byte prologue, two 32-byte field descriptors and the closing
  // carriage return. The next value, 39, is the record length: deletion flag, 30 and 8.
  u16(s, 32 + 2 * 32 + 1);
  u16(s, 1 + 30 + 8);
  s += std::string(20, '\0');
  auto descriptor = [&](const char* nombre, char tipo, int longitud, int decimales) {
    std::string d(32, '\0');
    d.replace(0, std::char_traits<char>::length(nombre), nombre);
    d[11] = tipo;
    d[16] = static_cast<char>(longitud);
    d[17] = static_cast<char>(decimales);
    s += d;
  };
  descriptor("NOMBRE", 'C', 30, 0);
  descriptor("ALTURA", 'N', 8, 2);
  s += '\r';
  char campo[64];
  for (int r = 0; r < kFilas; ++r) {
    // The leading space marks the record as not deleted. The fixed widths must add up to the 39
    // bytes declared in the header; the largest height, 49999 * 0.25 = 12499.75, just fills its 8
    // columns.
    std::snprintf(campo, sizeof campo, " %-30.30s%8.2f", ("Calle d'en " + std::to_string(r)).c_str(), r * 0.25);
    s += campo;
  }
  s += '\x1A';
  return s;
}

void BM_runDBF2MDB(benchmark::State& state) {
  testsupport::TempDir dir;
  const std::string dbf = dir.file("calles.dbf");
  const std::string campos = dir.file("campos.txt");
  testsupport::write_file(dbf, tabla_dbase());
  testsupport::write_file(campos, "NOMBRE Nombre\nALTURA Altura\n");
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string mdb = dir.file("a" + std::to_string(n++) + ".mdb");
    jet_fixtures::make_attribute_database(mdb);
    jet_fixtures::execute(mdb, {"CREATE TABLE Calles (mslink LONG, Nombre TEXT(30), Altura DOUBLE)"});
    int32_t siguiente = 1;
    state.ResumeTiming();
    // The counter starts at 1 and must end at 50,001, so a call that returns 0 with any other
    // count still fails.
    if (runDBF2MDB(dbf.c_str(), &siguiente, mdb.c_str(), "Calles", campos.c_str()) != 0 || siguiente != kFilas + 1) {
      state.SkipWithError("runDBF2MDB failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kFilas);
}
BENCHMARK(BM_runDBF2MDB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PoneRegistroPorDefecto(benchmark::State& state) {
  testsupport::TempDir dir;
  std::vector<unsigned char> bytes;
  for (int r = 0; r < kFilas; ++r) {
    vexo::Record rec;
    vexo::set_code(rec.header, "1234");
    rec.points = {{r, r, 100 + r}};
    rec.header.point_count = 1;
    rec.header.extents = vexo::point_extents(rec.points);
    vexo::encode_record(rec, bytes);
  }
  const std::string dibujo(bytes.begin(), bytes.end());
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Iteration 0 works on h0.bin, h0m.mdb and h0.mdb, iteration 1 on h1 and so on.
    const std::string base = dir.file("h" + std::to_string(n++));
    testsupport::write_file(base + ".bin", dibujo);
    jet_fixtures::make_model_database(base + "m.mdb");
    jet_fixtures::make_attribute_database(base + ".mdb");
    // Must equal the code given to the records above.
    const int32_t codigo = 1234;
    state.ResumeTiming();
    if (PoneRegistroPorDefecto((base + ".bin").c_str(), &codigo, (base + "m.mdb").c_str(), (base + ".mdb").c_str()) !=
        0) {
      state.SkipWithError("PoneRegistroPorDefecto failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kFilas);
}
BENCHMARK(BM_PoneRegistroPorDefecto)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
