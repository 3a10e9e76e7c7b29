// What the library has for the log of the run that called it, owned by
// that run (or, for a lone call, by the object the call made), never by
// the process: two runs at once each get their own.
#pragma once
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vfs {

struct Notices {
  // The lines for the run's log (each ends in '\n'), kept until it is open.
  std::vector<std::string> lines;
  // A line names files a recovery left to the user (see recover_sets):
  // the run's result says so.
  bool left_to_user = false;
  // The file systems (by device) already said to offer no locks.
  std::set<std::uint64_t> without_locks;

  // Adds a line of its own.
  void add(std::string line, bool leaves_files = false) {
    lines.push_back(std::move(line));
    left_to_user = left_to_user || leaves_files;
  }
  // Hands the lines over for a log (and forgets them, not what was said).
  std::vector<std::string> take() {
    left_to_user = false;
    return std::exchange(lines, {});
  }
};

// Writes the lines to `out` and forgets them: for a caller whose log is a
// stream (a tool whose log is the console passes stdout).
inline void put_lines(Notices& notices, std::FILE* out) {
  for (const std::string& line : notices.take()) std::fputs(line.c_str(), out);
  std::fflush(out);
}

// Adds to `notices` that the folder of `path` offers no locks, with the
// cause `error`: once a file system for the run that owns them, whichever
// of its files found out first.
void say_without_locks(std::string_view path, int error, Notices& notices);

}  // namespace vfs
