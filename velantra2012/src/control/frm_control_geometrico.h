// The geometric control: its parameters per scale (in metres), which of the
// twelve checks run, and the run over the active map or every active map
// of the map database with one run report opened at the end.
#pragma once
#include <QWidget>

#include <cstdint>

#include "control/comprobaciones_geometricas.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;

class FrmControlGeometrico : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTextos = 15;

  explicit FrmControlGeometrico(QWidget* parent = nullptr);
  // Saves every parameter and switch.
  ~FrmControlGeometrico() override;

  // The run values in drawing units for these units per metre. A value
  // beyond 32 bits stops the command ("Desbordamiento").
  ControlGeometrico::Valores CalcularValores(int32_t unidades, int32_t desplazamiento) const;
  // Index 0 "Sólo Mapa activo", 1 "Todos los Mapas".
  void Command1_Click(int Index);

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  void Habilitar();
  ControlGeometrico::Seleccion Seleccion() const;

  QTabWidget* tbsOptions_ = nullptr;
  QLineEdit* txt_[kTextos] = {};
  QCheckBox* chk_[ControlGeometrico::kComprobaciones] = {};
  QCheckBox* chkEscala_[2] = {};
  QWidget* grupoEscala_[2] = {};
  QRadioButton* optExt_[4] = {};
  QLabel* metrosTalud_ = nullptr;
};
