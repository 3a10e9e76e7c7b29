// "CATASTRO": one button that calls the processing library's G_PUNTOS on the
// control file Catastro.TREN beside the active drawing file.
#pragma once
#include <QWidget>

class FrmCatastro : public QWidget {
  Q_OBJECT
 public:
  explicit FrmCatastro(QWidget* parent = nullptr);
  void cmdOK_Click();
};
