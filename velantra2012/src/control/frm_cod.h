// "Control de codificación": the coding control over the active map or every
// listed map, with the code table ErrCod.tab written from the catalogue when
// the dialog opens; each map's task file opens in a document window.
#pragma once
#include <QWidget>

class FrmCod : public QWidget {
  Q_OBJECT
 public:
  explicit FrmCod(QWidget* parent = nullptr);
  // Index 0 "Sólo Mapa activo", 1 "Todos los Mapas".
  void Command1_Click(int Index);

 private:
  void EscribirTablaDeCodigos();
  QString tabla_;
};
