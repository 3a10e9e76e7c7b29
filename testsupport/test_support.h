// Small helpers shared by the test programs.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Defined under the address sanitizer, whose allocator and costs are not the
// plain build's.
#if defined(__SANITIZE_ADDRESS__)
#define CON_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CON_ASAN 1
#endif
#endif

namespace testsupport {

// A fresh folder under the system temporary folder, removed with everything
// in it when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string file(std::string_view name) const;

 private:
  std::string path_;
};

std::string read_file(const std::string& path);  // whole file as bytes; empty when missing
void write_file(const std::string& path, std::string_view bytes);

struct CommandResult {
  int status = -1;      // exit status, -1 when it did not run
  std::string output;   // standard output and standard error
};
// Runs argv[0] with the arguments, without a shell.
CommandResult run_command(const std::vector<std::string>& argv);
// True when the program is on PATH.
bool have_program(const std::string& name);

// How long a test waits for a child process, or for a byte from one,
// before it takes it for hung: far beyond any call's time on a loaded
// machine, well within CTest's limit of a test.
inline constexpr unsigned kWaitSeconds = 120;

// Waits at most `seconds` for the child to end (with WUNTRACED in
// `options`: or to stop); one that has not by then is killed and reaped.
// Its wait status, or none when it did not come in time.
std::optional<int> wait_child(int child, int options = 0, unsigned seconds = kWaitSeconds);

// True while the process is stopped (SIGSTOP), read from its /proc state
// without waiting for it: a test that holds a child stopped checks that it
// still is once it has looked at what the child holds.
bool is_stopped(int pid);

// Reads one byte from `fd` (into `*byte` when given) within `seconds`;
// false when none came (the writer closed it, or the time passed).
bool read_byte(int fd, unsigned seconds = kWaitSeconds, char* byte = nullptr);

// Appends what `fd` gives to `out` until its writers close it, for at most
// `seconds`; false when the time passed first.
bool read_to_end(int fd, std::string& out, unsigned seconds = kWaitSeconds);

// Runs `call` in a child process (as the user "nobody" when `as_nobody` and
// the tests run as root, since root may write any file) and returns the low
// byte of its result; -1 when it did not end within `seconds` (a hang) or
// ended abnormally.
int run_in_child(const std::function<int()>& call, bool as_nobody = false, unsigned seconds = 10);

// Every regular file of a folder (not its subfolders): name -> bytes.
std::map<std::string, std::string> read_folder(const std::string& dir);

// The names of the files whose bytes differ between two read_folder
// results (or that only one holds), for a failure's message.
std::string differing_files(const std::map<std::string, std::string>& a,
                            const std::map<std::string, std::string>& b);

// Runs the calls at once, each on a thread of its own, all released
// together; returns when every one has ended. One that has not ended
// within `seconds` ends the test program (status 124), saying so.
void run_at_once(const std::vector<std::function<void()>>& calls, unsigned seconds = kWaitSeconds);

}  // namespace testsupport
