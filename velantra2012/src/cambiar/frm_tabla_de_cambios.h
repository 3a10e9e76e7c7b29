// The change-table dialogs: each applies one edit of the processing library
// to the active map or to every listed map, with a change table the user
// picks (shown in a preview) or, for "Cambiar textos x mslink", the table
// of centroid codes and their attribute tables it writes when it opens.
#pragma once
#include <QWidget>

#include <cstdint>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTextEdit;

class FrmTablaDeCambios : public QWidget {
  Q_OBJECT
 public:
  // Builds the dialog of that form name (frmCambCod, frmAnadirCodigoDeBorde,
  // frmBorrarCodigoSecundario, frmCambCodxAtr, frmCambMslinks,
  // frmCambTextos, frmCambTextoxMSlink, frmBorrarAtr); null for another.
  static FrmTablaDeCambios* Crear(const QString& formulario);

  void cmbBuscar_Click();
  // Index 0 the active map, 1 every listed map.
  void cmdOK_Click(int Index);

  struct Tipo;

 private:
  explicit FrmTablaDeCambios(const Tipo& tipo);
  void EscribirTablaTextos();

  const Tipo& tipo_;
  QLineEdit* txtTabla_ = nullptr;
  QTextEdit* RichTextBox1_ = nullptr;
  QPushButton* cmdOK_[2] = {};
  QCheckBox* chkComo_ = nullptr;
};
