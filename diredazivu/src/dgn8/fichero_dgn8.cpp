/*
 * Builds the elements of one DGN file in memory and writes them out as a temporary. Abre must come
 * first, as it loads the database, the scale and the origin that the conversions and writers rely
 * on. Callers then fill the public row, points and links, and each writer reads them to make an
 * element, dress it and add it to the model. A refusal by the kit is thrown before the element is
 * added, so the model keeps no partial element, while failures of the file itself stop the run.
 * Prepara comes last and releases the database, after which nothing more can be added.
 */
#include "dgn8/fichero_dgn8.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "dgn/arranque_kit.h"
#include "dgnkit/database.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

void log_kit(vfs::CrlfWriter& log_errores, const char* que, const std::string& ruta, dgnkit::Status s) {
  log_errores.printf("Error de Teigha™ for .dgn: %s: %s\r\n\r\n%X\r\n\r\n%s.\n", que, ruta.c_str(),
                     static_cast<unsigned>(s), dgnkit::describe(s));
}

// Accented letters are tested by their Windows-1252 bytes, so this must be given a byte already
// corrected.
bool minuscula_1252(unsigned char c) {
  return (c >= 'a' && c <= 'z') || c == 0xE1 || c == 0xE9 || c == 0xED || c == 0xF3 ||
         c == 0xFA || c == 0xFC;
}

}  // namespace

// Works in place and replaces one byte with one byte, so the length does not change.
// minuscula_antes covers the whole text so far and is not reset at a new word.
void corrige_cp850(std::string& texto) {
  bool minuscula_antes = false;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    auto& c = reinterpret_cast<unsigned char&>(texto[i]);
    switch (c) {
      case 0xA5: c = 0xD1; break;  // Ñ
      case 0xA4: c = 0xF1; break;  // ñ
      case 0xB5: c = 0xC1; break;  // Á
      case 0x90: c = 0xC9; break;  // É
      case 0xD6: c = 0xCD; break;  // Í
      case 0xE0: c = 0xD3; break;  // Ó
      case 0xA0: c = 0xE1; break;  // á
      case 0x82: c = 0xE9; break;  // é
      case 0xA1: c = 0xED; break;  // í
      case 0xA2: c = 0xF3; break;  // ó
      case 0xA3: c = 0xFA; break;  // ú
      case 0x9A: c = 0xDC; break;  // Ü
      case 0x81: c = 0xFC; break;  // ü
      case 0xE9:
        // Also é in Windows-1252: Ú only at a word's start or in a text
        // without lower case before it.
        if (i == 0 || texto[i - 1] == ' ' || !minuscula_antes) c = 0xDA;
        break;
      default: break;
    }
    // Tested after the switch so that a letter just corrected, such as 0xA0 turned into á, counts
    // as lower case for the bytes that follow.
    if (minuscula_1252(c)) minuscula_antes = true;
  }
}

// The text's width is estimated as 0.66 of its height per character. Ten characters of height 2
// with justification 7 give dx 6.6 and dy 1; justification 8 gives the same dx and dy 0.
Desplazamiento desplazamiento_justificacion(int justificacion, double alto, std::size_t caracteres) {
  const double c = static_cast<double>(caracteres);
  switch (justificacion) {
    case 0: return {0, alto};
    case 7: return {0.5 * c * alto * 0.66, 0.5 * alto};
    case 8: return {0.5 * c * alto * 0.66, 0};
    default: return {0, 0};
  }
}

// Reads the seed, or the file itself when no seed is given, but remembers ruta as the place to
// write. The resource files and font name are set first because the kit receives these services
// when it opens the file.
void CFicheroDGN8::Abre(const std::string& ruta, const std::string& semilla, const std::string& ruta_celulas,
                        bool guardar_al_cerrar, const std::vector<std::string>& recursos) {
  servicios_.resource_files = recursos;
  servicios_.font_name = "Arial negrita";
  ruta_ = ruta;
  guardar_ = guardar_al_cerrar;
  const std::string& origen = semilla.empty() ? ruta : semilla;
  const dgnkit::Status s = dgnkit::Database::open(origen, db_, &servicios_);
  if (s != dgnkit::Status::kOk) {
    log_kit(log_errores, "al cargar el archivo", origen, s);
    throw ParadaDGN8{kFalloKit};
  }
  const dgnkit::Model& m = db_->default_model();
  escala_ = m.numerator / m.denominator;
  origen_ = m.origin;
  // Levels and styles are read only while their lists are empty, so opening again with the same
  // object keeps the earlier lists, including levels added since.
  if (niveles_.empty())
    for (const dgnkit::Level& l : db_->levels()) niveles_.push_back({l.name, l.entry_id});
  if (estilos_.empty())
    for (const dgnkit::LineStyle& l : db_->line_styles())
      if (l.entry_id < 0) estilos_.push_back(l);
  if (!ruta_celulas.empty()) {
    dgnkit::CellLibrary biblioteca;
    const dgnkit::Status c = dgnkit::CellLibrary::open(ruta_celulas, biblioteca);
    if (c != dgnkit::Status::kOk) {
      log_kit(log_errores, "al cargar el archivo", ruta_celulas, c);
      throw ParadaDGN8{kFalloKit};
    }
    celulas_ = std::move(biblioteca);
  }
}

void CFicheroDGN8::Prepara(vfs::FolderNames* carpetas) {
  if (!db_ || !guardar_) return;
  // Cleared before writing, so a second call does nothing, even after a failure.
  guardar_ = false;
  salida_ = std::make_unique<vfs::AtomicFile>(ruta_, carpetas);
  const dgnkit::Status s = db_->write_to(*salida_);
  if (s != dgnkit::Status::kOk) {
    // The temporary is dropped before the throw, so Salida gives null rather than a partly written
    // file.
    salida_.reset();
    log_kit(log_errores, "al guardar el archivo", ruta_, s);
    throw ParadaDGN8{kFalloKit};
  }
  // Written: the elements need no memory until the set is renamed in.
  db_.reset();
}

// The thrown object keeps the pointer and not a copy, so que must outlive the throw; the callers
// here pass literals.
void CFicheroDGN8::Comprueba(dgnkit::Status s, const char* que) {
  if (s != dgnkit::Status::kOk) throw ElementoRechazado{s, que};
}

void CFicheroDGN8::Anade(const dgnkit::Element& e) {
  db_->add(e);
  ++escritos_;
}

// The name must match exactly, capitals included, unlike the line styles. 0 means not found.
int CFicheroDGN8::BuscaNivel(const std::string& nombre) const {
  for (const Nivel& n : niveles_)
    if (n.nombre == nombre) return n.id;
  return 0;
}

int CFicheroDGN8::AnadeNivel(const std::string& nombre, const std::string& descripcion) {
  const int id = db_->add_level(nombre, descripcion);
  // The list is kept in step with the database so that BuscaNivel finds the new level without
  // reading the file again.
  niveles_.push_back({nombre, id});
  return id;
}

int CFicheroDGN8::BuscaEstiloLinea(const std::string& nombre) const {
  for (const dgnkit::LineStyle& l : estilos_)
    if (strcasecmp(l.name.c_str(), nombre.c_str()) == 0) return l.entry_id;
  log_errores.printf(
      "No se localizó el estilo de línea personalizado: \"%s\" en los archivos de recursos "
      "suministrados.\n",
      nombre.c_str());
  return 0;
}

// With 100 units per metre, an offset of 10, a scale of 1000 and an origin of 0, a y of 5000000
// becomes (50000 + 10) * 1000 = 50010000. The offset moves y alone.
dgnkit::Point CFicheroDGN8::Convierte(double x, double y, double z, double unidades,
                                      double desplazamiento) const {
  return {x / unidades * escala_ + origen_.x, (y / unidades + desplazamiento) * escala_ + origen_.y,
          z / unidades * escala_ + origen_.z};
}

void CFicheroDGN8::PonSimbologia(dgnkit::Element& e) const {
  e.set_symbology({fila.nivel, fila.color, fila.estilo, fila.peso, 0});
}

void CFicheroDGN8::PonEnlaces(dgnkit::Element& e, const std::vector<EnlaceDGN>& lista) {
  for (const EnlaceDGN& l : lista) Comprueba(e.add_db_linkage(l.tabla, l.valor), "al enlazar un elemento");
}

void CFicheroDGN8::PonColorRelleno(dgnkit::Element& e, int color) {
  Comprueba(e.add_fill_color(color), "al poner el color de relleno");
}

void CFicheroDGN8::EscribeLinea(std::size_t n) {
  // The ends are compared exactly and in plan, so a ring whose ends differ in height alone is
  // still closed. Equal drawing coordinates convert to equal values, so no tolerance is needed for
  // them.
  if (n >= 2 && puntos[0].x == puntos[n - 1].x && puntos[0].y == puntos[n - 1].y) {
    dgnkit::Element forma;
    Comprueba(dgnkit::make_shape({puntos.begin(), puntos.begin() + static_cast<std::ptrdiff_t>(n)},
                                 forma),
              "al escribir una forma");
    // A relleno that does not start with a number gives 0 and the shape gets no fill here;
    // EmpiezaComplejo reads such a value as the name of a pattern cell.
    const int relleno = std::atoi(fila.relleno.c_str());
    if (relleno > 0) PonColorRelleno(forma, relleno);
    PonSimbologia(forma);
    PonEnlaces(forma, enlaces);
    Anade(forma);
    return;
  }
  EscribeLineString(n, true);
}

// Returns the line so that a caller can use it as a component, passing anadir as false to keep it
// out of the model. A single point is written to the model whatever anadir says, and gives no
// element back.
std::optional<dgnkit::Element> CFicheroDGN8::EscribeLineString(std::size_t n, bool anadir) {
  if (n == 0) return std::nullopt;
  if (n == 1) {
    EscribePunto();
    return std::nullopt;
  }
  dgnkit::Element linea;
  Comprueba(dgnkit::make_line_string(
                {puntos.begin(), puntos.begin() + static_cast<std::ptrdiff_t>(n)}, linea),
            "al escribir una línea");
  PonSimbologia(linea);
  PonEnlaces(linea, enlaces);
  if (anadir) Anade(linea);
  return linea;
}

void CFicheroDGN8::EscribePunto() {
  if (puntos.empty()) return;
  dgnkit::Element linea;
  // A point is written as a line of zero length.
  Comprueba(dgnkit::make_line(puntos[0], puntos[0], linea), "al escribir un punto");
  PonSimbologia(linea);
  PonEnlaces(linea, enlaces);
  Anade(linea);
}

void CFicheroDGN8::EscribeTexto(const std::string& texto, double angulo) {
  // A text that begins with an asterisk is left out without an error, so the caller sees a normal
  // return.
  if ((!texto.empty() && texto[0] == '*') || puntos.empty()) return;
  std::string corregido = texto;
  corrige_cp850(corregido);
  // The catalogue gives sizes in master units, the kit takes the file's units.
  const double alto = fila.alto * escala_, ancho = fila.ancho * escala_;
  // The size is that of the corrected text, where one byte is one character.
  const Desplazamiento d = desplazamiento_justificacion(fila.justificacion, alto, corregido.size());
  const double c = std::cos(angulo), s = std::sin(angulo);
  dgnkit::TextSpec t;
  t.text = corregido;
  t.font = fila.fuente;
  t.justification = fila.justificacion;
  t.height = alto;
  t.width = ancho;
  t.rotation = angulo * 180.0 / kPi;
  // The offset is turned with the text before it is subtracted. At 90 degrees an offset of (6.6,
  // 1) becomes (-1, 6.6), so the origin moves by +1 in x and -6.6 in y.
  t.origin = {puntos[0].x - (d.dx * c - d.dy * s), puntos[0].y - (d.dx * s + d.dy * c), puntos[0].z};
  dgnkit::Element e;
  Comprueba(dgnkit::make_text(t, e), "al escribir un texto");
  PonSimbologia(e);
  PonEnlaces(e, enlaces);
  if (e.font() != fila.fuente)
    log_errores.printf("No se localizó la fuente: %d, se sustituyó por la fuente %d.\n", fila.fuente,
                       e.font());
  Anade(e);
}

// Closes any shape still in work and starts another from the current row. Its links come from
// enlaces_guardados, not from enlaces, which the components use, so the caller must fill that list
// first. The shape becomes current at the end, so a refusal on the way leaves none in work.
void CFicheroDGN8::EmpiezaComplejo() {
  TerminaComplejo();
  dgnkit::Element c;
  Comprueba(dgnkit::make_complex_shape(c), "al crear una forma compleja");
  PonSimbologia(c);
  const int relleno = std::atoi(fila.relleno.c_str());
  if (relleno > 0)
    PonColorRelleno(c, relleno);
  else if (!fila.relleno.empty())
    PonPatronCelula(c, fila.relleno);
  PonEnlaces(c, enlaces_guardados);
  complejo_ = std::move(c);
}

void CFicheroDGN8::AnadeAlComplejo(const dgnkit::Element& componente) {
  // Once a component has been refused there is no shape in work, and the remaining ones are
  // ignored until EmpiezaComplejo is called again.
  if (!complejo_) return;
  const dgnkit::Status s = complejo_->add_component(componente);
  // A ring without one of its arcs would be a different polygon: the whole
  // shape is refused.
  if (s != dgnkit::Status::kOk) {
    complejo_.reset();
    Comprueba(s, "al añadir un elemento a la forma compleja");
  }
}

void CFicheroDGN8::TerminaComplejo() {
  if (!complejo_) return;
  Anade(*complejo_);
  complejo_.reset();
}

void CFicheroDGN8::PonPatronCelula(dgnkit::Element& e, const std::string& nombre) {
  const int64_t id = BuscaCelulaCompartida(nombre);
  // Without a shared cell of that name the element stays without a pattern, and is not refused.
  if (id == -1) return;
  Comprueba(e.add_dependency(10004, id), "al poner el patrón de célula");
  Comprueba(e.add_symbol_pattern(escala_, escala_), "al poner el patrón de célula");
}
