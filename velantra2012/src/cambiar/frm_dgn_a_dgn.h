// "DGN a DGN": copies a DGN file into a new one, replacing record keys in
// its attribute linkages through an equivalence table.
#pragma once
#include <QWidget>

class QLineEdit;

class FrmDGNaDGN : public QWidget {
  Q_OBJECT
 public:
  explicit FrmDGNaDGN(QWidget* parent = nullptr);
  // Index 0 the old DGN, 1 the new DGN, 2 the table.
  void cmdBuscar_Click(int Index);
  void cmdOK_Click();

 private:
  QLineEdit* txtDGN_[3];
};
