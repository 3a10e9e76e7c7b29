// "Control borde 1.000 vs 5.000 Orvalia": on the active drawing file, splits
// the lines into network arcs (TRAMIFICAR), optionally builds the topology
// of every enclosure kind, and runs the case control with the codes of the
// eight kinds of line involved; the report Integracion.txt opens at the end.
#pragma once
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

class FrmIntegracionCartografia : public QWidget {
  Q_OBJECT
 public:
  explicit FrmIntegracionCartografia(QWidget* parent = nullptr);
  void cmdOK_Click();

 private:
  void Ejecutar();
  QLineEdit* txtCod_[8];
  QCheckBox* chkTopologicos_;
  QPushButton* cmdOK_;
};
