/*
 * Opens files for writing and finds the real file behind a symbolic link. Both functions first
 * resolve the path with resolve_for_create, so a name that differs only in case reaches the
 * existing entry.
 */
#include "vfs/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "vfs/paths.h"

namespace vfs {

int open_output(std::string_view path, bool append, FolderNames* listed) {
  // Opened without truncating and without waiting, then checked, so that
  // nothing but a regular file is ever written or emptied.
  const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (append ? O_APPEND : 0);
  const int fd = ::open(resolve_for_create(path, listed).c_str(), flags, 0666);
  if (fd < 0) return -1;
  struct stat st;
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // The mode bits are checked as well because root can open a 0444 file for writing; such a file
  // is refused with EACCES.
  const bool writable = regular && (st.st_mode & 0222) != 0;
  if (!writable || (!append && ::ftruncate(fd, 0) != 0)) {
    // Picked before close, which may overwrite the errno left by ftruncate.
    const int error = !regular ? EINVAL : (!writable ? EACCES : errno);
    ::close(fd);
    errno = error;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::string link_target(std::string_view path, FolderNames* listed) {
  const std::string target = resolve_for_create(path, listed);
  struct stat st;
  char real[PATH_MAX];
  // Anything but a link that resolves, a dangling one included, returns the path as given.
  if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || ::realpath(target.c_str(), real) == nullptr) {
    return std::string(path);
  }
  return real;
}

}  // namespace vfs
