// "Poner registro por defecto": creates default attribute records for the
// entities of every picked code of the active drawing file that lack one;
// only codes with an attribute table ("Tabla Dbf" > 0) are listed.
#pragma once
#include <QStringList>
#include "cambiar/frm_rejilla_de_codigos.h"

class FrmPonerRegDef : public FrmRejillaDeCodigos {
  Q_OBJECT
 public:
  FrmPonerRegDef();

 protected:
  bool Columnas(const jet::Recordset& catalogo, QStringList& columnas) const override;
  void Procesar(int fila) override;
  void Terminar() override;

 private:
  int32_t ret_ = 0;
  QStringList fallidos_;  // "<code>: <result in words>" of each failed call
};
