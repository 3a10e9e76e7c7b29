// "Traducir de BIN a BCN": the BCN text set of the active map or of every
// active map, with the report BinBCN.txt.
#pragma once
#include <QWidget>

class FrmBinBCN : public QWidget {
  Q_OBJECT
 public:
  explicit FrmBinBCN(QWidget* parent = nullptr);
  // Index 0 "Sólo Mapa activo", 1 "Todos los Mapas".
  void cmdTraducir_Click(int Index);
};
