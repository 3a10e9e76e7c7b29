#include "vfs/atomic_set.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "set_journal/codec.h"
#include "vfs/paths.h"

namespace vfs {

void (*commit_set_step)(int step) = nullptr;
void (*settle_set_step)(int step) = nullptr;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kAside = ".old";
constexpr std::size_t kLargestJournal = 1 << 16;
// How long a commit waits for another one of the same set before it gives
// in_use: a commit takes a few renames, one stopped or stuck is refused.
constexpr auto kInUseWait = std::chrono::seconds(1);

using set_journal::Entry;

// The name the old file of `e` is kept under until the set is in.
std::string aside_name(const Entry& e) { return e.temp + std::string(kAside); }

std::string journal_name(const std::vector<Entry>& entries) { return set_journal::journal_name(entries.front().target); }

void settle_step(int& count) {
  ++count;
  if (settle_set_step != nullptr) settle_set_step(count);
}

bool present(int dir, const std::string& name) {
  struct stat st;
  return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Removes a name of the folder; true when it is gone.
bool remove_name(int dir, const std::string& name) {
  return ::unlinkat(dir, name.c_str(), 0) == 0 || errno == ENOENT;
}

// Gives the old file its aside name as well: a hard link, or a synced copy
// where the file system has none. The target keeps its name throughout.
bool keep_aside(int dir, const Entry& e) {
  const std::string aside = aside_name(e);
  if (::linkat(dir, e.target.c_str(), dir, aside.c_str(), 0) == 0) return true;
  if (errno == EEXIST) return false;  // not a name this set made: left alone
  const int from = ::openat(dir, e.target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  if (from < 0 || ::fstat(from, &st) != 0) {
    if (from >= 0) ::close(from);
    return false;
  }
  const int to = ::openat(dir, aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool good = to >= 0;
  char buffer[65536];
  ssize_t n = 0;
  while (good && (n = ::read(from, buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    good = n > 0 && ::write(to, buffer, static_cast<std::size_t>(n)) == n;
  }
  good = good && ::fchmod(to, st.st_mode & 07777) == 0 && ::fsync(to) == 0;
  ::close(from);
  if (to >= 0) ::close(to);
  if (!good && to >= 0) ::unlinkat(dir, aside.c_str(), 0);
  return good;
}

// Puts the set of a journal back whole from the names in its folder alone.
// A temporary is renamed over its target in one step, so while any is left
// the set was not all renamed in: each target is put back as it was (its
// old file from the aside name, or removed when it had none and was
// renamed in), and only then do the temporaries go. With none left, every
// new file is in and the asides go. No step undoes an earlier one and each
// can be made again, so a kill in here leaves a journal that still does
// it. False (and the temporaries kept) when a target could not be put back.
bool settle(int dir, const std::vector<Entry>& entries, int& count) {
  bool all_in = true;
  for (const Entry& e : entries) all_in = all_in && !present(dir, e.temp);
  bool good = true;
  if (!all_in) {
    for (const Entry& e : entries) {
      const std::string aside = aside_name(e);
      if (e.old && present(dir, aside)) {
        // A target still holding the old file is another name of it: the
        // rename then does nothing, and the aside name goes.
        good = ::renameat(dir, aside.c_str(), dir, e.target.c_str()) == 0 && remove_name(dir, aside) && good;
      } else if (!e.old && !present(dir, e.temp)) {
        good = remove_name(dir, e.target) && good;
      }
      settle_step(count);
    }
    if (!good) return false;
    (void)::fsync(dir);
    for (const Entry& e : entries) {
      good = remove_name(dir, e.temp) && good;
      settle_step(count);
    }
  } else {
    for (const Entry& e : entries) {
      good = (!e.old || remove_name(dir, aside_name(e))) && good;
      settle_step(count);
    }
  }
  (void)::fsync(dir);
  return good;
}

std::string journal_path(std::string_view folder, const std::string& name) {
  std::string path(folder);
  if (!path.empty() && !is_separator(path.back())) path += '/';
  return path + name;
}

enum class Found { gone, in_use, foreign, settled, unsettled };

// Settles the set of the journal `name` in the folder unless a live commit
// holds it (waited for until `until`). Anything that is no whole, valid
// journal of a set is left as it is.
Found recover_journal(int dir, std::string_view folder, const std::string& name, Clock::time_point until) {
  const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? Found::gone : Found::foreign;
  struct stat st;
  bool unlocked = false;
  for (;;) {
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(kLargestJournal)) {
      ::close(fd);
      return Found::foreign;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    if (errno != EWOULDBLOCK) {
      unlocked = true;  // no locks on this file system
      break;
    }
    if (Clock::now() >= until) {
      ::close(fd);
      return Found::in_use;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Removed by its commit (or another recovery) the moment before.
  if (::fstat(fd, &st) != 0 || st.st_nlink == 0) {
    ::close(fd);
    return Found::gone;
  }
  std::string text;
  char buffer[4096];
  ssize_t n;
  while (text.size() <= kLargestJournal && (n = ::read(fd, buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  std::vector<Entry> entries;
  Found found = Found::foreign;
  if (set_journal::decode(text, name, entries)) {
    if (unlocked) {
      std::printf("AVISO: No se puede bloquear el diario %s; se recupera sin bloqueo\n",
                  journal_path(folder, name).c_str());
      std::fflush(stdout);
    }
    int count = 0;
    found = settle(dir, entries, count) && remove_name(dir, name) ? Found::settled : Found::unsettled;
    (void)::fsync(dir);
    settle_step(count);
  }
  ::close(fd);
  return found;
}

// Writes the journal whole, synced and locked under its name; the commit
// holds the descriptor (its lock) until the journal is removed. A journal a
// killed run left is settled first; one a live commit holds gives in_use.
SetStatus write_journal(int dir, std::string_view folder, const std::vector<Entry>& entries, int& lock) {
  const std::string name = journal_name(entries), path = journal_path(folder, name);
  const Clock::time_point until = Clock::now() + kInUseWait;
  for (int attempt = 0; attempt < 100; ++attempt) {
    lock = create_locked(path, 0644, set_journal::encode(entries));
    if (lock >= 0) {
      (void)::fsync(dir);
      return SetStatus::committed;
    }
    if (errno != EEXIST) return SetStatus::failed;
    switch (recover_journal(dir, folder, name, until)) {
      case Found::gone:
      case Found::settled: continue;
      case Found::in_use: return SetStatus::in_use;
      case Found::foreign:
      case Found::unsettled: return SetStatus::failed;
    }
  }
  return SetStatus::failed;
}

bool same_folder(std::string_view a, std::string_view b) {
  if (a == b) return true;
  struct stat sa, sb;
  const std::string da(a.empty() ? "." : a), db(b.empty() ? "." : b);
  return ::stat(da.c_str(), &sa) == 0 && ::stat(db.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

void step(int& count) {
  ++count;
  if (commit_set_step != nullptr) commit_set_step(count);
}

}  // namespace

SetCommit commit_set(std::span<AtomicFile* const> files) {
  SetCommit result;
  if (files.empty()) {
    result.status = SetStatus::committed;
    return result;
  }
  const std::string folder(directory_of(files.front()->target()));
  std::vector<Entry> entries;
  for (AtomicFile* f : files) {
    if (!f->sync()) return result;
    if (!same_folder(directory_of(f->target()), folder)) {
      errno = EXDEV;
      return result;
    }
    Entry e;
    e.target = std::string(file_name(f->target()));
    e.temp = std::string(file_name(f->temp_path()));
    struct stat st;
    e.old = ::lstat(f->target().c_str(), &st) == 0;
    entries.push_back(std::move(e));
  }
  result.journal = journal_path(folder, journal_name(entries));
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return result;
  int lock = -1;
  result.status = write_journal(dir, folder, entries, lock);
  if (lock < 0) {
    ::close(dir);
    return result;
  }
  int count = 0;
  step(count);
  bool good = true;
  for (const Entry& e : entries) {
    if (!good || !e.old) continue;
    good = keep_aside(dir, e);
    if (good) step(count);
  }
  (void)::fsync(dir);
  for (const Entry& e : entries) {
    if (!good) break;
    good = ::renameat(dir, e.temp.c_str(), dir, e.target.c_str()) == 0;
    if (good) step(count);
  }
  // Once every new file is in, the asides go before the journal, which
  // would now complete the set: a kill leaves none behind.
  bool settled = true;
  if (good) {
    (void)::fsync(dir);
    for (const Entry& e : entries) {
      if (!e.old) continue;
      settled = remove_name(dir, aside_name(e)) && settled;
      step(count);
    }
  } else {
    int settling = 0;
    settled = settle(dir, entries, settling);
  }
  if (settled) {
    ::unlinkat(dir, journal_name(entries).c_str(), 0);
    (void)::fsync(dir);
    step(count);
  }
  ::close(lock);
  ::close(dir);
  // The files are committed, or, when the set could not be put back, left
  // to the journal with their temporaries for the next recovery.
  if (good || !settled) {
    for (AtomicFile* f : files) f->committed_after_rename();
  }
  result.status = good ? SetStatus::committed : SetStatus::failed;
  return result;
}

std::string commit_failure_line(const SetCommit& commit) {
  return (commit.status == SetStatus::in_use ? "ERROR: El juego del diario " + commit.journal + " esta en uso\n"
                                             : "ERROR: No se pudo confirmar el juego del diario " + commit.journal +
                                                   "\n");
}

void recover_sets(std::string_view folder) {
  const std::string dir_path = folder.empty() ? std::string(".") : std::string(folder);
  const int dir = ::open(dir_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  std::vector<std::string> journals;
  if (DIR* d = ::opendir(dir_path.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      if (set_journal::is_journal_name(e->d_name)) journals.push_back(e->d_name);
    }
    ::closedir(d);
  }
  for (const std::string& j : journals) recover_journal(dir, folder, j, Clock::now());
  ::close(dir);
}

}  // namespace vfs
