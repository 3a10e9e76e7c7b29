// Several whole-file rewrites of one folder that take their targets' names
// together, through a journal kept in that folder: a kill at any moment
// leaves the old files or the new ones, or a journal from which
// recover_sets() puts one of them back. No target name is ever missing
// while a set is committed or recovered.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vfs/atomic_file.h"

namespace vfs {

enum class SetStatus {
  committed,  // every target holds its new file
  failed,     // a step failed: every target is as it was, nothing committed
  in_use,     // another live commit holds the set's journal (after a short wait)
};

struct SetCommit {
  SetStatus status = SetStatus::failed;
  std::string journal;  // the set's journal, to name in a log
  std::string why;      // failed: the cause and the way out; in_use: the owner
};

// Syncs every file, then gives them their targets' names, which must all
// lie in one folder (else failed, errno EXDEV). The steps: a journal naming
// the files by their names in the folder is written whole and synced
// (".<first target>.set", locked while the commit runs); each existing
// target gets a second name, its aside (the temporary's name with ".old",
// a hard link, or, where the file system has no links, a copy made under
// another name and synced first); each new file is renamed over its target;
// the asides are removed; the journal last. The journal records what each
// new file is (vfs::FileStamp: device, inode, birth time, size and
// modification time): a recovery only ever removes or replaces the file the
// set renamed in. Which targets have an old file is decided under
// the journal's lock, after any other commit of the set ended.
// An existing journal of the same set is settled first when a killed run
// left it (one cut short while it was written is removed: nothing was done
// under it); when a live commit holds it, the call waits a little and then
// gives in_use without touching anything. Where the folder has no lock
// service (see try_lock) the journal records its owner (host, boot,
// process and its start time) and is held for as long as that owner runs,
// or runs on another host. A killed run's set settled on the way that left
// a target as found (see recover_sets) adds its lines to the run's
// `notices`, as does a folder found to offer no locks.
SetCommit commit_set(std::span<AtomicFile* const> files, Notices& notices);

// The log line of a commit that did not go through, naming its journal:
// "ERROR: El juego del diario <journal> esta en uso[: <why>]\n" (`why` its
// owner and the way out, where the journal names one) or "ERROR: No se pudo
// confirmar el juego del diario <journal>[: <why>]\n", where `why` says what
// holds the journal's name (a file of another program, a journal of another
// version, a lock that fails) and the way out, or which step failed and
// the system's cause.
std::string commit_failure_line(const SetCommit& commit);

// Settles every set whose commit a killed process left in `folder` (its
// journal no live process holds), from the files of the folder alone, so a
// folder moved or copied since is settled in place: while any temporary of
// the set is left, each target is put back as it was (the old file from its
// aside, a target that had none removed) and the temporaries go; with none
// left, every new file is in and the asides go. A target that cannot be
// told to be the new file the set renamed in (the folder was copied, a new
// file took its inode, it was written since, or the file system keeps no
// birth time) is left as found, its old file kept under its aside name
// without the leading dot, with a line naming both and the way out, into
// the run's `notices` for its log. Only files of the folder
// whose names a whole, valid journal gives (its targets, their temporaries
// and asides) are touched; any other file, whatever its name, stays. Where
// the file system has no lock service, a journal is settled once its
// owner is gone (see commit_set), by one recovery at a time (the one that
// holds the set's claim, "<journal>.claim.<its process>": another finds the
// set in use, naming that process), and `notices` say once that the
// folder offers no locks. A run writing into the folder calls it before
// anything else; every AtomicFile calls it for its folder before removing
// stale temporaries. Journals of the versions before are read and settled
// too. A journal's lock that fails other than for want of locks leaves it.
void recover_sets(std::string_view folder, Notices& notices);

// True when a journal left in `folder` names `entry` as a temporary of its
// set (or, when it does not read and is not one cut short, as a temporary
// of its first target): a
// sweep of stale temporaries keeps such a file, maybe the only copy of a
// new file.
bool named_by_journal(std::string_view folder, std::string_view entry);

// A claim on a file whose exclusive creation is a lock, where the folder
// has no lock service (a set's journal, a map's lock file): held until it
// goes (see take_over_lock_file).
struct LockClaim {
  LockClaim() = default;
  LockClaim(const LockClaim&) = delete;
  LockClaim& operator=(const LockClaim&) = delete;
  ~LockClaim();
  int dir = -1;
  bool own_dir = false;
  std::string name;  // empty: none held
};

// This process's owner record, the contents of a lock file it creates
// (create_locked), so that on a folder without a lock service the file
// tells who holds it.
std::string owner_record();

// The rule of a lock file (`path`, opened as `fd`) on a folder without a
// lock service, the one set journals follow: the file is held while the
// owner it records runs, or runs on another host; one whose owner is gone
// (or that records none) is taken over by one run at a time. in_use: `who`
// names the holder (or the run taking it over) and the way out. taken: the
// name still gives `fd`, whose new holder this process is for as long as
// `claim` stays (it writes its owner record into the file meanwhile).
// gone: the file went meanwhile; look again.
enum class LockFileOwner { in_use, taken, gone };
LockFileOwner take_over_lock_file(const std::string& path, int fd, LockClaim& claim, std::string& who);

// The owner mark of a file about to be made under `path` (a rewrite's
// temporary) on a folder without a lock service: an empty file named as a
// claim of this process on it, so that a sweep of stale temporaries can
// tell a live run's temporary from a killed one's. Its path, or empty when
// it could not be made.
std::string mark_owner(const std::string& path);
// True when `entry` of `folder` carries the mark of a live run (here or on
// another host); the marks of gone runs on it are removed.
bool marked_by_live_run(std::string_view folder, std::string_view entry);

// Called with 1, 2, ... after each step of commit_set() that changes the
// folder: the journal written, each aside made, each rename, each aside
// removed, the journal removed. Tests stop a commit there.
extern void (*commit_set_step)(int step);
// Called with 1, 2, ... after each step of the settling of a set (by
// recover_sets() or a commit that failed): each target put back or each
// aside removed, each temporary removed, the journal removed.
extern void (*settle_set_step)(int step);

}  // namespace vfs
