// Cells of the cell library placed in a DGN output file, and shared cells.
#include <strings.h>

#include <cmath>

#include "dgn/arranque_kit.h"
#include "dgn7/codec.h"
#include "dgn8/fichero_dgn8.h"

namespace {

// Places library cells in the output file in two ways: expanded under a cell header of their own,
// or as a reference to a shared definition stored once in the file. Both take the cell name from
// the current row and the position from the first loaded point, and both pass library elements
// through CopiaElementoCelula, which drops the kinds it does not handle.
constexpr double kPi = 3.14159265358979323846;

}  // namespace

// Null also when no library is loaded, so callers test the result before using it.
const dgnkit::Cell* CFicheroDGN8::BuscaCelula(const std::string& nombre) const {
  return celulas_ ? celulas_->find(nombre) : nullptr;
}

std::optional<dgnkit::Element> CFicheroDGN8::CopiaElementoCelula(
    const std::vector<unsigned char>& elemento, const dgnkit::Cell& celula, const dgnkit::Point& punto,
    double angulo) {
  // An element shorter than two bytes has no type to read; it counts as 0 and is logged and
  // skipped below.
  const int tipo = elemento.size() >= 2 ? dgn7::type(dgn7::Bytes(elemento.data(), elemento.size())) : 0;
  switch (tipo) {
    case dgn7::kLine:
    case dgn7::kLineString:
    case dgn7::kShape:
    case dgn7::kCurve:
    case dgn7::kComplexChain:
    case dgn7::kComplexShape:
    case dgn7::kEllipse:
    case dgn7::kArc:
    case dgn7::kText:
      break;
    case dgn7::kCellHeader:
      // A nested cell of a 3-D library is not copied. Nothing is expanded
      // from the library by name, so a cell that holds itself cannot make
      // the copy run on.
      return std::nullopt;
    default:
      log_errores.printf(
          "Advertencia: Elemento no soportado (%d) dentro de la definición de célula: %s\n", tipo,
          celula.name.c_str());
      return std::nullopt;
  }
  dgnkit::Placement p;
  p.cell_origin = celula.origin;
  p.point = punto;
  // The angle arrives in radians and the kit is given degrees: pi/2 becomes 90.
  p.rotation = angulo * 180.0 / kPi;
  return dgnkit::copy_cell_element(elemento, p);
}

void CFicheroDGN8::EscribeCelula(double angulo) {
  if (puntos.empty()) return;
  const dgnkit::Cell* celula = BuscaCelula(fila.celula);
  if (celula == nullptr) {
    log_errores.printf("No se ha localizado la célula: %s\n", fila.celula.c_str());
    return;
  }
  dgnkit::Element cabecera;
  Comprueba(dgnkit::make_cell_header(celula->name, puntos[0], angulo * 180.0 / kPi, cabecera),
            "al escribir una célula");
  PonEnlaces(cabecera, enlaces);
  for (const auto& elemento : celula->elements) {
    auto copia = CopiaElementoCelula(elemento, *celula, puntos[0], angulo);
    // A skipped element does not stop the cell; the rest are still added.
    if (!copia) continue;
    copia->set_level(fila.nivel);
    Comprueba(cabecera.add_component(*copia), "al escribir una célula");
  }
  PonSimbologia(cabecera);
  Anade(cabecera);
}

// Returns the definition's id, creating it on first use, or -1 when the library lacks the cell.
// Names match without regard to case, so "ARBOL" and "arbol" share one definition. A failed search
// is not remembered, so each further request logs it again.
int64_t CFicheroDGN8::BuscaCelulaCompartida(const std::string& nombre) {
  for (const CelulaCompartida& c : compartidas_)
    if (strcasecmp(c.nombre.c_str(), nombre.c_str()) == 0) return c.id;
  const dgnkit::Cell* celula = BuscaCelula(nombre);
  if (celula == nullptr) {
    log_errores.printf(
        "Error: No se ha localizado la célula: %s al almacenar una célula compartida.\n",
        nombre.c_str());
    return -1;
  }
  std::vector<dgnkit::Element> componentes;
  // Copied at the origin with no rotation, because the definition serves every placement and each
  // reference brings its own point.
  for (const auto& elemento : celula->elements)
    if (auto copia = CopiaElementoCelula(elemento, *celula, {0, 0, 0}, 0))
      componentes.push_back(std::move(*copia));
  const int64_t id = db_->add_shared_cell_definition(nombre, componentes);
  compartidas_.push_back({nombre, id});
  return id;
}

void CFicheroDGN8::EscribeCelulaCompartida() {
  if (puntos.empty()) return;
  // Called for its effect: the definition must be in the file before a reference names it.
  if (BuscaCelulaCompartida(fila.celula) == -1) return;
  dgnkit::Element referencia;
  Comprueba(dgnkit::make_shared_cell_reference(fila.celula, puntos[0], referencia),
            "al escribir una célula compartida");
  PonSimbologia(referencia);
  PonEnlaces(referencia, enlaces);
  Anade(referencia);
}
