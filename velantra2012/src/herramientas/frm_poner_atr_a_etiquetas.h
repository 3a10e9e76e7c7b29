// "Poner atributos a etiquetas": for the active map or every active map,
// gives the label texts of each label table of the job an attribute link to
// the row of that table whose tmapa is the label's text.
#pragma once
#include <QWidget>

#include <cstdint>
#include <vector>

#include "puntos_de_entrada.h"

class QListWidget;

class FrmPonerAtrAEtiquetas : public QWidget {
  Q_OBJECT
 public:
  explicit FrmPonerAtrAEtiquetas(QWidget* parent = nullptr);
  // Index 0 "Sólo Mapa activo", 1 "Todos los Mapas".
  void cmdOK_Click(int Index);
  QListWidget* lstnEti() const { return lstnEti_; }
  QListWidget* lstTablaEti() const { return lstTablaEti_; }

  // A label row: the key and the text in the drawing's code page, cut to
  // fit its 64-byte field with the terminating NUL.
  static Dll::FilaClaveTexto FilaEtiqueta(int32_t mslink, const QString& tmapa);

 private:
  void CargarTablas();

  QListWidget* lstnEti_;
  QListWidget* lstTablaEti_;
};
