#include "frm_document.h"

#include <QApplication>
#include <QClipboard>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QVBoxLayout>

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
  // The text box fills the window with a margin of 100 twips.
  auto* layout = new QVBoxLayout(this);
  const int margen = Vb::TwipsAPixeles(100);
  layout->setContentsMargins(margen, margen, margen, margen);
  layout->addWidget(rtfText_);
  resize(Vb::TwipsAPixeles(7000), Vb::TwipsAPixeles(4500));
}

bool LeerTextoPlano(const QString& ruta, QString& texto, bool* utf8) {
  std::ifstream fichero(vfs::resolve(ruta.toStdString()), std::ios::binary);
  if (!fichero) return false;
  std::ostringstream contenido;
  contenido << fichero.rdbuf();
  const std::string bytes = contenido.str();
  if (utf8) *utf8 = vfs::is_valid_utf8(bytes);
  texto = QString::fromStdString(vfs::text_to_utf8(bytes));
  texto.replace("\r\n", "\n");
  return true;
}

bool FrmDocument::Cargar(const QString& ruta) {
  QString texto;
  bool utf8 = true;
  if (!LeerTextoPlano(ruta, texto, &utf8)) return false;
  codificacion_ = utf8 ? Codificacion::Utf8 : Codificacion::Windows1252;
  rtfText_->setPlainText(texto);
  return true;
}

bool FrmDocument::Guardar(const QString& ruta, QString* motivo) const {
  auto fallo = [motivo](const QString& texto) {
    if (motivo) *motivo = texto;
    return false;
  };
  QString texto = rtfText_->toPlainText();
  texto.replace("\r\n", "\n");
  texto.replace('\n', "\r\n");
  std::string bytes = texto.toStdString();
  if (codificacion_ == Codificacion::Windows1252) {
    const std::string utf8 = bytes;
    bytes = vfs::utf8_to_cp1252(utf8);
    if (vfs::cp1252_to_utf8(bytes) != utf8) {
      return fallo("El texto tiene caracteres que no existen en la codificación Windows-1252 del fichero " + ruta +
                   "; no se ha guardado");
    }
  }
  vfs::AtomicFile fichero(ruta.toStdString());
  if (!(fichero.ok() && fichero.write(bytes) && fichero.commit())) {
    return fallo("No se puede guardar el fichero " + ruta);
  }
  return true;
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
  // Lines wrap 400 twips short of the box's width.
  rtfText_->setLineWrapColumnOrWidth(qMax(1, width() - Vb::TwipsAPixeles(200) - Vb::TwipsAPixeles(400)));
}
