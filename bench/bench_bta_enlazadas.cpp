// The BTA translation of 12,552 closed lines, each linked to its own row of
// an attribute table with no index on mslink (as the Jet converter writes
// it), into a polygon set, beside ogr2ogr writing the same polygons with the
// same attributes from a GeoJSON file. BM_BtaFrenteAOgr2ogr runs both in
// each iteration and reports the ratio of their times ("cociente").
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <cstdio>
#include <string>
#include <vector>

#include "bta/bta.h"
#include "jet_fixtures/sample_databases.h"
#include "test_support.h"
#include "vexotext/vexotext.h"

namespace {

constexpr int kParcelas = 12552;

struct Hoja {
  testsupport::TempDir dir;
  std::string control;
  std::string geojson;
};

const Hoja& hoja() {
  static Hoja h;
  static bool hecha = [] {
    const std::string atributos = h.dir.file("H1001.mdb"), modelo = h.dir.file("Modelo.mdb");
    jet_fixtures::make_model_database(modelo);
    jet_fixtures::make_attribute_database(atributos);
    // Linked through Tabla DBF: each line reads its own row.
    jet_fixtures::execute(modelo, {"INSERT INTO Catalogo (MSLINK, Descripcion, [Tipo 3-D], [Tabla Geographics], "
                                   "RegDef, TipoSHP, [Tabla DBF], CC) VALUES (5000, 'Parcela', NULL, 0, 0, 3, 40, 0)"});
    std::vector<std::string> sql = {
        "CREATE TABLE Parcelas (mslink LONG, Referencia TEXT(14), Superficie DOUBLE, Hoja TEXT(20))",
        "INSERT INTO mscatalog VALUES (40, 'Parcelas', 3)"};
    std::string texto, geojson = "{\"type\":\"FeatureCollection\",\"features\":[\n";
    char linea[400];
    for (int i = 1; i <= kParcelas; ++i) {
      const int x = (i % 120) * 3000, y = (i / 120) * 3000, lado = 1000 + i % 900;
      const double superficie = lado * lado / 10000.0;
      std::snprintf(linea, sizeof linea, "INSERT INTO Parcelas VALUES (%d, 'P-%05d', %.2f, 'H1001')", i, i, superficie);
      sql.emplace_back(linea);
      std::snprintf(linea, sizeof linea,
                    "record code=\"5000\"\n  point %d %d 100\n  point %d %d 100\n  point %d %d 100\n"
                    "  point %d %d 100\n  point %d %d 100\n  link 40 %d \"\"\nend\n",
                    x, y, x, y + lado, x + lado, y + lado, x + lado, y, x, y, i);
      texto += linea;
      const double a = x / 100.0, b = y / 100.0 + 4000, c = (x + lado) / 100.0, d = (y + lado) / 100.0 + 4000;
      std::snprintf(linea, sizeof linea,
                    "{\"type\":\"Feature\",\"properties\":{\"Referencia\":\"P-%05d\",\"Superficie\":%.2f,"
                    "\"Hoja\":\"H1001\"},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[[%.2f,%.2f,1],"
                    "[%.2f,%.2f,1],[%.2f,%.2f,1],[%.2f,%.2f,1],[%.2f,%.2f,1]]]}}%s\n",
                    i, superficie, a, b, a, d, c, d, c, b, a, b, i < kParcelas ? "," : "");
      geojson += linea;
    }
    geojson += "]}\n";
    jet_fixtures::execute(atributos, sql);
    vexotext::build_file(texto, h.dir.file("H1001.bin"));
    h.geojson = h.dir.file("Parcelas.geojson");
    testsupport::write_file(h.geojson, geojson);
    h.control = h.dir.file("H1001.ctl");
    testsupport::write_file(h.control, "4000 100 6\n" + h.dir.file("H1001.bin") + " " + atributos + " " + modelo +
                                           " 1 1 0 1\n");
    return true;
  }();
  (void)hecha;
  return h;
}

double segundos(const std::function<bool()>& paso, bool& bien) {
  const auto inicio = std::chrono::steady_clock::now();
  bien = paso() && bien;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

void BM_BtaFrenteAOgr2ogr(benchmark::State& state) {
  const Hoja& h = hoja();
  testsupport::TempDir salida;
  double bta = 0, ogr = 0;
  bool bien = true;
  for (auto _ : state) {
    bta += segundos([&] { return runBINBTA(h.control.c_str()) == 0; }, bien);
    ogr += segundos(
        [&] {
          return testsupport::run_command({"ogr2ogr", "-overwrite", "-f", "ESRI Shapefile", "-dim", "XYZ",
                                           salida.path(), h.geojson})
                     .status == 0;
        },
        bien);
  }
  if (!bien) state.SkipWithError("runBINBTA or ogr2ogr failed");
  state.counters["bta_s"] = bta / static_cast<double>(state.iterations());
  state.counters["ogr2ogr_s"] = ogr / static_cast<double>(state.iterations());
  state.counters["cociente"] = bta / ogr;
  std::printf("BTA / ogr2ogr = %.2f (%d polygons linked to their own rows)\n", bta / ogr, kParcelas);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kParcelas);
}
BENCHMARK(BM_BtaFrenteAOgr2ogr)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
