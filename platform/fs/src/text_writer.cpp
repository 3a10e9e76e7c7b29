/*
 * Text goes out with every line ending as CRLF, to a file opened directly, to a replacement that
 * takes its target's name at close, or to memory. Whichever way it is opened, one stdio stream
 * takes the writes, and failures stick until the next open. A replacement can be parked between
 * writes and must be resumed before more text is written.
 */
#include "vfs/text_writer.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "vfs/atomic_file.h"
#include "vfs/numbers.h"
#include "vfs/output_file.h"
#include "vfs/paths.h"

namespace vfs {

// Commits a replacement that is still open, its result lost; one still parked is dropped.
CrlfWriter::~CrlfWriter() { close(); }

bool CrlfWriter::open(std::string_view path, Mode mode, FolderNames* listed) {
  if (file_) close();
  replace_.reset();
  parked_ = false;
  failed_ = false;
  last_was_cr_ = false;
  in_memory_ = false;
  text_.clear();
  if (mode == Mode::Replace) {
    replace_ = std::make_unique<AtomicFile>(path, listed);
    // The stream gets a duplicate descriptor, so fclose leaves the replacement's own one open for
    // the commit.
    const int fd = replace_->ok() ? ::dup(replace_->fd()) : -1;
    if (fd >= 0 && (file_ = ::fdopen(fd, "wb")) == nullptr) ::close(fd);
    if (file_ == nullptr) replace_.reset();
    return file_ != nullptr;
  }
  const int fd = open_output(path, mode == Mode::Append, listed);
  if (fd < 0) return false;
  file_ = ::fdopen(fd, mode == Mode::Append ? "ab" : "wb");
  if (file_ == nullptr) ::close(fd);
  return file_ != nullptr;
}

bool CrlfWriter::open_in_memory() {
  if (file_) close();
  replace_.reset();
  parked_ = false;
  failed_ = false;
  last_was_cr_ = false;
  text_.clear();
  file_ = ::open_memstream(&memory_, &memory_size_);
  in_memory_ = file_ != nullptr;
  return in_memory_;
}

void CrlfWriter::write(std::string_view text) {
  if (!file_) {
    failed_ = true;
    return;
  }
  // Replace: the temporary's sync, if made, no longer holds this text.
  if (replace_) replace_->written();
  // Copy runs without '\n' as they are; put a CR before each LF that lacks one.
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t lf = text.find('\n', start);
    std::size_t end = lf == std::string_view::npos ? text.size() : lf;
    if (end > start) {
      if (std::fwrite(text.data() + start, 1, end - start, file_) != end - start) failed_ = true;
      // Kept across calls: "a\r" and then "\n" gives "a\r\n", with no second CR. An empty run
      // leaves it as it was.
      last_was_cr_ = text[end - 1] == '\r';
    }
    if (lf == std::string_view::npos) break;
    const char* crlf = last_was_cr_ ? "\n" : "\r\n";
    if (std::fputs(crlf, file_) == EOF) failed_ = true;
    last_was_cr_ = false;
    start = lf + 1;
  }
}

void CrlfWriter::write_line(std::string_view line) {
  write(line);
  write("\n");
}

void CrlfWriter::printf(const char* fmt, ...) {
  std::va_list args;
  va_start(args, fmt);
  std::string text = vcformat(fmt, args);
  va_end(args);
  write(text);
}

bool CrlfWriter::sync() {
  if (!file_) return false;
  // After an earlier failure nothing is flushed or synced again.
  if (failed_ || std::fflush(file_) != 0 || std::ferror(file_) != 0 || ::fsync(::fileno(file_)) != 0) failed_ = true;
  return !failed_;
}

bool CrlfWriter::flush() {
  if (!file_) return false;
  if (failed_ || std::fflush(file_) != 0 || std::ferror(file_) != 0) failed_ = true;
  return !failed_;
}

bool CrlfWriter::park() {
  if (!file_ || !replace_) return false;
  // Buffered text must reach the file before its descriptors go; a failure here still parks, but
  // the later commit is refused.
  if (std::fflush(file_) != 0 || std::ferror(file_) != 0) failed_ = true;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  if (!replace_->park()) failed_ = true;
  parked_ = true;
  return !failed_;
}

bool CrlfWriter::resume() {
  if (!parked_) return file_ != nullptr;
  parked_ = false;
  // fdopen with "wb" does not truncate, so the text written before parking stays.
  const int fd = replace_->resume() ? ::dup(replace_->fd()) : -1;
  if (fd >= 0 && (file_ = ::fdopen(fd, "wb")) == nullptr) ::close(fd);
  if (file_ == nullptr) {
    failed_ = true;
    replace_.reset();
  }
  return file_ != nullptr;
}

std::unique_ptr<AtomicFile> CrlfWriter::finish() {
  // No endless recursion: close() calls back only when both are set.
  if (!file_ || !replace_) return close(), nullptr;
  const bool good = !failed_ && std::ferror(file_) == 0;
  // fclose writes out the last buffered bytes, so its result decides whether the file may be
  // committed.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  std::unique_ptr<AtomicFile> file = std::move(replace_);
  if (!good || !closed) file.reset();
  return file;
}

bool CrlfWriter::close() {
  if (file_ && replace_) {
    const std::unique_ptr<AtomicFile> file = finish();
    return file != nullptr && file->commit();
  }
  if (!file_) {
    replace_.reset();  // a parked file is not kept
    parked_ = false;
    return false;
  }
  bool good = !failed_ && std::ferror(file_) == 0;
  // fclose comes first in the condition so that it runs even after a failure.
  good = (std::fclose(file_) == 0) && good;
  file_ = nullptr;
  if (in_memory_) {
    // The memory stream's pointer and size are final only after fclose; the buffer is then ours to
    // free.
    text_.assign(memory_ != nullptr ? memory_ : "", memory_size_);
    std::free(memory_);
    memory_ = nullptr;
    memory_size_ = 0;
    in_memory_ = false;
  }
  return good;
}

}  // namespace vfs
