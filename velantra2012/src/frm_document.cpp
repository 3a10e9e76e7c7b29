#include "frm_document.h"

#include <QApplication>
#include <QClipboard>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QVBoxLayout>

#include "dialogos.h"
#include "vb.h"
#include "vfs/atomic_file.h"
#include "vfs/codepage.h"
#include "vfs/paths.h"

#include <algorithm>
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
  std::string bytes = contenido.str();
  if (utf8) *utf8 = vfs::is_valid_utf8(bytes);
  // CR LF -> LF in one pass over the bytes (the same in both encodings).
  std::size_t fin = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) bytes[fin++] = bytes[i];
  }
  bytes.resize(fin);
  texto = QString::fromStdString(vfs::text_to_utf8(bytes));
  return true;
}

long long ContarEnFichero(const QString& ruta, std::string_view texto) {
  std::ifstream fichero(vfs::resolve(ruta.toStdString()), std::ios::binary);
  if (!fichero || texto.empty()) return fichero ? 0 : -1;
  constexpr std::size_t kTrozo = 1 << 20;
  std::string ventana;  // the end of the piece before, where a match may start, then a new piece
  long long veces = 0;
  std::string trozo(kTrozo, '\0');
  while (fichero.read(trozo.data(), kTrozo) || fichero.gcount() > 0) {
    ventana.append(trozo.data(), static_cast<std::size_t>(fichero.gcount()));
    std::size_t desde = 0;
    for (std::size_t i; (i = ventana.find(texto, desde)) != std::string::npos; desde = i + texto.size()) ++veces;
    // What may still be the start of a match stays for the next piece.
    ventana.erase(0, std::max(desde, ventana.size() - std::min(ventana.size(), texto.size() - 1)));
  }
  return veces;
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
  // What the rewrite has for the user (a folder without locks, files a
  // recovery left) is shown as the program's other messages are.
  QString avisos;
  for (const std::string& linea : fichero.notices().take()) avisos += QString::fromStdString(linea);
  if (!avisos.isEmpty()) Dialogos::Mensaje(avisos.trimmed(), Dialogos::Icono::Informacion);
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
