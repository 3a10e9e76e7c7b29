/*
 * Gathers the parameters and choices of the geometric checks and runs them over one map or all of
 * them. Command1_Click converts the text boxes to drawing units through CalcularValores, takes the
 * ticks through Seleccion, and passes both to CG::ComprobarMapa for each map, with a single report
 * that is opened at the end. The controls hold the whole state: the constructor fills them from
 * the settings, Habilitar greys out those whose check box is off, and the destructor saves them.
 */
#include "control/frm_control_geometrico.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ajustes.h"
#include "cambiar/bucle_de_mapas.h"
#include "comando.h"
#include "control/resultados_control.h"
#include "dialogos.h"
#include "frm_main.h"
#include "module1.h"
#include "modulo_de_mapas.h"
#include "vb.h"
#include "vfs/text_writer.h"

namespace CG = ControlGeometrico;

namespace {

// Index 0 is the size of the error mark, 1 to 6 belong to scale 1000, 7 to 12 to scale 5000, 13 is
// the hydrography tolerance and 14 the distance for check 8. Each scale has the order interval,
// decimals, then maximum and minimum for free ends and for Z. CalcularValores and the layout both
// compute indexes from this order.
const char* const kTextosIniciales[FrmControlGeometrico::kTextos] = {"2", "1", "2",   "1", "0.2", "1",   "0.2", "5",
                                                                     "1", "5", "1",   "5", "1",   "0.1", "5"};

const char* const kTextosComprobaciones[CG::kComprobaciones] = {
    "juntar entidades para eliminar pseudonodos",
    "buscar duplicadas",
    "buscar cortes entre curvas de nivel",
    "curvas de nivel con Z múltiplo de la equidistancia",
    "comprobar punto y texto de cota",
    "punto acotado con Z fuera de curvas nivel",
    "punto de línea 3DT con Z fuera de curvas nivel",
    "hidrografía con Z desdendente",
    "patrón de los taludes   >",
    "EJES tramificado,continuidad, sentido",
    "",
    "",
};

// Options 0 and 1 go with check 10, options 2 and 3 with check 11. CalcularValores tests options 0
// and 2 by number, so the order matters.
const char* const kTextosOpciones[4] = {
    " error si hay  otra entidad a menos de la  tolerancia máxima",
    "borrar flecos menores que la tolerancia mínima. + buscar",
    "sólo buscar errores > tolerancia máxima",
    "arreglar errores < tolerancia mínima + buscar",
};

const char* const kFrameExtremos = "buscar extremos libres";
const char* const kFrameZ = "error en Z entre curva de nivel y elemento 3DT";

QString Nombre(const char* base, int i) { return QString("%1_%2").arg(base).arg(i); }

QLineEdit* Texto(QWidget* padre, int i) {
  auto* texto = new QLineEdit(QString::fromUtf8(kTextosIniciales[i]), padre);
  texto->setObjectName(Nombre("txt", i));
  return texto;
}

// A row of a parameter grid: caption, text box and, unless it is a count,
// the unit.
void Fila(QGridLayout* rejilla, const char* titulo, QLineEdit* texto, bool metros = true) {
  // The grid must already be inside a widget's layout when a row is added, or there is no parent
  // for the labels; the constructor therefore attaches each grid before filling it.
  QWidget* padre = rejilla->parentWidget();
  // An empty QGridLayout already reports one row, so the first row added lands in row 1 and the
  // following ones below it.
  const int fila = rejilla->rowCount();
  rejilla->addWidget(new QLabel(QString::fromUtf8(titulo), padre), fila, 0);
  rejilla->addWidget(texto, fila, 1);
  if (metros) rejilla->addWidget(new QLabel("metros", padre), fila, 2);
}

// Loads a check box from its setting; its current value is the default.
void LeerCaja(QCheckBox* caja, const QString& clave) {
  const QString valor = Ajustes::Leer(Ajustes::kControlGeometrico, clave, caja->isChecked() ? "1" : "0");
  caja->setChecked(Vb::Val(valor) != 0);
}

// Writes 1 or 0, which LeerCaja reads back as a number.
void GuardarCaja(const QCheckBox* caja, const QString& clave) {
  Ajustes::Guardar(Ajustes::kControlGeometrico, clave, caja->isChecked() ? "1" : "0");
}

}  // namespace

FrmControlGeometrico::FrmControlGeometrico(QWidget* parent) : QWidget(parent) {
  setObjectName("frmControlGeometrico");
  setWindowTitle("Control geométrico");
  Module1::BotonesDelMarco(this, Qt::WindowMaximizeButtonHint);
  auto* layout = new QVBoxLayout(this);
  tbsOptions_ = new QTabWidget(this);
  tbsOptions_->setObjectName("tbsOptions");
  layout->addWidget(tbsOptions_);

  // Parameters tab.
  auto* parametros = new QWidget;
  parametros->setObjectName("Frame1_0");
  auto* columnaParametros = new QVBoxLayout(parametros);
  auto* general = new QGridLayout;
  columnaParametros->addLayout(general);
  // All the boxes are created on this tab first; adding one to a layout inside another widget
  // moves it there, which is how a scale's boxes come under grupoEscala_ and are disabled with it.
  for (int i = 0; i < kTextos; ++i) txt_[i] = Texto(parametros, i);
  general->addWidget(new QLabel(QString::fromUtf8("tamaño marca error"), parametros), 0, 0);
  general->addWidget(txt_[0], 0, 1);
  general->addWidget(new QLabel("metros", parametros), 0, 2);
  auto* escalas = new QHBoxLayout;
  columnaParametros->addLayout(escalas);
  for (int s = 0; s < 2; ++s) {
    auto* columna = new QVBoxLayout;
    chkEscala_[s] = new QCheckBox(s == 0 ? "Escala 1000" : "Escala 5000", parametros);
    chkEscala_[s]->setObjectName(Nombre("chkEscala", s));
    chkEscala_[s]->setChecked(s == 0);
    columna->addWidget(chkEscala_[s]);
    grupoEscala_[s] = new QWidget(parametros);
    grupoEscala_[s]->setObjectName(Nombre("grupoEscala", s));
    auto* grupo = new QVBoxLayout(grupoEscala_[s]);
    grupo->setContentsMargins(0, 0, 0, 0);
    auto* curvas = new QGridLayout;
    grupo->addLayout(curvas);
    Fila(curvas, "equidistancia curvas ", txt_[6 * s + 1]);
    Fila(curvas, "número decimales texto cota", txt_[6 * s + 2], false);
    for (int f = 0; f < 2; ++f) {
      auto* marco = new QGroupBox(QString::fromUtf8(f == 0 ? kFrameExtremos : kFrameZ), grupoEscala_[s]);
      auto* rejilla = new QGridLayout(marco);
      // For scale 5000 (s = 1) and the Z frame (f = 1) this is box 6 + 3 + 2 = 11, and the minimum
      // on the next row is box 12.
      Fila(rejilla, "tolerancia máxima", txt_[6 * s + 3 + 2 * f]);
      Fila(rejilla, "tolerancia mínima", txt_[6 * s + 4 + 2 * f]);
      grupo->addWidget(marco);
    }
    columna->addWidget(grupoEscala_[s]);
    escalas->addLayout(columna);
  }
  auto* hidrografia = new QGridLayout;
  columnaParametros->addLayout(hidrografia);
  Fila(hidrografia, "hidrografía con Z descendente tolerancia máxima", txt_[13]);
  tbsOptions_->addTab(parametros, QString::fromUtf8("Parámetros"));

  // Processes tab.
  auto* procesos = new QWidget;
  procesos->setObjectName("Frame1_1");
  auto* columnaProcesos = new QVBoxLayout(procesos);
  for (int n = 0; n < CG::kComprobaciones; ++n) {
    chk_[n] = new QCheckBox(QString::fromUtf8(kTextosComprobaciones[n]), procesos);
    chk_[n]->setObjectName(Nombre("chk", n));
    chk_[n]->setChecked(true);
  }
  for (int n = 0; n < 8; ++n) columnaProcesos->addWidget(chk_[n]);
  auto* talud = new QHBoxLayout;
  talud->addWidget(chk_[8]);
  // Box 14 leaves the parameters tab to stand beside check 8, the one it serves.
  txt_[14]->setParent(procesos);
  talud->addWidget(txt_[14]);
  metrosTalud_ = new QLabel("metros", procesos);
  talud->addWidget(metrosTalud_);
  talud->addStretch();
  columnaProcesos->addLayout(talud);
  columnaProcesos->addWidget(chk_[9]);
  for (int f = 0; f < 2; ++f) {
    auto* marco = new QGroupBox(QString::fromUtf8(f == 0 ? kFrameExtremos : kFrameZ), procesos);
    auto* fila = new QHBoxLayout(marco);
    fila->addWidget(chk_[10 + f]);
    for (int o = 2 * f; o < 2 * f + 2; ++o) {
      // The frame is the parent of its two options, so Qt keeps them exclusive within it and a
      // choice in one frame does not clear the other.
      optExt_[o] = new QRadioButton(QString::fromUtf8(kTextosOpciones[o]), marco);
      optExt_[o]->setObjectName(Nombre("optExt", o));
      fila->addWidget(optExt_[o]);
    }
    optExt_[2 * f]->setChecked(true);
    columnaProcesos->addWidget(marco);
  }
  tbsOptions_->addTab(procesos, "Procesos");

  auto* botones = new QHBoxLayout;
  BucleDeMapas::BotonesDeMapas(this, botones, [this](int Index) { Command1_Click(Index); });
  layout->addLayout(botones);

  // Settings: the default of each key is the control's current value.
  const char* seccion = Ajustes::kControlGeometrico;
  // The underscore is removed to get the key the destructor writes: object txt_3, setting txt3.
  for (int i = 0; i < kTextos; ++i) txt_[i]->setText(Ajustes::Leer(seccion, Nombre("txt", i).remove('_'), txt_[i]->text()));
  for (int n = 0; n < CG::kComprobaciones; ++n) LeerCaja(chk_[n], QString("chk%1").arg(n));
  for (int o = 0; o < 4; ++o) {
    const QString valor = Ajustes::Leer(seccion, QString("opt%1").arg(o), optExt_[o]->isChecked() ? "True" : "False");
    // Only a saved True is applied; checking that option clears its neighbour in the frame. If
    // neither option of a frame is saved as True, the default, option 0 or 2, remains.
    if (valor.compare("True", Qt::CaseInsensitive) == 0) optExt_[o]->setChecked(true);
  }
  for (int s = 0; s < 2; ++s) LeerCaja(chkEscala_[s], QString("chkEscala%1").arg(s));
  // Connected after the settings are loaded, so that loading does not call Habilitar for each box.
  // The explicit call below is needed anyway, because a box whose state did not change emits no
  // toggled.
  for (QCheckBox* caja : chk_) connect(caja, &QCheckBox::toggled, this, &FrmControlGeometrico::Habilitar);
  for (QCheckBox* caja : chkEscala_) connect(caja, &QCheckBox::toggled, this, &FrmControlGeometrico::Habilitar);
  Habilitar();
  // The filter is set on the application because key events go to the focused child, not to the
  // form. Qt drops the filter when the form is destroyed.
  qApp->installEventFilter(this);
  resize(Vb::TwipsAPixeles(9990), Vb::TwipsAPixeles(6405));
}

// Runs while the child controls still exist. The keys must match those the constructor reads, or
// the choices would be lost between sessions.
FrmControlGeometrico::~FrmControlGeometrico() {
  const char* seccion = Ajustes::kControlGeometrico;
  for (int i = 0; i < kTextos; ++i) Ajustes::Guardar(seccion, QString("txt%1").arg(i), txt_[i]->text());
  for (int n = 0; n < CG::kComprobaciones; ++n) GuardarCaja(chk_[n], QString("chk%1").arg(n));
  for (int o = 0; o < 4; ++o) {
    Ajustes::Guardar(seccion, QString("opt%1").arg(o), optExt_[o]->isChecked() ? "True" : "False");
  }
  for (int s = 0; s < 2; ++s) GuardarCaja(chkEscala_[s], QString("chkEscala%1").arg(s));
}

// Disabling leaves texts and ticks unchanged, so they are still read and saved. The scale check
// boxes lie outside grupoEscala_; inside it they would be disabled too and could not be ticked
// again.
void FrmControlGeometrico::Habilitar() {
  for (int o = 0; o < 4; ++o) optExt_[o]->setEnabled(chk_[o < 2 ? 10 : 11]->isChecked());
  txt_[14]->setEnabled(chk_[8]->isChecked());
  metrosTalud_->setEnabled(chk_[8]->isChecked());
  for (int s = 0; s < 2; ++s) grupoEscala_[s]->setEnabled(chkEscala_[s]->isChecked());
}

bool FrmControlGeometrico::eventFilter(QObject* objeto, QEvent* evento) {
  // Ctrl+Tab and Ctrl+Shift+Tab inside the form go round its tabs; the MDI
  // area would take them to switch windows.
  if (evento->type() == QEvent::KeyPress) {
    const auto* tecla = static_cast<QKeyEvent*>(evento);
    const bool control = tecla->modifiers() & Qt::ControlModifier;
    // An application filter also sees objects that are not widgets; the cast gives null for those
    // and the condition below lets them pass.
    auto* widget = qobject_cast<QWidget*>(objeto);
    if (control && (tecla->key() == Qt::Key_Tab || tecla->key() == Qt::Key_Backtab) && widget &&
        (widget == this || isAncestorOf(widget))) {
      // Qt usually reports Shift+Tab as Key_Backtab, but Tab with the Shift modifier is accepted
      // as well.
      const bool atras = tecla->key() == Qt::Key_Backtab || (tecla->modifiers() & Qt::ShiftModifier);
      const int pestanas = tbsOptions_->count();
      // Going back adds the tab count less one instead of subtracting, so the index never turns
      // negative: with two tabs, from 0 it is (0 + 1) % 2 = 1.
      tbsOptions_->setCurrentIndex((tbsOptions_->currentIndex() + (atras ? pestanas - 1 : 1)) % pestanas);
      // Returning true consumes the key, so neither the focused control nor the MDI area receives
      // it.
      return true;
    }
  }
  return QWidget::eventFilter(objeto, evento);
}

// Converts lengths from metres to drawing units, for both scales whether ticked or not; the ticks
// travel separately in Seleccion. With 1000 units per metre an interval of 5 becomes 5000.
CG::Valores FrmControlGeometrico::CalcularValores(int32_t unidades, int32_t desplazamiento) const {
  auto valor = [this](int i) { return Vb::ValMetrico(txt_[i]->text()); };
  CG::Valores v;
  v.unidades = unidades;
  v.desplazamiento = desplazamiento;
  // Half the side of the error mark: a size of 2 metres at 1000 units per metre gives 1000.
  v.medioLado = Vb::CLng(valor(0) * unidades * 0.5);
  for (int s = 0; s < 2; ++s) {
    const int base = 6 * s;
    v.intervalo[s] = Vb::CLng(valor(base + 1) * unidades);
    // A count of decimals, not a length, so it is not multiplied by the units.
    v.decimales[s] = Vb::CLng(valor(base + 2));
    v.extremoMax[s] = valor(base + 3) * unidades;
    // With option 0 the minimum is sent as 0 whatever its box holds; with option 1, 0.2 metres at
    // 1000 units per metre gives 200. Option 2 does the same for the Z minimum below.
    v.extremoMin[s] = optExt_[0]->isChecked() ? 0 : valor(base + 4) * unidades;
    v.zMax[s] = valor(base + 5) * unidades;
    v.zMin[s] = optExt_[2]->isChecked() ? 0 : valor(base + 6) * unidades;
  }
  v.distanciaTalud = Vb::CLng(valor(14) * unidades);
  if (chk_[7]->isChecked()) v.toleranciaHidrografia = Vb::CLng(valor(13) * unidades);
  return v;
}

CG::Seleccion FrmControlGeometrico::Seleccion() const {
  CG::Seleccion seleccion;
  for (int n = 0; n < CG::kComprobaciones; ++n) seleccion.comprobacion[n] = chk_[n]->isChecked();
  for (int s = 0; s < 2; ++s) seleccion.escala[s] = chkEscala_[s]->isChecked();
  return seleccion;
}

void FrmControlGeometrico::Command1_Click(int Index) {
  // The report lies beside the active drawing file.
  Module1::ExigirFicheroVexoActivo();
  const int32_t unidades = ModuloDeMapas::LeerUnidadesVexo();
  // Every length is multiplied by this number, so zero would wipe out all the tolerances and a
  // negative one would reverse their sign.
  if (unidades <= 0) {
    throw ComandoDetenido("Las unidades VEXO por metro del trabajo son " + QString::number(unidades) +
                          ": deben ser mayores que 0");
  }
  // Converted once, before the report is created, so a value that cannot be converted stops the
  // run with the previous report untouched. Every map is then checked with the same values and
  // choices.
  const CG::Valores valores = CalcularValores(unidades, ModuloDeMapas::LeerDesplazamientoDGN());
  const CG::Seleccion seleccion = Seleccion();
  const QString ruta = Module1::DirectorioDeFichero(Module1::FicheroVexoActivo) + "ControlGeometrico.txt";
  Module1::RegistrarFicheroTemporal(ruta);
  vfs::CrlfWriter informe;
  if (!informe.open(ruta.toStdString())) throw ComandoDetenido("No se pudo crear el fichero " + ruta);
  Ocupado ocupado{QString()};
  BucleDeMapas::Recorrer(Index, [&](std::size_t i) {
    const QString mapa = ModuloDeMapas::ListaMapas[i].FicheroVexo;
    informe.write_line(("Procesando el fichero VEXO " + mapa).toStdString());
    // A drawing that cannot be read whole is not checked: its checks would
    // judge part of it, or zeros in place of a cut record.
    if (ResultadosControl::AnotarProblemaDelDibujo(informe, mapa)) return;
    Module1::MostrarEstado("Procesando el fichero VEXO: " + mapa);
    CG::ComprobarMapa(static_cast<int16_t>(i), valores, seleccion, informe);
  });
  Module1::MostrarEstado("");
  // Closed before it is shown, so that the document window finds the complete text.
  informe.close();
  if (Module1::FormPrincipal) Module1::FormPrincipal->AbrirDocumento(ruta);
}
