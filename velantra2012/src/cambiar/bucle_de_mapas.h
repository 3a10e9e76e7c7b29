// What the editing dialogs share: the map loop over the active map or every
// listed map, the closing message that names the maps whose call failed, a
// text file shown in a preview box, the selection column of the code grids
// and the small text files the dialogs write for the libraries.
#pragma once
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class QBoxLayout;
class QTableWidget;
class QWidget;
class QTextEdit;

namespace vfs {
class CrlfWriter;
}

namespace BucleDeMapas {

// Rebuilds ListaMapas and calls trabajo(i) for each chosen map i in list
// order: Index 0 only the listed map whose path equals FicheroVexoActivo
// exactly (letter case included), Index 1 every listed map. Index 0 when no
// listed map is the active file stops the command, saying so, before any
// map is worked on.
void Recorrer(int Index, const std::function<void(std::size_t i)>& trabajo);
// Stops the command, saying so, when ListaMapas (as loaded) holds no map.
void ExigirMapasActivos();

// The button pair "Sólo Mapa activo" (Command1_0) and "Todos los Mapas"
// (Command1_1) of a form, in a row of its own; a press runs click(Index)
// through EjecutarComando.
void BotonesDeMapas(QWidget* forma, QBoxLayout* layout, const std::function<void(int Index)>& click);

// The result of one call, named by what it ran on.
struct Resultado {
  QString nombre;
  int32_t ret = 0;
  QString significado;  // the result in words, when the caller knows it
};
// The closing text: base alone when every result is 0; otherwise base, an
// empty line and one line "<name> ret=<n>" per non-zero result, followed by
// " (<meaning>)" when it has one.
QString TextoFinal(const QString& base, const std::vector<Resultado>& resultados);
// A result of the change-table edits in words: 1 the table, 8 the drawing
// not written, 97 to 99 the drawing not opened (or damaged).
QString SignificadoDeEdicion(int32_t ret);

// Shows a text file in a preview box (empty when it cannot be read).
void MostrarFichero(QTextEdit* vista, const QString& ruta);

// Creates a text file for a run; a file that cannot be created stops the
// command with "No se pudo crear el fichero <path>".
void Crear(vfs::CrlfWriter& fichero, const QString& ruta);
// Closes it; a failed write stops the command with "No se pudo escribir el
// fichero <path>".
void Cerrar(vfs::CrlfWriter& fichero, const QString& ruta);
void Linea(vfs::CrlfWriter& fichero, const QString& texto);


}  // namespace BucleDeMapas

// The selection column 0 of the code grids: blue for a picked row, white
// otherwise; the picked state is that colour and nothing else.
namespace RejillaDeSeleccion {

struct Columna {
  int ancho;  // twips
  const char* titulo;
};
// Sets the columns (no rows) of a grid whose column 0 is the selection cell.
void Preparar(QTableWidget* rejilla, const std::vector<Columna>& columnas);
// Appends a row with its selection cell and the texts of columns 1 on.
void AnadirFila(QTableWidget* rejilla, bool elegida, const QStringList& textos);
void Marcar(QTableWidget* rejilla, int fila, bool elegida);
bool Elegida(const QTableWidget* rejilla, int fila);
// A click: white becomes blue, any other colour white.
void Alternar(QTableWidget* rejilla, int fila);
void MarcarTodas(QTableWidget* rejilla, bool elegida);
// Toggles the clicked row of the grid on every click.
void AlternarAlPulsar(QTableWidget* rejilla);

}  // namespace RejillaDeSeleccion
