// Loading a whole drawing file (100,000 records, 2 million points, about
// 29 MB) with CFicheroVexo::Abre, beside a plain read of the same bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "vexo/codec.h"
#include "vexo/fichero_vexo.h"

namespace {

constexpr int kRecords = 100000;
constexpr int kPointsPerRecord = 20;

// The drawing, written once per run into a temporary folder.
const std::string& drawing() {
  static testsupport::TempDir dir;
  static const std::string path = [] {
    std::vector<unsigned char> bytes;
    bytes.reserve(std::size_t{kRecords} * (vexo::kHeaderSize + kPointsPerRecord * vexo::kPointSize + 12));
    for (int r = 0; r < kRecords; ++r) {
      vexo::Record rec;
      vexo::set_code(rec.header, std::to_string(100 + r % 900));
      for (int i = 0; i < kPointsPerRecord; ++i) {
        rec.points.push_back({r * 10 + i, r * 7 - i * 3, 1000 + i});
      }
      if (r % 10 == 0) {
        vexo::Link l;
        l.table = 3;
        l.mslink = r;
        rec.links.push_back(l);
      }
      rec.header.point_count = kPointsPerRecord;
      rec.header.link_count = static_cast<uint8_t>(rec.links.size());
      rec.header.extents = vexo::point_extents(rec.points);
      vexo::encode_record(rec, bytes);
    }
    std::string p = dir.file("hoja.bin");
    testsupport::write_file(p, std::string(bytes.begin(), bytes.end()));
    return p;
  }();
  return path;
}

void BM_LecturaCruda(benchmark::State& state) {
  const std::string& path = drawing();
  std::vector<char> buffer(128 * 1024);  // the block size of cat
  std::size_t total = 0;
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_RDONLY);
    total = 0;
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) total += static_cast<std::size_t>(n);
    ::close(fd);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(total));
}
BENCHMARK(BM_LecturaCruda)->Unit(benchmark::kMillisecond);

void BM_AbreFicheroVexo(benchmark::State& state) {
  const std::string& path = drawing();
  std::size_t entities = 0;
  CFicheroVexo f;
  for (auto _ : state) {
    if (!f.Abre(path) || f.Danado()) state.SkipWithError("drawing not loaded");
    entities = f.entidades.size();
    benchmark::DoNotOptimize(entities);
    state.PauseTiming();  // freeing the entities is not loading
    f.Cierra();
    state.ResumeTiming();
  }
  state.counters["entidades"] = static_cast<double>(entities);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(testsupport::read_file(path).size()));
}
BENCHMARK(BM_AbreFicheroVexo)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
