// "Recintos": a workbench over the enclosure kinds of the model database.
// The kinds selected in the grid get code tables and display filters, their
// lines split into arcs, centroids on closed borders, attribute links for
// centroids, border codes and attributes by membership through their
// topology, and enclosures of the active drawing file split or grouped.
#pragma once
#include <QWidget>

#include <cstdint>

class QCheckBox;
class QTableWidget;

class FrmRecintos : public QWidget {
  Q_OBJECT
 public:
  explicit FrmRecintos(QWidget* parent = nullptr);
  Q_INVOKABLE void Imprimir();

  QTableWidget* msfRecintos() const { return msfRecintos_; }
  QCheckBox* chkSegmaru() const { return chkSegmaru_; }

  void CargarRejilla();
  // Index 0 "Entidades geo", 1 "Bordes y centroide", 2 "Código de borde".
  void CmdSegmaru_Click(int Index);
  void cmdSel_Click(bool seleccionar);
  void cmdCen_Click();
  void cmdDiredazivu_Click();
  void cmdAtrDiredazivu_Click();
  void cmdAtributos_Click();
  void cmdPartirRecintos_Click();
  void cmdAgruparRecintosContiguos_Click();

 private:
  QTableWidget* msfRecintos_;
  QCheckBox* chkSegmaru_;
};
