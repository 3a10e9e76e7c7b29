// The code-grid dialogs: the codes the active drawing file holds (listed by
// the library's BinInfo) with their catalogue tables, each row picked or
// not in its selection cell, and one library call per picked code.
#pragma once
#include <QWidget>

#include <cstdint>

class QTableWidget;
namespace jet {
class Recordset;
}

class FrmRejillaDeCodigos : public QWidget {
  Q_OBJECT
 public:
  QTableWidget* msflex() const { return msflex_; }
  void cmdSel_Click();
  void cmdNoSel_Click();
  // Runs the call for every picked row, in grid order.
  void cmdOK_Click();

 protected:
  FrmRejillaDeCodigos(const char* formulario, const char* titulo, const char* etiqueta);
  // Fills the grid; called by the constructor of the dialog.
  void LlenarRejilla();
  // The texts of columns 3 to 5 of a code, from its catalogue row (which
  // may be at its end); false when the code gets no row.
  virtual bool Columnas(const jet::Recordset& catalogo, QStringList& columnas) const = 0;
  // The call for one picked row.
  virtual void Procesar(int fila) = 0;
  virtual void Terminar() = 0;

 private:
  QTableWidget* msflex_;
};
