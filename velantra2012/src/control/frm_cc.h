// "Valores CC": a calculator for the catalogue's quality bit field CC. Check
// boxes for bits 0 to 6, one group of options for the height feature (bits
// 10 to 14) and one for the scale (bits 15 and 16); txtResult shows the value
// the controls make, and a value typed into txtIN sets the controls.
#pragma once
#include <QWidget>

#include <cstdint>

class QCheckBox;
class QLineEdit;
class QRadioButton;

class FrmCC : public QWidget {
  Q_OBJECT
 public:
  explicit FrmCC(QWidget* parent = nullptr);
  int32_t CalcularCC();
  void chk_Click();
  void opt_Click(int Index);
  void txtIN_Change();

 private:
  void Seleccionar(int Index, bool seleccionada);

  QCheckBox* chk_[7];
  QRadioButton* opt_[7];
  QLineEdit* txtResult_;
  QLineEdit* txtIN_;
};
