// What the tool and translation windows share: the run report in the folder
// of the active drawing file, the two map buttons, derived paths and the
// enclosure grid (its selection column is RejillaDeSeleccion's).
#pragma once
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vfs/text_writer.h"

class QBoxLayout;
class QTableWidget;
class QWidget;

namespace jet {
class Recordset;
}

namespace Herramientas {

// A run report: created anew in the folder of the active drawing file and
// registered as temporary; a report that cannot be created stops the
// command. Mostrar closes it and shows it in a document window. A part of
// a report (EnMemoria) is kept in memory, with no file and no descriptor,
// until Cerrar hands its lines over to be written into the report.
class Informe {
 public:
  struct EnMemoria {};
  explicit Informe(const QString& nombre);
  explicit Informe(EnMemoria);
  void Linea(const QString& texto);
  vfs::CrlfWriter& Escritor() { return fichero_; }
  const QString& Ruta() const { return ruta_; }
  void Mostrar();
  // Closes a part and hands back its bytes.
  std::string Cerrar();

 private:
  QString ruta_;
  vfs::CrlfWriter fichero_;
};

// The two buttons of a per-map window, nombre_0 "Sólo Mapa activo" (or the
// text given) and nombre_1 "Todos los Mapas", each running clic with its
// index as a command.
void BotonesMapas(QWidget* ventana, QBoxLayout* layout, const QString& nombre, const std::function<void(int)>& clic,
                  const QString& activo = "Sólo Mapa activo");

// A tool window of a fixed size without minimise and maximise buttons: its
// child-window frame gets the same (see FrmMain::AnadirHija).
void VentanaFija(QWidget* ventana);

// The path with its extension replaced (appended when it has none).
QString CambiaExtension(const QString& ruta, const QString& extension);
// The path up to its last '.' (the whole path when there is none), for names
// like "IDX.DGN" glued to it.
QString SinExtension(const QString& ruta);
bool Existe(const QString& ruta);
// Shows a file in a new document window captioned with its path.
void MostrarDocumento(const QString& ruta);
// Creates a text file (replacing it) and registers it; a file that cannot
// be written stops the command.
void EscribirFichero(const QString& ruta, const QStringList& lineas);

// The enclosure grid: column 0 is the selection marker, columns 1 .. n
// take the fields of a query; a click toggles the row.
namespace Rejilla {
// anchosTwips: column 0, then one per title.
QTableWidget* Crear(QWidget* padre, const std::vector<const char*>& titulos, const std::vector<int>& anchosTwips);
// Replaces the rows by the records; columns 3, 4 and 5 (border, centroid and
// enclosure codes) are codes, formatted as nDigitos asks. With a filter,
// only the rows whose texts it accepts are shown.
void Llenar(QTableWidget* rejilla, jet::Recordset& datos, int32_t nDigitos,
            const std::function<bool(const QStringList&)>& mostrar = {});
QString Texto(const QTableWidget* rejilla, int fila, int columna);
// Sorts the rows ascending by a column, keeping their selection: as numbers
// when every cell of the column is a number or empty, else as texts. Rows
// that compare equal keep their order.
void Ordenar(QTableWidget* rejilla, int columna);
}  // namespace Rejilla

}  // namespace Herramientas
