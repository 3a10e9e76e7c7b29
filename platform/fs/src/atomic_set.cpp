#include "vfs/atomic_set.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "set_journal/codec.h"
#include "set_owner.h"
#include "vfs/file_identity.h"
#include "vfs/paths.h"

namespace vfs {

void (*commit_set_step)(int step) = nullptr;
void (*settle_set_step)(int step) = nullptr;

// What a kill after each write of a commit leaves, and how the next run
// (recover_sets, or the next commit of the set) settles it. "Temporaries
// left" decides: while any is, the set is put back; with none, it is in.
//
//  write                              left by a kill          next run
//  ---------------------------------  ----------------------  --------------------------------
//  journal under a scratch name       ".<journal>.<letters>"  removed when no live run locks it
//  journal given its name             journal, all temps      asides (none yet) and temps go
//  (no unnamed files, no links, no    a journal cut short     the next commit of the set removes
//   renameat2: created, then filled)                          it when no live run locks it
//  journal removed again (the old     temps, no journal       temps swept by the next rewrite of
//   flags changed under its lock)                             each target (no run locks them)
//  aside copied under its copy name   a partial copy          removed; targets untouched
//  copy synced, given the aside name  a whole aside           removed; target still the old one
//  aside as a hard link               a second name of old    removed; target still the old one
//  rename of temp over a target       the new file in         back from its aside (or removed
//                                     (its temp gone)         when it had none), only while it
//                                                             is the file the set renamed in
//  every temp renamed in              no temp left            asides go: the new set stays
//  asides removed                     some asides             the rest go
//  journal removed                    nothing                 nothing
//
// The folder is synced after the asides, after the renames and when the set
// was put back, not after the journal's removal: a power loss once the call
// returns can bring back what a kill after any step from the last rename on
// leaves (the journal, some asides, no temporary), which the next run
// settles by removing those names of the set's own alone, never a target.
//
// A settling step is made again by the next run when killed: the put-back
// targets are old files now (no longer the set's), asides go only after
// every target is back, temporaries last.
//
// While the set is put back, a target whose temporary is gone is removed
// or replaced by its aside only when it is provably the file the set
// renamed in (settle_entry):
//
//  the target found                      recovery does           why
//  ------------------------------------  ----------------------  ------------------------------
//  missing, its aside there              aside renamed back      nothing there to lose
//  the recorded device, inode, birth     aside renamed over it,  it is the set's new file,
//   time, size and modification time      or (no old file) it     unchanged since
//                                         is removed
//  another device or inode (a file       left as it is, the old  may be the user's: a copy of the
//   made since, a folder copied with      file kept (its aside    folder keeps no identity, so a
//   cp -a, cp -r or rsync, or moved to    name without the dot),  copy of the set's file cannot be
//   another file system)                  a line for the run's    told from a file of the user's
//                                         log names both and the
//                                         way out
//  the same inode, another birth time    the same                a new file took the freed inode
//  the same file, written since          the same                the user's changes stand
//  the same inode, no birth time to      the same                an inode reused cannot be told
//   tell (file system keeps none; a                               from the set's file
//   journal of a version before)
//  not a regular file                    the same                not the set's
//
// A commit that fails settles its own set while it still holds its new
// files open: their inodes cannot have been reused, so device and inode
// tell. Journals of the versions before (no birth or modification time;
// version 2 no identity at all; version 1 absolute paths, the old file
// renamed aside, settled in the folder they are found in) are settled by
// the same rules: a target missing with its aside present is put back,
// every other target that was renamed in is left with its aside kept.
// Where the set is put back whole, or every new file is in, nothing is
// left behind; after a conflict the folder holds the target as found and
// the old file under its aside name without the leading dot (a name no
// journal gives, so no later recovery removes it) until the user settles
// it. A kill right after that rename leaves the journal, which the next
// run settles alike (that target then has no aside to put back).
//
// "A live run locks it": the one lock rule (try_lock). Where the folder
// has a lock service, the journal's flock, which the system drops with a
// killed process. Where it has none (flock fails with ENOLCK, ENOTSUP,
// EOPNOTSUPP or ENOSYS: a share without a lock manager, FAT through FUSE),
// the journal's own exclusive creation is the lock, and the journal records
// its owner (host, boot id, process id and start time): a journal whose
// owner runs on this host's boot, or runs on another host (which cannot be
// told from here), is in use, refused naming it, its owner and the way
// out; one whose owner is gone from this host (its process ended, its id
// taken by a later process, a boot before) is settled as in the table, by
// one recovery at a time: the one whose claim on the set (claim_set) is
// the only live one. A kill while it settles leaves its claim, of a gone
// process now, which the next recovery removes before it settles the set
// again from where it was left (a kill after the journal went, before the
// claim did, leaves the claim alone: recover_sets removes it). There a
// rewrite's temporary, which records nothing, carries an owner mark (an
// empty file named as a claim of its run on it, made before the
// temporary has its name, removed once it is in or dropped): a sweep
// keeps a temporary whose mark names a live run; a kill leaves a mark of a
// gone run, removed with its temporary by the next sweep, or by
// recover_sets. A
// journal that records no owner (of a version before, or cut short before
// its owner line) is settled when whole and refused when cut short, as
// nothing tells who holds it. Why: a lock service that is simply absent is
// a property of the folder, so every writer (drawings, task files, sets)
// works there unlocked alike, said once; a lock service that fails (any
// other error) may still hold another run's lock, so the work stops,
// naming the cause.
//
// A power loss after each step: the journal is synced whole, and its
// folder, before any aside or rename; the asides are synced (a copy before
// it takes the aside name) and the folder synced before the first rename;
// after the last rename the folder is synced before any aside goes, and
// again after the journal goes. So the disk holds one of the rows above,
// never a rename without the journal that answers for it. A copied aside
// takes the old file's mode where the folder keeps modes; where it keeps
// none (fchmod fails) the copy is made all the same.

namespace {

using Clock = std::chrono::steady_clock;
using set_journal::aside_name;
using set_journal::Entry;
using set_journal::Journal;
using vfs::FileStamp;
using vfs::Sameness;

constexpr std::size_t kLargestJournal = 1 << 16;
// How long a commit waits for another one of the same set before it gives
// in_use: a commit takes a few renames, one stopped or stuck is refused.
constexpr auto kInUseWait = std::chrono::seconds(1);

// The name an aside is copied under until it is whole and synced.
std::string copy_name(const Entry& e) { return aside_name(e) + ".copy"; }

std::string journal_name(const Journal& j) { return set_journal::journal_name(j.entries.front().target); }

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

// What the journal records of a new file: enough to tell it later from any
// other file that takes its name (see the table above).
void record_new_file(Entry& e, const FileStamp& st) {
  e.known = e.sized = e.timed = true;
  e.file = {st.identity.device, st.identity.inode};
  e.size = static_cast<std::uint64_t>(st.size);
  e.modified = {st.modified.seconds, st.modified.nanoseconds};
  e.born = st.identity.born;
  e.birth = {st.identity.birth.seconds, st.identity.birth.nanoseconds};
}

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Copies the old file to `to` (a new name) and syncs it; false (the copy
// removed, errno the step's) on any failure. The copy takes the old file's
// mode where the folder keeps modes: one without (FAT through FUSE, where
// fchmod fails) gives every file the same, and the aside is the set's own
// file, never the user's.
bool copy_synced(int dir, const std::string& from_name, const std::string& to_name) {
  const int from = ::openat(dir, from_name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  if (from < 0 || ::fstat(from, &st) != 0) {
    if (from >= 0) ::close(from);
    return false;
  }
  const int to = ::openat(dir, to_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool good = to >= 0;
  char buffer[65536];
  ssize_t n = 0;
  while (good && (n = ::read(from, buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    good = n > 0 && write_all(to, buffer, static_cast<std::size_t>(n));
  }
  if (good) (void)::fchmod(to, st.st_mode & 07777);
  good = good && ::fsync(to) == 0;
  const int error = errno;
  ::close(from);
  if (to >= 0) ::close(to);
  if (!good && to >= 0) ::unlinkat(dir, to_name.c_str(), 0);
  errno = error;
  return good;
}

// Gives the old file its aside name as well: a hard link, or, where the
// file system has none, a copy made under its copy name, synced, and only
// then given the aside name, so that an aside is always whole. The target
// keeps its name throughout.
bool keep_aside(int dir, const Entry& e) {
  const std::string aside = aside_name(e);
  if (::linkat(dir, e.target.c_str(), dir, aside.c_str(), 0) == 0) return true;
  if (errno == EEXIST) return false;  // not a name this set made: left alone
  const std::string copy = copy_name(e);
  if (!copy_synced(dir, e.target, copy)) return false;
  if (::renameat(dir, copy.c_str(), dir, aside.c_str()) == 0) return true;
  const int error = errno;
  ::unlinkat(dir, copy.c_str(), 0);
  errno = error;
  return false;
}

std::string journal_path(std::string_view folder, const std::string& name) {
  std::string path(folder);
  if (!path.empty() && !is_separator(path.back())) path += '/';
  return path + name;
}

// Whether the target of `e` is the new file the set renamed in, as the
// journal recorded it (see the table above). `held`: this process still
// holds the new files open, so their inodes cannot have been reused.
vfs::Sameness set_file(int dir, const Entry& e, bool held) {
  const FileStamp now = stamp_at(dir, e.target);
  if (!now.known || !now.regular) return Sameness::other;
  if (!e.known) return Sameness::unknown;  // version 2 recorded nothing
  FileStamp was = now;
  was.identity = {e.file.dev, e.file.ino, e.born, {e.birth.seconds, e.birth.nanoseconds}};
  if (e.sized) was.size = static_cast<std::int64_t>(e.size);
  if (e.timed) was.modified = {e.modified.seconds, e.modified.nanoseconds};
  const Sameness s = same_stamp(was, now);
  return s == Sameness::unknown && held ? Sameness::same : s;
}

// The name the old file of a target left as found is kept under: its aside
// name without the leading dot, which no journal gives, so that no later
// recovery takes it for an aside of its own.
std::string kept_name(const Entry& e) { return aside_name(e).substr(1); }

// The line of a target left as found while its set was put back, its old
// file (if any) under `kept`, into the run's `notices`.
void report_conflict(std::string_view folder, const Journal& j, const Entry& e, Sameness s, const std::string& kept,
                     Notices& notices) {
  const std::string target = journal_path(folder, e.target);
  std::string way_out = e.old ? "el fichero anterior queda en " + journal_path(folder, kept) + ": si " + e.target +
                                    " no es suyo, renombre ese fichero a " + e.target
                              : "el juego no tenia un fichero anterior con ese nombre: si no es suyo, borrelo";
  notices.add("AVISO: Al devolver el juego del diario " + journal_path(folder, journal_name(j)) +
                  " a su estado anterior no se toca " + target + " (" + why_not_same(s) + "); " + way_out + "\n",
              true);
}

// Puts the target of `e` back as it was before the set, when that touches
// nothing but the set's own files; else leaves it, its old file kept under
// kept_name. True when the old file could not be given that name and stays
// under its aside name. `good` turns false when a put-back failed.
bool settle_entry(int dir, std::string_view folder, const Journal& j, const Entry& e, bool held, bool& good,
                  Notices& notices) {
  const std::string aside = aside_name(e);
  const bool renamed_in = !present(dir, e.temp);
  const bool has_target = present(dir, e.target);
  if (e.old && present(dir, aside)) {
    if (has_target && !renamed_in) return false;  // still the old file
    const Sameness s = has_target ? set_file(dir, e, held) : Sameness::same;
    if (s != Sameness::same) {
      const bool moved = ::renameat(dir, aside.c_str(), dir, kept_name(e).c_str()) == 0;
      report_conflict(folder, j, e, s, moved ? kept_name(e) : aside, notices);
      return !moved;
    }
    good = ::renameat(dir, aside.c_str(), dir, e.target.c_str()) == 0 && good;
  } else if (!e.old && renamed_in && has_target) {
    const Sameness s = set_file(dir, e, held);
    if (s == Sameness::same) {
      good = remove_name(dir, e.target) && good;
    } else {
      report_conflict(folder, j, e, s, {}, notices);
    }
  }
  return false;
}

// Puts the set of a journal back whole from the names in its folder (see
// the table above). False (and the temporaries kept) when a target could
// not be put back.
bool settle(int dir, std::string_view folder, const Journal& j, int& count, bool held, Notices& notices) {
  bool all_in = true;
  for (const Entry& e : j.entries) all_in = all_in && !present(dir, e.temp);
  bool good = true;
  std::vector<bool> kept(j.entries.size(), false);
  if (!all_in) {
    for (std::size_t i = 0; i < j.entries.size(); ++i) {
      kept[i] = settle_entry(dir, folder, j, j.entries[i], held, good, notices);
      settle_step(count);
    }
    if (!good) return false;
    (void)::fsync(dir);
  }
  for (std::size_t i = 0; i < j.entries.size(); ++i) {
    const Entry& e = j.entries[i];
    if (!kept[i]) good = remove_name(dir, aside_name(e)) && good;
    good = remove_name(dir, copy_name(e)) && good;
    settle_step(count);
  }
  if (!all_in) {
    (void)::fsync(dir);
    for (const Entry& e : j.entries) {
      good = remove_name(dir, e.temp) && good;
      settle_step(count);
    }
  }
  (void)::fsync(dir);
  return good;
}

enum class Found { gone, in_use, foreign, previous, unfinished, lock_failed, settled, unsettled };

struct Recovery {
  Found found = Found::foreign;
  int error = 0;  // of a failed lock
  // in_use: the journal's owner, when it records one.
  bool owned = false;
  set_journal::Owner owner;
  OwnerState state = OwnerState::alive;
};

Recovery result(Found found, int error = 0) {
  Recovery r;
  r.found = found;
  r.error = error;
  return r;
}

std::string read_whole(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  // From its start whatever was read of it before.
  while (text.size() <= kLargestJournal &&
         (n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()))) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// On a folder without locks the journal's exclusive creation is the set's
// lock: it is held while the owner the journal records runs (or runs on
// another host, where it cannot be told). A journal with no owner (of a
// version before, or cut short before its owner line) holds nothing by
// itself; `r` gets the owner when there is one.
bool held_by_owner(int fd, Recovery& r) {
  r.owned = set_journal::owner_of(read_whole(fd), r.owner);
  if (!r.owned) return false;
  r.state = state_of(r.owner);
  return r.state != OwnerState::gone;
}

int open_folder(std::string_view folder) {
  const std::string path = folder.empty() ? std::string(".") : std::string(folder);
  return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Every entry of the folder but "." and "..".
std::vector<std::string> entries_of(int dir) {
  std::vector<std::string> names;
  const int again = ::dup(dir);
  DIR* d = again >= 0 ? ::fdopendir(again) : nullptr;
  if (d == nullptr) {
    if (again >= 0) ::close(again);
    return names;
  }
  // The copy shares its position with `dir`, which an earlier listing left
  // at the end.
  ::rewinddir(d);
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(d);
  return names;
}

enum class Claimed { held, in_use, gone };

// On a folder without locks, two recoveries may both find a journal's
// owner gone: only the one that claims the set settles it. This process's
// claim (an empty file named after it and the journal, created exclusively)
// is made first, then every claim on the journal is looked at: a gone
// process's is removed, any other (a live process's, or one of another
// host) means another recovery settles the set, and this claim is taken
// back. Of two claims made at once neither sees itself alone: both are
// taken back and made again a random moment later. Held only while the
// journal's name still gives the file `fd` read. In use: `r` names the
// claimer. A claim that cannot be created (a folder nothing can be settled
// in) leaves the recovery unclaimed, as before claims.
Claimed claim_set(int dir, const std::string& name, int fd, LockClaim& claim, Recovery& r) {
  thread_local std::mt19937 rng{std::random_device{}()};
  const set_journal::Claim self = set_journal::claim_of(this_process());
  const std::string mine = set_journal::claim_name(name, self);
  set_journal::Claim other;
  for (int round = 0; round < 40; ++round) {
    const int made = ::openat(dir, mine.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (made < 0 && errno != EEXIST) return Claimed::held;
    if (made >= 0) ::close(made);
    // EEXIST: another thread of this process claims the set.
    bool alone = made >= 0;
    for (const std::string& entry : entries_of(dir)) {
      std::string of;
      set_journal::Claim c;
      if (!set_journal::claim_in_name(entry, of, c) || of != name || (made >= 0 && entry == mine)) continue;
      if (entry != mine && state_of(c) == OwnerState::gone) {
        ::unlinkat(dir, entry.c_str(), 0);
      } else {
        alone = false;
        other = c;
      }
    }
    if (alone) {
      claim.dir = dir;
      claim.name = mine;
      struct stat now, read;
      const bool same = ::fstatat(dir, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &read) == 0 &&
                        now.st_dev == read.st_dev && now.st_ino == read.st_ino;
      return same ? Claimed::held : Claimed::gone;
    }
    if (made >= 0) ::unlinkat(dir, mine.c_str(), 0);
    std::this_thread::sleep_for(std::chrono::microseconds(500 + rng() % 4000));
    // Settled by the other meanwhile.
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_nlink == 0) return Claimed::gone;
  }
  r.owned = true;
  r.owner = {other.host, {}, other.pid, other.start};
  r.state = state_of(other);
  return Claimed::in_use;
}

}  // namespace

LockClaim::~LockClaim() {
  if (!name.empty()) ::unlinkat(dir, name.c_str(), 0);
  if (own_dir && dir >= 0) ::close(dir);
}

std::string owner_record() { return set_journal::owner_record(this_process()); }

LockFileOwner take_over_lock_file(const std::string& path, int fd, LockClaim& claim, std::string& who) {
  const std::string folder(directory_of(path));
  claim.dir = open_folder(folder);
  claim.own_dir = claim.dir >= 0;
  if (claim.dir < 0) return LockFileOwner::taken;  // nothing can tell: as before claims
  Recovery r;
  if (!held_by_owner(fd, r)) {
    const Claimed c = claim_set(claim.dir, std::string(file_name(path)), fd, claim, r);
    if (c == Claimed::gone) return LockFileOwner::gone;
    // A run that took the file over before this claim wrote its own
    // record into it while it held its claim.
    if (c == Claimed::held && !held_by_owner(fd, r)) return LockFileOwner::taken;
    if (c == Claimed::held) {
      ::unlinkat(claim.dir, claim.name.c_str(), 0);
      claim.name.clear();
    }
  }
  who = owner_words(r.owner, r.state);
  return LockFileOwner::in_use;
}

std::string mark_owner(const std::string& path) {
  const std::string mark = std::string(directory_of(path)) +
                           set_journal::claim_name(file_name(path), set_journal::claim_of(this_process()));
  const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return {};
  ::close(fd);
  return mark;
}

bool marked_by_live_run(std::string_view folder, std::string_view entry) {
  const int dir = open_folder(folder);
  if (dir < 0) return false;
  bool live = false;
  for (const std::string& name : entries_of(dir)) {
    std::string of;
    set_journal::Claim c;
    if (!set_journal::claim_in_name(name, of, c) || of != entry) continue;
    if (state_of(c) == OwnerState::gone) {
      ::unlinkat(dir, name.c_str(), 0);
    } else {
      live = true;
    }
  }
  ::close(dir);
  return live;
}

namespace {

// Settles the set of the journal `name` in the folder unless a live commit
// holds it (waited for until `until`). Anything that is no whole, valid
// journal of a set is left as it is; but a journal its writer did not
// finish, which nothing was done under, is removed for the commit of its
// own set (`own`) when no live run can hold it.
Recovery recover_journal(int dir, std::string_view folder, const std::string& name, Clock::time_point until,
                         bool own, Notices& notices) {
  const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return result(errno == ENOENT ? Found::gone : Found::foreign);
  struct stat st;
  LockResult lock;
  Recovery r;
  LockClaim claim;
  for (;;) {
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(kLargestJournal)) {
      ::close(fd);
      return result(Found::foreign);
    }
    // Removed by its commit (or another recovery) while this one waited.
    if (st.st_nlink == 0) {
      ::close(fd);
      return result(Found::gone);
    }
    lock = try_lock(fd);
    if (lock == LockResult::failed) {
      const int e = errno;
      ::close(fd);
      return result(Found::lock_failed, e);
    }
    if (lock == LockResult::unsupported) {
      say_without_locks(journal_path(folder, name), errno, notices);
      if (!held_by_owner(fd, r)) {
        const Claimed c = claim_set(dir, name, fd, claim, r);
        if (c == Claimed::held) break;
        if (c == Claimed::gone) {
          ::close(fd);
          return result(Found::gone);
        }
      }
    } else if (lock != LockResult::in_use) {
      break;
    }
    if (Clock::now() >= until) {
      if (lock == LockResult::in_use) held_by_owner(fd, r);
      ::close(fd);
      r.found = Found::in_use;
      return r;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Removed by its commit (or another recovery) the moment before.
  if (::fstat(fd, &st) != 0 || st.st_nlink == 0) {
    ::close(fd);
    return result(Found::gone);
  }
  const std::string text = read_whole(fd);
  Journal journal;
  if (set_journal::decode(text, name, journal)) {
    int count = 0;
    r.found = settle(dir, folder, journal, count, false, notices) && remove_name(dir, name) ? Found::settled
                                                                                         : Found::unsettled;
    (void)::fsync(dir);
    settle_step(count);
  } else if (set_journal::unfinished(text)) {
    // Its writer syncs it whole before any aside or rename: cut short, it
    // was left before any target was touched.
    // Without locks only its owner, gone, tells that no live run holds it.
    r.found = !own                                          ? Found::foreign
              : lock == LockResult::unsupported && !r.owned ? Found::unfinished
              : remove_name(dir, name)                      ? Found::gone
                                                            : Found::unsettled;
    (void)::fsync(dir);
  } else if (set_journal::version_of(text) != 0) {
    r.found = Found::previous;
  }
  ::close(fd);
  return r;
}

// The words of a failed commit after its journal's name: the cause and
// the way out.
std::string cause_of(const Recovery& r) {
  switch (r.found) {
    case Found::foreign:
      return "el fichero no es un diario de juego de este programa (sera de otro programa, o esta danado); si "
             "ningun programa lo usa, borrelo y repita";
    case Found::previous:
      return "es un diario de otra version que no se puede leer entero (sus nombres no son de esta carpeta); "
             "compruebe los ficheros del juego, borrelo y repita";
    case Found::unfinished:
      return "esta a medio escribir y la carpeta no ofrece bloqueos; si ningun otro proceso escribe en ella, "
             "borrelo y repita";
    case Found::lock_failed:
      return std::string("no se pudo bloquear (") + std::strerror(r.error) +
             "); la carpeta ofrece bloqueos pero fallan: repita cuando respondan";
    case Found::unsettled:
      return "el juego que dejo una ejecucion interrumpida no se pudo devolver a su estado; compruebe los "
             "permisos de la carpeta y repita";
    default: return {};
  }
}

// The words of a step of a commit that failed with `error`: what, on which
// name, and the system's cause.
std::string failed_step(const char* what, const std::string& name, int error) {
  return std::string("no se pudo ") + what + " " + name + " (" + std::strerror(error) + ")";
}

// Writes the journal whole, synced and locked under its name; the commit
// holds the descriptor (its lock) until the journal is removed. A journal a
// killed run left is settled first; one a live commit holds gives in_use.
SetStatus write_journal(int dir, std::string_view folder, const Journal& journal, int& lock, std::string& why,
                        Notices& notices) {
  const std::string name = journal_name(journal), path = journal_path(folder, name);
  const Clock::time_point until = Clock::now() + kInUseWait;
  for (int attempt = 0; attempt < 100; ++attempt) {
    bool lock_failed = false;
    lock = create_locked(path, 0644, set_journal::encode(journal), &lock_failed, nullptr, &notices);
    if (lock >= 0) {
      (void)::fsync(dir);
      return SetStatus::committed;
    }
    if (errno != EEXIST) {
      why = lock_failed ? cause_of(result(Found::lock_failed, errno))
                        : std::string("no se pudo crear (") + std::strerror(errno) + ")";
      return SetStatus::failed;
    }
    const Recovery r = recover_journal(dir, folder, name, until, true, notices);
    switch (r.found) {
      case Found::gone:
      case Found::settled: continue;
      case Found::in_use:
        if (r.owned && r.state != OwnerState::gone) why = owner_words(r.owner, r.state);
        return SetStatus::in_use;
      default: why = cause_of(r); return SetStatus::failed;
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

// Sets each entry's "old file exists" flag; true when one changed.
bool take_old_flags(int dir, Journal& j) {
  bool changed = false;
  for (Entry& e : j.entries) {
    const bool old = present(dir, e.target);
    changed = changed || old != e.old;
    e.old = old;
  }
  return changed;
}

// Writes the set's journal holding its lock. The "old file exists" flags
// are taken again under the lock: a commit of the set that another run
// ended while this one waited changes them, and the journal (nothing done
// under it yet) is then removed and written again.
SetStatus lock_set(int dir, std::string_view folder, Journal& j, int& lock, std::string& why, Notices& notices) {
  take_old_flags(dir, j);
  for (int attempt = 0; attempt < 10; ++attempt) {
    const SetStatus status = write_journal(dir, folder, j, lock, why, notices);
    if (lock < 0) return status;
    if (!take_old_flags(dir, j)) return status;
    ::unlinkat(dir, journal_name(j).c_str(), 0);
    ::close(lock);
    lock = -1;
  }
  return SetStatus::failed;
}

}  // namespace

SetCommit commit_set(std::span<AtomicFile* const> files, Notices& notices) {
  SetCommit result;
  if (files.empty()) {
    result.status = SetStatus::committed;
    return result;
  }
  const std::string folder(directory_of(files.front()->target()));
  result.journal = journal_path(folder, set_journal::journal_name(file_name(files.front()->target())));
  Journal journal;
  for (AtomicFile* f : files) {
    const FileStamp st = f->sync() ? stamp_of(f->fd_) : FileStamp{};
    if (!st.known) {
      result.why = failed_step("escribir el fichero", f->target(), errno);
      return result;
    }
    if (!same_folder(directory_of(f->target()), folder)) {
      errno = EXDEV;
      result.why = failed_step("poner en la carpeta del juego el fichero", f->target(), errno);
      return result;
    }
    Entry e;
    e.target = std::string(file_name(f->target()));
    e.temp = std::string(file_name(f->temp_path()));
    record_new_file(e, st);
    journal.entries.push_back(std::move(e));
  }
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    result.why = failed_step("abrir la carpeta", folder.empty() ? "." : folder, errno);
    return result;
  }
  journal.owned = true;
  journal.owner = this_process();
  int lock = -1;
  result.status = lock_set(dir, folder, journal, lock, result.why, notices);
  if (lock < 0) {
    ::close(dir);
    return result;
  }
  int count = 0;
  step(count);
  bool good = true;
  for (const Entry& e : journal.entries) {
    if (!good || !e.old) continue;
    good = keep_aside(dir, e);
    if (good) step(count);
    if (!good) result.why = failed_step("guardar aparte el fichero", e.target, errno);
  }
  (void)::fsync(dir);
  for (const Entry& e : journal.entries) {
    if (!good) break;
    good = ::renameat(dir, e.temp.c_str(), dir, e.target.c_str()) == 0;
    if (good) step(count);
    if (!good) result.why = failed_step("dar su nombre al fichero", e.target, errno);
  }
  // Once every new file is in, the asides go before the journal, which
  // would now complete the set: a kill leaves none behind.
  bool settled = true;
  if (good) {
    (void)::fsync(dir);
    for (const Entry& e : journal.entries) {
      if (!e.old) continue;
      settled = remove_name(dir, aside_name(e)) && settled;
      step(count);
    }
  } else {
    int settling = 0;
    settled = settle(dir, folder, journal, settling, true, notices);
  }
  // The folder is not synced again: a power loss that brings the journal
  // back (and the asides removed before it) finds no temporary left, and
  // the next run's recovery removes only those names (see the table above).
  if (settled) {
    ::unlinkat(dir, journal_name(journal).c_str(), 0);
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
  if (commit.status == SetStatus::in_use) {
    return "ERROR: El juego del diario " + commit.journal + " esta en uso" +
           (commit.why.empty() ? std::string() : ": " + commit.why) + "\n";
  }
  return "ERROR: No se pudo confirmar el juego del diario " + commit.journal +
         (commit.why.empty() ? std::string() : ": " + commit.why) + "\n";
}

namespace {

// The journals in the folder by name, the scratch names their writers
// left (".<journal>.<letters>"), and the claims of gone recoveries.
void list_journals(int dir, std::vector<std::string>& journals, std::vector<std::string>* scratch,
                   std::vector<std::string>* gone_claims = nullptr) {
  for (const std::string& entry : entries_of(dir)) {
    const std::string_view name = entry;
    if (set_journal::is_journal_name(name)) journals.push_back(entry);
    const std::size_t tail = set_journal::kTempLetters + 1;
    if (scratch != nullptr && name.size() > tail + 1 &&
        set_journal::is_journal_name(name.substr(1, name.size() - 1 - tail)) &&
        set_journal::is_temp_name(name, name.substr(1, name.size() - 1 - tail))) {
      scratch->push_back(entry);
    }
    std::string journal;
    set_journal::Claim claim;
    if (gone_claims != nullptr && set_journal::claim_in_name(name, journal, claim) &&
        state_of(claim) == OwnerState::gone) {
      gone_claims->push_back(entry);
    }
  }
}

}  // namespace

void recover_sets(std::string_view folder, Notices& notices) {
  const int dir = open_folder(folder);
  if (dir < 0) return;
  std::vector<std::string> journals, scratch, gone_claims;
  list_journals(dir, journals, &scratch, &gone_claims);
  for (const std::string& j : journals) recover_journal(dir, folder, j, Clock::now(), false, notices);
  // A recovery killed after it removed its journal left its claim.
  for (const std::string& c : gone_claims) ::unlinkat(dir, c.c_str(), 0);
  // A journal's writer holds the lock of its scratch name until it has the
  // journal's name: one that can be locked was left by a killed run.
  for (const std::string& s : scratch) {
    const int fd = ::openat(dir, s.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    const LockResult lock = try_lock(fd);
    if (lock == LockResult::held || lock == LockResult::unsupported) ::unlinkat(dir, s.c_str(), 0);
    ::close(fd);
  }
  ::close(dir);
}

bool named_by_journal(std::string_view folder, std::string_view entry) {
  const int dir = open_folder(folder);
  if (dir < 0) return false;
  std::vector<std::string> journals;
  list_journals(dir, journals, nullptr);
  bool named = false;
  for (const std::string& name : journals) {
    const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    const std::string text = read_whole(fd);
    ::close(fd);
    Journal j;
    if (set_journal::decode(text, name, j)) {
      for (const Entry& e : j.entries) named = named || e.temp == entry;
    } else if (!set_journal::unfinished(text)) {
      // One that does not read (not one cut short, under which nothing
      // was done) still names its first target.
      named = named || set_journal::is_temp_name(entry, std::string_view(name).substr(1, name.size() - 5));
    }
  }
  ::close(dir);
  return named;
}

}  // namespace vfs
