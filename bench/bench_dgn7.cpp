// DGN V7 design files of 100,000 elements (about 50 MB): DGNBIN importing
// one, OrdenarFicheroDGN regrouping it, beside two plain reads of the file
// and ogr2ogr converting it to a GeoPackage. And a file of 600,000 elements,
// every fifth of a class that is not imported: DGNBIN importing it beside the
// count of its log's "no importado" lines that the main window shows after
// the import.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dgn/dgn7.h"
#include "dgn7/codec.h"
#include "frm_document.h"
#include "test_support.h"

namespace {

constexpr int kElements = 100000;
constexpr int kVertices = 36;
constexpr int kElementosGrande = 600000;
constexpr int kRechazoGrande = 5;

// The design file: the 3-D seed, then line strings with a code and an
// attribute linkage, every tenth element a text, every hundredth a cell of
// two lines; with `rechazo`, every rechazo-th line string of class 1, which
// the import leaves out. Written once per run and size.
const std::string& design(int elementos = kElements, int rechazo = 0) {
  static testsupport::TempDir dir;
  static std::map<std::pair<int, int>, std::string> paths;
  auto [hecho, nuevo] = paths.try_emplace({elementos, rechazo});
  if (!nuevo) return hecho->second;
  hecho->second = [&] {
    std::string bytes = testsupport::read_file("/usr/share/gdal/seed_3d.dgn");
    auto add = [&](const std::vector<unsigned char>& e) { bytes.append(e.begin(), e.end()); };
    for (int i = 0; i < elementos; ++i) {
      dgn7::Symbology s;
      s.level = 1 + i % 63;
      if (rechazo > 0 && i % rechazo == 1) s.element_class = 1;
      if (i % 10 == 5) {
        dgn7::Text t;
        t.justification = 7;
        t.height_mult = 500000;
        t.quaternion = dgn7::quaternion_for(i % 360);
        t.origin = {i * 100, i * 50, 0};
        t.chars = "Texto " + std::to_string(i);
        auto e = dgn7::new_element(dgn7::kText, s, dgn7::text_data(t), {t.origin});
        dgn7::add_linkage(e, dgn7::app_linkage(2, 100 + i % 900));
        add(e);
      } else if (i % 100 == 50) {
        dgn7::Vertex o{i * 100, i * 50, 0};
        auto h = dgn7::new_element(dgn7::kCellHeader, s, dgn7::cell_data("ARBOL", o, o, o, 0), {o});
        s.complex = true;
        auto a = dgn7::new_element(dgn7::kLine, s, dgn7::line_data(o, {o.x + 10, o.y, 0}), {});
        dgn7::set_group_size(h, h.size() + 2 * a.size());
        add(h);
        add(a);
        add(a);
      } else {
        std::vector<dgn7::Vertex> v(kVertices);
        for (int k = 0; k < kVertices; ++k) v[k] = {i * 100 + k * 7, i * 50 - k * 3, 1000 + k};
        auto e = dgn7::new_element(i % 3 ? dgn7::kLineString : dgn7::kShape, s,
                                   dgn7::line_string_data(v), v);
        dgn7::add_linkage(e, dgn7::app_linkage(2, 100 + i % 900));
        dgn7::add_linkage(e, dgn7::app_linkage(12, i));
        add(e);
      }
    }
    bytes += "\xFF\xFF";
    std::string p = dir.file("hoja_" + std::to_string(elementos) + "_" + std::to_string(rechazo) + ".dgn");
    testsupport::write_file(p, bytes);
    return p;
  }();
  return hecho->second;
}

std::size_t read_whole(const std::string& path) {
  std::vector<char> buffer(128 * 1024);
  std::size_t total = 0;
  int fd = ::open(path.c_str(), O_RDONLY);
  for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
    total += static_cast<std::size_t>(n);
  ::close(fd);
  return total;
}

void BM_DosLecturas(benchmark::State& state) {
  const std::string& path = design();
  std::size_t total = 0;
  for (auto _ : state) {
    total = read_whole(path) + read_whole(path);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(total / 2));
}
BENCHMARK(BM_DosLecturas)->Unit(benchmark::kMillisecond);

void BM_DGNBIN(benchmark::State& state) {
  const std::string& path = design();
  for (auto _ : state) {
    std::string ruta = path;
    if (DGNBIN(ruta.data(), 0, 5, 1, 1) != 0) state.SkipWithError("DGNBIN failed");
  }
}
BENCHMARK(BM_DGNBIN)->Unit(benchmark::kMillisecond);

void BM_OrdenarFicheroDGN(benchmark::State& state) {
  const std::string& path = design();
  for (auto _ : state) {
    std::string ruta = path;
    if (OrdenarFicheroDGN(ruta.data()) != 0) state.SkipWithError("OrdenarFicheroDGN failed");
  }
}
BENCHMARK(BM_OrdenarFicheroDGN)->Unit(benchmark::kMillisecond);

// The large import, and then the count of the elements its log lists as
// not imported, as the main window takes it before showing the result.
void BM_DGNBINGrande(benchmark::State& state) {
  const std::string& path = design(kElementosGrande, kRechazoGrande);
  for (auto _ : state) {
    std::string ruta = path;
    if (DGNBIN(ruta.data(), 0, 5, 1, 1) != 0) state.SkipWithError("DGNBIN failed");
  }
}
BENCHMARK(BM_DGNBINGrande)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ContarNoImportados(benchmark::State& state) {
  const std::string& path = design(kElementosGrande, kRechazoGrande);
  std::string ruta = path;
  if (DGNBIN(ruta.data(), 0, 5, 1, 1) != 0) return state.SkipWithError("DGNBIN failed");
  const std::string log = path.substr(0, path.size() - 4) + ".inf";
  long long veces = 0;
  for (auto _ : state) {
    veces = ContarEnFichero(QString::fromStdString(log), " no importado: ");
    benchmark::DoNotOptimize(veces);
  }
  state.counters["no_importados"] = static_cast<double>(veces);
  state.counters["log_MB"] = static_cast<double>(testsupport::read_file(log).size()) / 1e6;
  if (veces != kElementosGrande / kRechazoGrande) state.SkipWithError("unexpected count");
}
BENCHMARK(BM_ContarNoImportados)->Unit(benchmark::kMillisecond);

// The peer: ogr2ogr converting the same file.
void BM_Ogr2ogr(benchmark::State& state) {
  const std::string& path = design();
  testsupport::TempDir out;
  for (auto _ : state) {
    auto r = testsupport::run_command(
        {"ogr2ogr", "-overwrite", "-f", "GPKG", out.file("hoja.gpkg"), path});
    if (r.status != 0) state.SkipWithError(("ogr2ogr failed: " + r.output).c_str());
  }
}
BENCHMARK(BM_Ogr2ogr)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
