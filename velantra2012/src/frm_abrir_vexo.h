// The map chooser: lists the maps of the map database, each drawing file at
// the path the program opens (re-rooted to where the job lies now); a double
// click on a map whose Estado is true makes its drawing file the active one.
#pragma once
#include <QWidget>

class QTableWidget;

class FrmAbrirVexo : public QWidget {
  Q_OBJECT
 public:
  explicit FrmAbrirVexo(QWidget* parent = nullptr);

  QTableWidget* MSFlexGrid1() const { return MSFlexGrid1_; }
  // Activation of a grid row (0 = first map); -1 stands for the title row.
  void Activar(int fila);
  // Lists the maps of the map database open now (after another one was opened).
  void Cargar();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void RepartirColumnas();
  // Shows each drawing file re-rooted; the path as kept stays in the cell
  // under kRutaGuardada.
  void MostrarRutasReubicadas();
  static constexpr int kRutaGuardada = Qt::UserRole + 1;
  // The grid column of a field of Mapas, by its name; -1 when missing.
  int Columna(const QString& nombre) const;

  QTableWidget* MSFlexGrid1_;
};
