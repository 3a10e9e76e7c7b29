// Set journals (formats/set_journal) on any bytes, read whole as the
// journal ".a.bin.set" and, after its first line, as the journal named by
// that line. Oracles: whatever is accepted has at least one entry, every
// target a plain name, every temporary of the form of its target's, no
// target twice, and the journal's name that of the first target (each rule
// as this target reads it); it is the encoding of its entries, and that
// encoding decodes to the same entries under the same name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_comun.h"
#include "set_journal/codec.h"

namespace {

using fuzz::comprueba;
using set_journal::Entry;

// The name rules as this target reads them: a target is a name in the
// folder itself; its temporary is ".<target>.<12 of a-z 0-9>".
bool nombre_llano(const std::string& n) {
  return !n.empty() && n != "." && n != ".." && n.find('/') == std::string::npos && n.find('\0') == std::string::npos;
}

bool temporal_de(const std::string& t, const std::string& destino) {
  if (t.size() != destino.size() + 14 || t.compare(0, destino.size() + 2, "." + destino + ".") != 0) return false;
  for (std::size_t i = destino.size() + 2; i < t.size(); ++i) {
    if (!((t[i] >= 'a' && t[i] <= 'z') || (t[i] >= '0' && t[i] <= '9'))) return false;
  }
  return true;
}

void juzga(std::string_view texto, std::string_view nombre) {
  std::vector<Entry> entradas;
  if (!set_journal::decode(texto, nombre, entradas)) return;
  comprueba(!entradas.empty(), "accepted a journal without entries");
  comprueba(nombre == "." + entradas.front().target + ".set", "accepted under another set's name");
  for (std::size_t i = 0; i < entradas.size(); ++i) {
    const Entry& e = entradas[i];
    comprueba(nombre_llano(e.target), "accepted a target that is no plain name");
    comprueba(temporal_de(e.temp, e.target), "accepted a temporary not of its target");
    for (std::size_t j = 0; j < i; ++j) comprueba(entradas[j].target != e.target, "accepted a target twice");
  }
  const std::string otra = set_journal::encode(entradas);
  comprueba(otra == texto, "accepted text that is not the encoding of its entries");
  std::vector<Entry> de_nuevo;
  comprueba(set_journal::decode(otra, nombre, de_nuevo) && de_nuevo == entradas, "encoding does not read back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  juzga(bytes, ".a.bin.set");
  const std::size_t eol = bytes.find('\n');
  if (eol != std::string_view::npos) juzga(bytes.substr(eol + 1), bytes.substr(0, eol));
  return 0;
}
