// Code patterns of the two batch tools: the list file (the first field of
// each line is one entry, in file order) and the match of an entity against
// it.
//
// Pattern grammar: a pattern that begins with '$' matches every code text
// that contains the rest of it; otherwise the two texts are compared position
// by position, '*' in either ending the comparison with a match and '?' in
// either matching any one character, and both must end together. An entry
// that begins with '~' is matched without that character; the tools read the
// '~' as a mark of the entry (pattern class -1 for the polygon tool, the
// snapping mark for the line-network tool).
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vexo/codec.h"

namespace redtopo {

// 1 when the code text matches the pattern, else 0.
int compara_codigo(std::string_view codigo, std::string_view patron);

// Which links of an entity take part in the match with their code.
enum class EnlacesQueCuentan {
  kTablaPositiva,  // links of table > 0 (polygon tool)
  kTablaUno,       // links of table 1, the secondary codes (line-network tool)
};

struct Coincidencia {
  // 1-based position of the first matching entry; 0 when none matches.
  int posicion = 0;
  // The matching entry began with '~'. Without a match: whether the last
  // entry tried did (the mark stays as the last comparison left it).
  bool tilde = false;
  explicit operator bool() const { return posicion > 0; }
  // Pattern class of the polygon tool: -1 for a '~' entry, else 1.
  int clase() const { return tilde ? -1 : 1; }
};

class ListaPatrones {
 public:
  // Reads the list file: the first field of every line that has one
  // (splitting of campos.h), in file order, duplicates kept, of any length
  // and any number. Returns the number of entries; 0 when the file cannot be
  // opened. Earlier entries are dropped first.
  int lee(std::string_view ruta);
  void anade(std::string patron) { entradas_.push_back(std::move(patron)); }

  bool vacia() const { return entradas_.empty(); }
  std::size_t size() const { return entradas_.size(); }
  const std::vector<std::string>& entradas() const { return entradas_; }

  // Entries in list order; for each entry the entity's own code first, then
  // the codes of the links that count (the link's 6 code characters), in link
  // order.
  Coincidencia busca(const vexo::Header& cabecera, std::span<const vexo::Link> enlaces,
                     EnlacesQueCuentan cuentan) const;

 private:
  std::vector<std::string> entradas_;
};

}  // namespace redtopo
