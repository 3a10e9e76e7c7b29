// runBINDGN8 on a sheet of 50,000 entities (lines, closed lines, texts and
// cells; a fifth linked to an attribute table of 10,000 rows whose lengths
// are written back) with a 2,000-row catalogue, and on the sheet's terrain
// model of 80,000 triangles written as the triangle file. Then a job of many
// small maps whose labels link to one table that grows with the job, with
// and without an index on mslink, translated to DGN V8 and to BCN a call a
// map and in one run of the several-map exports, and to DGN V8 with each
// map's three files (main, index and triangles) saved as one set.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bcn/bcn.h"
#include "dgn7/codec.h"
#include "dgn8/run_bindgn8.h"
#include "jet_fixtures/sample_databases.h"
#include "mdt_prueba.h"
#include "test_support.h"
#include "vexo/codec.h"

namespace {

constexpr int kEntidades = 50000;
constexpr int kCodigos = 2000;
constexpr int kFilasAtributos = 10000;
constexpr int kCeldasMdt = 200;  // a side of the model's grid; two triangles a cell

std::string hoja(const testsupport::TempDir& dir) {
  std::vector<unsigned char> bytes;
  for (int i = 0; i < kEntidades; ++i) {
    vexo::Record r;
    const int codigo = 1000 + i % kCodigos;
    vexo::set_code(r.header, std::to_string(codigo));
    const int32_t x = (i % 250) * 800, y = (i / 250) * 800;
    switch (codigo % 4) {
      case 0:  // line string
        for (int k = 0; k < 6; ++k) r.points.push_back({x + k * 100, y + (k % 2) * 100, k});
        break;
      case 1:  // closed line: a shape
        r.points = {{x, y, 0}, {x + 500, y, 0}, {x + 500, y + 500, 0}, {x, y, 0}};
        break;
      case 2:  // text
        r.header.kind = vexo::kKindText;
        r.points = {{x, y, 0}};
        vexo::put_text(r.points, "Calle " + std::to_string(i));
        break;
      default:  // cell
        r.points = {{x, y, 0}};
        break;
    }
    if (i % 5 == 0) {
      vexo::Link l;
      l.table = 10;
      l.mslink = 1 + i / 5 % kFilasAtributos;
      r.links.push_back(l);
    }
    r.header.point_count = static_cast<uint16_t>(r.points.size());
    r.header.link_count = static_cast<uint8_t>(r.links.size());
    r.header.extents = vexo::point_extents(r.points);
    vexo::encode_record(r, bytes);
  }
  const std::string ruta = dir.file("H1001.bin");
  testsupport::write_file(ruta, std::string(bytes.begin(), bytes.end()));
  return ruta;
}

// A cell library of one cell, "ARBOL", of two elements.
void biblioteca(const std::string& ruta) {
  std::string b = testsupport::read_file("/usr/share/gdal/seed_3d.dgn");
  std::vector<unsigned char> linea = dgn7::new_element(dgn7::kLine, {1, 0, 0, 0, 0, true},
                                                       dgn7::line_data({0, 0, 0}, {100, 0, 0}), {{0, 0, 0}, {100, 0, 0}});
  std::vector<unsigned char> h = dgn7::new_element(dgn7::kCellHeader, {}, dgn7::cell_data("ARBOL", {}, {}, {}, 0), {{}});
  dgn7::set_group_size(h, h.size() + 2 * linea.size());
  for (const auto* e : {&h, &linea, &linea}) b.append(e->begin(), e->end());
  testsupport::write_file(ruta, b + "\xFF\xFF");
}

struct Trabajo {
  testsupport::TempDir dir;
  std::string seed, lista;
  // The control file of a run with these flags.
  std::string control(int flags) const {
    const std::string ruta = dir.file("H1001.ctl");
    testsupport::write_file(ruta, "VEXO 0 1 1000 1000 " + std::to_string(flags) + " 6\r\n\"" + dir.file("H1001.bin") +
                                      "\" \"" + dir.file("H1001.mdb") + "\" \"" + dir.file("Modelo.mdb") + "\"\r\n*\r\n");
    return ruta;
  }
};

const Trabajo& trabajo() {
  static Trabajo t;
  static const bool hecho = [] {
    const testsupport::TempDir& dir = t.dir;
    hoja(dir);
    const std::string modelo = dir.file("Modelo.mdb"), atributos = dir.file("H1001.mdb");
    jet_fixtures::make_model_database(modelo);
    jet_fixtures::make_attribute_database(atributos);
    const std::string serie = "WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM c WHERE x < ";
    jet_fixtures::execute(
        modelo, {"DELETE FROM Catalogo",
                 serie + std::to_string(kCodigos - 1) +
                     ") INSERT INTO Catalogo (MSLINK, Nivel, Color, Estilo, Peso, Cell, Fuente, [Tamaño ancho], "
                     "[Tamaño alto], Justificacion, [Color Relleno], [Tipo grafico], [Tabla Geographics]) "
                     "SELECT 1000 + x, CAST(1 + x % 63 AS TEXT), CAST(x % 255 AS TEXT), '0', '1', 'ARBOL', '1', 2, 2, "
                     "'7', '3', CASE x % 4 WHEN 0 THEN '4' WHEN 1 THEN '6' WHEN 2 THEN '17' ELSE '2' END, 10 FROM c"});
    jet_fixtures::execute(atributos, {"ALTER TABLE Edificios ADD COLUMN Longitud DOUBLE",
                                      "ALTER TABLE Edificios ADD COLUMN tmapa TEXT(50)", "DELETE FROM Edificios",
                                      // keyed by mslink, as attribute tables are
                                      "CREATE UNIQUE INDEX EdificiosMslink ON Edificios (mslink)",
                                      serie + std::to_string(kFilasAtributos) +
                                          ") INSERT INTO Edificios (mslink) SELECT x FROM c WHERE x > 0"});
    biblioteca(dir.file("cel.cel"));
    // The sheet's model: a grid over the 200 x 200 m of the sheet.
    mdt_prueba::escribe(dir.file("H1001.mdt"),
                        mdt_prueba::rejilla(kCeldasMdt, 1000, 0, 0, [](int32_t x, int32_t y) { return (x + y) / 100; }));
    t.seed = testsupport::read_file("/usr/share/gdal/seed_3d.dgn");
    t.lista = dir.file("H1001.RSCs");
    testsupport::write_file(t.lista, "");
    return true;
  }();
  (void)hecho;
  return t;
}

// One run with the flags, the output file given a fresh seed copy first.
void ejecuta(benchmark::State& state, int flags, const std::string& salida) {
  const Trabajo& t = trabajo();
  const std::string control = t.control(flags);
  for (auto _ : state) {
    state.PauseTiming();
    testsupport::write_file(t.dir.file(salida), t.seed);
    state.ResumeTiming();
    std::string c = control, l = t.lista;
    if (runBINDGN8(c.data(), l.data(), nullptr) != 0) state.SkipWithError("runBINDGN8 failed");
  }
}

// The entities into the main file.
void BM_runBINDGN8(benchmark::State& state) {
  ejecuta(state, 4, "H1001.dgn");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEntidades);
}
BENCHMARK(BM_runBINDGN8)->Unit(benchmark::kMillisecond)->Iterations(1);

// The model's triangles into the triangle file.
void BM_runBINDGN8_triangulos(benchmark::State& state) {
  ejecuta(state, 1, "H1001MDT.DGN");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2 * kCeldasMdt * kCeldasMdt);
}
BENCHMARK(BM_runBINDGN8_triangulos)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- A job of many maps --------------------------------------------------------

constexpr int kMapasBase = 2;        // maps of the job at 1x
constexpr int kEtiquetasMapa = 300;  // labels of a map, each linked to a row of its own
constexpr int kFilasMapa = 3000;     // rows the label table grows by a map

// A map of labels (code 300) and roads (code 100) on a 100 m tile of its own;
// the labels link to the map's own rows of the label table (table 11).
std::string mapa_del_trabajo(int m) {
  std::vector<unsigned char> bytes;
  for (int i = 0; i < 2 * kEtiquetasMapa; ++i) {
    vexo::Record r;
    const int32_t x = m * 100000 + (i % 30) * 3000, y = (i / 30) * 3000;
    if (i % 2 == 0) {
      vexo::set_code(r.header, "300");
      r.header.kind = vexo::kKindText;
      r.points = {{x, y, 0}};
      vexo::put_text(r.points, "Rotulo " + std::to_string(i));
      vexo::Link l;
      l.table = 11;
      l.mslink = m * kFilasMapa + 1 + i / 2 * (kFilasMapa / kEtiquetasMapa);
      r.links.push_back(l);
    } else {
      vexo::set_code(r.header, "100");
      r.points = {{x, y, 0}, {x + 1000, y + 500, 0}, {x + 2000, y, 0}};
    }
    r.header.point_count = static_cast<uint16_t>(r.points.size());
    r.header.link_count = static_cast<uint8_t>(r.links.size());
    r.header.extents = vexo::point_extents(r.points);
    vexo::encode_record(r, bytes);
  }
  return std::string(bytes.begin(), bytes.end());
}

// The job of n maps in a folder of its own: the maps, their control files,
// the attribute database of n x 3,000 label rows (with an index on mslink
// or without), the model, seeds, terrain models and the BCN files.
struct TrabajoDeMapas {
  testsupport::TempDir dir;
  std::vector<std::string> dgn8, listas, bcn, semillas;
  std::vector<std::string> dgn8_tres;  // the three files a map, read from the job's seed
  std::string seed;
};

const TrabajoDeMapas& trabajo_de_mapas(int n, bool indice) {
  static std::map<std::pair<int, bool>, std::unique_ptr<TrabajoDeMapas>> hechos;
  auto& t = hechos[{n, indice}];
  if (t) return *t;
  t = std::make_unique<TrabajoDeMapas>();
  const testsupport::TempDir& dir = t->dir;
  const std::string modelo = dir.file("Modelo.mdb"), atributos = dir.file("Atributos.mdb");
  jet_fixtures::make_model_database(modelo);
  jet_fixtures::make_attribute_database(atributos);
  jet_fixtures::execute(modelo, {"DELETE FROM Catalogo",
                                 "INSERT INTO Catalogo (MSLINK, Nivel, Color, Estilo, Peso, Cell, Fuente, [Tamaño ancho], "
                                 "[Tamaño alto], Justificacion, [Color Relleno], [Tipo grafico], [Tabla Geographics]) "
                                 "VALUES (100, '1', '1', '0', '1', '', '1', 1, 1, '0', '', '4', 0), "
                                 "(300, '2', '3', '0', '1', '', '1', 2, 2, '1', '', '17', 11)"});
  std::vector<std::string> sql = {"ALTER TABLE Rotulos ADD COLUMN tmapa TEXT(50)",
                                  "ALTER TABLE Rotulos ADD COLUMN Longitud DOUBLE", "DELETE FROM Rotulos",
                                  "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
                                      std::to_string(n * kFilasMapa) +
                                      ") INSERT INTO Rotulos (mslink, Texto, tmapa) SELECT x, 'Calle ' || x, "
                                      "'Calle ' || x FROM c"};
  if (indice) sql.emplace_back("CREATE INDEX RotulosMslink ON Rotulos (mslink)");
  jet_fixtures::execute(atributos, sql);
  biblioteca(dir.file("cel.cel"));
  t->seed = testsupport::read_file("/usr/share/gdal/seed_3d.dgn");
  testsupport::write_file(dir.file("vacia.RSCs"), "");
  testsupport::write_file(dir.file("semilla.dgn"), t->seed);
  testsupport::write_file(dir.file("cabecera.txt"), "CABECERA BCN\r\nHOJA\r\n");
  testsupport::write_file(dir.file("Ulmeda.TAB"), "MSLINK\tNi\tCo\tEs\tPe\tCell\tFt\tAn\tAl\tJt\tCR\tTi\t3-D\tTabla\n"
                                                "100\t1\t1\t0\t1\t\t1\t1\t1\t0\t\t4\t\t0\n"
                                                "300\t2\t3\t0\t1\t\t1\t2\t2\t1\t\t17\t\t11\n");
  const std::string mdt = mdt_prueba::bytes(mdt_prueba::rejilla(2, 100000, 0, 0, [](int32_t, int32_t) { return 0; }));
  for (int m = 0; m < n; ++m) {
    const std::string nombre = dir.file("E5-1234-5-" + std::to_string(10 + m % 90) + "-" + std::to_string(m));
    testsupport::write_file(nombre + ".bin", mapa_del_trabajo(m));
    testsupport::write_file(nombre + ".mdt", mdt);
    testsupport::write_file(nombre + ".ctl", "VEXO 0 0 1000 1000 4 6\r\n\"" + nombre + ".bin\" \"" + atributos +
                                                 "\" \"" + modelo + "\"\r\n*\r\n");
    testsupport::write_file(nombre + ".bcn.ctl", nombre + ".bin\n" + atributos + "\n" + modelo + "\n" +
                                                     dir.file("cabecera.txt") + "\n" + dir.file("Ulmeda.TAB") + "\n");
    testsupport::write_file(nombre + ".tres.ctl", "VEXO 0 0 1000 1000 7 6\r\n\"" + nombre + ".bin\" \"" + atributos +
                                                      "\" \"" + modelo + "\" \"" + dir.file("semilla.dgn") + "\"\r\n*\r\n");
    t->dgn8.push_back(nombre + ".ctl");
    t->dgn8_tres.push_back(nombre + ".tres.ctl");
    t->listas.push_back(dir.file("vacia.RSCs"));
    t->bcn.push_back(nombre + ".bcn.ctl");
    t->semillas.push_back(nombre + ".dgn");
  }
  return *t;
}

std::vector<char*> punteros(std::vector<std::string>& textos) {
  std::vector<char*> r;
  for (std::string& t : textos) r.push_back(t.data());
  return r;
}

// Args: maps (x 2), index on mslink (0/1), one run (1) or a call a map (0).
// `traduce` gets the job's control files (`de_trabajo` picks them; and the
// resource lists) and says whether every map translated.
void mapas(benchmark::State& state, const std::function<bool(std::vector<char*>&, std::vector<char*>&, bool)>& traduce,
           std::vector<std::string> TrabajoDeMapas::*de_trabajo) {
  const int n = static_cast<int>(state.range(0)) * kMapasBase;
  const TrabajoDeMapas& t = trabajo_de_mapas(n, state.range(1) != 0);
  std::vector<std::string> controles = t.*de_trabajo, listas = t.listas;
  std::vector<char*> c = punteros(controles), l = punteros(listas);
  for (auto _ : state) {
    state.PauseTiming();
    for (const std::string& s : t.semillas) testsupport::write_file(s, t.seed);
    state.ResumeTiming();
    if (!traduce(c, l, state.range(2) != 0)) state.SkipWithError("a map did not translate");
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}

bool traduce_dgn8(std::vector<char*>& c, std::vector<char*>& l, bool una_vez) {
  const auto n = static_cast<int32_t>(c.size());
  if (una_vez) return runBINDGN8Mapas(n, c.data(), l.data(), nullptr, nullptr) == 0;
  for (int32_t m = 0; m < n; ++m) {
    if (runBINDGN8(c[m], l[m], nullptr) != 0) return false;
  }
  return true;
}

void BM_mapas_dgn8(benchmark::State& state) { mapas(state, traduce_dgn8, &TrabajoDeMapas::dgn8); }

void BM_mapas_dgn8_tres_ficheros(benchmark::State& state) { mapas(state, traduce_dgn8, &TrabajoDeMapas::dgn8_tres); }

void BM_mapas_bcn(benchmark::State& state) {
  mapas(
      state,
      [](std::vector<char*>& c, std::vector<char*>&, bool una_vez) {
        const auto n = static_cast<int32_t>(c.size());
        if (una_vez) return BinBCNMapas(n, c.data(), nullptr) == 0;
        for (int32_t m = 0; m < n; ++m) {
          if (BinBCN(c[m]) != 0) return false;
        }
        return true;
      },
      &TrabajoDeMapas::bcn);
}

BENCHMARK(BM_mapas_dgn8)
    ->ArgsProduct({{8, 32, 128}, {0, 1}, {0, 1}})
    ->ArgNames({"x", "indice", "una_vez"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_mapas_dgn8_tres_ficheros)
    ->ArgsProduct({{8, 32, 128}, {0, 1}, {1}})
    ->ArgNames({"x", "indice", "una_vez"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_mapas_bcn)
    ->ArgsProduct({{8, 32, 128}, {0, 1}, {0, 1}})
    ->ArgNames({"x", "indice", "una_vez"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
