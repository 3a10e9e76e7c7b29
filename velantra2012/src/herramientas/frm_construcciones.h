// "Poner Diredazivu": for the enclosure kinds selected in the grid, splits
// the kind's lines at their crossings, builds its polygon topology and puts
// centroids into the polygons of the active drawing file whose perimeter is
// mostly its border code.
#pragma once
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSlider;
class QTableWidget;

class FrmConstrucciones : public QWidget {
  Q_OBJECT
 public:
  explicit FrmConstrucciones(QWidget* parent = nullptr);
  // Prints the grid under the window's caption.
  Q_INVOKABLE void Imprimir();

  void LlenarRejilla();
  void LlenarEtiquetas();
  void Command1_Click();
  void cmdAyuda_Click();

  QTableWidget* msfRecintos() const { return msfRecintos_; }
  QCheckBox* Check1() const { return Check1_; }
  QSlider* Slider1() const { return Slider1_; }
  QLineEdit* txtaText() const { return txtaText_; }
  QRadioButton* optEti(int Index) const { return optEti_[Index]; }
  QListWidget* List1() const { return List1_; }

 private:
  QTableWidget* msfRecintos_;
  QCheckBox* Check1_;
  QSlider* Slider1_;
  QLineEdit* txtaText_;
  QRadioButton* optEti_[3] = {};
  QListWidget* List1_;
};
