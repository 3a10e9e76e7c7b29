// "Ver errores Orvalia": turns an outside reviewer's error database (table
// Errores) into task files, one per drawing file it names, one item per
// error, so that the operator can step through them.
#pragma once
#include <QWidget>

class QLineEdit;
class QPushButton;

class FrmErroresOrvalia : public QWidget {
  Q_OBJECT
 public:
  explicit FrmErroresOrvalia(QWidget* parent = nullptr);
  void cmbBuscar_Click();
  void cmdOK_Click();

 private:
  QLineEdit* txtTabla_;
  QPushButton* cmdOK_;
};
