/*
 * Builds the window and runs its single command on the active drawing. Ejecutar writes a list of
 * line codes to segmaru.txt and hands it to TRAMIFICAR, then writes the control file Tren1 and
 * hands that to ControlDeCases. The two exports get their input by file path, so each text file is
 * closed before the call that reads it. Statuses and the error count gather in the report
 * Integracion.txt, which stays open over the second half of the run and is shown last.
 */
#include "control/frm_integracion_cartografia.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include "cambiar/bucle_de_mapas.h"
#include "comando.h"
#include "frm_main.h"
#include "module1.h"
#include "modulo_de_mapas.h"
#include "modulo_de_modelo.h"
#include "puntos_de_entrada.h"
#include "vb.h"
#include "vfs/text_writer.h"

namespace {

constexpr const char* kExcluido = "este código se excluye del control de continuidad";

// What a failed case control means, for the report.
QString TextoControlDeCases(int32_t ret) {
  switch (ret) {
    case 1: return "No se pudo leer el fichero de parámetros";
    case 2: return "No se pudo abrir el fichero BIN";
    case 3: return "No se pudo crear el fichero de errores";
  }
  // Statuses above 100 carry the topology error as an offset: 104 is reported as "Error=4".
  if (ret > 100) return "No se pudo cargar la topología de recintos (Error=" + QString::number(ret - 100) + ")";
  // Takes what is left: 4 to 100 and negative values. Zero does not come here, because Ejecutar
  // calls this only when ret is not 0.
  return "Error interno en el control de cases";
}

}  // namespace

FrmIntegracionCartografia::FrmIntegracionCartografia(QWidget* parent)
    : QWidget(parent), chkTopologicos_(new QCheckBox("Hacer topológicos", this)), cmdOK_(new QPushButton("OK", this)) {
  setObjectName("frmIntegracionCartografia1000_5000");
  setWindowTitle("Control borde 1.000 vs 5.000 Orvalia");
  Module1::BotonesDelMarco(this, Qt::WindowMaximizeButtonHint);
  // The row order is a contract: row i fills txtCod_[i], and Ejecutar writes the boxes to the
  // control file in that order. It also reads box 0 and box 6 by index, so a row moved here
  // changes what the controls receive.
  const struct {
    const char* inicial;
    const char* etiqueta;
    bool excluido;
  } cajas[] = {{"1930", "Límite zona cartografiada 1:1.000", false},
               {"1011", "Curva nivel fina 1:1.000", true},
               {"1010", "Curva nivel directora 1:1.000", false},
               {"5011", "Curva nivel fina 1:5.000", false},
               {"5010", "Curva nivel directora1:5.000", false},
               {"5932", "Línea de cierre de hoja 5000", true},
               {"5935", "Marco de hoja 5000", true},
               {"1013", "Curva fina depresión 1000", true}};
  auto* layout = new QGridLayout(this);
  // The 8 must match both the rows of cajas and the size of txtCod_; grid row 8 below then holds
  // the check box and the button.
  for (int i = 0; i < 8; ++i) {
    txtCod_[i] = new QLineEdit(cajas[i].inicial, this);
    txtCod_[i]->setObjectName(QString("txtCod_%1").arg(i));
    layout->addWidget(new QLabel(cajas[i].etiqueta, this), i, 0);
    layout->addWidget(txtCod_[i], i, 1);
    if (cajas[i].excluido) layout->addWidget(new QLabel(kExcluido, this), i, 2);
  }
  chkTopologicos_->setObjectName("chkTopologicos");
  layout->addWidget(chkTopologicos_, 8, 0);
  cmdOK_->setObjectName("cmdOK");
  connect(cmdOK_, &QPushButton::clicked, this, [this] { EjecutarComando([this] { cmdOK_Click(); }); });
  layout->addWidget(cmdOK_, 8, 1);
  move(Vb::TwipsAPixeles(1000), Vb::TwipsAPixeles(1000));
  resize(Vb::TwipsAPixeles(7905), Vb::TwipsAPixeles(5475));
}

void FrmIntegracionCartografia::cmdOK_Click() {
  cmdOK_->setEnabled(false);
  // The button is disabled during the run and enabled again on both ways out; the exception goes
  // on to the caller, so the command still ends as failed.
  try {
    Ejecutar();
  } catch (...) {
    cmdOK_->setEnabled(true);
    throw;
  }
  cmdOK_->setEnabled(true);
}

void FrmIntegracionCartografia::Ejecutar() {
  Module1::ExigirFicheroVexoActivo();
  // Accepts spaces around the digits and a minus sign: " 5935 " passes, while "59a" and an empty
  // box stop the command. Only this box is tested, because its number is compared below; the other
  // codes are written as typed.
  static const QRegularExpression entero("^\\s*-?[0-9]+\\s*$");
  if (!entero.match(txtCod_[6]->text()).hasMatch()) {
    throw ComandoDetenido("El código de \"Marco de hoja 5000\" no es un número: " + txtCod_[6]->text());
  }
  const int32_t marco = Vb::CLng(Vb::Val(txtCod_[6]->text()));
  const QString dir = Module1::DirectorioDeFichero(Module1::FicheroVexoActivo);

  const QString segmaru = dir + "segmaru.txt";
  ModuloDeModelo::CargarCodigosCatalogo();
  {
    vfs::CrlfWriter lista;
    BucleDeMapas::Crear(lista, segmaru);
    Module1::RegistrarFicheroTemporal(segmaru);
    BucleDeMapas::Linea(lista, txtCod_[0]->text());
    // Entry 0 of the catalogue list is skipped and the sheet-frame code is left out. With 1930 in
    // box 0, 5935 in box 6 and a list of 0, 1011, 5935, 1013, the file gets 1930, 1011 and 1013.
    for (std::size_t i = 1; i < ModuloDeModelo::ListaCodigos.size(); ++i) {
      if (ModuloDeModelo::ListaCodigos[i] != marco) BucleDeMapas::Linea(lista, Vb::NumeroPrint(ModuloDeModelo::ListaCodigos[i]));
    }
    BucleDeMapas::Cerrar(lista, segmaru);
  }

  const QString activo = Module1::FicheroVexoActivo;
  Ocupado ocupado("Ejecutando Segmaru");
  int32_t modo = -2;
  const int32_t tramificar = SinCongelar([&] { return Dll::TRAMIFICAR(activo, segmaru, modo); });
  ocupado.Estado("");

  const QString ruta = dir + "Integracion.txt";
  const QString control = dir + "Tren1";
  const QString tareas = dir + "Integracion.task.xml";
  vfs::CrlfWriter informe;
  BucleDeMapas::Crear(informe, ruta);
  Module1::RegistrarFicheroTemporal(ruta);
  // A failed split is only noted in the report; the case control still runs.
  if (tramificar != 0) BucleDeMapas::Linea(informe, "TRAMIFICAR ret=" + QString::number(tramificar));
  {
    vfs::CrlfWriter tren;
    BucleDeMapas::Crear(tren, control);
    Module1::RegistrarFicheroTemporal(control);
    Module1::RegistrarFicheroTemporal(tareas);
    // Line order of the control file: drawing, task file, the eight codes, units and offset,
    // twelve lines in all. The topology step, when chosen, gets the still open writer after them.
    BucleDeMapas::Linea(tren, ModuloDeModelo::Entrecomillada(Module1::FicheroVexoActivo));
    BucleDeMapas::Linea(tren, ModuloDeModelo::Entrecomillada(tareas));
    for (QLineEdit* caja : txtCod_) BucleDeMapas::Linea(tren, caja->text());
    BucleDeMapas::Linea(tren, Vb::NumeroPrint(ModuloDeMapas::LeerUnidadesVexo()));
    BucleDeMapas::Linea(tren, Vb::NumeroPrint(ModuloDeMapas::LeerDesplazamientoDGN()));
    if (chkTopologicos_->isChecked()) ModuloDeModelo::TopologiaDeRecintos(-1, informe, tren);
    BucleDeMapas::Cerrar(tren, control);
  }

  // This wording, spelling included, is the one users know.
  ocupado.Estado("Ejecutandio el control de cases");
  int32_t errores = 0;
  const int32_t ret = SinCongelar([&] { return Dll::ControlDeCases(control, errores); });
  BucleDeMapas::Linea(informe, "Control De Cases: ret = " + QString::number(ret) + " Nº errores = " +
                                   QString::number(errores));
  // The words are added only on failure; the line with ret and the count is written in either
  // case.
  if (ret != 0) BucleDeMapas::Linea(informe, TextoControlDeCases(ret));
  BucleDeMapas::Linea(informe, "Fichero de errores: " + tareas);
  BucleDeMapas::Cerrar(informe, ruta);
  ocupado.Estado("");
  // The report is closed before it is opened for the user; without a main window it simply stays
  // on disk.
  if (Module1::FormPrincipal) Module1::FormPrincipal->AbrirDocumento(ruta);
}
