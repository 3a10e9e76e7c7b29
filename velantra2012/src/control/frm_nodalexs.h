// The topological control: for the active map or every active map of the
// map database, the polygon topology of every enclosure kind, then the
// border-line control and the control of points outside the mapped zone,
// with one run report opened at the end.
#pragma once
#include <QWidget>

class FrmNodalexs : public QWidget {
  Q_OBJECT
 public:
  explicit FrmNodalexs(QWidget* parent = nullptr);
  // Index 0 "Sólo Mapa activo", 1 "Todos los Mapas".
  void Command1_Click(int Index);
};
