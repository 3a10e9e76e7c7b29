// "Proyactar sobre RELVO": gives the elements of the projectable codes of the
// active map or of every active map their heights from the map's terrain
// model, building the model first when it is missing; report
// ProyectarSobreMDT.txt.
#pragma once
#include <QWidget>

class FrmProyectarSobreMDT : public QWidget {
  Q_OBJECT
 public:
  explicit FrmProyectarSobreMDT(QWidget* parent = nullptr);
  // Index 0 "Sólo  Mapa activo", 1 "Todos los Mapas".
  void cmdProyectar_Click(int Index);
};
