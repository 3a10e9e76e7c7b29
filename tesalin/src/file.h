// Files of the writers and readers: a binary file (CFile) and a text-mode
// file (CStdioFile) whose WriteString stores each line feed as CR LF.
// Failures of open, write and close throw CFileException; a short read is
// reported by the count that Read returns.
#pragma once
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tesalin_api.h"

namespace Nodera {

class TESALIN_API CFileException : public std::runtime_error {
 public:
  CFileException(const std::string& what, std::string path)
      : std::runtime_error(what + ": " + path), path_(std::move(path)) {}
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class TESALIN_API CFile {
 public:
  enum OpenFlags : unsigned {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    modeCreate = 0x1000,      // create, truncating an existing file
    modeNoTruncate = 0x2000,  // with modeCreate: keep an existing file's contents
    // Written once from start to end and then synced: the system is asked
    // to start writing each few megabytes out as they come, so that the
    // sync waits for little more than the last of them.
    modeSequential = 0x4000,
  };
  enum SeekPosition { begin = SEEK_SET, current = SEEK_CUR, end = SEEK_END };

  CFile() = default;
  // Opens or throws CFileException.
  CFile(const std::string& path, unsigned flags);
  virtual ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // Opens through the case-insensitive resolver; false when it cannot.
  bool Open(const std::string& path, unsigned flags);
  bool IsOpen() const { return file_ != nullptr; }
  const std::string& GetFilePath() const { return path_; }

  // Writes every byte or throws.
  void Write(const void* data, std::size_t size);
  // Reads up to size bytes; returns how many were read.
  std::size_t Read(void* data, std::size_t size);
  // Moves the position; returns the new position. Throws on failure.
  std::int64_t Seek(std::int64_t offset, SeekPosition from);
  std::int64_t GetPosition() const;
  // Waits until the bytes written so far are on disk; throws when they
  // could not be written.
  void Sync();
  // Ends the file at `length` bytes; throws when it cannot.
  void SetLength(std::int64_t length);
  // Flushes and closes; throws when the data could not be written.
  void Close();

 protected:
  std::FILE* file_ = nullptr;
  std::string path_;

 private:
  // With modeSequential: where the bytes not yet handed to the system for
  // writing start (-1 without it).
  std::int64_t sinVolcar_ = -1;
};

class TESALIN_API CStdioFile : public CFile {
 public:
  CStdioFile() = default;
  CStdioFile(const std::string& path, unsigned flags) : CFile(path, flags) {}
  // Writes the text with every '\n' stored as CR LF.
  void WriteString(std::string_view text);
};

}  // namespace Nodera
