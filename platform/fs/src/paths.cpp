#include "vfs/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

namespace vfs {
namespace {

bool entry_exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The name with ASCII letters and the UTF-8 Latin-1 capitals (C3 80-C3 9E,
// except the multiplication sign C3 97) in lower case.
std::string fold_case(std::string_view name) {
  std::string out(name);
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c + ('a' - 'A'));
    } else if (c == 0xC3 && i + 1 < out.size()) {
      unsigned char d = static_cast<unsigned char>(out[i + 1]);
      if (d >= 0x80 && d <= 0x9E && d != 0x97) out[i + 1] = static_cast<char>(d + 0x20);
      ++i;
    }
  }
  return out;
}

// The entry of `dir` whose name equals `name` ignoring case, first in byte
// order (empty when none), read from the folder without keeping a listing:
// the entries are read into a buffer of this call, and only names of the
// same length are folded.
std::string find_in_folder(const std::string& dir, std::string_view name) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  const std::string folded = fold_case(name);
  std::string found;
  alignas(dirent64) char buffer[8192];
  for (;;) {
    const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
      at += e->d_reclen;
      const std::string_view entry(e->d_name);
      if (entry.size() != name.size() || fold_case(entry) != folded) continue;
      if (found.empty() || entry < found) found = entry;
    }
  }
  ::close(fd);
  return found;
}

std::string resolve_path(std::string_view path, FolderNames* listed) {
  std::string given = to_slashes(path);
  if (given.empty() || entry_exists(given)) return given;
  // Folders are listed once for the call unless the caller keeps listings.
  FolderNames own;
  FolderNames& names = listed != nullptr ? *listed : own;

  std::string out;
  std::size_t pos = 0;
  bool matching = true;
  while (pos <= given.size()) {
    std::size_t slash = given.find('/', pos);
    if (slash == std::string::npos) slash = given.size();
    std::string_view part(given.data() + pos, slash - pos);
    if (matching && !part.empty() && part != "." && part != "..") {
      std::string exact = out + std::string(part);
      if (!entry_exists(exact)) {
        std::string variant = names.find(out, part);
        if (variant.empty()) {
          matching = false;
        } else {
          part = {};
          out += variant;
        }
      }
    }
    out += part;
    if (slash < given.size()) out += '/';
    pos = slash + 1;
  }
  return out;
}

}  // namespace

std::string resolve(std::string_view path, FolderNames* listed) { return resolve_path(path, listed); }

std::string resolve_for_create(std::string_view path, FolderNames* listed) { return resolve_path(path, listed); }

FolderNames::Folder& FolderNames::listed(const std::string& dir) {
  Folder& f = folders_[dir];
  // Every listing holds "." and "..": an empty one is not made yet.
  if (!f.names.empty()) return f;
  if (DIR* d = ::opendir(dir.empty() ? "." : dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      f.names.emplace_back(e->d_name);
      // Of names equal ignoring case, the first in byte order.
      auto [name, added] = f.by_folded.try_emplace(fold_case(e->d_name), e->d_name);
      if (!added && name->second > e->d_name) name->second = e->d_name;
    }
    ::closedir(d);
  }
  return f;
}

std::string FolderNames::find(const std::string& dir, std::string_view name) {
  // A folder looked in once is read for that name alone; one looked in
  // again is listed and kept.
  if (folders_.try_emplace(dir).second) return find_in_folder(dir, name);
  const Folder& f = listed(dir);
  const auto at = f.by_folded.find(fold_case(name));
  return at == f.by_folded.end() ? std::string() : at->second;
}

const std::vector<std::string>& FolderNames::names(const std::string& dir) { return listed(dir).names; }

bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && fold_case(a) == fold_case(b);
}

bool exists(std::string_view path, FolderNames* listed) {
  struct stat st;
  return ::stat(resolve(path, listed).c_str(), &st) == 0;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

std::size_t last_component_start(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (is_separator(path[i - 1])) return i;
  }
  return 0;
}

std::string_view file_name(std::string_view path) { return path.substr(last_component_start(path)); }

std::string_view directory_of(std::string_view path) { return path.substr(0, last_component_start(path)); }

std::string to_slashes(std::string_view path) {
  std::string out(path);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

std::string change_extension(std::string_view path, std::string_view ext) {
  const std::size_t start = last_component_start(path);
  const std::size_t dot = path.rfind('.');
  const std::size_t cut = (dot != std::string_view::npos && dot >= start) ? dot : path.size();
  std::string out(path.substr(0, cut));
  out += ext;
  return out;
}

namespace {

// The descriptor of the regular file at the resolved path, or -1 (errno
// EINVAL for anything else).
int open_file(const std::string& path, Access access) {
  const int flags = (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  // Regular files never block; reads and writes then wait as usual.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool names_descriptor(const std::string& path, int fd) {
  struct stat by_path, by_fd;
  return ::stat(path.c_str(), &by_path) == 0 && ::fstat(fd, &by_fd) == 0 && by_path.st_dev == by_fd.st_dev &&
         by_path.st_ino == by_fd.st_ino;
}

}  // namespace

bool no_lock_service(int error) {
  return error == ENOLCK || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

LockResult try_lock(int fd, bool shared) {
  for (;;) {
    if (::flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0) return LockResult::held;
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return LockResult::in_use;
    return no_lock_service(errno) ? LockResult::unsupported : LockResult::failed;
  }
}

void say_without_locks(std::string_view path, int error, Notices& notices) {
  const std::string folder(directory_of(resolve(path)));
  struct stat st;
  if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0) st.st_dev = 0;
  if (!notices.without_locks.insert(static_cast<std::uint64_t>(st.st_dev)).second) return;
  notices.add("AVISO: La carpeta " + (folder.empty() ? std::string(".") : folder) + " no ofrece bloqueos (" +
              std::strerror(error) + "): se trabaja en ella sin bloqueos\n");
}

int open_regular(std::string_view path, Access access, bool* unlocked) {
  const std::string resolved = resolve(path);
  if (access == Access::Read) return open_file(resolved, access);
  // A rewrite renames its new file over the path while holding the old
  // one's lock: a lock won on the old file after that guards nothing, so the
  // file is opened again. Each round needs another rewrite to have finished
  // in between; a few are plenty.
  for (int round = 0;; ++round) {
    const int fd = open_file(resolved, access);
    if (fd < 0) return -1;
    const LockResult lock = try_lock(fd, access == Access::ReadShared);
    if (lock == LockResult::unsupported) {
      if (unlocked) *unlocked = true;
      return fd;
    }
    if (lock != LockResult::held) {
      const int error = lock == LockResult::in_use ? EWOULDBLOCK : errno;
      ::close(fd);
      errno = error;
      return -1;
    }
    if (names_descriptor(resolved, fd)) {
      if (unlocked) *unlocked = false;
      return fd;
    }
    ::close(fd);
    if (round == 8) {
      errno = EWOULDBLOCK;
      return -1;
    }
  }
}

void unlock(int fd) { ::flock(fd, LOCK_UN); }

int open_drawing(std::string_view path, Access access, Notices& notices) {
  bool unlocked = false;
  const int fd = open_regular(path, access, &unlocked);
  if (fd >= 0 && unlocked) {
    const int error = errno;
    say_without_locks(path, error, notices);
    errno = error;
  }
  return fd;
}

bool creatable(std::string_view path, FolderNames* listed) {
  const std::string target = resolve_for_create(path, listed);
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) return S_ISREG(st.st_mode) && ::access(target.c_str(), W_OK) == 0;
  const std::string folder(directory_of(target));
  return ::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
}

bool same_file(std::string_view a, std::string_view b) {
  struct stat sa, sb;
  if (::stat(resolve(a).c_str(), &sa) != 0) return false;
  if (::stat(resolve(b).c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool same_file_as_any(std::string_view path, const std::vector<std::string>& others) {
  for (const std::string& other : others) {
    if (same_file(path, other)) return true;
  }
  return false;
}

bool output_is_input(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs,
                     FolderNames* listed) {
  // Each folder is listed once for the call (or the caller's listings), not
  // once a path (an export checks many outputs of one folder, most of them
  // not made yet); each path is resolved once, not once for every pair.
  FolderNames own;
  FolderNames& names = listed != nullptr ? *listed : own;
  std::vector<std::pair<dev_t, ino_t>> read;
  read.reserve(inputs.size());
  struct stat st;
  for (const std::string& input : inputs) {
    if (!input.empty() && ::stat(resolve(input, &names).c_str(), &st) == 0) read.emplace_back(st.st_dev, st.st_ino);
  }
  if (read.empty()) return false;
  // An output not there as written is looked for among its folder's names
  // ignoring case, as resolve() does.
  for (const std::string& output : outputs) {
    if (output.empty()) continue;
    std::string path = to_slashes(output);
    const std::string_view name = file_name(path);
    const bool as_written = ::stat(path.c_str(), &st) == 0;
    if (!as_written && (name.empty() || name == "." || name == "..")) {
      if (::stat(resolve(path, &names).c_str(), &st) != 0) continue;
    } else if (!as_written) {
      const std::string dir = resolve(directory_of(path), &names);
      const std::string found = names.find(dir, name);
      if (found.empty() || ::stat((dir + found).c_str(), &st) != 0) continue;
    }
    for (const auto& [dev, ino] : read) {
      if (st.st_dev == dev && st.st_ino == ino) return true;
    }
  }
  return false;
}

bool remove_file(std::string_view path, FolderNames* listed) { return ::unlink(resolve(path, listed).c_str()) == 0; }

bool remove_regular_file(std::string_view path) {
  const std::string target = resolve(path);
  struct stat st;
  if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT;
  return (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) && ::unlink(target.c_str()) == 0;
}

bool rename_file(std::string_view from, std::string_view to) {
  return std::rename(resolve(from).c_str(), resolve_for_create(to).c_str()) == 0;
}

}  // namespace vfs
