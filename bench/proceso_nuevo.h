// Timing a first call in a process of its own: the benchmark starts itself
// again with "--hijo" and the child's arguments; the child does the work,
// prints what it measured on its standard output and exits.
#pragma once
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// CPU seconds used by this process so far.
inline double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs this program again as "--hijo args..." and returns what it printed;
// empty when it failed.
inline std::string run_child(const std::vector<std::string>& args) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  std::vector<char*> argv{const_cast<char*>("bench"), const_cast<char*>("--hijo")};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::dup2(fds[1], STDOUT_FILENO);
    ::execv("/proc/self/exe", argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string out;
  char buffer[256];
  for (ssize_t n; pid > 0 && (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 1;
  if (pid > 0) ::waitpid(pid, &status, 0);
  return status == 0 ? out : std::string();
}

// Each iteration gets a pair of CPU times in seconds from `pair()`: the one
// timed (the iteration's manual time) and the one it is compared with. The
// counters give both in milliseconds per iteration and the ratio of their
// sums.
template <typename Pair>
void time_against(benchmark::State& state, Pair pair, const char* timed_name, const char* base_name,
                  const char* ratio_name) {
  double timed_total = 0;
  double base_total = 0;
  for (auto _ : state) {
    const auto [timed, base] = pair();
    if (timed <= 0 || base <= 0) state.SkipWithError("the child failed");
    timed_total += timed;
    base_total += base;
    state.SetIterationTime(timed > 0 ? timed : 0);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters[timed_name] = timed_total / n * 1e3;
  state.counters[base_name] = base_total / n * 1e3;
  state.counters[ratio_name] = base_total > 0 ? timed_total / base_total : 0;
}

// Growth with the data: one child a size, by default a quarter, a half and
// the whole (i = 0, 1, 2), each run as `args(i)` and printing
// "cpu_seconds peak_kb". The counters give ms_ and MB_ for each size's name
// (CPU time and peak resident memory) and growth_time and growth_memory from
// the first size to the last. Returns the peak KB of the last.
template <typename Args>
double growth_by_four(benchmark::State& state, Args args,
                      const std::array<std::string, 3>& names = {"q", "h", "1"}) {
  double cpu[3] = {0, 0, 0}, kb[3] = {0, 0, 0};
  for (auto _ : state) {
    double last = 0;
    for (int i = 0; i < 3; ++i) {
      double c = 0, k = 0;
      if (std::sscanf(run_child(args(i)).c_str(), "%lf %lf", &c, &k) != 2) state.SkipWithError("the child failed");
      cpu[i] += c;
      kb[i] = std::max(kb[i], k);
      last = c;
    }
    state.SetIterationTime(last);
  }
  const double n = static_cast<double>(state.iterations());
  for (int i = 0; i < 3; ++i) {
    state.counters["ms_" + names[i]] = cpu[i] / n * 1e3;
    state.counters["MB_" + names[i]] = kb[i] / 1024;
  }
  state.counters["growth_time"] = cpu[0] > 0 ? cpu[2] / cpu[0] : 0;
  state.counters["growth_memory"] = kb[0] > 0 ? kb[2] / kb[0] : 0;
  return kb[2];
}

// main of a benchmark program whose children run `child(args)`.
template <typename Child>
int main_with_child(int argc, char** argv, Child child) {
  if (argc >= 2 && std::string(argv[1]) == "--hijo") {
    return child(std::vector<std::string>(argv + 2, argv + argc));
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
