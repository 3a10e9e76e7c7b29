/*
 * Takes a centroid code and a first value, and has the library renumber the centroids of that code
 * in the active drawing file. An active drawing is demanded before the boxes are read. Success is
 * silent; a failure is put into words and shown.
 */
#include "cambiar/frm_renumerar_diredazivu.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "comando.h"
#include "dialogos.h"
#include "module1.h"
#include "puntos_de_entrada.h"
#include "vb.h"

FrmRenumerarDiredazivu::FrmRenumerarDiredazivu(QWidget* parent)
    : QWidget(parent), txtCodCent_(new QLineEdit(this)), txtValorInicial_(new QLineEdit("00", this)) {
  setObjectName("frmRenumerarDiredazivu");
  setWindowTitle("Renumerar Diredazivu");
  txtCodCent_->setObjectName("txtCodCent");
  txtValorInicial_->setObjectName("txtValorInicial");
  auto* layout = new QFormLayout(this);
  layout->addRow("Código de los diredazivu", txtCodCent_);
  layout->addRow("Valor inicial", txtValorInicial_);
  auto* cmdOK = new QPushButton("OK", this);
  cmdOK->setObjectName("cmdOK");
  connect(cmdOK, &QPushButton::clicked, this, [this] { EjecutarComando([this] { cmdOK_Click(); }); });
  layout->addRow(cmdOK);
  move(Vb::TwipsAPixeles(500), Vb::TwipsAPixeles(500));
  resize(Vb::TwipsAPixeles(4110), Vb::TwipsAPixeles(2970));
}

void FrmRenumerarDiredazivu::cmdOK_Click() {
  Module1::ExigirFicheroVexoActivo();
  // Both boxes go through Vb::Val and then CLng, so the default "00" arrives as the number 0.
  const int32_t codigo = Vb::CLng(Vb::Val(txtCodCent_->text()));
  const int32_t primero = Vb::CLng(Vb::Val(txtValorInicial_->text()));
  // A copy, so the call and the failure message work on the same drawing name taken at the press.
  const QString mapa = Module1::FicheroVexoActivo;
  int32_t ret = 0;
  {
    Ocupado ocupado("Renumerando los centroides de " + mapa);
    ret = SinCongelar([&] { return Dll::RenumerarDiredazivu(mapa, codigo, primero); });
  }
  // Zero means done and shows nothing; another result falls through to the warning below.
  if (ret == 0) return;
  Dialogos::Mensaje(mapa + ": no se renumeraron los centroides de código " + QString::number(codigo) + ": " +
                        Dll::Resultado(ret, {{2, "no se pudo abrir el dibujo"}, {8, "no se pudo escribir el dibujo"}}),
                    Dialogos::Icono::Exclamacion);
}
