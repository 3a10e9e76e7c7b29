// Set journals (formats/set_journal) on any bytes, read whole as the
// journal ".a.bin.set" and, after its first line, as the journal named by
// that line. Oracles: whatever is accepted, of any version, has at least
// one entry, every target a plain name, every temporary of the form of its
// target's, no target twice, and the journal's name that of the first
// target (each rule as this target reads it); a journal of this version is
// the encoding of its entries; any journal encodes to one that reads back
// equal (identities, sizes and times as written). And from each accepted journal
// the target makes its own: each target in turn swapped for a name that is
// no plain name ("..", ".", "", "a/b", "/", a NUL), its temporary of that
// name's form, encoded: the codec must refuse every one, so a rule let go
// shows with the first accepted input, not after a mutation happens to
// reach that name. The first line read as a recovery's claim on a journal
// gives that name back.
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
using set_journal::Journal;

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

// The journal as this version writes it: every entry's identity, size and
// times (no folder).
Journal como_se_escribe(Journal j) {
  j.version = set_journal::kVersion;
  j.folder_known = false;
  j.folder = {};
  j.folder_path.clear();
  j.moves_aside = false;
  for (Entry& e : j.entries) e.known = e.sized = e.timed = true;
  return j;
}

// Each target swapped for names that are no plain names must be refused.
void prueba_nombres_prohibidos(const Journal& j) {
  static const std::string kProhibidos[] = {"..", ".", "", "a/b", "/", std::string("a\0b", 3), "../a"};
  for (std::size_t i = 0; i < j.entries.size(); ++i) {
    for (const std::string& malo : kProhibidos) {
      Journal otra = como_se_escribe(j);
      otra.entries[i].target = malo;
      otra.entries[i].temp = "." + malo + ".abcdefghijkl";
      std::vector<Entry>& es = otra.entries;
      Journal leida;
      const std::string nombre = set_journal::journal_name(es.front().target);
      comprueba(!set_journal::decode(set_journal::encode(otra), nombre, leida), "accepted a target that is no plain name");
    }
  }
}

void juzga(std::string_view texto, std::string_view nombre) {
  Journal j;
  if (!set_journal::decode(texto, nombre, j)) return;
  const std::vector<Entry>& entradas = j.entries;
  comprueba(!entradas.empty(), "accepted a journal without entries");
  comprueba(nombre == "." + entradas.front().target + ".set", "accepted under another set's name");
  for (std::size_t i = 0; i < entradas.size(); ++i) {
    const Entry& e = entradas[i];
    comprueba(nombre_llano(e.target), "accepted a target that is no plain name");
    comprueba(temporal_de(e.temp, e.target), "accepted a temporary not of its target");
    for (std::size_t k = 0; k < i; ++k) comprueba(entradas[k].target != e.target, "accepted a target twice");
  }
  comprueba(j.version >= 1 && j.version <= set_journal::kVersion, "accepted an unknown version");
  comprueba(set_journal::version_of(texto) == j.version, "read a version other than its first line's");
  comprueba(!set_journal::unfinished(texto), "a journal read whole is taken for one cut short");
  const std::string otra = set_journal::encode(j);
  if (j.version == set_journal::kVersion) comprueba(otra == texto, "accepted text that is not the encoding of its entries");
  Journal de_nuevo;
  comprueba(set_journal::decode(otra, nombre, de_nuevo) && de_nuevo == como_se_escribe(j), "encoding does not read back");
  prueba_nombres_prohibidos(j);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  juzga(bytes, ".a.bin.set");
  const std::size_t eol = bytes.find('\n');
  if (eol != std::string_view::npos) juzga(bytes.substr(eol + 1), bytes.substr(0, eol));
  // The first line as a folder entry: a claim's name reads back as written,
  // and names a dot name.
  std::string diario;
  set_journal::Claim reclamo;
  const std::string_view entrada = bytes.substr(0, eol);
  if (set_journal::claim_in_name(entrada, diario, reclamo)) {
    comprueba(diario.size() > 1 && diario[0] == '.' && set_journal::claim_name(diario, reclamo) == entrada,
              "reclamo que no se relee");
  }
  return 0;
}
