// runBINDGN8 on a sheet of 50,000 entities (lines, closed lines, texts and
// cells; a fifth linked to an attribute table of 10,000 rows whose lengths
// are written back) with a 2,000-row catalogue, and on the sheet's terrain
// model of 80,000 triangles written as the triangle file.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

}  // namespace

BENCHMARK_MAIN();
