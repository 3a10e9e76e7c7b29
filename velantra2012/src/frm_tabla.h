// The table window: a grid showing the rows of a table or query, with a
// caption above it giving the current row and the row count. A click on a
// column header sorts the rows by that column. The grid is read-only, but
// for the Estado column of the table Mapas: ticking or clearing a map's box
// writes it to the database, and the map chooser follows.
#pragma once
#include <QWidget>

class QLabel;
class QStandardItem;
class QStandardItemModel;
class QTableView;

class FrmTabla : public QWidget {
  Q_OBJECT
 public:
  explicit FrmTabla(QWidget* parent = nullptr);

  // Shows the rows of the query. A failure shows the query text as a
  // critical message titled "Error" and closes the window. False then.
  // `tabla` names the table when the query shows one whole.
  bool Datos(const QString& BaseDatos, const QString& consulta, const QString& tabla = {});
  // Sorts by a column: the remembered query followed by " ORDER BY [name]";
  // failures are ignored.
  void Ordenar(int columna);

  QTableView* DataGrid1() const { return DataGrid1_; }
  QStandardItemModel* Modelo() const { return modelo_; }
  // Caption of the position box: current row (from 1), "/", row count.
  QString Posicion() const;
  const QString& consultaActual() const { return consultaActual_; }

 private:
  // Shows the query with an ORDER BY clause (or none); false on a failure,
  // leaving the grid as it was.
  bool Cargar(const QString& orden);
  void MostrarPosicion();
  // Writes a map's Estado as its box now shows it.
  void CambiarEstado(QStandardItem* casilla);

  QLabel* Adodc1_;
  QTableView* DataGrid1_;
  QStandardItemModel* modelo_;
  QString baseDatos_;
  QString consulta_;        // the query the window was opened with
  QString consultaActual_;  // what the grid shows now
  // The last statement returned no columns: it changed rows, nothing to sort.
  bool cambio_ = false;
  // The table Mapas: its rows are read with their keys, and Estado can change.
  bool mapas_ = false;
  // A box being set by the window itself, not by the user.
  bool rellenando_ = false;
};
