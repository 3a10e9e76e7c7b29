// One attribute link of an entity: table number, record key, code text.
#pragma once
#include <string>

#include "file.h"
#include "tesalin_api.h"

namespace Nodera {

class TESALIN_API CAtrVexo {
 public:
  short tabla = 0;     // attribute table; 1 with a code text marks a secondary code
  int registro = 0;    // key of the linked row (mslink)
  std::string texto;   // code text, at most 6 bytes reach a file

  CAtrVexo() = default;
  CAtrVexo(short tabla, int registro, const std::string& texto);

  bool operator==(const CAtrVexo& o) const;
  bool operator!=(const CAtrVexo& o) const { return !(*this == o); }
  // Table, then key; the text takes no part.
  bool operator<(const CAtrVexo& o) const;

  // The 12-byte link record: table (int16), key (int32), code text in 6 bytes
  // zero-filled, without a terminator when all 6 are used.
  void Write(CFile* file) const;
};

}  // namespace Nodera
