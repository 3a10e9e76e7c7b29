// The BTA translation of 12,552 closed lines, each linked to its own row of
// an attribute table with no index on mslink (as the Jet converter writes
// it), into a polygon set, beside ogr2ogr writing the same polygons with the
// same attributes from a GeoJSON file. BM_BtaFrenteAOgr2ogr runs both in
// each iteration and reports the ratio of their times ("cociente").
//
// BM_TodosLosMapas: "Todos los Mapas" of a county-like job of 16 sheets
// (3,142 polygons of 20 to 120 vertices, each linked to its row of one
// shared attribute table), tiled 1, 4 and 16 times (16, 64 and 256 sheets),
// with and without an index on mslink, each run in a process of its own
// (wall time and peak memory), beside ogr2ogr writing the same polygons and
// attributes from GeoJSON; it also compares the sets written with and
// without the index byte for byte.
//
// BM_TodosLosRecintos: the same job on the enclosure path, as the window
// sends it with "recintos" ticked: each county is a closed border line
// (code 5000, no attribute link) around a centroid text (code 5001, linked
// to the county's row), and each sheet has its border's topology file
// (written with the project's topology codec, one polygon per border line
// with its centroid) named on control line 3. The BTA loads each sheet's
// topology and looks the centroid's row up twice (once for the polygon,
// once among the entities); ogr2ogr writes the same polygons and
// attributes from the same GeoJSON.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "bta/bta.h"
#include "jet_fixtures/sample_databases.h"
#include "proceso_nuevo.h"
#include "test_support.h"
#include "topo/codec.h"
#include "vexo/codec.h"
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

constexpr int kHojas = 16;         // sheets of the job at 1x, 4 x 4
constexpr int kCondados = 3142;    // polygons at 1x
constexpr int32_t kLadoHoja = 1400000;  // sheet side, drawing units (14 km at 100 a metre)

struct Aleatorio {
  uint64_t s;
  uint32_t siguiente() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(s >> 33);
  }
  int entre(int a, int b) { return a + static_cast<int>(siguiente() % static_cast<uint32_t>(b - a + 1)); }
};

// The polygon topology of one sheet whose records alternate border line
// and centroid text (record 2k the border of county k, 2k + 1 its
// centroid): one polygon per border, area in drawing units squared.
void escribe_topologia(const std::string& dibujo, const std::string& ruta, const std::vector<double>& areas) {
  const std::string bytes = testsupport::read_file(dibujo);
  const auto registros = vexo::read_records(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
  std::vector<unsigned char> top;
  for (std::size_t k = 0; k < areas.size(); ++k) {
    topo::CabeceraPoligono c;
    c.id = static_cast<int32_t>(k + 1);
    c.type = topo::kTypePolygon;
    c.area = areas[k];
    c.centroid = static_cast<int32_t>(registros.at(2 * k + 1).offset + 1);
    c.reference_count = 1;
    const int32_t borde[] = {static_cast<int32_t>(registros.at(2 * k).offset + 1)};
    topo::encode_record(c, borde, top);
  }
  testsupport::write_file(ruta, std::string(reinterpret_cast<const char*>(top.data()), top.size()));
}

// The job tiled `veces` times in the folder `carpeta`: per sheet a drawing
// and a control file, one attribute database (with an index on mslink when
// `indice`), the model database and the GeoJSON of every polygon. With
// `recintos`, each county is a border line around a linked centroid and
// each sheet gets its border's topology file. The control files' paths, in
// sheet order.
std::vector<std::string> prepara_condados(const std::string& carpeta, int veces, bool indice, bool recintos = false) {
  const std::string atributos = carpeta + "/Atributos.mdb", modelo = carpeta + "/Modelo.mdb";
  jet_fixtures::make_model_database(modelo);
  jet_fixtures::make_attribute_database(atributos);
  if (recintos) {
    // The border has no table; the centroid's row goes with the polygon.
    jet_fixtures::execute(modelo, {"INSERT INTO Catalogo (MSLINK, Descripcion, [Tipo 3-D], [Tabla Geographics], "
                                   "RegDef, TipoSHP, [Tabla DBF], CC) VALUES (5000, 'Limite de condado', NULL, 0, 0, "
                                   "2, 0, 0), (5001, 'Condado', NULL, 0, 0, 0, 40, 0)",
                                   "INSERT INTO Recinto VALUES (3, 'Condados', 5000, 5001, 5000, 3)"});
  } else {
    jet_fixtures::execute(modelo, {"INSERT INTO Catalogo (MSLINK, Descripcion, [Tipo 3-D], [Tabla Geographics], "
                                   "RegDef, TipoSHP, [Tabla DBF], CC) VALUES (5000, 'Condado', NULL, 0, 0, 3, 40, 0)"});
  }
  std::vector<std::string> sql = {"CREATE TABLE Condados (mslink LONG, GEOID TEXT(5), NAME TEXT(40), STATEFP TEXT(2), "
                                  "COUNTYFP TEXT(3), ALAND DOUBLE, AWATER DOUBLE)",
                                  "INSERT INTO mscatalog VALUES (40, 'Condados', 3)"};
  if (indice) sql.emplace_back("CREATE INDEX condados_mslink ON Condados (mslink)");
  std::string geojson = "{\"type\":\"FeatureCollection\",\"features\":[\n";
  std::vector<std::string> controles;
  const int hojas = kHojas * veces;
  int lado_hojas = 1;
  while (lado_hojas * lado_hojas < hojas) ++lado_hojas;
  int mslink = 0;
  char linea[400];
  for (int h = 0; h < hojas; ++h) {
    // Each copy of the 16 sheets holds 3,142 polygons: the first sheets of a
    // copy one more than the others.
    const int en_copia = h % kHojas;
    const int poligonos = kCondados / kHojas + (en_copia < kCondados % kHojas ? 1 : 0);
    int celdas = 1;
    while (celdas * celdas < poligonos) ++celdas;
    const int32_t celda = kLadoHoja / celdas;
    const int32_t x0 = 40000000 + (h % lado_hojas) * kLadoHoja, y0 = 450000000 + (h / lado_hojas) * kLadoHoja;
    Aleatorio r{static_cast<uint64_t>(h) * 7919 + 1};
    std::string texto;
    std::vector<double> areas;
    for (int k = 0; k < poligonos; ++k) {
      ++mslink;
      const int32_t cx = x0 + (k % celdas) * celda + celda / 2, cy = y0 + (k / celdas) * celda + celda / 2;
      const int n = r.entre(20, 120);
      std::vector<std::pair<int32_t, int32_t>> anillo;
      for (int v = 0; v < n; ++v) {
        // Clockwise around the centre, the radius between 30 and 45 % of
        // the cell: a simple ring.
        const double a = -2 * 3.14159265358979 * v / n;
        const double radio = celda * (0.30 + 0.15 * r.entre(0, 1000) / 1000.0);
        anillo.emplace_back(cx + static_cast<int32_t>(radio * std::cos(a)), cy + static_cast<int32_t>(radio * std::sin(a)));
      }
      anillo.push_back(anillo.front());
      texto += "record code=\"5000\"\n";
      std::snprintf(linea, sizeof linea,
                    "{\"type\":\"Feature\",\"properties\":{\"GEOID\":\"%05d\",\"NAME\":\"Condado %d\","
                    "\"STATEFP\":\"%02d\",\"COUNTYFP\":\"%03d\",\"ALAND\":%d.0,\"AWATER\":%d.0},"
                    "\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[",
                    mslink % 100000, mslink, mslink % 56, mslink % 1000, mslink * 37 % 999983, mslink * 13 % 99991);
      geojson += linea;
      for (std::size_t v = 0; v < anillo.size(); ++v) {
        std::snprintf(linea, sizeof linea, "  point %d %d 100\n", anillo[v].first, anillo[v].second);
        texto += linea;
        std::snprintf(linea, sizeof linea, "%s[%.2f,%.2f,1]", v ? "," : "", anillo[v].first / 100.0,
                      anillo[v].second / 100.0 + 4000);
        geojson += linea;
      }
      geojson += mslink < kCondados * veces ? "]]}},\n" : "]]}}\n";
      if (recintos) {
        // Clockwise: a positive area.
        double doble = 0;
        for (std::size_t v = 0; v + 1 < anillo.size(); ++v)
          doble += static_cast<double>(anillo[v].first) * anillo[v + 1].second - static_cast<double>(anillo[v + 1].first) * anillo[v].second;
        areas.push_back(-doble / 2);
        std::snprintf(linea, sizeof linea, "end\nrecord kind=T code=\"5001\"\n  point %d %d 100\n  text \"C%d\"\n", cx,
                      cy, mslink);
        texto += linea;
      }
      texto += "  link 40 " + std::to_string(mslink) + " \"\"\nend\n";
      std::snprintf(linea, sizeof linea, "INSERT INTO Condados VALUES (%d, '%05d', 'Condado %d', '%02d', '%03d', %d, %d)",
                    mslink, mslink % 100000, mslink, mslink % 56, mslink % 1000, mslink * 37 % 999983,
                    mslink * 13 % 99991);
      sql.emplace_back(linea);
    }
    std::snprintf(linea, sizeof linea, "%s/H%04d", carpeta.c_str(), h + 1);
    const std::string base = linea;
    vexotext::build_file(texto, base + ".bin");
    std::string bordes;
    if (recintos) {
      // As the window writes it: the tool's ".TOP" named ".top".
      escribe_topologia(base + ".bin", base + ".5000.TOP", areas);
      bordes = "5000 " + base + ".5000.top " + base + ".R5000.TAB\n";
    }
    testsupport::write_file(base + ".BTA.ctl", "4000 100 6\n" + base + ".bin " + atributos + " " + modelo +
                                                   (recintos ? " 1 1 1 1\n" : " 1 1 0 1\n") + bordes);
    controles.push_back(base + ".BTA.ctl");
  }
  jet_fixtures::execute(atributos, sql);
  geojson += "]}\n";
  testsupport::write_file(carpeta + "/Condados.geojson", geojson);
  return controles;
}

// The child: "Todos los Mapas" over the control files listed in the file
// argument; prints the wall seconds and the peak resident KB. With
// "prepara FOLDER TIMES INDEX [RECINTOS]" it only writes that job and its
// list (FOLDER/controles.txt), to compare the sets of two builds by hand.
int hijo(const std::vector<std::string>& args) {
  if ((args.size() == 4 || args.size() == 5) && args[0] == "prepara") {
    std::string lista;
    for (const std::string& c :
         prepara_condados(args[1], std::stoi(args[2]), args[3] == "1", args.size() == 5 && args[4] == "1"))
      lista += c + "\n";
    testsupport::write_file(args[1] + "/controles.txt", lista);
    return 0;
  }
  std::vector<std::string> controles;
  const std::string lista = testsupport::read_file(args.at(0));
  for (std::size_t a = 0, b; (b = lista.find('\n', a)) != std::string::npos; a = b + 1)
    controles.push_back(lista.substr(a, b - a));
  std::vector<char*> punteros;
  for (std::string& c : controles) punteros.push_back(c.data());
  const auto inicio = std::chrono::steady_clock::now();
  const int r = runBINBTAMapas(static_cast<int32_t>(punteros.size()), punteros.data(), nullptr);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  // The peak of this process image (VmHWM): getrusage's maximum would
  // count the parent's before the exec.
  long kb = 0;
  const std::string estado = testsupport::read_file("/proc/self/status");
  if (const auto at = estado.find("VmHWM:"); at != std::string::npos) kb = std::atol(estado.c_str() + at + 6);
  std::printf("%f %ld\n", s, kb);
  return r;
}

// Jobs built once per tiling: [veces][indice][recintos].
struct Trabajo {
  testsupport::TempDir dir;
  std::string lista;
};
Trabajo& trabajo(int veces, bool indice, bool recintos) {
  static std::map<std::tuple<int, bool, bool>, Trabajo> hechos;
  auto [it, nuevo] = hechos.try_emplace({veces, indice, recintos});
  if (nuevo) {
    std::string lista;
    for (const std::string& c : prepara_condados(it->second.dir.path(), veces, indice, recintos)) lista += c + "\n";
    it->second.lista = it->second.dir.file("controles.txt");
    testsupport::write_file(it->second.lista, lista);
  }
  return it->second;
}

// range(0): tiling (1, 4, 16); range(1): 1 with an index on mslink.
void todos_los_mapas(benchmark::State& state, bool recintos) {
  const int veces = static_cast<int>(state.range(0));
  const bool indice = state.range(1) != 0;
  Trabajo& t = trabajo(veces, indice, recintos);
  testsupport::TempDir salida;
  double bta = 0, ogr = 0, kb = 0;
  bool bien = true;
  for (auto _ : state) {
    double s = 0, k = 0;
    bien = std::sscanf(bench::run_child({t.lista}).c_str(), "%lf %lf", &s, &k) == 2 && bien;
    bta += s;
    kb = std::max(kb, k);
    ogr += segundos(
        [&] {
          return testsupport::run_command({"ogr2ogr", "-overwrite", "-f", "ESRI Shapefile", "-dim", "XYZ",
                                           salida.path(), t.dir.file("Condados.geojson")})
                     .status == 0;
        },
        bien);
    state.SetIterationTime(s);
  }
  if (!bien) state.SkipWithError("runBINBTAMapas or ogr2ogr failed");
  const double n = static_cast<double>(state.iterations());
  state.counters["mapas"] = kHojas * veces;
  state.counters["bta_s"] = bta / n;
  state.counters["ogr2ogr_s"] = ogr / n;
  state.counters["cociente"] = bta / ogr;
  state.counters["MB"] = kb / 1024;
  if (indice) {
    // The same sets with and without the index, once both have run.
    const std::string sin = trabajo(veces, false, recintos).dir.path();
    bool iguales = std::filesystem::exists(sin + "/Condados.shp");
    for (const char* e : {".shp", ".shx", ".dbf"})
      iguales = iguales && testsupport::read_file(sin + "/Condados" + e) == testsupport::read_file(t.dir.file(std::string("Condados") + e));
    state.counters["iguales"] = iguales ? 1 : 0;
  }
}
// 1x, 4x and 16x, without and with the index, one run each.
void cada_trabajo(benchmark::internal::Benchmark* b) {
  b->ArgsProduct({{1, 4, 16}, {0, 1}})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
}

void BM_TodosLosMapas(benchmark::State& state) { todos_los_mapas(state, false); }
BENCHMARK(BM_TodosLosMapas)->Apply(cada_trabajo);

void BM_TodosLosRecintos(benchmark::State& state) { todos_los_mapas(state, true); }
BENCHMARK(BM_TodosLosRecintos)->Apply(cada_trabajo);

}  // namespace

int main(int argc, char** argv) { return bench::main_with_child(argc, argv, hijo); }
