#include "vfs/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string_view>
#include <vector>

#include "set_journal/codec.h"
#include "vfs/atomic_set.h"
#include "vfs/output_file.h"
#include "vfs/paths.h"

namespace vfs {
namespace {

// Starts writing the file's dirty pages back without waiting for them: only
// a hint, its own sync still follows.
void start_writeback(int fd) {
#ifdef SYNC_FILE_RANGE_WRITE
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  static_cast<void>(fd);
#endif
}

// A fresh name beside the target: "<dir>.<name>.<12 random letters>".
std::string temp_name_for(const std::string& target) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 rng{std::random_device{}()};
  std::string name(directory_of(target));
  name += '.';
  name += file_name(target);
  name += '.';
  for (std::size_t i = 0; i < set_journal::kTempLetters; ++i) name += kLetters[rng() % (sizeof kLetters - 1)];
  return name;
}

// True when the file is locked, or when the file system offers no locks
// (then *unlocked, and `*error` the cause); false when another open file
// holds a lock on it or the lock failed.
bool lock_unless_in_use(int fd, bool* unlocked = nullptr, int* error = nullptr) {
  const LockResult r = try_lock(fd);
  if (r == LockResult::unsupported && unlocked != nullptr) *unlocked = true;
  if (r == LockResult::unsupported && error != nullptr) *error = errno;
  return r == LockResult::held || r == LockResult::unsupported;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Removes the temporaries of the target that a killed rewrite left, once
// the sets a killed run left in the folder are settled (their journals name
// temporaries). Every rewrite holds a lock on its temporary for as long as
// it runs, and the system drops the lock of a killed process: one that can
// be locked has no rewrite behind it any more, whenever it was left. Where
// the file system has no lock service, a temporary carries its run's mark
// (mark_owner): one whose mark names a live run stays, one whose run is
// gone, or with no mark (of a version before), is removed, and `notices`
// say once that the folder offers no locks.
void remove_stale_temps(const std::string& target, FolderNames* listed, Notices& notices) {
  std::string dir(directory_of(target));
  const std::string_view name = file_name(target);
  std::vector<std::string> temps;
  bool journals = false;
  auto entry_of_folder = [&](std::string_view entry) {
    if (is_temp_name(entry, name)) temps.push_back(std::string(entry));
    journals = journals || set_journal::is_journal_name(entry);
  };
  if (listed != nullptr) {
    for (const std::string& entry : listed->names(dir)) entry_of_folder(entry);
  } else {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return;
    while (const dirent* e = ::readdir(d)) entry_of_folder(e->d_name);
    ::closedir(d);
  }
  // Any set a killed run left is settled before the target is rewritten,
  // whether or not a temporary of this target is left: a set settled after
  // the rewrite could put an old file back over it.
  if (journals) recover_sets(dir, notices);
  for (const std::string& entry : temps) {
    // A journal still left (a live commit's, or one that could not be
    // settled) may need it: maybe the only copy of a new file.
    if (journals && named_by_journal(dir, entry)) continue;
    const std::string path = dir + entry;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    bool unlocked = false;
    int error = 0;
    // Without locks, a temporary whose mark names a live run is that run's.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && lock_unless_in_use(fd, &unlocked, &error) &&
        !(unlocked && marked_by_live_run(dir, entry)) && ::unlink(path.c_str()) == 0 && unlocked) {
      say_without_locks(path, error, notices);
    }
    ::close(fd);
  }
}

// Locks a file this call just created under `path`, filled with `contents`
// and synced; false (errno set, and `*lock_failed` when the lock was the
// step that failed) when a step failed. A folder without locks is said
// once in `notices`, when given.
bool lock_and_fill(int fd, const std::string& path, std::string_view contents, bool* lock_failed, Notices* notices,
                   bool* unlocked = nullptr) {
  const LockResult r = try_lock(fd);
  if (unlocked != nullptr) *unlocked = r == LockResult::unsupported;
  if (r == LockResult::in_use) errno = EWOULDBLOCK;
  if (r == LockResult::unsupported && notices != nullptr) {
    const int error = errno;
    say_without_locks(path, error, *notices);
    errno = error;
  }
  if (r == LockResult::failed && lock_failed != nullptr) *lock_failed = true;
  return (r == LockResult::held || r == LockResult::unsupported) && write_all(fd, contents) &&
         (contents.empty() || ::fsync(fd) == 0);
}

// Removes the owner mark `*mark` names, if any, keeping errno.
void drop_mark(std::string* mark) {
  if (mark == nullptr || mark->empty()) return;
  const int e = errno;
  ::unlink(mark->c_str());
  mark->clear();
  errno = e;
}

// Closes a descriptor keeping errno.
int fail_closing(int fd, const char* remove = nullptr) {
  const int e = errno;
  if (remove != nullptr) ::unlink(remove);
  ::close(fd);
  errno = e;
  return -1;
}

}  // namespace

namespace {

int open_folder_of(const std::string& path) {
  const std::string folder(directory_of(path));
  return ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Syncs and closes the folder `dir`; errno kept.
bool sync_and_close_folder(int dir) {
  // A file system that cannot sync a folder keeps its names by itself.
  const bool good = ::fsync(dir) == 0 || errno == EINVAL || errno == EROFS;
  const int error = errno;
  ::close(dir);
  errno = error;
  return good;
}

}  // namespace

bool sync_folder_of(const std::string& path) {
  const int dir = open_folder_of(path);
  return dir >= 0 && sync_and_close_folder(dir);
}

bool is_temp_name(std::string_view entry, std::string_view target_name) {
  return set_journal::is_temp_name(entry, target_name);
}

int create_locked(const std::string& path, unsigned mode, std::string_view contents, bool* lock_failed,
                  std::string* mark, Notices* notices) {
  // An unnamed file is locked (and filled) before it gets its name, so that
  // no sweep ever sees it unlocked and no reader sees part of it; linkat()
  // fails on an existing name like O_EXCL.
  std::string dir(directory_of(path));
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (fd >= 0) {
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    bool unlocked = false;
    if (!lock_and_fill(fd, path, contents, lock_failed, notices, &unlocked)) return fail_closing(fd);
    // Marked before it has its name: no sweep sees it without its mark.
    if (mark != nullptr && unlocked) *mark = mark_owner(path);
    if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return fd;
    drop_mark(mark);
    fail_closing(fd);
    if (errno == EEXIST) return -1;
  }
  // Without unnamed files (some file systems, no /proc): contents go under
  // a scratch name, locked, which then gets the name without replacing
  // anything (a hard link, else renameat2 RENAME_NOREPLACE).
  if (!contents.empty()) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string scratch = temp_name_for(path);
      fd = ::open(scratch.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) return -1;
      if (!lock_and_fill(fd, path, contents, lock_failed, notices)) return fail_closing(fd, scratch.c_str());
      if (::link(scratch.c_str(), path.c_str()) == 0) {
        ::unlink(scratch.c_str());
        return fd;
      }
      if (errno == EEXIST) return fail_closing(fd, scratch.c_str());
      if (::renameat2(AT_FDCWD, scratch.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return fd;
      if (errno == EEXIST) return fail_closing(fd, scratch.c_str());
      const bool swept = errno == ENOENT;  // by a sweep before it was locked
      fail_closing(fd, scratch.c_str());
      if (!swept) break;
    }
  }
  // Last: created, then locked and filled at once. A writer stopped in
  // between leaves its contents cut short (see set_journal::unfinished).
  // Marked first, as nothing tells yet whether the folder has locks.
  if (mark != nullptr) *mark = mark_owner(path);
  fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return drop_mark(mark), -1;
  bool unlocked = false;
  if (!lock_and_fill(fd, path, contents, lock_failed, notices, &unlocked)) {
    drop_mark(mark);
    return fail_closing(fd, path.c_str());
  }
  if (!unlocked) drop_mark(mark);
  // Another run may have found it empty and unlocked, and removed it: the
  // name is then no longer this file's (EEXIST: the caller looks again).
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_nlink == 0) {
    drop_mark(mark);
    ::close(fd);
    errno = EEXIST;
    return -1;
  }
  return fd;
}

AtomicFile::AtomicFile(std::string_view target, FolderNames* listed)
    : notices_(listed != nullptr && listed->notices() != nullptr ? listed->notices() : &own_notices_),
      target_(resolve_for_create(link_target(target, listed), listed)) {
  struct stat st;
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  const bool replaces = exists && S_ISREG(st.st_mode);
  // Only a regular file is replaced: a folder never could be, and a FIFO or
  // a device (reached by name or through a link) is no output to turn into
  // a file. Refused before anything is written, so that a set of rewrites
  // fails before any is renamed.
  if (exists && !replaces) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return;
  }
  // A target the caller may not write is refused, as is a read-only one
  // (no write permission for anybody), whoever the caller is.
  if (replaces && (::access(target_.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0)) {
    errno = EACCES;
    return;
  }
  remove_stale_temps(target_, listed, *notices_);
  // Like mkstemp. A new file is created with mode 0666 so that the kernel
  // applies the umask (and any default ACL of the folder) itself; a
  // replacement starts private and then takes the target's mode and, where
  // the process may, its owner, so a private file stays private.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = temp_name_for(target_);
    int fd = create_locked(name, replaces ? 0600 : 0666, {}, nullptr, &mark_, notices_);
    if (fd >= 0) {
      fd_ = fd;
      temp_ = std::move(name);
      if (replaces) {
        if (::fchown(fd_, st.st_uid, st.st_gid) != 0) (void)::fchown(fd_, static_cast<uid_t>(-1), st.st_gid);
        (void)::fchmod(fd_, st.st_mode & 07777);
      }
      return;
    }
    if (errno != EEXIST) return;
  }
}

AtomicFile::~AtomicFile() {
  if (!committed_) discard();
}

void AtomicFile::discard() {
  drop_mark(&mark_);
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

void AtomicFile::fail(int error) {
  failed_ = true;
  if (error_ == 0) error_ = error;
}

bool AtomicFile::write(const void* data, std::size_t size) {
  if (fd_ < 0) {
    fail(EBADF);
    return false;
  }
  // What is written now is not on the disk yet: the commit syncs again.
  synced_ = false;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd_, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail(n < 0 ? errno : ENOSPC);
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool AtomicFile::sync() {
  if (fd_ < 0 || failed_ || committed_) return false;
  if (synced_) return true;
  if (::fsync(fd_) != 0) {
    const int error = errno;
    fail(error);
    discard();
    errno = error;
    return false;
  }
  synced_ = true;
  return true;
}

bool sync_file_systems(std::span<AtomicFile* const> pending);

bool sync_files(std::span<AtomicFile* const> files) {
  std::vector<AtomicFile*> pending;
  bool good = true;
  for (AtomicFile* f : files) {
    if (f->committed_ || f->synced_) continue;
    if (f->failed_ || (f->fd_ < 0 && !f->parked_)) {
      f->fail(EBADF);
      good = false;
      continue;
    }
    pending.push_back(f);
  }
  // From kFilesSyncedTogether files on, each file system is synced once
  // first (through the folder of its first file), which puts every file's
  // data on the disk together; each file's own sync after it finds little
  // left to write, and reports that file's write error to this run (one
  // that another process's syncfs would otherwise take for itself).
  if (pending.size() >= kFilesSyncedTogether) {
    if (!sync_file_systems(pending)) good = false;
  } else if (pending.size() > 1) {
    // The writing back of every open file starts first, so that their syncs
    // after find their data on its way and share the file system's commits.
    for (AtomicFile* f : pending)
      if (!f->parked_) start_writeback(f->fd_);
  }
  for (AtomicFile* f : pending) {
    if (f->failed_) continue;
    if (f->parked_ ? f->resume() && f->sync() && f->park() : f->sync()) continue;
    f->fail(errno);
    good = false;
  }
  return good;
}

// One sync of each file system the files lie on; a file whose file system
// failed to sync is failed. False then.
bool sync_file_systems(std::span<AtomicFile* const> pending) {
  bool good = true;
  struct FileSystem {
    unsigned long long dev;
    int error;  // of its sync; 0 when synced
  };
  std::vector<FileSystem> synced;
  for (AtomicFile* f : pending) {
    struct stat st;
    const unsigned long long dev =
        f->parked_ ? f->parked_dev_ : ::fstat(f->fd_, &st) == 0 ? static_cast<unsigned long long>(st.st_dev) : ~0ULL;
    auto it = std::find_if(synced.begin(), synced.end(), [&](const FileSystem& s) { return s.dev == dev; });
    if (it == synced.end()) {
      const std::string folder(directory_of(f->temp_));
      const int dir = dev == ~0ULL ? -1 : ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      synced.push_back({dev, dir >= 0 && ::syncfs(dir) == 0 ? 0 : dir >= 0 ? errno : EBADF});
      if (dir >= 0) ::close(dir);
      it = synced.end() - 1;
    }
    if (it->error != 0) {
      f->fail(it->error);
      good = false;
    }
  }
  return good;
}

bool AtomicFile::commit() {
  AtomicFile* self[] = {this};
  const int error = commit_files(self).front();
  errno = error;
  return error == 0;
}

int AtomicFile::take_name(int dir) {
  if (committed_) return EINVAL;
  if (failed_ || (parked_ && !resume()) || !sync()) {
    if (error_ == 0) fail(EBADF);
    discard();
    return error_;
  }
  // The descriptor, and with it the lock that keeps a sweep off the
  // temporary, is held until the temporary has the target's name.
  if (dir < 0 || std::rename(temp_.c_str(), target_.c_str()) != 0) {
    fail(dir < 0 ? EBADF : errno);
    discard();
    return error_;
  }
  committed_after_rename();
  return 0;
}

namespace {

// A folder files are renamed into, opened before the first of them.
struct FolderOfRenames {
  std::string path;
  int fd = -1;
  int error = 0;  // of its opening
  unsigned long long dev = 0, ino = 0;
};

// The index of the folder of `target` in `folders`, opened and added when
// it is new (two names of one folder give one entry).
std::size_t folder_for(std::vector<FolderOfRenames>& folders, const std::string& target) {
  const std::string path(directory_of(target));
  for (std::size_t k = 0; k < folders.size(); ++k)
    if (folders[k].path == path) return k;
  FolderOfRenames folder{path, open_folder_of(target), 0};
  struct stat st;
  if (folder.fd < 0 || ::fstat(folder.fd, &st) != 0) {
    folder.error = errno;
  } else {
    folder.dev = st.st_dev;
    folder.ino = st.st_ino;
    for (std::size_t k = 0; k < folders.size(); ++k) {
      if (folders[k].fd < 0 || folders[k].dev != folder.dev || folders[k].ino != folder.ino) continue;
      ::close(folder.fd);
      return k;
    }
  }
  folders.push_back(std::move(folder));
  return folders.size() - 1;
}

}  // namespace

// What a kill or a power loss after each step leaves (each file is renamed
// whole over its old one, so each target is its old file or its new one):
//
//  step                                kill after it               power loss after it
//  ----------------------------------  --------------------------  -----------------------------
//  the files written, synced (one      every target old; the       the same
//   sync of each file system from 8    temporaries are swept by
//   files on, then each file's own)    the next rewrite of each
//  folder opened (before its first     the same                    the same
//   rename into it)
//  file k renamed over its target      files 1..k new, the rest    each target old or new, whole
//                                       old (their temporaries     (a rename not yet on the disk
//                                       swept)                     may come back undone)
//  every file renamed                  every target new            the same as above
//  each folder synced                  every target new            every target in that folder new
//
// A caller hands its results over (a map's status, its report) only after
// the call returns: every new name is on the disk by then.
std::vector<int> commit_files(std::span<AtomicFile* const> files) {
  std::vector<int> errors(files.size(), 0);
  // A file that fails here keeps its cause for its rename below.
  sync_files(files);
  std::vector<FolderOfRenames> folders;
  constexpr std::size_t kNone = ~std::size_t{0};
  std::vector<std::size_t> into(files.size(), kNone);
  for (std::size_t i = 0; i < files.size(); ++i) {
    AtomicFile& f = *files[i];
    // The folder is opened first, so that nothing can fail between the
    // rename and its sync but the sync itself.
    const std::size_t k = f.committed_ || f.failed_ ? kNone : folder_for(folders, f.target_);
    if (k != kNone && folders[k].fd < 0) {
      f.fail(folders[k].error);
      f.discard();
    }
    errors[i] = f.take_name(k == kNone ? -1 : folders[k].fd);
    if (errors[i] == 0) into[i] = k;
  }
  // A power loss before a folder is on the disk can bring back the old
  // files renamed into it, or none: the new ones are written only once
  // their names are synced.
  for (std::size_t k = 0; k < folders.size(); ++k) {
    if (folders[k].fd < 0 || sync_and_close_folder(folders[k].fd)) continue;
    const int error = errno;
    for (std::size_t i = 0; i < files.size(); ++i)
      if (into[i] == k) errors[i] = error;
  }
  return errors;
}

bool AtomicFile::park() {
  struct stat st;
  if (fd_ < 0 || failed_ || ::fstat(fd_, &st) != 0) return false;
  parked_dev_ = st.st_dev;
  parked_ino_ = st.st_ino;
  ::close(fd_);
  fd_ = -1;
  parked_ = true;
  drop_mark(&mark_);  // parked, it holds nothing (see park)
  return true;
}

bool AtomicFile::resume() {
  if (!parked_) return fd_ >= 0;
  parked_ = false;
  const int fd = ::open(temp_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_dev != parked_dev_ || st.st_ino != parked_ino_ ||
      !lock_unless_in_use(fd) || ::lseek(fd, 0, SEEK_END) < 0) {
    const int error = fd < 0 ? errno : ESTALE;
    if (fd >= 0) ::close(fd);
    // Another rewrite removed it: the name is no longer ours to remove.
    temp_.clear();
    fail(error);
    return false;
  }
  fd_ = fd;
  return true;
}

void AtomicFile::committed_after_rename() {
  drop_mark(&mark_);
  committed_ = true;
  temp_.clear();
  ::close(fd_);  // after fsync nothing is left to fail
  fd_ = -1;
}

}  // namespace vfs
