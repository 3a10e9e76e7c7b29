// Whole-file rewrite: write a temporary file beside the target, then rename()
// it over the target only when everything was written.
#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vfs/paths.h"

namespace vfs {

// Creates `path` (like O_CREAT | O_EXCL, with `mode` less umask) holding an
// exclusive lock (try_lock) from the moment it has its name (on a file
// system without locks, unlocked, said once in `notices` when given: a
// caller without them says it by its own means; a lock that fails is a
// failure). `contents`,
// when given, is written and synced before the file gets its name (an
// unnamed file linked in, else a scratch name beside it linked or renamed
// without replacing), so that the name never shows part of it; only where
// the file system allows neither is it created and then filled. The
// read/write descriptor, or -1 with errno (`*lock_failed` set when the
// lock failed, see try_lock). With `mark`, on a folder without a lock
// service, the file gets its owner mark (mark_owner, its path in `*mark`)
// before it has its name.
int create_locked(const std::string& path, unsigned mode, std::string_view contents = {},
                  bool* lock_failed = nullptr, std::string* mark = nullptr, Notices* notices = nullptr);

// True when the folder entry `entry` has the form of a temporary name of
// the target named `target_name` in the same folder: ".<name>.<12 letters>".
bool is_temp_name(std::string_view entry, std::string_view target_name);

class AtomicFile;
struct SetCommit;
SetCommit commit_set(std::span<AtomicFile* const> files, Notices& notices);

// From this many files on, sync_files syncs each file system once (syncfs)
// instead of each file: below it the files' own syncs cost less than
// flushing everything the file system holds.
inline constexpr std::size_t kFilesSyncedTogether = 8;

// Puts what was written to the files (open or parked, not yet synced) on
// the disk, so that each commit() after it has only its rename left: each
// file's own sync; from kFilesSyncedTogether files on, one sync of each
// file system they lie on (through a folder of it) first. A file that
// failed before, or whose sync fails, is failed (its commit refused, its
// temporary removed with it); false then. A file written to after it is
// synced again by its commit.
bool sync_files(std::span<AtomicFile* const> files);

// Gives each file its target's name, each whole by itself (no set: a kill
// between two renames leaves the first new and the second old): the files
// are synced together (sync_files), renamed one after another in their
// order (a parked file taken back for its rename, so that many files hold
// no descriptor each), and then each folder they went into is synced once,
// so that every new name survives a power loss once the call returns. For
// each file 0, or the errno of the step that failed it: before its rename
// its target is as it was and its temporary gone; at its folder's sync the
// new file is in but may not survive a power loss.
std::vector<int> commit_files(std::span<AtomicFile* const> files);

// Syncs the folder of `path`, so that a rename into it survives a power
// loss. True as well where the file system cannot sync a folder.
bool sync_folder_of(const std::string& path);

class AtomicFile {
 public:
  // Creates a temporary file in the target's folder: mode 0666 less umask
  // for a new file; for an existing one its mode and (where the process
  // may) its owner. The target name goes through resolve_for_create(), so
  // an existing case variant of it is the one replaced; a symlink's target
  // is the file replaced (the link stays). A target the caller may not
  // write, or one without any write permission, and anything that is no
  // regular file after links (a folder, a FIFO, a device) are refused
  // (ok() false) before anything is created.
  // Sets a killed run left in the folder are settled (recover_sets), then
  // temporaries of the same target left by a killed rewrite (no rewrite
  // holds their lock any more, whenever they were left; where the file
  // system has no lock service, those whose owner mark names no live run)
  // are removed. What that has for a log (a folder without locks, a set
  // left to the user) goes into the notices of `listed`, else into the
  // file's own (notices()), for its caller's log.
  // With `listed`, the target's folder is looked up in its listing (case
  // variants and stale temporaries as they were when it was listed), for a
  // caller that makes many rewrites in one folder.
  explicit AtomicFile(std::string_view target, FolderNames* listed = nullptr);
  ~AtomicFile();  // removes the temporary file unless commit() succeeded
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool ok() const { return fd_ >= 0; }
  // The read/write descriptor of the temporary file. A caller that takes it
  // may write through it: the file is synced again before its commit.
  int fd() {
    synced_ = false;
    return fd_;
  }
  // Tells that bytes were written through a descriptor taken before (a
  // stream of the caller's own): the file is synced again before its
  // commit.
  void written() { synced_ = false; }
  const std::string& temp_path() const { return temp_; }
  const std::string& target() const { return target_; }
  // Where its making said what it has for a log: the notices of its
  // listings, else its own.
  Notices& notices() { return *notices_; }

  // Writes all of data at the current position; false on a short write.
  // After a failed write commit() refuses.
  bool write(const void* data, std::size_t size);
  bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
  // fsync the temporary file, so that commit() has only the rename left
  // (a set of files is synced first, then renamed together). The
  // descriptor and its lock stay until the rename. False when a step or an
  // earlier write failed; a write after it makes it due again.
  bool sync();
  // commit_files of this file alone: sync() unless done (a parked file
  // taken back first), rename over the target, close, then sync the
  // target's folder, so that the new name survives a power loss. False
  // (errno set) when any step or an earlier write failed: the target
  // untouched when the rename was not made; after it, the new file is in
  // but may not survive a power loss.
  bool commit();
  // Closes the descriptor and keeps the temporary for resume(), so that a
  // caller holding many rewrites until a later commit holds no descriptor
  // for each. While parked the temporary holds no lock: a rewrite of the
  // same target started meanwhile removes it, and resume() then fails.
  bool park();
  // Opens the parked temporary again, locked, positioned at its end. False
  // (and commit() refused) when it is gone or is another file now.
  bool resume();

 private:
  friend SetCommit commit_set(std::span<AtomicFile* const> files, Notices& notices);
  friend bool sync_files(std::span<AtomicFile* const> files);
  friend bool sync_file_systems(std::span<AtomicFile* const> pending);
  friend std::vector<int> commit_files(std::span<AtomicFile* const> files);
  void discard();
  // Fails the file with `error`, the first cause kept for commit_files.
  void fail(int error);
  // Renames the synced file over its target (taken back first when parked),
  // `dir` its target's folder: 0, or the errno of the step that failed it
  // (its temporary then gone).
  int take_name(int dir);
  // Closes the file and forgets its temporary: it has its target's name, or
  // a set's journal now answers for it.
  void committed_after_rename();

  Notices own_notices_;
  Notices* notices_;
  std::string target_;
  std::string temp_;
  int fd_ = -1;
  bool parked_ = false;
  unsigned long long parked_dev_ = 0, parked_ino_ = 0;  // the parked temporary
  bool failed_ = false;
  int error_ = 0;  // the errno that failed it, when known
  bool synced_ = false;
  bool committed_ = false;
  std::string mark_;  // the temporary's owner mark, on a folder without locks
};

}  // namespace vfs
