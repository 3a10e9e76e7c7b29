// The two map-driven edits without a table: "Ordenar Atributos" (sorts the
// links of every entity) and "Insertar vértices para tentativos" (of the
// quality-control menu), each over the active map or every listed map.
#pragma once
#include <QWidget>

class FrmEdicionDeMapas : public QWidget {
  Q_OBJECT
 public:
  // frmOrdenarAtr or frmInsertarVertices; null for another form name.
  static FrmEdicionDeMapas* Crear(const QString& formulario);
  // Index 0 "Sólo Mapa activo", 1 "Todos los Mapas".
  void Command1_Click(int Index);

 private:
  explicit FrmEdicionDeMapas(bool ordenar);
  bool ordenar_;
};
