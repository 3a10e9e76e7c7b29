// Paths on a case-sensitive file system for data made on a case-insensitive one.
//
// Separators: both '/' and '\' separate folders. Data made on Windows holds
// paths with backslashes, so resolve() and resolve_for_create() read every
// '\' as a folder separator and return the path with '/' only; a file name
// that really contains a '\' can therefore not be reached through them.
//
// Letter case: a name matches an entry of its folder ignoring ASCII case and
// the case of the UTF-8 Latin-1 letters (U+00C0-U+00DE against U+00E0-U+00FE,
// e.g. "Ñ"/"ñ"). An entry whose name matches exactly always wins; among
// several entries that match only ignoring case, the one first in byte order
// is taken, so that the choice is reproducible.
#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "vfs/notices.h"

namespace vfs {

// The names of folders, each listed once, when asked about a second time
// (the first question reads the folder for that one name): for a caller
// that looks up many names of a few folders (a run of many maps whose
// outputs share one folder), which would otherwise list a folder for every
// name it does not find as written. Names a folder gains or loses after it
// was listed are not seen. The run that owns the listings may give its
// notices with them: every call that takes the listings says there what it
// has for the run's log (see Notices).
class FolderNames {
 public:
  explicit FolderNames(Notices* notices = nullptr) : notices_(notices) {}
  // The run's notices, null when none were given.
  Notices* notices() const { return notices_; }
  // The entry of `dir` ("" for the working folder, else ending in '/')
  // whose name equals `name` ignoring case, first in byte order; empty
  // when none.
  std::string find(const std::string& dir, std::string_view name);
  // Every entry of `dir` as listed.
  const std::vector<std::string>& names(const std::string& dir);

 private:
  struct Folder {
    std::vector<std::string> names;
    std::map<std::string, std::string> by_folded;  // folded name -> first name in byte order
  };
  Folder& listed(const std::string& dir);
  std::map<std::string, Folder> folders_;
  Notices* notices_ = nullptr;
};

// The name to open for an existing file: the exact path when it exists,
// otherwise, folder by folder, the entry whose name matches ignoring case.
// From the first component that matches nothing on, the path is kept as
// given (with '/' separators). Relative paths stay relative. With
// `listed`, folders are looked up in its listings.
std::string resolve(std::string_view path, FolderNames* listed = nullptr);

// The name to create a file under: an existing case variant of it when there
// is one (see resolve), else the path as given (its folders resolved).
std::string resolve_for_create(std::string_view path, FolderNames* listed = nullptr);

// True when two names match as resolve() matches a name to an entry
// (ignoring case as described above).
bool same_name_ignoring_case(std::string_view a, std::string_view b);

// True when the (resolved) path names an existing file or folder.
bool exists(std::string_view path, FolderNames* listed = nullptr);

// The one lock rule of drawings, task files and sets: an advisory flock()
// that never waits. Another holder is `in_use`. A file system without a
// lock service (flock fails with ENOLCK, ENOTSUP, EOPNOTSUPP or ENOSYS: a
// share without a lock manager, FAT through FUSE) is a folder without
// locks, everywhere alike: `unsupported`, and the caller works without
// the lock (a set's journal is then its own lock, see atomic_set.h). Any
// other error is a lock that failed (`failed`, errno kept): whatever the
// lock guards stops, saying the cause. EINTR is retried.
enum class LockResult { held, in_use, unsupported, failed };
LockResult try_lock(int fd, bool shared = false);
// True for the flock() errors that mean the file system has no locks.
bool no_lock_service(int error);

// Opens an existing regular file through resolve(), read-only or for reading
// and writing, never creating it. Anything else (a folder, a FIFO, a device)
// is refused without blocking (errno EINVAL).
//
// A drawing is opened under its advisory lock (try_lock), held for as long
// as the descriptor stays open: shared by readers, exclusive by an in-place
// edit and by a rewrite that replaces the file whole (held until the new
// file has taken its name). A lock another open descriptor holds against it
// is refused at once, never waited for (errno EWOULDBLOCK: the file is in
// use). Once locked, the path must still name the file opened (a rewrite
// may have renamed a new file over it meanwhile), else it is opened again.
// On a file system without a lock service the file is opened without one
// and `*unlocked`, when given, is set; a lock that fails otherwise refuses
// the file with its errno. The descriptor (close-on-exec) or -1.
enum class Access {
  Read,           // read-only, no lock (files that are no drawing)
  ReadShared,     // read-only, shared lock: a reader of a drawing
  ReadExclusive,  // read-only, exclusive lock: a drawing replaced whole
  ReadWrite,      // read-write, exclusive lock: an in-place edit
};
int open_regular(std::string_view path, Access access = Access::Read, bool* unlocked = nullptr);
// Gives up the lock a descriptor was opened under (the file stays open).
void unlock(int fd);
// open_regular for a drawing: opened without its lock, its folder is said to
// offer none in the run's `notices` (say_without_locks).
int open_drawing(std::string_view path, Access access, Notices& notices);

// Whether a file can be created (or an existing one truncated) under the
// path, checked before a set of outputs is touched: an existing entry must
// be a regular file the caller may write, a new one needs a folder the
// caller may write into. With `listed`, folders are looked up in its
// listings.
bool creatable(std::string_view path, FolderNames* listed = nullptr);

// Both '/' and '\' separate folders.
bool is_separator(char c);
// Index just past the last separator, 0 when there is none.
std::size_t last_component_start(std::string_view path);
// The last component (file name) of a path.
std::string_view file_name(std::string_view path);
// The path up to and including its last separator; empty when none.
std::string_view directory_of(std::string_view path);
// Every '\' turned into '/'.
std::string to_slashes(std::string_view path);
// Replaces the extension of the last component (the text from its last '.')
// with ext, which carries its dot; a last component without '.' gets ext
// appended. A '.' in a folder name is never taken.
std::string change_extension(std::string_view path, std::string_view ext);

// True when both paths name the same existing file (same device and inode).
// False when either does not exist.
bool same_file(std::string_view a, std::string_view b);
// True when path is the same file as any of others (an output about to be
// created over one of the inputs).
bool same_file_as_any(std::string_view path, const std::vector<std::string>& others);
// The check an export makes before it creates or truncates any file: true
// when one of the outputs (derived names included) is the same file as one
// of the inputs it will read, whatever the spelling (another case, "./x", a
// symlink, a hard link). Empty paths never match. With `listed`, folders
// are looked up in its listings.
bool output_is_input(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs,
                     FolderNames* listed = nullptr);

// Removes a file (not a folder) through the resolver. True on success.
// With `listed`, folders are looked up in its listings.
bool remove_file(std::string_view path, FolderNames* listed = nullptr);
// Removes the entry at the (resolved) path only when it is a regular file or
// a link, links not followed: the caller resolves a link first (link_target),
// so a link still there leads nowhere and only the link goes. True when
// nothing stands there any more; false, the entry left as it is, when it is
// anything else (a FIFO, a device, a folder) or cannot be removed.
bool remove_regular_file(std::string_view path);
// Renames through the resolver (the target as for a file being created);
// an existing target is replaced, as rename() does. True on success.
bool rename_file(std::string_view from, std::string_view to);

}  // namespace vfs
