/*
 * Turns two sets of controls into one bit-field number and back. A click goes through chk_Click or
 * opt_Click, and typing in txtIN goes through txtIN_Change; each adjusts the controls and ends in
 * CalcularCC, which reads them afresh and writes txtResult. No value is stored apart from the
 * controls. The handlers hang on clicked, which setChecked does not emit, so one handler can set
 * controls without starting another.
 */
#include "control/frm_cc.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "comando.h"
#include "module1.h"
#include "puntos_de_entrada.h"
#include "vb.h"

namespace {
// The option groups: 0 to 4 the height feature, 5 and 6 the scale.
int Grupo(int Index) { return Index < 5 ? 0 : 1; }
}  // namespace

FrmCC::FrmCC(QWidget* parent) : QWidget(parent), txtResult_(new QLineEdit(this)), txtIN_(new QLineEdit(this)) {
  setObjectName("frmCC");
  setWindowTitle("CC");
  setWindowFlags(Qt::Window);
  Module1::BotonesDelMarco(this, Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
  setProperty("ventanaPropia", true);
  auto* layout = new QHBoxLayout(this);

  auto* geometrico = new QGroupBox("Control geométrico", this);
  auto* columna = new QVBoxLayout(geometrico);
  const char* casillas[] = {"entidad con control geométrico", "hidrografía con Z descendente",
                            "cabeza talud con patrón", "EJE", "masa de arboles", "pie talud con patrón",
                            "borde zona cartografiada"};
  // The index is also the bit number in CalcularCC, so the order of the captions fixes what each
  // box is worth: box 3, EJE, adds 8.
  for (int i = 0; i < 7; ++i) {
    chk_[i] = new QCheckBox(casillas[i], geometrico);
    chk_[i]->setObjectName(QString("chk_%1").arg(i));
    connect(chk_[i], &QCheckBox::clicked, this, [this] { EjecutarComando([this] { chk_Click(); }); });
    columna->addWidget(chk_[i]);
  }
  // Box 6 is hidden but still takes part: 64 typed into txtIN ticks it, and CalcularCC then adds
  // 64.
  chk_[6]->hide();
  const char* opciones[] = {"curva directora", "curva fina ", "punto acotado terreno",
                            "texto de punto acotado terreno", "linea 3DT", "1000", " 5000"};
  auto* tipo = new QGroupBox(geometrico);
  auto* columnaTipo = new QVBoxLayout(tipo);
  auto* escala = new QGroupBox("escala", geometrico);
  auto* columnaEscala = new QVBoxLayout(escala);
  for (int i = 0; i < 7; ++i) {
    QGroupBox* marco = Grupo(i) == 0 ? tipo : escala;
    opt_[i] = new QRadioButton(opciones[i], marco);
    opt_[i]->setObjectName(QString("opt_%1").arg(i));
    // Each group is kept exclusive here, so that it can also end with no
    // option selected.
    opt_[i]->setAutoExclusive(false);
    connect(opt_[i], &QRadioButton::clicked, this, [this, i] { EjecutarComando([this, i] { opt_Click(i); }); });
    (Grupo(i) == 0 ? columnaTipo : columnaEscala)->addWidget(opt_[i]);
  }
  opt_[5]->setChecked(true);
  columna->addWidget(tipo);
  columna->addWidget(escala);
  txtResult_->setObjectName("txtResult");
  txtResult_->setReadOnly(true);
  columna->addWidget(txtResult_);
  txtIN_->setObjectName("txtIN");
  connect(txtIN_, &QLineEdit::textChanged, this, [this] { EjecutarComando([this] { txtIN_Change(); }); });
  columna->addWidget(txtIN_);
  layout->addWidget(geometrico);

  // An explanation only: no routine reads these options.
  auto* recintos = new QGroupBox("Control topológico de recintos x recintos", this);
  auto* rejilla = new QGridLayout(recintos);
  const char* relaciones[][2] = {
      {"Relación entre  A y C NO HAY", "NO hay relación entre A y C porque C está dentro de B"},
      {"Relación entre  A y C INCLUISIÓN TOTAL", "C  completamente dentro de A"},
      {"Relación entre  A y C COMPLETAR sup.", "C  completamente dentro de A  y debe completarse toda la superficie de A "},
      {"Relación entre  A y C INCLUISIÓN PARCIAL", "C  parcialmente  dentro de A"},
      {"Relación entre  A y C de BORDE + Interior", "C  borde común con A por dentro"},
      {"Relación entre  A y C de BORDE + Exterior", "C  borde común con A por fuera"}};
  int fila = 0;
  for (const auto& relacion : relaciones) {
    rejilla->addWidget(new QRadioButton(relacion[0], recintos), fila, 0);
    rejilla->addWidget(new QLabel(relacion[1], recintos), fila, 1);
    ++fila;
  }
  layout->addWidget(recintos);
}

// Adds distinct powers of two, so no carry can disturb another bit. Boxes 0 and 3 with option 5
// give 1 + 8 + 32768 = 32777. Bits 7 to 9 belong to no control and stay 0.
int32_t FrmCC::CalcularCC() {
  int32_t valor = 0;
  for (int i = 0; i < 7; ++i) {
    if (chk_[i]->isChecked()) valor += int32_t{1} << i;
    if (opt_[i]->isChecked()) valor += int32_t{1} << (10 + i);
  }
  txtResult_->setText(QString::number(valor));
  return valor;
}

// Selecting clears the other options of the same group; deselecting touches just the option given,
// which may leave its group empty.
void FrmCC::Seleccionar(int Index, bool seleccionada) {
  if (seleccionada) {
    for (int i = 0; i < 7; ++i) {
      if (i != Index && Grupo(i) == Grupo(Index)) opt_[i]->setChecked(false);
    }
  }
  opt_[Index]->setChecked(seleccionada);
}

// A click on a check box, ticked or unticked, drops the height option (bits 10 to 14) but keeps
// the scale in options 5 and 6.
void FrmCC::chk_Click() {
  for (int i = 0; i < 5; ++i) opt_[i]->setChecked(false);
  CalcularCC();
}

void FrmCC::opt_Click(int Index) {
  // A click always selects, as on an option button.
  Seleccionar(Index, true);
  CalcularCC();
}

void FrmCC::txtIN_Change() {
  // A value beyond 32 bits stops here with "Desbordamiento"; the controls stay.
  int32_t valor = Vb::CLng(Vb::Val(txtIN_->text()));
  for (int i = 0; i < 7; ++i) {
    int32_t mascara = int32_t{1} << i;
    chk_[i]->setChecked(Dll::Y2(valor, mascara) != 0);
  }
  // Bits are taken in rising order and each one set clears the rest of its group, so the highest
  // wins: 3072, bits 10 and 11, ends with option 1 alone and a result of 2048.
  for (int i = 10; i <= 16; ++i) {
    int32_t mascara = int32_t{1} << i;
    Seleccionar(i - 10, Dll::Y2(valor, mascara) != 0);
  }
  // The result is rebuilt from the controls, so typed bits that no control holds are dropped: 128
  // gives 0.
  CalcularCC();
}
