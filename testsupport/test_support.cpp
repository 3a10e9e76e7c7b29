/*
 * Runs programs, forked calls and threads for tests under time limits, and handles the files they
 * work on. A command's output is drained through a pipe until end of file or a deadline, and only
 * then is its child reaped; waiting first could leave a child blocked on a full pipe. The reads
 * and child waits fix their deadline on the steady clock at entry, so retries after a signal do
 * not extend it.
 */
#include "test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <latch>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Waits for `fd` to be readable until `until`; false when the time passed.
bool readable_before(int fd, Clock::time_point until) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    // Each poll lasts at most a second, which also keeps the value within int; the loop then works
    // out the time left again.
    const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    // A hang-up counts as readable too, so the caller's read gets to see end of file.
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return true;  // the read that follows reports it
  }
}

}  // namespace

// Polls with WNOHANG, doubling the pause from 100 microseconds up to 20 ms, so short children are
// noticed quickly. Empty means no child, a failed wait or a timeout. Zero and negative ids are
// refused because waitpid and kill would take them as process groups or any child.
std::optional<int> wait_child(int child, int options, unsigned seconds) {
  if (child <= 0) return std::nullopt;
  const auto until = Clock::now() + std::chrono::seconds(seconds);
  for (auto pause = std::chrono::microseconds(100);; pause = std::min(pause * 2, std::chrono::microseconds(20000))) {
    int status = 0;
    const pid_t r = ::waitpid(child, &status, options | WNOHANG);
    if (r == child) return status;
    if (r < 0 && errno != EINTR) return std::nullopt;
    if (Clock::now() >= until) break;
    std::this_thread::sleep_for(pause);
  }
  ::kill(child, SIGKILL);
  int status = 0;
  // After SIGKILL a blocking wait reaps the child, so no zombie stays; its status is dropped, as
  // the time limit was passed.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return std::nullopt;
}

bool is_stopped(int pid) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  // The state follows the name, which is in parentheses and may hold any.
  const std::size_t cierre = stat.rfind(')');
  // In "7 (a) b) T 1" the last parenthesis is the one before " T", so the state is two characters
  // on. A process that is gone reads as empty text and gives false.
  return cierre != std::string::npos && cierre + 2 < stat.size() && stat[cierre + 2] == 'T';
}

bool read_byte(int fd, unsigned seconds, char* byte) {
  const auto until = Clock::now() + std::chrono::seconds(seconds);
  char c;
  for (;;) {
    if (!readable_before(fd, until)) return false;
    const ssize_t n = ::read(fd, byte != nullptr ? byte : &c, 1);
    if (n == 1) return true;
    if (n == 0 || errno != EINTR) return false;
  }
}

// False only when the time runs out; `out` then keeps what had arrived. End of file needs every
// copy of the write end closed, including those a grandchild inherited.
bool read_to_end(int fd, std::string& out, unsigned seconds) {
  const auto until = Clock::now() + std::chrono::seconds(seconds);
  char buf[4096];
  for (;;) {
    if (!readable_before(fd, until)) return false;
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      return true;
    }
  }
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "velantra-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so path_ takes the string only afterwards.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

CommandResult run_command(const std::vector<std::string>& argv) {
  CommandResult result;
  if (argv.empty()) return result;
  int pipefd[2];
  if (pipe(pipefd) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipefd[0]);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held this write end, the read below would never reach end of file.
  close(pipefd[1]);
  if (rc != 0) {
    close(pipefd[0]);
    return result;
  }
  // A program that hangs is killed once the time is up: it failed.
  const bool ended = read_to_end(pipefd[0], result.output);
  close(pipefd[0]);
  if (!ended) ::kill(pid, SIGKILL);
  const std::optional<int> status = wait_child(pid);
  // A timeout or death by signal gives -1, which no exit status (0 to 255) can equal.
  result.status = ended && status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
  return result;
}

bool have_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::stringstream ss(path);
  std::string dir;
  while (std::getline(ss, dir, ':')) {
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

int run_in_child(const std::function<int()>& call, bool as_nobody, unsigned seconds) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(seconds);
    // The group goes first: once the user is no longer root, setgid would be refused.
    if (as_nobody && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(254);
    ::_exit(call() & 0xFF);
  }
  // The child's alarm ends a hang; the bound here covers a child that
  // blocks or handles it.
  const std::optional<int> status = wait_child(child, 0, seconds + 30);
  return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

std::map<std::string, std::string> read_folder(const std::string& dir) {
  std::map<std::string, std::string> r;
  for (const auto& f : std::filesystem::directory_iterator(dir)) {
    if (f.is_regular_file()) r[f.path().filename().string()] = read_file(f.path().string());
  }
  return r;
}

// Names differing or present on one side only, each followed by a space: {x:1, y:2} against {y:3,
// z:4} gives "x y z ". Equal maps give an empty string.
std::string differing_files(const std::map<std::string, std::string>& a,
                            const std::map<std::string, std::string>& b) {
  std::string nombres;
  for (const auto& [nombre, bytes] : a) {
    const auto otro = b.find(nombre);
    if (otro == b.end() || otro->second != bytes) nombres += nombre + " ";
  }
  for (const auto& [nombre, bytes] : b) {
    if (!a.contains(nombre)) nombres += nombre + " ";
  }
  return nombres;
}

void run_at_once(const std::vector<std::function<void()>>& calls, unsigned seconds) {
  std::latch salida(static_cast<std::ptrdiff_t>(calls.size()));
  std::mutex guarda;
  std::condition_variable acabado;
  std::size_t acabadas = 0;
  std::vector<std::thread> hilos;
  for (const auto& call : calls) {
    hilos.emplace_back([&] {
      // Holds each thread until all have arrived, so the calls start together.
      salida.arrive_and_wait();
      call();
      const std::lock_guard<std::mutex> l(guarda);
      ++acabadas;
      acabado.notify_all();
    });
  }
  {
    std::unique_lock<std::mutex> l(guarda);
    // A thread cannot be stopped from outside: a call that hangs ends the
    // test program, saying so, rather than leaving it to CTest's limit.
    if (!acabado.wait_for(l, std::chrono::seconds(seconds), [&] { return acabadas == calls.size(); })) {
      std::fprintf(stderr, "run_at_once: %zu of %zu calls did not end within %u s\n", calls.size() - acabadas,
                   calls.size(), seconds);
      std::fflush(stderr);
      std::_Exit(124);
    }
  }
  // Joining comes before the latch, mutex and condition variable go out of scope, since a thread
  // that has counted itself may still be notifying.
  for (std::thread& h : hilos) h.join();
}

}  // namespace testsupport
