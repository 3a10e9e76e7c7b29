/*
 * Takes stamps of files through statx and compares two of them to tell whether a file is still the
 * same and unchanged. The stamp functions share one helper and differ in how they name the file
 * and treat links. Comparison has three outcomes, because a missing creation time leaves the
 * question open.
 */
#include "vfs/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace vfs {
namespace {

FileTime time_of(const struct statx_timestamp& t) { return {t.tv_sec, t.tv_nsec}; }

FileStamp stamp_from(int dir, const char* name, int flags) {
  struct statx st;
  if (::statx(dir, name, flags | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) return {};
  FileStamp s;
  s.known = true;
  s.regular = S_ISREG(st.stx_mode);
  s.identity.device = makedev(st.stx_dev_major, st.stx_dev_minor);
  s.identity.inode = st.stx_ino;
  // The mask tells whether the file system supplied a creation time; without the bit, birth stays
  // unset and must not be compared.
  s.identity.born = (st.stx_mask & STATX_BTIME) != 0;
  if (s.identity.born) s.identity.birth = time_of(st.stx_btime);
  s.size = static_cast<std::int64_t>(st.stx_size);
  s.modified = time_of(st.stx_mtime);
  return s;
}

}  // namespace

FileStamp stamp_of(int fd) { return stamp_from(fd, "", AT_EMPTY_PATH); }

// A symbolic link is stamped itself, so regular is false for it; stamp_of_path follows the link
// instead.
FileStamp stamp_at(int dir, const std::string& name) { return stamp_from(dir, name.c_str(), AT_SYMLINK_NOFOLLOW); }

FileStamp stamp_of_path(const std::string& path) { return stamp_from(AT_FDCWD, path.c_str(), 0); }

Sameness same_identity(const FileIdentity& was, const FileIdentity& now) {
  if (was.device != now.device || was.inode != now.inode) return Sameness::other;
  // Inode numbers are reused after a deletion, so equal device and inode prove nothing without
  // both creation times.
  if (!was.born || !now.born) return Sameness::unknown;
  return was.birth == now.birth ? Sameness::same : Sameness::other;
}

Sameness same_stamp(const FileStamp& was, const FileStamp& now) {
  if (!was.known || !now.known) return Sameness::unknown;
  const Sameness file = same_identity(was.identity, now.identity);
  // A changed size or time settles the answer even when the identity is unknown: 100 bytes before
  // and 120 now gives other.
  if (file == Sameness::other || was.size != now.size || was.modified != now.modified) return Sameness::other;
  return file;
}

const char* why_not_same(Sameness s) {
  switch (s) {
    case Sameness::other: return "es otro fichero, o se cambio despues";
    case Sameness::unknown:
      return "no se puede saber si es el mismo fichero (el sistema de ficheros no guarda la fecha de creacion, o "
             "no se anoto)";
    default: return "";
  }
}

}  // namespace vfs
