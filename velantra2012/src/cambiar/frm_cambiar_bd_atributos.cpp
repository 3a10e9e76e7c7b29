/*
 * Lets the user load a change table, preview it and apply it to the attribute database of the
 * active drawing. Loading fills tabla_ and enables OK; OK then opens the database, runs
 * CambioBDAtributos::Ejecutar on those rows and sends its report lines to a text file. The report
 * is shown once it has been closed.
 */
#include "cambiar/frm_cambiar_bd_atributos.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "cambiar/bucle_de_mapas.h"
#include "comando.h"
#include "dialogos.h"
#include "frm_main.h"
#include "module1.h"
#include "modulo_de_mapas.h"
#include "util_bd.h"
#include "vb.h"
#include "vfs/text_writer.h"

FrmCambiarBDAtributos::FrmCambiarBDAtributos(QWidget* parent)
    : QWidget(parent), txtTabla_(new QLineEdit(this)), RichTextBox1_(new QTextEdit(this)), cmdOK_(new QPushButton("OK", this)) {
  setObjectName("frmCambiarBDAtributos");
  setWindowTitle("Cambiar BD de Atributos");
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(FilaConBuscar(this, txtTabla_, "txtTabla_0", "cmbBuscar_0", [this] { cmbBuscar_Click(); }));
  layout->addWidget(new QLabel("Tabla de Cambios", this));
  auto* titulos = new QHBoxLayout;
  for (const char* titulo : {"Tabla old", "Reg old", "Tabla new", "Reg new"}) titulos->addWidget(new QLabel(titulo, this));
  layout->addLayout(titulos);
  RichTextBox1_->setObjectName("RichTextBox1");
  RichTextBox1_->setAcceptRichText(false);
  layout->addWidget(RichTextBox1_, 1);
  cmdOK_->setObjectName("cmdOK");
  cmdOK_->setEnabled(false);
  connect(cmdOK_, &QPushButton::clicked, this, [this] { EjecutarComando([this] { cmdOK_Click(); }); });
  layout->addWidget(cmdOK_);
  move(Vb::TwipsAPixeles(200), Vb::TwipsAPixeles(100));
  resize(Vb::TwipsAPixeles(6015), Vb::TwipsAPixeles(8910));
}

void FrmCambiarBDAtributos::cmbBuscar_Click() {
  const QString ruta = Dialogos::AbrirFichero("Abrir tabla", "Archivos txt (*.txt)|*.txt");
  if (ruta.isEmpty()) return;
  CargarTablaDeCambios(ruta);
}

// Path, preview and rows change together: a table that fails to load leaves
// none armed, so OK cannot run the rows of a table no longer shown.
void FrmCambiarBDAtributos::CargarTablaDeCambios(const QString& ruta) {
  tabla_ = {};
  cmdOK_->setEnabled(false);
  txtTabla_->clear();
  RichTextBox1_->clear();
  // Cargar may throw, so it fills a local; tabla_ and the OK button are set only after it has
  // returned.
  CambioBDAtributos::TablaDeCambios tabla;
  {
    Ocupado ocupado("Cargando la tabla de cambios");
    tabla = CambioBDAtributos::Cargar(ruta);
  }
  txtTabla_->setText(ruta);
  BucleDeMapas::MostrarFichero(RichTextBox1_, ruta);
  tabla_ = std::move(tabla);
  cmdOK_->setEnabled(true);
}

void FrmCambiarBDAtributos::cmdOK_Click() {
  Module1::ExigirFicheroVexoActivo();
  // The name is appended with no separator, so DirectorioDeFichero has to return a path that ends
  // in one.
  const QString ruta = Module1::DirectorioDeFichero(Module1::FicheroVexoActivo) + "InformeBD.txt";
  {
    Ocupado ocupado{QString()};
    // Opened before the report is created: if this throws, a report from an earlier run is not
    // overwritten.
    jet::Connection bd = UtilBD::AbrirBaseDatos(ModuloDeMapas::LeerBaseDatosAtributos(Module1::FicheroVexoActivo));
    vfs::CrlfWriter informe;
    BucleDeMapas::Crear(informe, ruta);
    Module1::RegistrarFicheroTemporal(ruta);
    // The lines about unusable rows go first, ahead of what the run itself reports.
    for (const QString& aviso : tabla_.avisos) BucleDeMapas::Linea(informe, aviso);
    CambioBDAtributos::Ejecutar(
        bd, tabla_.filas, [&informe](const QString& linea) { BucleDeMapas::Linea(informe, linea); },
        [&ocupado](const QString& texto) { ocupado.Estado(texto); });
    // Ejecutar has already ended its transaction here, so a failure to close the report stops its
    // display but does not undo the database changes.
    BucleDeMapas::Cerrar(informe, ruta);
  }
  if (Module1::FormPrincipal) Module1::FormPrincipal->AbrirDocumento(ruta);
}
