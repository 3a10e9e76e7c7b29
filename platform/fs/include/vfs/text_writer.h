// Text files written with CR LF line ends, as the peer programs expect.
#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "vfs/atomic_file.h"

namespace vfs {

class CrlfWriter {
 public:
  // Replace: written under a temporary name (AtomicFile) and renamed over
  // the path by a close() that finds every write done, so that the old file
  // stays whole until then.
  enum class Mode { Truncate, Append, Replace };
  CrlfWriter() = default;
  ~CrlfWriter();
  CrlfWriter(const CrlfWriter&) = delete;
  CrlfWriter& operator=(const CrlfWriter&) = delete;

  // Opens through resolve_for_create(), folders looked up in the listings of
  // `listed` when given; a new file gets mode 0666 less umask. Replace takes
  // `listed` to AtomicFile.
  bool open(std::string_view path, Mode mode = Mode::Truncate, FolderNames* listed = nullptr);
  // Opens a text kept in memory, with no file and no descriptor: for lines
  // to be written into a file later. close() ends it, and text() then holds
  // every byte written, as a file would.
  bool open_in_memory();
  const std::string& text() const { return text_; }
  bool is_open() const { return file_ != nullptr; }
  // Writes text; every '\n' in it is written as CR LF (a '\r' already before
  // it, also one that ended the previous write, is kept single).
  void write(std::string_view text);
  // write(line) followed by CR LF.
  void write_line(std::string_view line);
  // printf-style, locale independent (see numbers.h), '\n' written as CR LF.
  void printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // Closes the file. False when it was never opened, when any write since
  // open() failed, or when flushing, closing or (Replace) renaming failed.
  bool close();
  // Replace: ends the writing as close() does, but leaves the rename to the
  // caller, who renames the file with others (commit_files), so that their
  // folder is synced once. The file under its temporary name; null when
  // close() would replace nothing (not Replace, not open, a write or the
  // flush failed: the temporary is gone then).
  std::unique_ptr<AtomicFile> finish();
  // Flushes every byte written to the disk (Replace: under the temporary
  // name, so that close() has only the rename left). False as close(); a
  // failure is remembered, so that close() then replaces nothing.
  bool sync();
  // Hands every byte written so far to the file (Replace: its temporary),
  // for a caller that syncs it with others through replacement() while it
  // is open. False as sync().
  bool flush();
  // Replace: closes the file until resume(), keeping what was written
  // under the temporary name (AtomicFile::park), so that a caller keeping
  // many files to replace later holds no descriptor and no buffer for each.
  // Writes in between fail the file. False when the file is not open in
  // Replace mode or a write failed.
  bool park();
  // Opens a parked file again, to write on at its end; false when it
  // cannot be (close() then replaces nothing).
  bool resume();
  // The file is not to be kept: close() then replaces nothing (Replace)
  // and returns false.
  void abandon() { failed_ = true; }
  // Replace: the file under its temporary name, for a caller that syncs it
  // with others (sync_files) while it is parked, so that close() after
  // resume() has only the rename left; null otherwise.
  AtomicFile* replacement() const { return replace_.get(); }

 private:
  std::FILE* file_ = nullptr;
  std::unique_ptr<AtomicFile> replace_;
  bool failed_ = false;
  bool parked_ = false;
  bool last_was_cr_ = false;
  // In memory: the stream's buffer, and the text once closed.
  char* memory_ = nullptr;
  std::size_t memory_size_ = 0;
  bool in_memory_ = false;
  std::string text_;
};

}  // namespace vfs
