// "Renumerar Diredazivu": renumbers the centroids of one code in the active
// drawing file from a first value.
#pragma once
#include <QWidget>

class QLineEdit;

class FrmRenumerarDiredazivu : public QWidget {
  Q_OBJECT
 public:
  explicit FrmRenumerarDiredazivu(QWidget* parent = nullptr);
  void cmdOK_Click();

 private:
  QLineEdit* txtCodCent_;
  QLineEdit* txtValorInicial_;
};
