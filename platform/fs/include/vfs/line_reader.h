// Reads a text file line by line: LF or CR LF line ends (the CR is dropped),
// lines of any length, and a last line without a line end is read too.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace vfs {

class LineReader {
 public:
  LineReader() = default;
  explicit LineReader(std::string_view path) { open(path); }
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  bool open(std::string_view path);  // through the resolver; false when it cannot be opened
  bool is_open() const { return file_ != nullptr; }
  // Next line without its line end; false at the end of the file.
  bool next(std::string& line);
  void close();

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace vfs
