// "Cambiar BD de Atributos": brings the attribute database of the active
// drawing file into line with a change table of attribute links, with the
// report InformeBD.txt opened at the end.
#pragma once
#include <QWidget>

#include "cambiar/cambio_bd_atributos.h"

class QLineEdit;
class QPushButton;
class QTextEdit;

class FrmCambiarBDAtributos : public QWidget {
  Q_OBJECT
 public:
  explicit FrmCambiarBDAtributos(QWidget* parent = nullptr);
  void cmbBuscar_Click();
  void cmdOK_Click();

 private:
  void CargarTablaDeCambios(const QString& ruta);

  QLineEdit* txtTabla_;
  QTextEdit* RichTextBox1_;
  QPushButton* cmdOK_;
  CambioBDAtributos::TablaDeCambios tabla_;
};
