// "Cambir Z a diredazivu tipo 3D": gives the picked 3-D centroid codes of the
// active drawing file the height of their polygons, through the topology of
// every enclosure kind; the report CambiarZaDiredazivu.txt opens at the end.
#pragma once
#include <QWidget>

class QTableWidget;

class FrmCambiarZaDiredazivu : public QWidget {
  Q_OBJECT
 public:
  explicit FrmCambiarZaDiredazivu(QWidget* parent = nullptr);
  QTableWidget* msfRecintos() const { return msfRecintos_; }
  void cmdOK_Click();

 private:
  void LlenarRejilla();
  QTableWidget* msfRecintos_;
};
