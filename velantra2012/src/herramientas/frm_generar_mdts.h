// "Generar MDT": rebuilds the terrain model of the active map or of every
// active map, with the report GenerarMDTs.txt.
#pragma once
#include <QWidget>

class FrmGenerarMDTs : public QWidget {
  Q_OBJECT
 public:
  explicit FrmGenerarMDTs(QWidget* parent = nullptr);
  // Index 0 "Sólo Mapa activo", 1 "Todos los Mapas".
  void cmdGenerarMdt_Click(int Index);
};
