#include "vfs/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "vfs/paths.h"

namespace vfs {
namespace {

constexpr std::size_t kTempLetters = 12;

// A fresh name beside the target: "<dir>.<name>.<12 random letters>".
std::string temp_name_for(const std::string& target) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 rng{std::random_device{}()};
  std::string name(directory_of(target));
  name += '.';
  name += file_name(target);
  name += '.';
  for (std::size_t i = 0; i < kTempLetters; ++i) name += kLetters[rng() % (sizeof kLetters - 1)];
  return name;
}

// True when `entry` is a temporary name of the target (see temp_name_for).
bool is_temp_of(std::string_view entry, std::string_view target_name) {
  if (entry.size() != target_name.size() + 2 + kTempLetters || entry[0] != '.') return false;
  if (entry.substr(1, target_name.size()) != target_name || entry[target_name.size() + 1] != '.') return false;
  for (char c : entry.substr(target_name.size() + 2)) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// When this process started (seconds since the epoch), from the boot time
// and the process's start in clock ticks after it; 0 when unknown.
time_t process_start() {
  static const time_t start = [] {
    std::ifstream stat_file("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return time_t{0};
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long ticks = 0;
    // Field 22 (starttime); fields after the command start at 3.
    for (int i = 3; i <= 22 && fields >> field; ++i) {
      if (i == 22) ticks = std::strtoull(field.c_str(), nullptr, 10);
    }
    std::ifstream boot_file("/proc/stat");
    std::string key;
    long long boot = 0;
    while (boot_file >> key) {
      if (key == "btime") {
        boot_file >> boot;
        break;
      }
    }
    const long hz = ::sysconf(_SC_CLK_TCK);
    if (boot <= 0 || hz <= 0) return time_t{0};
    return static_cast<time_t>(boot + static_cast<long long>(ticks / static_cast<unsigned long long>(hz)));
  }();
  return start;
}

// Removes the temporaries of the target that a killed rewrite left: those
// last changed before this process started (a rewrite still running in
// another process keeps changing its own).
void remove_stale_temps(const std::string& target) {
  const time_t start = process_start();
  if (start == 0) return;
  std::string dir(directory_of(target));
  const std::string_view name = file_name(target);
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return;
  while (const dirent* e = ::readdir(d)) {
    if (!is_temp_of(e->d_name, name)) continue;
    const std::string path = dir + e->d_name;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_mtime < start) ::unlink(path.c_str());
  }
  ::closedir(d);
}

// The file a rewrite replaces: a symlink's final target, so that the link
// stays a link.
std::string followed(const std::string& target) {
  struct stat st;
  if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
  char real[PATH_MAX];
  return ::realpath(target.c_str(), real) != nullptr ? std::string(real) : target;
}

}  // namespace

AtomicFile::AtomicFile(std::string_view target) : target_(followed(resolve_for_create(target))) {
  struct stat st;
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  const bool replaces = exists && S_ISREG(st.st_mode);
  // A folder can never be replaced by the rename: refused before anything
  // is written, so that a set of rewrites fails before any is renamed.
  if (exists && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return;
  }
  // A target the caller may not write is refused, as is a read-only one
  // (no write permission for anybody), whoever the caller is.
  if (replaces && (::access(target_.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0)) {
    errno = EACCES;
    return;
  }
  remove_stale_temps(target_);
  // Like mkstemp. A new file is created with mode 0666 so that the kernel
  // applies the umask (and any default ACL of the folder) itself; a
  // replacement starts private and then takes the target's mode and, where
  // the process may, its owner, so a private file stays private.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = temp_name_for(target_);
    int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, replaces ? 0600 : 0666);
    if (fd >= 0) {
      fd_ = fd;
      temp_ = std::move(name);
      if (replaces) {
        if (::fchown(fd_, st.st_uid, st.st_gid) != 0) (void)::fchown(fd_, static_cast<uid_t>(-1), st.st_gid);
        (void)::fchmod(fd_, st.st_mode & 07777);
      }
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
