#include "task/fichero_tareas.h"

#include "vfs/codepage.h"
#include "vfs/numbers.h"

namespace {

// Markup characters as entity references: all four in attribute values,
// & < > in text lines; TAB, LF and CR as character references in attribute
// values.
std::string escapa(std::string_view texto, bool atributo) {
  std::string salida;
  salida.reserve(texto.size());
  for (const char c : texto) {
    switch (c) {
      case '&': salida += "&amp;"; break;
      case '<': salida += "&lt;"; break;
      case '>': salida += "&gt;"; break;
      case '"':
        salida += atributo ? "&quot;" : "\"";
        break;
      // A parser turns these into spaces in an attribute value unless they
      // come as references.
      case '\t': salida += atributo ? "&#9;" : "\t"; break;
      case '\n': salida += atributo ? "&#10;" : "\n"; break;
      case '\r': salida += atributo ? "&#13;" : "\r"; break;
      default: salida += c;
    }
  }
  return salida;
}

// The text escaped and turned into ISO-8859-1 bytes. Escaping first is safe:
// the markup characters are single ASCII bytes in both code pages, and the
// character references the conversion makes must not be escaped again.
std::string a_xml(std::string_view texto, Codificacion codificacion, bool atributo) {
  const std::string escapado = escapa(texto, atributo);
  return codificacion == Codificacion::Utf8 ? vfs::utf8_to_latin1_xml(escapado)
                                            : vfs::cp1252_to_latin1_xml(escapado);
}

std::string atributo(std::string_view texto, Codificacion codificacion = Codificacion::Utf8) {
  return a_xml(texto, codificacion, true);
}

// `<Elemento severity=".." file=".." module=".." title=".."` without the
// closing '>'.
std::string inicio_item(const char* elemento, const ItemTarea& item) {
  std::string s = "<";
  s += elemento;
  s += vfs::cformat(" severity=\"%d\"", item.severidad);
  s += " file=\"" + atributo(item.fichero) + "\"";
  s += " module=\"" + atributo(item.modulo) + "\"";
  s += " title=\"" + atributo(item.titulo, item.titulo_en) + "\"";
  return s;
}

std::string atributo_punto(const PuntoTarea& p) {
  return vfs::cformat(" point=\"%1.3f %1.3f %1.3f\"", p.x, p.y, p.z);
}

// DrawingFile start tag, one Entity per line, the end tag left open for what
// follows on the last line.
std::string dibujo(const DibujoTarea& d) {
  std::string s = "<DrawingFile path=\"" + atributo(d.ruta) + "\">";
  for (const int32_t indice : d.entidades) s += vfs::cformat("<Entity index=\"%d\" />\n", indice);
  s += "</DrawingFile>";
  return s;
}

}  // namespace

PuntoTarea punto_tarea_por_unidades(double x, double y, double z, double unidades, double desplazamiento) {
  return {x / unidades, y / unidades + desplazamiento, z / unidades};
}

PuntoTarea punto_tarea_por_escala(double x, double y, double z, double escala, double desplazamiento) {
  return {x * escala, y * escala + desplazamiento, z * escala};
}

CFicheroTareas::~CFicheroTareas() {
  if (EstaAbierto()) Cierra();
}

bool CFicheroTareas::Abre(std::string_view ruta, vfs::CrlfWriter::Mode modo, vfs::FolderNames* carpetas) {
  if (EstaAbierto()) Cierra();
  rechazado_ = false;
  if (!salida_.open(ruta, modo, carpetas)) return false;
  salida_.write("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n");
  salida_.write(std::string("<tareas xmlns=\"") + kEspacioNombresTareas + "\">\n");
  return true;
}

bool CFicheroTareas::PuedeNombrar(std::string_view ruta) {
  // Bytes that are not UTF-8 would be read back as other letters: a path
  // that names another folder.
  return vfs::is_valid_utf8(ruta) && vfs::xml_keeps(ruta);
}

bool CFicheroTareas::RutasExactas(const std::vector<DibujoTarea>& dibujos) {
  for (const DibujoTarea& d : dibujos) {
    if (!PuedeNombrar(d.ruta)) {
      rechazado_ = true;
      return false;
    }
  }
  return true;
}

void CFicheroTareas::GotoPoint(const ItemTarea& item, const PuntoTarea& punto, const std::vector<DibujoTarea>& dibujos) {
  if (!EstaAbierto() || !RutasExactas(dibujos)) return;
  std::string s = inicio_item("GotoPoint", item) + atributo_punto(punto) + ">\n";
  for (const DibujoTarea& d : dibujos) s += dibujo(d);
  s += "</GotoPoint>\n";
  salida_.write(s);
}

void CFicheroTareas::GotoPointEnUnaLinea(const ItemTarea& item, const PuntoTarea& punto) {
  if (!EstaAbierto()) return;
  salida_.write(inicio_item("GotoPoint", item) + atributo_punto(punto) + "></GotoPoint>\n");
}

void CFicheroTareas::ZoomEntity(const ItemTarea& item, const DibujoTarea& d) {
  if (!EstaAbierto() || !RutasExactas({d})) return;
  salida_.write(inicio_item("ZoomEntity", item) + ">\n" + dibujo(d) + "</ZoomEntity>\n");
}

void CFicheroTareas::MessageBox(const ItemTarea& item) {
  if (!EstaAbierto()) return;
  salida_.write(inicio_item("MessageBox", item) + "></MessageBox>\n");
}

void CFicheroTareas::Linea(std::string_view texto, Codificacion codificacion) {
  if (!EstaAbierto()) return;
  salida_.write(a_xml(texto, codificacion, false) + "\n");
}

bool CFicheroTareas::Completa() {
  if (!EstaAbierto() || preparado_) return false;
  salida_.write("</tareas>\n");
  preparado_ = true;
  return true;
}

bool CFicheroTareas::Prepara() { return Completa() && salida_.sync() && !rechazado_; }

void CFicheroTareas::EscribeFin() {
  if (!preparado_) salida_.write("</tareas>\n");
  preparado_ = false;
}

bool CFicheroTareas::Cierra() {
  if (!EstaAbierto()) return false;
  EscribeFin();
  return salida_.close() && !rechazado_;
}

std::unique_ptr<vfs::AtomicFile> CFicheroTareas::Entrega(bool* completo) {
  *completo = false;
  if (!EstaAbierto()) return nullptr;
  EscribeFin();
  std::unique_ptr<vfs::AtomicFile> fichero = salida_.finish();
  *completo = fichero != nullptr && !rechazado_;
  return fichero;
}
