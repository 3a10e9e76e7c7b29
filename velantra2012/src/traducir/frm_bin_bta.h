// "Traducir de BIN a BTA": the shapefile set of the active map or of every
// active map, with the report BinBTA.txt.
#pragma once
#include <QWidget>

class QCheckBox;

class FrmBINBTA : public QWidget {
  Q_OBJECT
 public:
  explicit FrmBINBTA(QWidget* parent = nullptr);
  // Index 0 "Sólo Mapa activo", 1 "Todos los Mapas".
  void cmdTraducir_Click(int Index);
  // 0 "puntos", 1 "lineas", 2 "recintos", 3 "textos".
  QCheckBox* chk(int Index) const { return chk_[Index]; }

 private:
  QCheckBox* chk_[4];
};
