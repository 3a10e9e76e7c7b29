// Task files (.task.xml): the list of places that a check hands to the
// digitising operator. ISO-8859-1 XML with CR LF line ends; items are written
// one after another, each complete, between the opening and closing lines.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vfs/text_writer.h"

// Namespace URI of the root element `tareas`.
inline constexpr char kEspacioNombresTareas[] = "http://vexora.invalid/tasks/v1.0";

// Code page of a text given to the writer; the file gets ISO-8859-1 bytes and
// a numeric character reference for any other character.
enum class Codificacion {
  Utf8,    // texts of the system: literals, composed titles, paths (bytes that
           // are not valid UTF-8 are taken as Windows-1252)
  Cp1252,  // drawing-file texts and codes as stored
};

// The `point` of an item, in metres.
struct PuntoTarea {
  double x = 0;
  double y = 0;
  double z = 0;
};
// From drawing units: X / u, Y / u + d, Z / u.
PuntoTarea punto_tarea_por_unidades(double x, double y, double z, double unidades, double desplazamiento);
// From drawing units and metres per unit: X * s, Y * s + d, Z * s.
PuntoTarea punto_tarea_por_escala(double x, double y, double z, double escala, double desplazamiento);

// The attributes every item carries.
struct ItemTarea {
  int severidad = 2;        // 0 notice or correction made, 1 warning, 2 error
  std::string fichero;      // `file`: a drawing-file path, usually empty
  std::string modulo;       // name of the check
  std::string titulo;
  Codificacion titulo_en = Codificacion::Utf8;
};

// A `DrawingFile` child: the drawing path and the 0-based record positions of
// its entities (deleted records counted).
struct DibujoTarea {
  std::string ruta;
  std::vector<int32_t> entidades;
};

class CFicheroTareas {
 public:
  CFicheroTareas() = default;
  ~CFicheroTareas();  // writes the closing line when still open
  CFicheroTareas(const CFicheroTareas&) = delete;
  CFicheroTareas& operator=(const CFicheroTareas&) = delete;

  // Creates (or truncates) the file and writes the declaration and the root
  // start tag; false when it cannot be created. With Mode::Replace the file
  // is written under a temporary name and takes its own at Cierra (its
  // folder looked up in `carpetas` when given).
  bool Abre(std::string_view ruta, vfs::CrlfWriter::Mode modo = vfs::CrlfWriter::Mode::Truncate,
            vfs::FolderNames* carpetas = nullptr);
  bool EstaAbierto() const { return salida_.is_open(); }

  // A place to go to, with the entities involved (none, or one or more
  // drawings): start tag line, DrawingFile/Entity lines, end tag line. An
  // item naming a drawing whose path XML cannot hold exactly (or that is not
  // valid UTF-8, which a reader would take for other letters) is not written
  // and makes Cierra fail: a task file never names a drawing that is not
  // there.
  void GotoPoint(const ItemTarea& item, const PuntoTarea& punto, const std::vector<DibujoTarea>& dibujos = {});
  // A GotoPoint without children, start and end tags on one line.
  void GotoPointEnUnaLinea(const ItemTarea& item, const PuntoTarea& punto);
  // Entities to show whole.
  void ZoomEntity(const ItemTarea& item, const DibujoTarea& dibujo);
  // A message without a place, on one line.
  void MessageBox(const ItemTarea& item);
  // A plain text line between the items.
  void Linea(std::string_view texto, Codificacion codificacion = Codificacion::Utf8);

  // Writes `</tareas>` and closes; false when the file was not open, any
  // write failed or an item was refused.
  bool Cierra();
  // Mode::Replace: writes `</tareas>` and ends the file as Cierra does, but
  // leaves its rename to the caller, who renames it with others
  // (vfs::commit_files, see vfs::CrlfWriter::finish). Null when Cierra would
  // rename nothing; `*completo` false when Cierra would fail all the same
  // (an item was refused: the file is handed over, as Cierra writes it).
  std::unique_ptr<vfs::AtomicFile> Entrega(bool* completo);
  // Writes `</tareas>` and (Mode::Replace) puts the whole file on the disk
  // under its temporary name, so that Cierra has only the rename left;
  // false as Cierra. Nothing is written after it.
  bool Prepara();
  // Writes `</tareas>` only, so that the file is whole under its temporary
  // name for a caller that syncs it with others (Sustituto, sync_files) and
  // then closes it; false when the file is not open or was completed.
  bool Completa();
  // Mode::Replace: the file under its temporary name; null otherwise.
  vfs::AtomicFile* Sustituto() const { return salida_.replacement(); }
  // Mode::Replace: closes the file until Reanuda, holding no descriptor
  // meanwhile (vfs::CrlfWriter::park); false as Cierra.
  bool Aparca() { return salida_.park() && !rechazado_; }
  bool Reanuda() { return salida_.resume(); }
  // Closes without keeping the file: with Mode::Replace the previous file
  // stays as it was.
  void Descarta() {
    salida_.abandon();
    Cierra();
  }
  // True when an item can name the drawing at `ruta` (see GotoPoint).
  static bool PuedeNombrar(std::string_view ruta);

 private:
  // Writes `</tareas>` unless Completa did, ahead of the file's end.
  void EscribeFin();
  // False (and the file marked failed) when a drawing path cannot be kept.
  bool RutasExactas(const std::vector<DibujoTarea>& dibujos);

  vfs::CrlfWriter salida_;
  bool rechazado_ = false;
  bool preparado_ = false;
};
