// Journals of multi-file set commits: a text file named ".<first target>.set"
// in the set's folder. Names are bytes as the folder holds them, written in
// lowercase hex; numbers in decimal; fields separated by single spaces;
// times as "<seconds>.<nanoseconds>" (seconds may carry a '-').
//   "file set 4", then, when written, "owner <host> <boot id> <process id>
//   <start time>" (the commit that wrote it; host and boot id as hex bytes),
//   then one line per file of the set: target, temporary, 1 when the old
//   file is kept aside (0 otherwise), and what the new file is: its device,
//   inode, size, birth time ("-" where the file system keeps none) and
//   modification time; then "end".
// Read as well, as the versions before wrote them:
//   "file set 3": "folder <device> <inode>" (the set's folder), then per
//   file target, temporary, old flag, device, inode and size.
//   "file set 2": target, temporary, old flag; no identities.
//   "file set 1": absolute paths of target, temporary and aside ("-" for
//   none), then the new file's device and inode; the old file was renamed
//   to its aside (its target name missing meanwhile).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace set_journal {

// Random letters closing a temporary name: ".<target>.<12 letters>".
inline constexpr std::size_t kTempLetters = 12;
// The version this codec writes.
inline constexpr int kVersion = 4;

// A file's identity where the journal knows it.
struct Identity {
  std::uint64_t dev = 0, ino = 0;
  friend bool operator==(const Identity&, const Identity&) = default;
};

// One file of a set by its names in the set's folder: the target, the
// temporary holding the new file, and whether the old file is kept aside
// (under the temporary's name with ".old"); from version 3 on (and the
// device and inode in version 1) what the new file is.
struct Time {
  std::int64_t seconds = 0;
  std::uint32_t nanoseconds = 0;
  friend bool operator==(const Time&, const Time&) = default;
};
struct Entry {
  std::string target, temp;
  bool old = false;
  bool known = false;      // `file` is the new file's identity
  Identity file;
  bool sized = false;      // `size` is the new file's size
  std::uint64_t size = 0;
  bool timed = false;      // `modified` and `born` are recorded (version 4)
  Time modified;
  bool born = false;       // `birth` is the new file's birth time
  Time birth;
  friend bool operator==(const Entry&, const Entry&) = default;
};

// The process that wrote a journal: on a folder without locks the
// journal's exclusive creation is the set's lock, and this tells a live
// writer from one that is gone.
struct Owner {
  std::string host;          // the host's name
  std::string boot;          // the id of the host's boot it ran in
  std::uint64_t pid = 0;     // its process id
  std::uint64_t start = 0;   // its start time (clock ticks after boot)
  friend bool operator==(const Owner&, const Owner&) = default;
};

// A recovery's claim on the set of a journal (or on a lock file) that no
// live owner holds, on a folder without locks: an empty file "<journal>
// .claim.<process id>.<start time>.<boot>.<host>" (boot as 16 hex digits of a hash of the boot id, host
// with every '/' as '_'), naming the process that settles the set. Only one
// claim at a time settles a set (see atomic_set.cpp).
struct Claim {
  std::string host;
  std::uint64_t boot = 0;  // hash of the boot id
  std::uint64_t pid = 0, start = 0;
  friend bool operator==(const Claim&, const Claim&) = default;
};
// The claim the process `owner` makes.
Claim claim_of(const Owner& owner);
// The name of `claim` on the journal named `journal`.
std::string claim_name(std::string_view journal, const Claim& claim);
// True when `entry` is the name of a claim, which goes to `claim`, on the
// journal (or lock file, a plain name starting with '.') whose name goes
// to `journal`.
bool claim_in_name(std::string_view entry, std::string& journal, Claim& claim);

struct Journal {
  int version = kVersion;
  // The set's folder: its identity (version 3 only), or its path (version 1).
  bool folder_known = false;
  Identity folder;
  std::string folder_path;
  bool moves_aside = false;  // version 1: the old file was renamed aside
  bool owned = false;        // `owner` was written (version 3)
  Owner owner;
  std::vector<Entry> entries;
  friend bool operator==(const Journal&, const Journal&) = default;
};

// The name the old file of `e` is kept under until the set is in.
std::string aside_name(const Entry& e);

// The journal's name for a set whose first target is `first_target`.
std::string journal_name(std::string_view first_target);
// True for a folder entry of the form of a journal's name.
bool is_journal_name(std::string_view name);
// A name of a file in the folder itself: no folder part, no "." or "..".
bool plain_name(std::string_view name);
// True when `entry` has the form of a temporary name of the target named
// `target_name` in the same folder: ".<name>.<12 of a-z 0-9>".
bool is_temp_name(std::string_view entry, std::string_view target_name);

// The journal's text of a set (at least one entry), in version 4: every
// entry's identity, size, birth and modification time are written.
std::string encode(const Journal& journal);
// The journal of a whole text of any version under the name `name`: every
// target a plain name, every temporary of the form of its target's, no
// target twice, `name` the journal's name of the first target (version 1:
// every path in one folder, each aside its temporary's name with ".old").
// False for anything else, which is then no journal of a set.
bool decode(std::string_view text, std::string_view name, Journal& journal);

// The owner a journal's text of version 4 records, whole or cut short
// after its owner line, or the one a lock file's owner record gives (see
// owner_record); false when it has none (yet).
bool owner_of(std::string_view text, Owner& owner);
// The contents of a lock file that records its owner, on a folder without
// a lock service: the journal's owner line, alone.
std::string owner_record(const Owner& owner);

// The version whose first line `text` starts with (1 to 4), 0 for none.
int version_of(std::string_view text);
// True for what a writer of a journal leaves when stopped while filling
// it: nothing, part of a first line, or a known first line and no end.
bool unfinished(std::string_view text);

}  // namespace set_journal
