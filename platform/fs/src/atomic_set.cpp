#include "vfs/atomic_set.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "vfs/paths.h"

namespace vfs {

void (*commit_set_step)(int step) = nullptr;

namespace {

constexpr std::string_view kMagic = "file set 1\n";
constexpr std::string_view kEnd = "end\n";
constexpr std::string_view kSuffix = ".set";

// One file of a set as its journal names it: absolute paths, so that any
// working folder reads it; `aside` empty when there was no old file; the
// new file by its device and inode.
struct Entry {
  std::string target, temp, aside;
  dev_t dev = 0;
  ino_t ino = 0;
};

std::string absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return {};
  return std::string(cwd) + "/" + path;
}

std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out.empty() ? "-" : out;
}

bool unhex(std::string_view text, std::string& out) {
  out.clear();
  if (text == "-") return true;
  if (text.size() % 2 != 0) return false;
  auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int h = digit(text[i]), l = digit(text[i + 1]);
    if (h < 0 || l < 0) return false;
    out += static_cast<char>(h * 16 + l);
  }
  return true;
}

std::string journal_text(const std::vector<Entry>& entries) {
  std::string text(kMagic);
  for (const Entry& e : entries) {
    text += hex(e.target) + ' ' + hex(e.temp) + ' ' + hex(e.aside) + ' ' + std::to_string(e.dev) + ' ' +
            std::to_string(e.ino) + '\n';
  }
  return text += kEnd;
}

// The entries of a journal; false for one not written whole (no rename
// was made before it was) or not a journal at all.
bool parse_journal(const std::string& text, std::vector<Entry>& entries) {
  if (text.compare(0, kMagic.size(), kMagic) != 0 || text.size() < kMagic.size() + kEnd.size() ||
      text.compare(text.size() - kEnd.size(), kEnd.size(), kEnd) != 0) {
    return false;
  }
  std::size_t p = kMagic.size();
  const std::size_t end = text.size() - kEnd.size();
  while (p < end) {
    const std::size_t eol = text.find('\n', p);
    if (eol == std::string::npos || eol > end) return false;
    char target[8192], temp[8192], aside[8192];
    unsigned long long dev = 0, ino = 0;
    const std::string line = text.substr(p, eol - p);
    if (line.size() >= sizeof target ||
        std::sscanf(line.c_str(), "%8191s %8191s %8191s %llu %llu", target, temp, aside, &dev, &ino) != 5) {
      return false;
    }
    Entry e;
    if (!unhex(target, e.target) || !unhex(temp, e.temp) || !unhex(aside, e.aside)) return false;
    e.dev = static_cast<dev_t>(dev);
    e.ino = static_cast<ino_t>(ino);
    entries.push_back(std::move(e));
    p = eol + 1;
  }
  return true;
}

bool is_new(const Entry& e) {
  struct stat st;
  return ::lstat(e.target.c_str(), &st) == 0 && st.st_dev == e.dev && st.st_ino == e.ino;
}

bool present(const std::string& path) {
  struct stat st;
  return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

void sync_folder(std::string_view path) {
  const std::string dir(directory_of(path));
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

void sync_folders(const std::vector<Entry>& entries) {
  std::vector<std::string> done;
  for (const Entry& e : entries) {
    const std::string dir(directory_of(e.target));
    bool seen = false;
    for (const std::string& d : done) seen = seen || d == dir;
    if (seen) continue;
    sync_folder(e.target);
    done.push_back(dir);
  }
}

void drop_asides(const std::vector<Entry>& entries) {
  for (const Entry& e : entries) {
    if (!e.aside.empty()) ::unlink(e.aside.c_str());
  }
}

// Puts the set of the journal back whole: the new files when every one is
// in, the old ones (or none, where there was none) otherwise. Each step can
// be made again, so a kill in here leaves a journal that still does it.
void settle(const std::vector<Entry>& entries) {
  bool all_new = true;
  for (const Entry& e : entries) all_new = all_new && is_new(e);
  for (const Entry& e : entries) {
    if (!all_new) {
      if (is_new(e) && !present(e.aside)) ::unlink(e.target.c_str());
      if (present(e.aside) && (is_new(e) || !present(e.target))) ::rename(e.aside.c_str(), e.target.c_str());
    }
    if (present(e.temp)) ::unlink(e.temp.c_str());
  }
  if (all_new) drop_asides(entries);
  sync_folders(entries);
}

// Settles the set of one journal found in a folder unless a live commit
// holds it; `wait` waits for such a commit to end first.
void recover_journal(const std::string& path, bool wait) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  std::string text;
  // Locked, still named (not removed by the commit or by another recovery
  // the moment before) and a regular file.
  if (::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      st.st_nlink > 0) {
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    std::vector<Entry> entries;
    const std::string_view head = std::string_view(text).substr(0, kMagic.size());
    if (n == 0 && parse_journal(text, entries)) {
      settle(entries);
      ::unlink(path.c_str());
    } else if (n == 0 && kMagic.substr(0, head.size()) == head && text.find(kEnd) == std::string::npos) {
      ::unlink(path.c_str());  // not written whole: left before any rename
    }
  }
  ::close(fd);
}

bool is_journal_name(std::string_view name) {
  return name.size() > kSuffix.size() + 1 && name[0] == '.' &&
         name.substr(name.size() - kSuffix.size()) == kSuffix;
}

// Writes the journal, whole and synced, under its name: the commit holds
// its lock until the journal is removed. -1 when it cannot be written.
int write_journal(const std::string& path, const std::string& text) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = create_locked(path, 0644);
    if (fd < 0) {
      if (errno != EEXIST) return -1;
      recover_journal(path, true);  // another commit of this set: after it
      continue;
    }
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (done == text.size() && ::fsync(fd) == 0) {
      sync_folder(path);
      return fd;
    }
    ::unlink(path.c_str());
    ::close(fd);
    return -1;
  }
  return -1;
}

void step(int& count) {
  ++count;
  if (commit_set_step != nullptr) commit_set_step(count);
}

}  // namespace

bool commit_set(std::span<AtomicFile* const> files) {
  if (files.empty()) return true;
  std::vector<Entry> entries;
  for (AtomicFile* f : files) {
    struct stat st;
    if (!f->sync() || ::fstat(f->fd_, &st) != 0) return false;
    Entry e;
    e.target = absolute(f->target_);
    e.temp = absolute(f->temp_);
    if (e.target.empty() || e.temp.empty()) return false;
    if (present(e.target)) e.aside = e.temp + ".old";
    e.dev = st.st_dev;
    e.ino = st.st_ino;
    entries.push_back(std::move(e));
  }
  const std::string journal =
      std::string(directory_of(entries.front().target)) + "." + std::string(file_name(entries.front().target)) +
      std::string(kSuffix);
  const int lock = write_journal(journal, journal_text(entries));
  if (lock < 0) return false;
  int count = 0;
  step(count);
  bool good = true;
  for (const Entry& e : entries) {
    if (!good || e.aside.empty()) continue;
    good = ::rename(e.target.c_str(), e.aside.c_str()) == 0;
    if (good) step(count);
  }
  for (const Entry& e : entries) {
    if (!good) break;
    good = ::rename(e.temp.c_str(), e.target.c_str()) == 0;
    if (good) step(count);
  }
  // Once every new file is in, the old ones go before the journal, which
  // would now complete the set: a kill leaves none behind.
  if (good) {
    sync_folders(entries);
    drop_asides(entries);
  } else {
    settle(entries);
  }
  ::unlink(journal.c_str());
  ::close(lock);
  if (!good) return false;
  step(count);
  for (AtomicFile* f : files) f->committed_after_rename();
  return true;
}

void recover_sets(std::string_view folder) {
  std::string dir(folder);
  if (!dir.empty() && !is_separator(dir.back())) dir += '/';
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return;
  std::vector<std::string> journals;
  while (const dirent* e = ::readdir(d)) {
    if (is_journal_name(e->d_name)) journals.push_back(dir + e->d_name);
  }
  ::closedir(d);
  for (const std::string& j : journals) recover_journal(j, false);
}

}  // namespace vfs
