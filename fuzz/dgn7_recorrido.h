// The elements of DGN V7 bytes by a walk of their words to follow, shared
// by the targets that check a reader of DGN V7 files against it.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace fuzz {

// The elements of a file as the reader returns them, and whether it read to
// its end without a cut or a refused read.
struct Elementos {
  std::vector<std::string> todos;
  bool completo = true;
};

// The elements of the bytes by their own walk, not the reader's: each
// element is its 4-byte header and as many words as the header's second
// word says; the file ends at its last byte or at the end-of-design word
// 0xFFFF where an element would start, and is cut when the bytes end inside
// a header or an element.
inline Elementos recorre(const std::string& bytes) {
  Elementos out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[i + k]); };
    const std::size_t resto = bytes.size() - i;
    if (resto >= 2 && byte(0) == 0xFF && byte(1) == 0xFF) break;
    if (resto < 4) {
      out.completo = false;
      break;
    }
    const std::size_t largo = 4 + 2 * (std::size_t{byte(2)} | std::size_t{byte(3)} << 8);
    if (largo > resto) {
      out.completo = false;
      break;
    }
    out.todos.push_back(bytes.substr(i, largo));
    i += largo;
  }
  return out;
}

}  // namespace fuzz
