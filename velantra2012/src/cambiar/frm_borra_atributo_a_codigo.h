// "Borra atributo a código": removes the attribute links of the entities
// of every picked code of the active drawing file.
#pragma once
#include <vector>

#include "cambiar/bucle_de_mapas.h"
#include "cambiar/frm_rejilla_de_codigos.h"

class FrmBorraAtributoACodigo : public FrmRejillaDeCodigos {
  Q_OBJECT
 public:
  FrmBorraAtributoACodigo();

 protected:
  bool Columnas(const jet::Recordset& catalogo, QStringList& columnas) const override;
  void Procesar(int fila) override;
  void Terminar() override;

 private:
  std::vector<BucleDeMapas::Resultado> resultados_;
};
