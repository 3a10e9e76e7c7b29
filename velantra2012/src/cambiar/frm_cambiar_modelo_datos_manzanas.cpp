/*
 * Runs two library tools in turn over the active map or all listed maps and logs their results in
 * one report. For each map, Nodalex2004 works from a small table with the block border and
 * centroid codes; Pelmar2008 then takes the topology file named after that table, together with
 * the land use codes and the label table the user picked. The second tool depends on the first, so
 * a map that fails the first step gets no second one. The report opens when the loop has finished.
 */
#include "cambiar/frm_cambiar_modelo_datos_manzanas.h"

#include <QFormLayout>
#include <QGroupBox>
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
#include "modulo_de_modelo.h"
#include "puntos_de_entrada.h"
#include "vb.h"
#include "vfs/paths.h"
#include "vfs/text_writer.h"

namespace {

// The folder and base name stay: "MANZANAS.TAB" with ".top" becomes "MANZANAS.top".
QString ConExtension(const QString& ruta, const char* extension) {
  return QString::fromStdString(vfs::change_extension(ruta.toStdString(), extension));
}

}  // namespace

FrmCambiarModeloDatosManzanas::FrmCambiarModeloDatosManzanas(QWidget* parent)
    : QWidget(parent), txtTabla_(new QLineEdit(this)), RichTextBox1_(new QTextEdit(this)) {
  setObjectName("frmCambiarModeloDatosManzanas");
  setWindowTitle("Cambiar modelo de datos de las manzanas urbanas");
  auto* layout = new QVBoxLayout(this);
  for (const char* paso :
       {"PASO 1º: Buscar las etiquetas de usos de suelo urbano (JD, PAV...) dentro de cada manzana Seleccionar las "
        "que tienen el mismo atributo que el centroide de manzana y cambiarlas de código a centroide de uso de "
        "suelo urbano",
        "PASO 2º: Poner código de borde de suelo urbano solo a las manzanas urbanas"}) {
    auto* etiqueta = new QLabel(paso, this);
    etiqueta->setWordWrap(true);
    layout->addWidget(etiqueta);
  }
  layout->addLayout(FilaConBuscar(this, txtTabla_, "txtTabla", "cmbBuscar", [this] { cmbBuscar_Click(); }));
  layout->addWidget(new QLabel("Códigos de las etiqutas", this));
  RichTextBox1_->setObjectName("RichTextBox1");
  RichTextBox1_->setAcceptRichText(false);
  layout->addWidget(RichTextBox1_, 1);

  for (int i = 0; i < 5; ++i) {
    txt_[i] = new QLineEdit(this);
    txt_[i]->setObjectName(QString("txt_%1").arg(i));
  }
  auto* marcos = new QHBoxLayout;
  auto* manzana = new QGroupBox("Manzana", this);
  auto* formaManzana = new QFormLayout(manzana);
  formaManzana->addRow("Borde", txt_[0]);
  formaManzana->addRow("Centroide", txt_[1]);
  formaManzana->addRow("Atributo de la manzana NO urbana", txt_[4]);
  marcos->addWidget(manzana);
  auto* usos = new QGroupBox("Usos de suele urbano", this);
  auto* formaUsos = new QFormLayout(usos);
  formaUsos->addRow("Borde", txt_[2]);
  formaUsos->addRow("Centroide", txt_[3]);
  marcos->addWidget(usos);
  layout->addLayout(marcos);

  auto* botones = new QHBoxLayout;
  const char* textos[] = {"Cambiar fichero activo", "Cambiar Todos los ficheros"};
  for (int Index = 0; Index < 2; ++Index) {
    cmdOK_[Index] = new QPushButton(textos[Index], this);
    cmdOK_[Index]->setObjectName(QString("cmdOK_%1").arg(Index));
    // Both buttons wait for cmbBuscar_Click, because Pelmar2008 needs the path of a label table.
    cmdOK_[Index]->setEnabled(false);
    connect(cmdOK_[Index], &QPushButton::clicked, this,
            [this, Index] { EjecutarComando([this, Index] { cmdOK_Click(Index); }); });
    botones->addWidget(cmdOK_[Index]);
  }
  layout->addLayout(botones);
  resize(Vb::TwipsAPixeles(7725), Vb::TwipsAPixeles(7000));
}

void FrmCambiarModeloDatosManzanas::cmbBuscar_Click() {
  const QString ruta =
      Dialogos::AbrirFichero("Abrir tabla de codigos de etiquetas", "Archivos txt (*.txt)|*.txt");
  if (ruta.isEmpty()) return;
  // The run uses this copy of the path, not the text of the box, so editing the box does not
  // change the table used.
  tablaEtiquetas_ = ruta;
  txtTabla_->setText(ruta);
  BucleDeMapas::MostrarFichero(RichTextBox1_, ruta);
  cmdOK_[0]->setEnabled(true);
  cmdOK_[1]->setEnabled(true);
}

void FrmCambiarModeloDatosManzanas::cmdOK_Click(int Index) {
  Module1::ExigirFicheroVexoActivo();
  const int32_t atributo = Vb::CLng(Vb::Val(txt_[4]->text()));
  // One report serves the whole run and lies beside the active drawing, even when the maps worked
  // on are in other folders.
  const QString ruta = Module1::DirectorioDeFichero(Module1::FicheroVexoActivo) + "Pelmar2008.txt";
  {
    vfs::CrlfWriter informe;
    BucleDeMapas::Crear(informe, ruta);
    Module1::RegistrarFicheroTemporal(ruta);
    Ocupado ocupado{QString()};
    BucleDeMapas::Recorrer(Index, [&](std::size_t i) { ProcesarMapaManzanas(i, atributo, informe); });
    BucleDeMapas::Cerrar(informe, ruta);
  }
  if (Module1::FormPrincipal) Module1::FormPrincipal->AbrirDocumento(ruta);
}

// Index i must come from Recorrer, which has just rebuilt ListaMapas, and informe must be open.
// Failures of the tools are written to the report and not thrown, so the loop goes on to the next
// map.
void FrmCambiarModeloDatosManzanas::ProcesarMapaManzanas(std::size_t i, int32_t atributo, vfs::CrlfWriter& informe) {
  QString& mapa = ModuloDeMapas::ListaMapas[i].FicheroVexo;
  const QString tabla = Module1::DirectorioDeFichero(mapa) + "MANZANAS.TAB";
  // The border code comes first and the centroid code second. The file is written again for each
  // map, in that map's folder, so maps sharing a folder reuse one name.
  ModuloDeModelo::EscribirListaTexto(tabla, {txt_[0]->text(), txt_[1]->text()});  // registers it
  Module1::MostrarEstado("Nodalex  " + mapa);
  BucleDeMapas::Linea(informe, mapa);
  // duplicados goes in as a switch set to 1 and comes back as a count, which the checks below rely
  // on.
  int32_t medioLado = 1, noarea = 0, nocen = 0, duplicados = 1;
  const int32_t ret =
      SinCongelar([&] { return Dll::Nodalex2004(mapa, tabla, tabla, tabla, medioLado, noarea, nocen, duplicados); });
  const QString topologia = ConExtension(tabla, ".top");
  // Both files are registered before the result is looked at, so they are on the temporary list
  // even when the tool failed.
  Module1::RegistrarFicheroTemporal(ConExtension(tabla, ".bin"));
  Module1::RegistrarFicheroTemporal(topologia);
  BucleDeMapas::Linea(informe, "Nodalex ret=" + QString::number(ret));
  if (const char* texto = Dll::PalabrasDeFallo(ret, Dll::kEstadosNodalex2004)) BucleDeMapas::Linea(informe, texto);
  // Without lines the tool returns before counting: the switch comes back
  // as it went and is no count.
  if (ret == 7) duplicados = 0;
  if (duplicados > 0) BucleDeMapas::Linea(informe, "!!!ERROR Diredazivu duplicados=" + QString::number(duplicados));
  // Both must be 0 to go on: ret 0 with duplicados 3 logs the error line and ends this map here.
  // With ret 7 the count was cleared, but ret itself still ends it.
  if (ret != 0 || duplicados != 0) return;

  Module1::MostrarEstado("Pelmar2008 " + mapa);
  const QString codigo = txt_[2]->text();
  const QString centroide = txt_[3]->text();
  const int32_t pelmar =
      SinCongelar([&] { return Dll::Pelmar2008(mapa, topologia, codigo, centroide, atributo, tablaEtiquetas_); });
  BucleDeMapas::Linea(informe, "PELMAR2008 ret=" + QString::number(pelmar));
  // PalabrasDe may return null for a result without words; the report then keeps just the number.
  if (const char* texto = Dll::PalabrasDe(pelmar, Dll::kEstadosPelmar2008)) BucleDeMapas::Linea(informe, texto);
}
