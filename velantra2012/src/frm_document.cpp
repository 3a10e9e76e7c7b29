#include "frm_document.h"

#include <QApplication>
#include <QClipboard>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include "vb.h"
#include "vfs/atomic_file.h"
#include "vfs/codepage.h"
#include "vfs/paths.h"

#include <fstream>
#include <sstream>

FrmDocument::FrmDocument(QWidget* parent) : QWidget(parent), rtfText_(new QTextEdit(this)) {
  setObjectName("frmDocument");
  rtfText_->setObjectName("rtfText");
  rtfText_->setAcceptRichText(false);
  rtfText_->setLineWrapMode(QTextEdit::FixedPixelWidth);
  resize(Vb::TwipsAPixeles(7000), Vb::TwipsAPixeles(4500));
}

bool FrmDocument::Cargar(const QString& ruta) {
  std::ifstream fichero(vfs::resolve(ruta.toStdString()), std::ios::binary);
  if (!fichero) return false;
  std::ostringstream contenido;
  contenido << fichero.rdbuf();
  QString texto = QString::fromStdString(vfs::text_to_utf8(contenido.str()));
  texto.replace("\r\n", "\n");
  rtfText_->setPlainText(texto);
  return true;
}

bool FrmDocument::Guardar(const QString& ruta) const {
  QString texto = rtfText_->toPlainText();
  texto.replace("\r\n", "\n");
  texto.replace('\n', "\r\n");
  vfs::AtomicFile fichero(ruta.toStdString());
  return fichero.ok() && fichero.write(texto.toStdString()) && fichero.commit();
}

void FrmDocument::Cortar() {
  Copiar();
  rtfText_->textCursor().removeSelectedText();
}

void FrmDocument::Copiar() const {
  const QString seleccion = rtfText_->textCursor().selection().toPlainText();
  QApplication::clipboard()->setText(seleccion);
}

void FrmDocument::Pegar() { rtfText_->textCursor().insertText(QApplication::clipboard()->text()); }

void FrmDocument::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int margen = Vb::TwipsAPixeles(100);
  rtfText_->setGeometry(margen, margen, qMax(0, width() - 2 * margen), qMax(0, height() - 2 * margen));
  rtfText_->setLineWrapColumnOrWidth(qMax(1, rtfText_->width() - Vb::TwipsAPixeles(400)));
}
