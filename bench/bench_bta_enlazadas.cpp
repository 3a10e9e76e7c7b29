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
//
// BM_RecintosCompartidos: the enclosure job as real county sheets hold it:
// the counties of each sheet tile it and share their border arcs, each arc
// one line that the two polygons beside it both name in the topology; the
// arcs are cut at the sheets' edges, each sheet digitising its own side.
// Same sheets, rows and tilings; ogr2ogr writes the same rings from GeoJSON.
// Each run reports its sheets ("mapas"), border lines ("arcos"), polygons
// and the ratio to ogr2ogr ("cociente"). ogr2ogr must be installed: without
// it the program fails.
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

// How the job's counties are drawn.
enum class Forma {
  kLineas,  // each county a closed line linked to its row
  // Each county a closed border line (code 5000) around its linked centroid
  // (code 5001); the sheet's topology has one polygon per border line.
  kBordes,
  // The counties of a sheet tile it, as real county sheets do: each border
  // arc between two counties is one line (code 5000) that both polygons of
  // the sheet's topology take, one forwards and one backwards; arcs along
  // the sheet's edges are cut there, each sheet digitising its side.
  kCompartidas,
};

using Anillo = std::vector<std::pair<int32_t, int32_t>>;

// A polygon of a sheet's topology: its ring's lines as signed record
// numbers of the drawing (1 the first record; negative: traversed from its
// last point), its centroid's record number and its ring.
struct PoligonoHoja {
  std::vector<int> lineas;
  int centroide = 0;
  Anillo anillo;
};

// One sheet as its generator leaves it: the drawing's text and record
// count, each county's ring (clockwise, closed) in mslink order, the
// topology's polygons and the number of border lines.
struct DibujoDeHoja {
  std::string texto;
  int registros = 0;
  std::vector<Anillo> anillos;
  std::vector<PoligonoHoja> poligonos;
  int arcos = 0;
};

// Clockwise: a positive area, in drawing units squared.
double area(const Anillo& a) {
  double doble = 0;
  for (std::size_t v = 0; v + 1 < a.size(); ++v)
    doble += static_cast<double>(a[v].first) * a[v + 1].second - static_cast<double>(a[v + 1].first) * a[v].second;
  return -doble / 2;
}

// A line record of code 5000, linked to the row `mslink` when it is not 0;
// its record number.
int anade_linea(DibujoDeHoja& d, const Anillo& puntos, int mslink) {
  char linea[80];
  d.texto += "record code=\"5000\"\n";
  for (const auto& [x, y] : puntos) {
    std::snprintf(linea, sizeof linea, "  point %d %d 100\n", x, y);
    d.texto += linea;
  }
  if (mslink != 0) d.texto += "  link 40 " + std::to_string(mslink) + " \"\"\n";
  d.texto += "end\n";
  return ++d.registros;
}

// The county's centroid text, linked to its row; its record number.
int anade_centroide(DibujoDeHoja& d, int32_t x, int32_t y, int mslink) {
  char linea[160];
  std::snprintf(linea, sizeof linea, "record kind=T code=\"5001\"\n  point %d %d 100\n  text \"C%d\"\n  link 40 %d \"\"\nend\n",
                x, y, mslink, mslink);
  d.texto += linea;
  return ++d.registros;
}

// `poligonos` counties in a grid of `celdas` x `celdas` cells from (x0, y0),
// each a ring of 20 to 120 vertices round its cell's centre (the first two
// forms).
void condados_aislados(DibujoDeHoja& d, Aleatorio& r, Forma forma, int poligonos, int celdas, int32_t celda,
                       int32_t x0, int32_t y0, int& mslink) {
  for (int k = 0; k < poligonos; ++k) {
    ++mslink;
    const int32_t cx = x0 + (k % celdas) * celda + celda / 2, cy = y0 + (k / celdas) * celda + celda / 2;
    const int n = r.entre(20, 120);
    Anillo anillo;
    for (int v = 0; v < n; ++v) {
      // Clockwise around the centre, the radius between 30 and 45 % of
      // the cell: a simple ring.
      const double a = -2 * 3.14159265358979 * v / n;
      const double radio = celda * (0.30 + 0.15 * r.entre(0, 1000) / 1000.0);
      anillo.emplace_back(cx + static_cast<int32_t>(radio * std::cos(a)), cy + static_cast<int32_t>(radio * std::sin(a)));
    }
    anillo.push_back(anillo.front());
    if (forma == Forma::kLineas) {
      anade_linea(d, anillo, mslink);
    } else {
      const int borde = anade_linea(d, anillo, 0);
      d.poligonos.push_back({{borde}, anade_centroide(d, cx, cy, mslink), anillo});
      ++d.arcos;
    }
    d.anillos.push_back(std::move(anillo));
  }
}

// The first `poligonos` cells of a grid of `celdas` x `celdas` over the
// sheet from (x0, y0), row by row, each a county of four arcs between the
// grid's nodes: the nodes moved up to 12 % of a cell (those on the sheet's
// edge only along it), each arc winding within 6 % of a cell either side
// through 4 to 29 points, except along the sheet's edge, where it is
// straight. The arcs first, then the centroids.
void condados_compartidos(DibujoDeHoja& d, Aleatorio& r, int poligonos, int celdas, int32_t celda, int32_t x0,
                          int32_t y0, int& mslink) {
  const int lado = celdas + 1;
  auto mueve = [&](int i) { return 0 < i && i < celdas ? celda * r.entre(-120, 120) / 1000 : 0; };
  Anillo nodos;
  for (int j = 0; j < lado; ++j) {
    for (int i = 0; i < lado; ++i) nodos.emplace_back(x0 + i * celda + mueve(i), y0 + j * celda + mueve(j));
  }
  auto es_condado = [&](int i, int j) { return i >= 0 && j >= 0 && i < celdas && j < celdas && j * celdas + i < poligonos; };
  std::vector<Anillo> puntos(1);  // by record number
  auto arco = [&](int i, int j, int di, int dj, bool recto) {
    const auto [ax, ay] = nodos[static_cast<std::size_t>(j * lado + i)];
    const auto [bx, by] = nodos[static_cast<std::size_t>((j + dj) * lado + i + di)];
    Anillo a{{ax, ay}};
    const int n = recto ? 0 : r.entre(4, 29);
    for (int m = 1; m <= n; ++m) {
      const double t = static_cast<double>(m) / (n + 1);
      const double desvio = 0.06 * celda * std::sin(3.14159265358979 * t) * r.entre(-1000, 1000) / 1000.0;
      // Across the arc: an arc from west to east winds north and south.
      a.emplace_back(static_cast<int32_t>(ax + t * (bx - ax) + dj * desvio),
                     static_cast<int32_t>(ay + t * (by - ay) + di * desvio));
    }
    a.emplace_back(bx, by);
    puntos.push_back(a);
    ++d.arcos;
    return anade_linea(d, a, 0);
  };
  // Record numbers of the arcs from node (i, j) east and north; 0 none.
  std::vector<int> este(static_cast<std::size_t>(lado * lado)), norte(este.size());
  for (int j = 0; j < lado; ++j) {
    for (int i = 0; i < lado; ++i) {
      if (es_condado(i, j - 1) || es_condado(i, j)) este[static_cast<std::size_t>(j * lado + i)] = arco(i, j, 1, 0, j == 0 || j == celdas);
      if (es_condado(i - 1, j) || es_condado(i, j)) norte[static_cast<std::size_t>(j * lado + i)] = arco(i, j, 0, 1, i == 0 || i == celdas);
    }
  }
  for (int k = 0; k < poligonos; ++k) {
    const int i = k % celdas, j = k / celdas;
    auto nodo = [&](int di, int dj) { return static_cast<std::size_t>((j + dj) * lado + i + di); };
    // Clockwise: up the west side, east along the north, down the east
    // side, west along the south.
    PoligonoHoja p;
    p.lineas = {norte[nodo(0, 0)], este[nodo(0, 1)], -norte[nodo(1, 0)], -este[nodo(0, 0)]};
    for (const int l : p.lineas) {
      const Anillo& a = puntos[static_cast<std::size_t>(std::abs(l))];
      for (std::size_t v = p.anillo.empty() ? 0 : 1; v < a.size(); ++v) p.anillo.push_back(l > 0 ? a[v] : a[a.size() - 1 - v]);
    }
    ++mslink;
    p.centroide = anade_centroide(d, x0 + i * celda + celda / 2, y0 + j * celda + celda / 2, mslink);
    d.anillos.push_back(p.anillo);
    d.poligonos.push_back(std::move(p));
  }
}

// The sheet's polygon topology, written with the project's codec.
void escribe_topologia(const std::string& dibujo, const std::string& ruta, const std::vector<PoligonoHoja>& poligonos) {
  const std::string bytes = testsupport::read_file(dibujo);
  const auto registros = vexo::read_records(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
  auto referencia = [&](int r) {
    const auto offset = static_cast<int32_t>(registros.at(static_cast<std::size_t>(std::abs(r) - 1)).offset + 1);
    return r < 0 ? -offset : offset;
  };
  std::vector<unsigned char> top;
  std::vector<int32_t> lineas;
  for (std::size_t k = 0; k < poligonos.size(); ++k) {
    const PoligonoHoja& p = poligonos[k];
    topo::CabeceraPoligono c;
    c.id = static_cast<int32_t>(k + 1);
    c.type = topo::kTypePolygon;
    c.area = area(p.anillo);
    c.centroid = referencia(p.centroide);
    c.xmin = c.xmax = p.anillo.front().first;
    c.ymin = c.ymax = p.anillo.front().second;
    for (const auto& [x, y] : p.anillo) {
      c.xmin = std::min(c.xmin, x), c.xmax = std::max(c.xmax, x);
      c.ymin = std::min(c.ymin, y), c.ymax = std::max(c.ymax, y);
    }
    c.vertex_count = static_cast<uint16_t>(p.anillo.size());
    lineas.clear();
    for (const int l : p.lineas) lineas.push_back(referencia(l));
    c.reference_count = static_cast<uint16_t>(lineas.size());
    topo::encode_record(c, lineas, top);
  }
  testsupport::write_file(ruta, std::string(reinterpret_cast<const char*>(top.data()), top.size()));
}

// A county as a GeoJSON feature with its row's values.
void anade_geojson(std::string& geojson, int mslink, const Anillo& anillo, bool ultimo) {
  char linea[400];
  std::snprintf(linea, sizeof linea,
                "{\"type\":\"Feature\",\"properties\":{\"GEOID\":\"%05d\",\"NAME\":\"Condado %d\","
                "\"STATEFP\":\"%02d\",\"COUNTYFP\":\"%03d\",\"ALAND\":%d.0,\"AWATER\":%d.0},"
                "\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[",
                mslink % 100000, mslink, mslink % 56, mslink % 1000, mslink * 37 % 999983, mslink * 13 % 99991);
  geojson += linea;
  for (std::size_t v = 0; v < anillo.size(); ++v) {
    std::snprintf(linea, sizeof linea, "%s[%.2f,%.2f,1]", v ? "," : "", anillo[v].first / 100.0,
                  anillo[v].second / 100.0 + 4000);
    geojson += linea;
  }
  geojson += ultimo ? "]]}}\n" : "]]}},\n";
}

// A job as prepara_condados leaves it: the control files' paths in sheet
// order, and its border lines and polygons.
struct Preparado {
  std::vector<std::string> controles;
  int arcos = 0;
  int poligonos = 0;
};

// The job tiled `veces` times in the folder `carpeta`: per sheet a drawing
// and a control file, one attribute database (with an index on mslink when
// `indice`), the model database and the GeoJSON of every polygon. On the
// enclosure forms each sheet gets its topology file.
Preparado prepara_condados(const std::string& carpeta, int veces, bool indice, Forma forma) {
  const std::string atributos = carpeta + "/Atributos.mdb", modelo = carpeta + "/Modelo.mdb";
  const bool recintos = forma != Forma::kLineas;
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
  Preparado job;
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
    DibujoDeHoja d;
    const int primero = mslink + 1;
    if (forma == Forma::kCompartidas) {
      condados_compartidos(d, r, poligonos, celdas, celda, x0, y0, mslink);
    } else {
      condados_aislados(d, r, forma, poligonos, celdas, celda, x0, y0, mslink);
    }
    for (int m = primero; m <= mslink; ++m) {
      anade_geojson(geojson, m, d.anillos[static_cast<std::size_t>(m - primero)], m == kCondados * veces);
      std::snprintf(linea, sizeof linea, "INSERT INTO Condados VALUES (%d, '%05d', 'Condado %d', '%02d', '%03d', %d, %d)",
                    m, m % 100000, m, m % 56, m % 1000, m * 37 % 999983, m * 13 % 99991);
      sql.emplace_back(linea);
    }
    std::snprintf(linea, sizeof linea, "%s/H%04d", carpeta.c_str(), h + 1);
    const std::string base = linea;
    vexotext::build_file(d.texto, base + ".bin");
    std::string bordes;
    if (recintos) {
      // As the window writes it: the tool's ".TOP" named ".top".
      escribe_topologia(base + ".bin", base + ".5000.TOP", d.poligonos);
      bordes = "5000 " + base + ".5000.top " + base + ".R5000.TAB\n";
    }
    testsupport::write_file(base + ".BTA.ctl", "4000 100 6\n" + base + ".bin " + atributos + " " + modelo +
                                                   (recintos ? " 1 1 1 1\n" : " 1 1 0 1\n") + bordes);
    job.controles.push_back(base + ".BTA.ctl");
    job.arcos += d.arcos;
    job.poligonos += poligonos;
  }
  jet_fixtures::execute(atributos, sql);
  geojson += "]}\n";
  testsupport::write_file(carpeta + "/Condados.geojson", geojson);
  return job;
}

// The child: "Todos los Mapas" over the control files listed in the file
// argument; prints the wall seconds and the peak resident KB. With
// "prepara FOLDER TIMES INDEX [FORM]" (FORM 0 lines, 1 closed borders, 2
// shared arcs) it only writes that job and its list
// (FOLDER/controles.txt), to compare the sets of two builds by hand.
int hijo(const std::vector<std::string>& args) {
  if ((args.size() == 4 || args.size() == 5) && args[0] == "prepara") {
    const Forma forma = static_cast<Forma>(args.size() == 5 ? std::stoi(args[4]) : 0);
    std::string lista;
    for (const std::string& c : prepara_condados(args[1], std::stoi(args[2]), args[3] == "1", forma).controles)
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

// Jobs built once per tiling: [veces][indice][forma].
struct Trabajo {
  testsupport::TempDir dir;
  std::string lista;
  int arcos = 0;
  int poligonos = 0;
};
Trabajo& trabajo(int veces, bool indice, Forma forma) {
  static std::map<std::tuple<int, bool, Forma>, Trabajo> hechos;
  auto [it, nuevo] = hechos.try_emplace({veces, indice, forma});
  if (nuevo) {
    const Preparado job = prepara_condados(it->second.dir.path(), veces, indice, forma);
    std::string lista;
    for (const std::string& c : job.controles) lista += c + "\n";
    it->second.lista = it->second.dir.file("controles.txt");
    it->second.arcos = job.arcos;
    it->second.poligonos = job.poligonos;
    testsupport::write_file(it->second.lista, lista);
  }
  return it->second;
}

// range(0): tiling (1, 4, 16); range(1): 1 with an index on mslink.
void todos_los_mapas(benchmark::State& state, Forma forma) {
  const int veces = static_cast<int>(state.range(0));
  const bool indice = state.range(1) != 0;
  Trabajo& t = trabajo(veces, indice, forma);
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
  state.counters["arcos"] = t.arcos;
  state.counters["poligonos"] = t.poligonos;
  state.counters["bta_s"] = bta / n;
  state.counters["ogr2ogr_s"] = ogr / n;
  state.counters["cociente"] = bta / ogr;
  state.counters["MB"] = kb / 1024;
  if (indice) {
    // The same sets with and without the index, once both have run.
    const std::string sin = trabajo(veces, false, forma).dir.path();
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

void BM_TodosLosMapas(benchmark::State& state) { todos_los_mapas(state, Forma::kLineas); }
BENCHMARK(BM_TodosLosMapas)->Apply(cada_trabajo);

void BM_TodosLosRecintos(benchmark::State& state) { todos_los_mapas(state, Forma::kBordes); }
BENCHMARK(BM_TodosLosRecintos)->Apply(cada_trabajo);

void BM_RecintosCompartidos(benchmark::State& state) { todos_los_mapas(state, Forma::kCompartidas); }
BENCHMARK(BM_RecintosCompartidos)->Apply(cada_trabajo);

}  // namespace

int main(int argc, char** argv) {
  // Without the peer there is nothing to compare with: the run fails.
  if ((argc < 2 || std::string(argv[1]) != "--hijo") &&
      testsupport::run_command({"ogr2ogr", "--version"}).status != 0) {
    std::fprintf(stderr, "ogr2ogr no est\xC3\xA1 instalado: no hay con qu\xC3\xA9 comparar\n");
    return 1;
  }
  return bench::main_with_child(argc, argv, hijo);
}
