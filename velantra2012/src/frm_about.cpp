/*
 * Lays out the about box and handles its two buttons. "Aceptar" closes the dialog, while the other
 * calls StartSysInfo, which leaves the dialog open and shows a message if no program could be
 * started.
 */
#include "frm_about.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

#include "ajustes.h"
#include "dialogos.h"
#include "module1.h"
#include "vb.h"
#include "vfs/paths.h"

namespace {
// The program's version: major, minor and revision.
constexpr int kVersion[] = {2012, 0, 0};
}  // namespace

FrmAbout::FrmAbout(QWidget* parent)
    : QDialog(parent), lblTitle_(new QLabel(this)), lblVersion_(new QLabel(this)) {
  setObjectName("frmAbout");
  setWindowTitle("Acerca de Proyecto1");
  lblTitle_->setObjectName("lblTitle");
  lblVersion_->setObjectName("lblVersion");
  QFont grande = lblTitle_->font();
  // Scales the style's own size instead of fixing one: a 10 point font becomes 16 points.
  grande.setPointSizeF(grande.pointSizeF() * 1.6);
  grande.setBold(true);
  lblTitle_->setFont(grande);
  lblTitle_->setText(Module1::kTituloAplicacion);
  // Each arg call fills the lowest marker left, so the order matters: the result is "Versión
  // 2012.0.0".
  lblVersion_->setText(QString("Versión %1.%2.%3").arg(kVersion[0]).arg(kVersion[1]).arg(kVersion[2]));

  auto* lblDescription =
      new QLabel("Aplicación guiada para realizar los procesos de formación de cartografía", this);
  lblDescription->setObjectName("lblDescription");
  lblDescription->setWordWrap(true);
  auto* lblDisclaimer = new QLabel(
      "Advertencia: este programa modifica los ficheros de trabajo en su sitio; guarde una copia de los "
      "ficheros antes de procesarlos.",
      this);
  lblDisclaimer->setObjectName("lblDisclaimer");
  lblDisclaimer->setWordWrap(true);

  auto* cmdOK = new QPushButton("Aceptar", this);
  cmdOK->setObjectName("cmdOK");
  cmdOK->setDefault(true);
  // The ampersand makes S the shortcut key of the button.
  auto* cmdSysInfo = new QPushButton("Info. del &sistema...", this);
  cmdSysInfo->setObjectName("cmdSysInfo");
  connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(cmdSysInfo, &QPushButton::clicked, this, &FrmAbout::StartSysInfo);

  // Created without a parent; addLayout hands it to pie, and pie to the main layout, so the dialog
  // ends up owning them.
  auto* botones = new QVBoxLayout;
  botones->addWidget(cmdOK);
  botones->addWidget(cmdSysInfo);
  auto* pie = new QHBoxLayout;
  pie->addWidget(lblDisclaimer, 1);
  pie->addLayout(botones);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblTitle_);
  layout->addWidget(lblVersion_);
  layout->addWidget(lblDescription);
  layout->addStretch();
  layout->addLayout(pie);
  resize(Vb::TwipsAPixeles(5800), Vb::TwipsAPixeles(3800));
}

void FrmAbout::StartSysInfo() {
  const QString programa = Ajustes::Leer(Ajustes::kSettings, "InfoSistema");
  // The tests run in this order and stop at the first that fails: the setting has a value, the
  // file exists, the process starts. Each failure falls through to the same message. The program
  // is launched from the resolved path, not the text of the setting, and being detached it keeps
  // running after this one closes.
  if (!programa.isEmpty() && vfs::exists(programa.toStdString()) &&
      QProcess::startDetached(QString::fromStdString(vfs::resolve(programa.toStdString())), {})) {
    return;
  }
  Dialogos::Mensaje("La información del sistema no está disponible en este momento", Dialogos::Icono::Exclamacion);
}
