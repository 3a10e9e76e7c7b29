/*
 * Splits a stream from a file descriptor into elements: next() has take() gather the fixed header,
 * gets the remaining length from it and takes that too, while fill() reloads the shared buffer
 * whenever it runs dry. A read error is latched in failed_, so later calls keep failing.
 */
#include "dgn7/reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dgn7/codec.h"

namespace dgn7 {

bool ElementReader::fill() {
  if (failed_) return false;
  for (;;) {
    ssize_t n = ::read(fd_, buffer_.get(), kBufferSize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed_ = true;
    pos_ = 0;
    end_ = n > 0 ? static_cast<std::size_t>(n) : 0;
    return n > 0;
  }
}

std::size_t ElementReader::take(std::size_t n) {
  std::size_t taken = 0;
  while (taken < n) {
    if (pos_ == end_ && !fill()) break;
    std::size_t k = std::min(n - taken, end_ - pos_);
    element_.insert(element_.end(), buffer_.get() + pos_, buffer_.get() + pos_ + k);
    pos_ += k;
    taken += k;
  }
  consumed_ += taken;
  return taken;
}

ElementReader::Result ElementReader::next() {
  element_.clear();
  offset_ = consumed_;
  std::size_t got = take(kHeaderSize);
  if (failed_) return Result::kError;
  if (got == 0) return Result::kEnd;
  // Tested before the kCut check, so a final 0xFF 0xFF ends the stream even with fewer than
  // kHeaderSize bytes there.
  end_word_ = got >= 2 && element_[0] == 0xFF && element_[1] == 0xFF;
  if (end_word_) return Result::kEnd;
  if (got < kHeaderSize) return Result::kCut;
  std::size_t rest = element_size(element_.data()) - kHeaderSize;
  got = take(rest);
  if (failed_) return Result::kError;
  return got == rest ? Result::kElement : Result::kCut;
}

}  // namespace dgn7
