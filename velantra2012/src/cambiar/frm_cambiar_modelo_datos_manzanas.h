// "Poner borde uso suelo urbano a manzanas": per map, the polygon topology
// of the urban blocks (Nodalex2004 with MANZANAS.TAB), then Pelmar2008,
// which recodes the land-use labels inside each block that share its
// attribute and gives the urban blocks the land-use border code. The run
// report Pelmar2008.txt opens at the end.
#pragma once
#include <QWidget>

#include <cstddef>
#include <cstdint>

class QLineEdit;
class QPushButton;
class QTextEdit;
namespace vfs {
class CrlfWriter;
}

class FrmCambiarModeloDatosManzanas : public QWidget {
  Q_OBJECT
 public:
  explicit FrmCambiarModeloDatosManzanas(QWidget* parent = nullptr);
  void cmbBuscar_Click();
  // Index 0 the active map, 1 every listed map.
  void cmdOK_Click(int Index);

 private:
  void ProcesarMapaManzanas(std::size_t i, int32_t atributo, vfs::CrlfWriter& informe);

  QString tablaEtiquetas_;
  QLineEdit* txtTabla_;
  QLineEdit* txt_[5];
  QTextEdit* RichTextBox1_;
  QPushButton* cmdOK_[2];
};
