/*
 * Lists the 3-D enclosures of the model database in a grid and, on OK, has the library change the
 * heights of the picked codes in the active drawing file. The picks reach the library as a text
 * file of codes, and the drawing and its topologies as a control file. Both must be written and
 * closed before the call, which gets nothing but their paths. A report collects the topology step
 * and the result, and is opened once it is closed.
 */
#include "cambiar/frm_cambiar_za_diredazivu.h"

#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cambiar/bucle_de_mapas.h"
#include "comando.h"
#include "frm_main.h"
#include "module1.h"
#include "modulo_de_mapas.h"
#include "modulo_de_modelo.h"
#include "puntos_de_entrada.h"
#include "util_bd.h"
#include "vb.h"
#include "vfs/text_writer.h"

FrmCambiarZaDiredazivu::FrmCambiarZaDiredazivu(QWidget* parent)
    : QWidget(parent), msfRecintos_(new QTableWidget(this)) {
  setObjectName("frmCambiarZaDiredazivu");
  setWindowTitle("Cambiar Z a diredazivu tipo 3D");
  auto* layout = new QVBoxLayout(this);
  msfRecintos_->setObjectName("msfRecintos");
  msfRecintos_->setToolTip("Seleciona con click los recintos");
  layout->addWidget(msfRecintos_, 1);
  RejillaDeSeleccion::AlternarAlPulsar(msfRecintos_);
  auto* cmdOK = new QPushButton("OK", this);
  cmdOK->setObjectName("cmdOK");
  connect(cmdOK, &QPushButton::clicked, this, [this] { EjecutarComando([this] { cmdOK_Click(); }); });
  layout->addWidget(cmdOK);
  move(Vb::TwipsAPixeles(500), Vb::TwipsAPixeles(500));
  resize(Vb::TwipsAPixeles(6270), Vb::TwipsAPixeles(6720));
  LlenarRejilla();
}

void FrmCambiarZaDiredazivu::LlenarRejilla() {
  const int32_t digitos = ModuloDeMapas::LeerNDigitos();
  RejillaDeSeleccion::Preparar(msfRecintos_, {{200, ""}, {800, "Centroide"}, {3000, "Descripción"}, {700, "Tipo 3D"}});
  jet::Connection modelo = UtilBD::AbrirBaseDatos(ModuloDeMapas::LeerBaseDatosModelo());
  jet::Recordset filas = UtilBD::Consultar(
      modelo,
      "SELECT centroide,catalogo.descripcion,[Tipo 3-D] FROM Recinto,Catalogo WHERE centroide = mslink and "
      "[Tipo 3-D]='3D'");
  for (; !filas.eof(); filas.move_next()) {
    const jet::Value& centroide = filas.field(0).value;
    QString codigo = UtilBD::TextoCampo(filas.field(0));
    // Skipped before the conversion to an integer below, which needs a value to work on.
    if (codigo.isEmpty()) continue;
    // With six digits the code is formatted from its number; with another setting the field's text
    // stays as read. Whatever lands in the cell is what cmdOK_Click later writes to the list.
    if (digitos == 6) codigo = ModuloDeModelo::FormaCodigo(centroide.to_integer(), digitos);
    RejillaDeSeleccion::AnadirFila(msfRecintos_, true,
                                   {codigo, UtilBD::TextoCampo(filas.field(1)), UtilBD::TextoCampo(filas.field(2))});
  }
}

void FrmCambiarZaDiredazivu::cmdOK_Click() {
  Module1::ExigirFicheroVexoActivo();
  const QString dir = Module1::DirectorioDeFichero(Module1::FicheroVexoActivo);
  const QString codigos = dir + "Diredazivu.txt";
  {
    // The list stays after the run: it is not registered.
    vfs::CrlfWriter lista;
    BucleDeMapas::Crear(lista, codigos);
    // Column 0 is the selection cell, so the code comes from column 1. With no row picked the list
    // is created empty and the run still goes on.
    for (int fila = 0; fila < msfRecintos_->rowCount(); ++fila) {
      if (RejillaDeSeleccion::Elegida(msfRecintos_, fila)) BucleDeMapas::Linea(lista, msfRecintos_->item(fila, 1)->text());
    }
    BucleDeMapas::Cerrar(lista, codigos);
  }

  const QString ruta = dir + "CambiarZaDiredazivu.txt";
  const QString control = dir + "Tren";
  {
    Ocupado ocupado{QString()};
    vfs::CrlfWriter informe;
    BucleDeMapas::Crear(informe, ruta);
    Module1::RegistrarFicheroTemporal(ruta);
    vfs::CrlfWriter tren;
    BucleDeMapas::Crear(tren, control);
    Module1::RegistrarFicheroTemporal(control);
    // The control file starts with the quoted drawing path; the topology step then gets the same
    // open writer, so this order fixes the layout.
    BucleDeMapas::Linea(tren, ModuloDeModelo::Entrecomillada(Module1::FicheroVexoActivo));
    ModuloDeModelo::TopologiaDeRecintos(-1, informe, tren);
    BucleDeMapas::Cerrar(tren, control);
    ocupado.Estado("Cambiando Z: " + Module1::FicheroVexoActivo);
    const int32_t ret = SinCongelar([&] { return Dll::CambiarZaDiredazivu(control, codigos); });
    // The result is recorded as a plain number and not tested, so the report opens whatever the
    // call returned.
    BucleDeMapas::Linea(informe, "Cambiar Z a Diredazivu: ret=" + QString::number(ret));
    BucleDeMapas::Cerrar(informe, ruta);
  }
  if (Module1::FormPrincipal) Module1::FormPrincipal->AbrirDocumento(ruta);
}
