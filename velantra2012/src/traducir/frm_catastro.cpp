/*
 * Passes a control file with a fixed name to the library at the press of a button; nothing here
 * creates that file.
 */
#include "traducir/frm_catastro.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "comando.h"
#include "module1.h"
#include "puntos_de_entrada.h"
#include "vb.h"

FrmCatastro::FrmCatastro(QWidget* parent) : QWidget(parent) {
  setObjectName("frmCatastro");
  setWindowTitle("CATASTRO");
  auto* layout = new QHBoxLayout(this);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("cmdOK");
  connect(ok, &QPushButton::clicked, this, [this] { EjecutarComando([this] { cmdOK_Click(); }); });
  layout->addWidget(ok);
  // The size of the other translation windows: the title stays readable.
  resize(Vb::TwipsAPixeles(4800), Vb::TwipsAPixeles(2835));
}

void FrmCatastro::cmdOK_Click() {
  // The folder is taken from the active map at each click, so changing the active map changes the
  // file used.
  const QString tren = Module1::DirectorioDeFichero(Module1::FicheroVexoActivo) + "Catastro.TREN";
  Ocupado ocupado("Traduciendo a CATASTRO: " + tren);
  SinCongelar([&] { return Dll::G_PUNTOS(tren); });
}
