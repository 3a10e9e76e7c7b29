// The BTA translation of a sheet of 50,000 entities (40,000 roads of ten
// points and 10,000 street labels, each with its attribute row) into
// shapefile and dBASE sets, beside ogr2ogr writing the same features from a
// GeoJSON file to a shapefile.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bta/bta.h"
#include "jet_fixtures/sample_databases.h"
#include "test_support.h"
#include "vexotext/vexotext.h"

namespace {

// Times a translation of one synthetic sheet against ogr2ogr on equivalent features. hoja() writes
// everything on its first call: the databases, the drawing, the GeoJSON files and the control file
// that ties the first three together. Both benchmarks call it before their loop, so whichever runs
// first pays for the setup outside the timing. The drawing text and the GeoJSON are generated side
// by side from the same numbers, and a change to one must be made in the other.
constexpr int kVias = 40000;
constexpr int kRotulos = 10000;
constexpr int kPuntos = 10;

struct Hoja {
  testsupport::TempDir dir;
  std::string control;
  std::vector<std::string> geojson;  // roads, labels
};

const Hoja& hoja() {
  static Hoja h;
  static bool hecha = [] {
    const std::string atributos = h.dir.file("H1001.mdb"), modelo = h.dir.file("Modelo.mdb");
    jet_fixtures::make_model_database(modelo);
    jet_fixtures::make_attribute_database(atributos);
    // The 30 in Tabla DBF matches the mscatalog row for Vias below and the link number on each
    // road, so all three must change together.
    jet_fixtures::execute(modelo, {"INSERT INTO Catalogo (MSLINK, Descripcion, [Tipo 3-D], [Tabla Geographics], "
                                   "RegDef, TipoSHP, [Tabla DBF], CC) VALUES (300, 'Via', NULL, 0, 1, 2, 30, 0)"});
    std::vector<std::string> sql = {"CREATE TABLE Vias (mslink LONG PRIMARY KEY, Nombre TEXT(30), Ancho DOUBLE)",
                                    "INSERT INTO mscatalog VALUES (30, 'Vias', 2)"};
    for (int i = 1; i <= kVias; ++i) {
      // Widths cycle from 4.5 to 10.5: i = 8 gives 5.5. The GeoJSON repeats this expression to
      // carry the same attribute values.
      sql.push_back("INSERT INTO Vias VALUES (" + std::to_string(i) + ", 'Calle " + std::to_string(i) + "', " +
                    std::to_string(4 + i % 7) + ".5)");
    }
    jet_fixtures::execute(atributos, sql);

    const std::string cabecera = "{\"type\":\"FeatureCollection\",\"features\":[\n";
    std::string texto, geojson = cabecera, rotulos = cabecera;
    // snprintf cuts a longer line without failing; the longest one here, a label feature, takes
    // about 120 characters.
    char linea[160];
    for (int i = 1; i <= kVias; ++i) {
      texto += "record code=\"300\"\n";
      geojson += "{\"type\":\"Feature\",\"properties\":{\"mslink\":" + std::to_string(i) + ",\"Nombre\":\"Calle " +
                 std::to_string(i) + "\",\"Ancho\":" + std::to_string(4 + i % 7) +
                 ".5},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[";
      for (int k = 0; k < kPuntos; ++k) {
        // Roads lie 200 to a row, 5000 apart, and each spans 9 * 400 = 3600, so neighbours do not
        // overlap. Road 201 starts at (5000, 2000).
        const int x = (i % 200) * 5000 + k * 400, y = (i / 200) * 2000 + (k % 2) * 300, z = 10000 + k;
        std::snprintf(linea, sizeof linea, "  point %d %d %d\n", x, y, z);
        texto += linea;
        // The control file opens with the same 4000 and 100 used here. The second point of road
        // 201, (5400, 2300, 10001), becomes [54.00,4023.00,100.01].
        std::snprintf(linea, sizeof linea, "%s[%.2f,%.2f,%.2f]", k ? "," : "", x / 100.0, y / 100.0 + 4000, z / 100.0);
        geojson += linea;
      }
      texto += "  link 30 " + std::to_string(i) + " \"\"\nend\n";
      // JSON allows no comma after the last feature, so road 40,000 closes without one.
      geojson += i < kVias ? "]}},\n" : "]}}\n";
    }
    for (int i = 0; i < kRotulos; ++i) {
      const int x = (i % 100) * 10000, y = (i / 100) * 4000;
      // Labels carry a text and no link line. They stand 100 to a row: label 101 is at (10000,
      // 4000).
      std::snprintf(linea, sizeof linea, "record kind=T code=\"700\"\n  point %d %d 0\n  text \"Rotulo %d\"\nend\n", x,
                    y, i);
      texto += linea;
      std::snprintf(linea, sizeof linea,
                    "{\"type\":\"Feature\",\"properties\":{\"Texto\":\"Rotulo %d\"},\"geometry\":{\"type\":\"Point\","
                    "\"coordinates\":[%.2f,%.2f,0]}}%s\n",
                    i, x / 100.0, y / 100.0 + 4000, i + 1 < kRotulos ? "," : "");
      rotulos += linea;
    }
    geojson += "]}\n";
    rotulos += "]}\n";
    vexotext::build_file(texto, h.dir.file("H1001.bin"));
    h.geojson = {h.dir.file("Vias.geojson"), h.dir.file("Rotulos.geojson")};
    testsupport::write_file(h.geojson[0], geojson);
    testsupport::write_file(h.geojson[1], rotulos);
    h.control = h.dir.file("H1001.ctl");
    testsupport::write_file(h.control, "4000 100 6\n" + h.dir.file("H1001.bin") + " " + atributos + " " + modelo +
                                           " 1 1 0 1\n");
    return true;
  }();
  (void)hecha;
  return h;
}

void BM_runBINBTA(benchmark::State& state) {
  const Hoja& h = hoja();
  for (auto _ : state) {
    if (runBINBTA(h.control.c_str()) != 0) state.SkipWithError("runBINBTA failed");
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (kVias + kRotulos));
}
BENCHMARK(BM_runBINBTA)->Unit(benchmark::kMillisecond)->Iterations(2);

// The peer: ogr2ogr writing the same features, one shapefile per table.
void BM_Ogr2ogr(benchmark::State& state) {
  const Hoja& h = hoja();
  testsupport::TempDir out;
  for (auto _ : state) {
    for (const std::string& entrada : h.geojson) {
      // Each input costs one process start, which is part of the measured time. The work happens
      // in a child process, so compare wall time: the CPU column does not count it. -overwrite
      // lets the second iteration replace the shapefiles of the first in the same folder.
      auto r = testsupport::run_command(
          {"ogr2ogr", "-overwrite", "-f", "ESRI Shapefile", "-dim", "XYZ", out.path(), entrada});
      if (r.status != 0) state.SkipWithError(("ogr2ogr failed: " + r.output).c_str());
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (kVias + kRotulos));
}
BENCHMARK(BM_Ogr2ogr)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
