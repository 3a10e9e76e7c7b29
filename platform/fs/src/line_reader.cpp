/*
 * Reads a regular file line by line through a stdio stream that the reader owns and closes on
 * reopening or destruction.
 */
#include "vfs/line_reader.h"

#include <unistd.h>

#include "vfs/paths.h"

namespace vfs {

LineReader::~LineReader() { close(); }

bool LineReader::open(std::string_view path) {
  close();
  const int fd = open_regular(path);
  if (fd < 0) return false;
  file_ = ::fdopen(fd, "rb");
  // A failed fdopen leaves the descriptor with the caller, so it is closed here.
  if (file_ == nullptr) ::close(fd);
  return file_ != nullptr;
}

bool LineReader::next(std::string& line) {
  line.clear();
  if (!file_) return false;
  int c;
  bool any = false;
  while ((c = getc_unlocked(file_)) != EOF) {
    any = true;
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    line.push_back(static_cast<char>(c));
  }
  // True for a last line without a newline, false once nothing is left.
  return any;
}

void LineReader::close() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

}  // namespace vfs
