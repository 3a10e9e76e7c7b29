// "Poner cota a textos tipo3D=Calc": gives the height texts of the
// computed-height codes of the active drawing file the height of the nearest
// spot-height text.
#pragma once
#include <QWidget>

#include <cstdint>
#include <vector>

class QLineEdit;
class QListWidget;

class FrmPonerCotaACalc : public QWidget {
  Q_OBJECT
 public:
  explicit FrmPonerCotaACalc(QWidget* parent = nullptr);
  void cmdOK_Click();
  QLineEdit* txtnVecesAT() const { return txtnVecesAT_; }

 private:
  void CargarCodigos();

  QListWidget* List1_[2];
  QLineEdit* txtnVecesAT_;
  std::vector<int32_t> cotas_;
  std::vector<int32_t> calculados_;
};
