#include "vfs/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "vfs/paths.h"

namespace vfs {
namespace {

// A fresh name beside the target: "<dir>.<name>.<12 random letters>".
std::string temp_name_for(const std::string& target) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 rng{std::random_device{}()};
  std::string name(directory_of(target));
  name += '.';
  name += file_name(target);
  name += '.';
  for (int i = 0; i < 12; ++i) name += kLetters[rng() % (sizeof kLetters - 1)];
  return name;
}

}  // namespace

AtomicFile::AtomicFile(std::string_view target) : target_(resolve_for_create(target)) {
  // Like mkstemp, but created with mode 0666 so that the kernel applies the
  // umask (and any default ACL of the folder) itself.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = temp_name_for(target_);
    int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fd_ = fd;
      temp_ = std::move(name);
      return;
    }
    if (errno != EEXIST) return;
  }
}

AtomicFile::~AtomicFile() {
  if (!committed_) discard();
}

void AtomicFile::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

bool AtomicFile::write(const void* data, std::size_t size) {
  if (fd_ < 0) {
    failed_ = true;
    return false;
  }
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd_, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool AtomicFile::commit() {
  if (fd_ < 0 || failed_ || committed_) return false;
  bool good = ::fsync(fd_) == 0;
  good = (::close(fd_) == 0) && good;
  fd_ = -1;
  if (good && std::rename(temp_.c_str(), target_.c_str()) == 0) {
    committed_ = true;
    temp_.clear();
    return true;
  }
  discard();
  return false;
}

}  // namespace vfs
