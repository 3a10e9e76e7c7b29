// Loading a whole drawing file (100,000 records, 2 million points, about
// 29 MB) with CFicheroVexo::Abre, beside a plain read of the same bytes.
// PrimeraCarga times each in a fresh process, where every page the load
// touches is new: the first load of a program against a plain read into
// one fresh buffer of the file's size (counter x_lectura).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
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

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU seconds that one piece of work (`what`: "lectura" or "carga") takes
// on the drawing in a new process of this program (negative on failure).
double in_fresh_process(const char* what, const std::string& path) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::dup2(fds[1], STDOUT_FILENO);
    ::execl("/proc/self/exe", "bench_carga_vexo", "--hijo", what, path.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(fds[1]);
  char text[64] = {};
  double took = -1;
  if (pid > 0 && ::read(fds[0], text, sizeof text - 1) > 0) took = std::atof(text);
  ::close(fds[0]);
  int status = 0;
  if (pid > 0) ::waitpid(pid, &status, 0);
  return status == 0 ? took : -1;
}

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
  double read_total = 0;
  double load_total = 0;
  for (auto _ : state) {
    const double read = in_fresh_process("lectura", path);
    const double load = in_fresh_process("carga", path);
    if (read <= 0 || load <= 0) state.SkipWithError("drawing not loaded");
    read_total += read;
    load_total += load;
    state.SetIterationTime(load);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["lectura_ms"] = read_total / n * 1e3;
  state.counters["carga_ms"] = load_total / n * 1e3;
  state.counters["x_lectura"] = read_total > 0 ? load_total / read_total : 0;
}
BENCHMARK(BM_PrimeraCarga)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The work of a child started by in_fresh_process: prints its CPU seconds.
int child(const std::string& what, const std::string& path) {
  // Timed up to the end of the load: freeing the entities is not loading.
  CFicheroVexo f;
  const double start = cpu_seconds();
  const bool ok = what == "lectura" ? plain_read(path)
                                    : f.Abre(path) && !f.Danado() && f.entidades.size() == kRecords;
  const double took = cpu_seconds() - start;
  if (!ok) return 1;
  std::printf("%.9f\n", took);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--hijo") return child(argv[2], argv[3]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
