// The sheet-edge control: the enclosure topology and control file of every
// active map, then the continuity of every pair of maps whose topology built
// cleanly, for the error classes ticked and the XY and Z tolerances given,
// with one run report opened at the end.
#pragma once
#include <QWidget>

#include <cstdint>

class QCheckBox;
class QLineEdit;

class FrmControlDeBordes : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kClases = 18;

  explicit FrmControlDeBordes(QWidget* parent = nullptr);
  // Saves the ticked classes and the tolerances.
  ~FrmControlDeBordes() override;

  // Bit i set for every ticked class i.
  int32_t MascaraDeClases() const;
  // "Todos los Mapas".
  void cmdOK_Click();

 private:
  QCheckBox* Check1_[kClases] = {};
  QLineEdit* txtTol_[2] = {};
};
