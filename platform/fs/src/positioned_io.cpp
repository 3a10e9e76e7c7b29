// Whole reads and writes at a file offset.
#include "vfs/positioned_io.h"

#include <unistd.h>

#include <cerrno>

namespace vfs {
namespace {

// Repeats op (pread or pwrite) until every byte is done; an interrupted call
// is repeated, a call that does nothing ends with false.
template <class Byte, class Op>
bool until_done(Op op, int fd, Byte* p, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = op(fd, p, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

}  // namespace

bool read_at(int fd, void* destination, std::size_t size, off_t offset) {
  return until_done(::pread, fd, static_cast<unsigned char*>(destination), size, offset);
}

bool write_at(int fd, const void* source, std::size_t size, off_t offset) {
  return until_done(::pwrite, fd, static_cast<const unsigned char*>(source), size, offset);
}

}  // namespace vfs
