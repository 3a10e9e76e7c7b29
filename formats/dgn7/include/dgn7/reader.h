// Sequential reading of the elements of a DGN V7 file from a descriptor,
// through a buffer. Every element is read whole, whatever its length.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace dgn7 {

class ElementReader {
 public:
  enum class Result {
    kElement,  // element() holds a whole element
    kEnd,      // the end-of-design word, or the file ended between elements
    kCut,      // the file ended inside the element; element() holds what there was
    kError,    // the system refused a read
  };
  explicit ElementReader(int fd) : fd_(fd) {}
  Result next();
  std::span<const unsigned char> element() const { return element_; }
  std::span<unsigned char> element_mut() { return element_; }
  // Byte offset of the last element returned, from where reading started.
  uint64_t offset() const { return offset_; }
  // The last kEnd was the end-of-design word (not the file ending between
  // elements).
  bool end_word() const { return end_word_; }

 private:
  // Appends up to n bytes to element_; the count actually appended.
  std::size_t take(std::size_t n);
  bool fill();

  int fd_;
  // 64 KiB a read, left uninitialised: only what read() fills is used, and a
  // large zero-filled buffer costs every reader (one per call of an export)
  // more than the reading.
  static constexpr std::size_t kBufferSize = std::size_t{64} << 10;
  std::unique_ptr<unsigned char[]> buffer_ = std::make_unique_for_overwrite<unsigned char[]>(kBufferSize);
  std::size_t pos_ = 0, end_ = 0;
  bool failed_ = false;
  uint64_t consumed_ = 0;
  uint64_t offset_ = 0;
  bool end_word_ = false;
  std::vector<unsigned char> element_;
};

}  // namespace dgn7
