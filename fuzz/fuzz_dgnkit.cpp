// The files the DGN kit stand-in reads (platform/dgnkit): the same bytes as
// a seed design file (Database::open), as a cell library
// (CellLibrary::open) and as a resource text table of custom line styles.
// Oracles, against the target's own walk of the words to follow and its own
// reading of the style lines: a seed is opened exactly when its elements
// walk whole and the first is a 3-D control block (a 2-D one: kNot3D;
// anything else: kNotDesignFile), and saved back it is those elements and
// the end-of-design word; a cell library is refused when its walk is cut,
// and each cell's elements are whole elements of the walk, in a row,
// exactly those its header's group spans (one cell per cell header outside
// a group);
// copied into a placement that moves nothing, a cell's line, line string,
// shape or curve keeps every byte after its range; the line styles are
// the lines whose last blank-separated word is a negative whole number
// with a name before it, that name and number, in file order.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dgn7/codec.h"
#include "dgn7_recorrido.h"
#include "dgnkit/cell_library.h"
#include "dgnkit/database.h"
#include "fuzz_comun.h"

namespace {

using fuzz::comprueba;

// The style lines as the target reads them: words are runs of characters
// other than blank and tab.
std::vector<dgnkit::LineStyle> estilos(const std::string& texto) {
  std::vector<dgnkit::LineStyle> salida;
  for (std::size_t inicio = 0; inicio < texto.size();) {
    std::size_t fin = texto.find('\n', inicio);
    std::string linea = texto.substr(inicio, fin == std::string::npos ? std::string::npos : fin - inicio);
    inicio = fin == std::string::npos ? texto.size() : fin + 1;
    // A CR is a line end's only before a LF.
    if (fin != std::string::npos && !linea.empty() && linea.back() == '\r') linea.pop_back();
    std::vector<std::pair<std::size_t, std::size_t>> palabras;  // start, end
    for (std::size_t i = 0; i < linea.size();) {
      if (linea[i] == ' ' || linea[i] == '\t') {
        ++i;
        continue;
      }
      const std::size_t desde = i;
      while (i < linea.size() && linea[i] != ' ' && linea[i] != '\t') ++i;
      palabras.emplace_back(desde, i);
    }
    if (palabras.size() < 2) continue;
    const std::string ultima = linea.substr(palabras.back().first, palabras.back().second - palabras.back().first);
    if (ultima.size() < 2 || ultima[0] != '-' || ultima.find_first_not_of("0123456789", 1) != std::string::npos)
      continue;
    int64_t valor = 0;
    for (std::size_t i = 1; i < ultima.size() && valor <= int64_t{1} << 32; ++i) valor = valor * 10 + (ultima[i] - '0');
    if (valor == 0 || -valor < INT32_MIN) continue;
    const auto& penultima = palabras[palabras.size() - 2];
    salida.push_back({linea.substr(palabras.front().first, penultima.second - palabras.front().first),
                      static_cast<int>(-valor)});
  }
  return salida;
}

dgnkit::Status esperado_de_semilla(const fuzz::Elementos& caminados) {
  if (!caminados.todos.empty()) {
    const std::string& primero = caminados.todos.front();
    if ((static_cast<unsigned char>(primero[1]) & 0x7F) != dgn7::kControlBlock ||
        primero.size() < dgn7::kControlBlockSize)
      return dgnkit::Status::kNotDesignFile;
    if (static_cast<unsigned char>(primero[0]) == dgn7::kControl2D) return dgnkit::Status::kNot3D;
    if (static_cast<unsigned char>(primero[0]) != dgn7::kControl3D) return dgnkit::Status::kNotDesignFile;
  }
  return caminados.completo && !caminados.todos.empty() ? dgnkit::Status::kOk : dgnkit::Status::kNotDesignFile;
}

void semilla(const std::string& ruta, const std::string& bytes, const fuzz::Elementos& caminados) {
  std::unique_ptr<dgnkit::Database> db;
  const dgnkit::Status s = dgnkit::Database::open(ruta, db);
  comprueba(s == esperado_de_semilla(caminados), "a seed's status is not its walk's");
  comprueba((s == dgnkit::Status::kOk) == (db != nullptr), "a database only when opened");
  if (!db) return;
  comprueba(db->levels().size() == 63, "levels 1 to 63");
  const auto esperados = estilos(bytes);
  const auto& leidos = db->line_styles();
  comprueba(leidos.size() == esperados.size(), "as many line styles as style lines");
  for (std::size_t i = 0; i < leidos.size(); ++i)
    comprueba(leidos[i].name == esperados[i].name && leidos[i].entry_id == esperados[i].entry_id,
              "a line style is not its line's name and number");
  const std::string copia = fuzz::ruta("guardada.dgn");
  comprueba(db->save_as(copia) == dgnkit::Status::kOk, "a seed saved back");
  std::string todo;
  for (const std::string& e : caminados.todos) todo += e;
  comprueba(fuzz::lee(copia) == todo + "\xFF\xFF", "a saved seed is not its elements and the end word");
}

// The cells of a library by the target's own walk: each element outside a
// group that is a cell header and no component, with the elements its
// group spans after it (38 bytes and the words its description counts),
// as bytes; none when a group does not end where an element ends.
std::optional<std::vector<std::string>> celdas_propias(const fuzz::Elementos& caminados) {
  std::vector<std::string> celdas;
  const std::vector<std::string>& t = caminados.todos;
  for (std::size_t i = 0; i < t.size();) {
    const std::string& e = t[i++];
    const auto byte = [&](std::size_t k) { return static_cast<std::size_t>(static_cast<unsigned char>(e[k])); };
    const int tipo = static_cast<int>(byte(1) & 0x7F);
    std::string cuerpo;
    if (tipo == dgn7::kCellHeader || tipo == dgn7::kTextNode || tipo == dgn7::kComplexChain ||
        tipo == dgn7::kComplexShape || tipo == dgn7::kSharedCellDefinition) {
      if (e.size() < 38) return std::nullopt;
      const std::size_t grupo = 38 + 2 * (byte(36) | byte(37) << 8);
      std::size_t hecho = e.size();
      while (hecho < grupo && i < t.size()) hecho += t[i].size(), cuerpo += t[i++];
      if (hecho != grupo) return std::nullopt;
    }
    if (tipo == dgn7::kCellHeader && (byte(0) & 0x80) == 0) celdas.push_back(std::move(cuerpo));
  }
  return celdas;
}

void biblioteca(const std::string& ruta, const fuzz::Elementos& caminados) {
  dgnkit::CellLibrary lib;
  const dgnkit::Status s = dgnkit::CellLibrary::open(ruta, lib);
  comprueba(s == dgnkit::Status::kOk || s == dgnkit::Status::kNotDesignFile || s == dgnkit::Status::kNot3D,
            "a documented status");
  if (!caminados.completo) comprueba(s == dgnkit::Status::kNotDesignFile, "a cut library is refused");
  if (s != dgnkit::Status::kOk) return;
  comprueba(!lib.cells().empty(), "an opened library has cells");
  const auto propias = celdas_propias(caminados);
  comprueba(propias.has_value(), "a library whose group ends inside an element is opened");
  comprueba(lib.cells().size() == propias->size(), "not one cell per cell header of the walk");
  for (std::size_t i = 0; i < propias->size(); ++i) {
    std::string componentes;
    for (const auto& e : lib.cells()[i].elements) componentes.append(e.begin(), e.end());
    comprueba(componentes == (*propias)[i], "a cell's components are not the elements its header spans");
  }
  // Where each walked element starts in the walked bytes.
  std::string todo;
  std::vector<std::size_t> inicios;
  for (const std::string& e : caminados.todos) inicios.push_back(todo.size()), todo += e;
  inicios.push_back(todo.size());
  const dgnkit::Placement quieta;
  for (const dgnkit::Cell& c : lib.cells()) {
    std::string seguidos;
    for (const auto& e : c.elements) {
      comprueba(e.size() >= 4 && e.size() >= 4 + 2 * (std::size_t{e[2]} | std::size_t{e[3]} << 8),
                "a cell element holds its own words");
      seguidos.append(e.begin(), e.end());
    }
    bool hallado = seguidos.empty();
    for (std::size_t i = 0; i + 1 < inicios.size() && !hallado; ++i) {
      if (todo.compare(inicios[i], seguidos.size(), seguidos) != 0) continue;
      hallado = std::binary_search(inicios.begin(), inicios.end(), inicios[i] + seguidos.size());
    }
    comprueba(hallado, "a cell's elements are not whole elements of the file in a row");
    for (const auto& e : c.elements) {
      const auto copiado = dgnkit::copy_cell_element(e, quieta);
      const int tipo = e[1] & 0x7F;
      if (!copiado || !(tipo == dgn7::kLine || tipo == dgn7::kLineString || tipo == dgn7::kShape || tipo == dgn7::kCurve))
        continue;
      const std::vector<unsigned char> bytes = copiado->bytes();
      const std::size_t propio = 4 + 2 * (std::size_t{e[2]} | std::size_t{e[3]} << 8);
      comprueba(bytes.size() == propio && std::equal(bytes.begin() + 36, bytes.end(), e.begin() + 36),
                "a placement that moves nothing changed a vertex");
    }
  }
}

struct Arranque {
  Arranque() {
    servicios.resource_files = {fuzz::ruta("kit.dgn")};
    dgnkit::initialize(&servicios);
  }
  dgnkit::Services servicios;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Arranque arranque;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string ruta = fuzz::ruta("kit.dgn");
  fuzz::escribe(ruta, bytes);
  const fuzz::Elementos caminados = fuzz::recorre(bytes);
  semilla(ruta, bytes, caminados);
  biblioteca(ruta, caminados);
  return 0;
}
