/*
 * Edits one text that is read from the settings when the window is built and written back when it
 * closes.
 */
#include "frm_consultas.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "ajustes.h"
#include "vb.h"

FrmConsultas::FrmConsultas(QWidget* parent) : QWidget(parent), txtConsulta_(new QPlainTextEdit(this)) {
  setObjectName("frmConsultas");
  setWindowTitle("Consultas");
  txtConsulta_->setObjectName("txtConsulta");
  txtConsulta_->setToolTip("where MSLINK=");
  // The default query appears until a text has been saved.
  txtConsulta_->setPlainText(Ajustes::Leer(Ajustes::kSettings, "Consultas", kConsultaPorDefecto));
  auto* layout = new QVBoxLayout(this);
  const int margen = Vb::TwipsAPixeles(100);
  layout->setContentsMargins(margen, margen, margen, margen);
  layout->addWidget(txtConsulta_);
  // The window keeps its size: 5000 x 3000 twips.
  setFixedSize(Vb::TwipsAPixeles(5000), Vb::TwipsAPixeles(3000));
}

void FrmConsultas::closeEvent(QCloseEvent* event) {
  // The only place that saves: edits are lost if the program ends without closing this window.
  Ajustes::Guardar(Ajustes::kSettings, "Consultas", txtConsulta_->toPlainText());
  event->accept();
}
