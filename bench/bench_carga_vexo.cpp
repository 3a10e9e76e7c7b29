// Loading a whole drawing file (100,000 records, 2 million points, about
// 29 MB) with CFicheroVexo::Abre, beside a plain read of the same bytes.
// PrimeraCarga times each in a fresh process, where every page the load
// touches is new: the first load of a program against a plain read into
// one fresh buffer of the file's size (counter x_lectura).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "proceso_nuevo.h"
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
    if (!f.Abre(path)) state.SkipWithError("drawing not loaded");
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

bool plain_read(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  struct stat st{};
  if (fd < 0 || ::fstat(fd, &st) != 0) return false;
  const auto size = static_cast<std::size_t>(st.st_size);
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[size]);
  std::size_t got = 0;
  for (ssize_t n; got < size && (n = ::read(fd, buffer.get() + got, size - got)) > 0;) {
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  benchmark::DoNotOptimize(buffer.get());
  return got == size;
}

void BM_PrimeraCarga(benchmark::State& state) {
  const std::string& path = drawing();
  bench::time_against(
      state,
      [&] {
        return std::pair(std::atof(bench::run_child({"carga", path}).c_str()),
                         std::atof(bench::run_child({"lectura", path}).c_str()));
      },
      "carga_ms", "lectura_ms", "x_lectura");
}
BENCHMARK(BM_PrimeraCarga)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// A child: the CPU seconds of a plain read or of a first load, printed.
int child(const std::vector<std::string>& args) {
  if (args.size() != 2) return 1;
  const std::string& path = args[1];
  // Timed up to the end of the load: freeing the entities is not loading.
  CFicheroVexo f;
  const double start = bench::cpu_seconds();
  const bool ok = args[0] == "lectura" ? plain_read(path)
                                       : f.Abre(path) && f.entidades.size() == kRecords;
  const double took = bench::cpu_seconds() - start;
  if (!ok) return 1;
  std::printf("%.9f\n", took);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return bench::main_with_child(argc, argv, child); }
