// Which file a descriptor or a name is, and whether it is still the file
// seen before: the one notion of "the same file" for every check that acts
// on a file it saw earlier (a set's recovery, a pending mark of a drawing,
// a drawing's read).
//
// Device and inode alone do not tell: a file removed frees its inode and a
// new file made next may take the same number (ext4 does it at once). The
// birth time, where the file system keeps one (statx), is what a new file
// cannot share. Where it is not kept (tmpfs before 6.x, FAT, most network
// shares, a record written without one), equal device and inode cannot be
// told from an inode reused: the answer is "unknown", and a caller that
// would remove or replace the file acts on nothing. A caller that holds the
// file open all along may read "unknown" as the same file: an open file's
// inode is never reused.
#pragma once
#include <cstdint>
#include <string>

namespace vfs {

struct FileTime {
  std::int64_t seconds = 0;
  std::uint32_t nanoseconds = 0;
  friend bool operator==(const FileTime&, const FileTime&) = default;
};

struct FileIdentity {
  std::uint64_t device = 0, inode = 0;
  bool born = false;  // `birth` is known
  FileTime birth;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// A file as seen at one moment: which file, and its size and modification
// time (a write changes one or the other; a chmod, a link added or
// removed, an access or a rename change neither). Not known when the file
// could not be asked.
struct FileStamp {
  bool known = false;
  bool regular = false;
  FileIdentity identity;
  std::int64_t size = 0;
  FileTime modified;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of an open file.
FileStamp stamp_of(int fd);
// The stamp of the entry `name` of the open folder `dir` (a link is not
// followed).
FileStamp stamp_at(int dir, const std::string& name);
// The stamp of the file a path names (links followed).
FileStamp stamp_of_path(const std::string& path);

enum class Sameness {
  same,     // the same file (and, for stamps, not written since)
  other,    // another file (or, for stamps, the same one written since)
  unknown,  // same device and inode, no birth time on one side to tell
};

// Whether `now` is the file `was` recorded.
Sameness same_identity(const FileIdentity& was, const FileIdentity& now);
// Whether `now` is the file `was` recorded, as it was then: the same
// identity, size and modification time. Unknown also when either stamp is.
Sameness same_stamp(const FileStamp& was, const FileStamp& now);

// Words for a log line on why a file is not taken for the one recorded.
const char* why_not_same(Sameness s);

}  // namespace vfs
