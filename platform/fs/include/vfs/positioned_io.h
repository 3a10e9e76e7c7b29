// Whole reads and writes at a file offset (pread/pwrite until done).
#pragma once
#include <sys/types.h>

#include <cstddef>

namespace vfs {

// Reads exactly size bytes at offset; false on a short read or an error.
bool read_at(int fd, void* destination, std::size_t size, off_t offset);
// Writes all size bytes at offset; false on an error.
bool write_at(int fd, const void* source, std::size_t size, off_t offset);

}  // namespace vfs
