// The document window: a text box showing a report or a text file. Its
// caption is the path of the file shown, or "Document " and a number for a
// new document.
#pragma once
#include <QWidget>

class QTextEdit;

class FrmDocument : public QWidget {
  Q_OBJECT
 public:
  explicit FrmDocument(QWidget* parent = nullptr);

  QTextEdit* rtfText() const { return rtfText_; }
  // Loads a file as plain text (UTF-8, or Windows-1252 when it is not valid
  // UTF-8). False when it cannot be read.
  bool Cargar(const QString& ruta);
  // Writes the text as plain text with CR LF line ends. False on failure.
  bool Guardar(const QString& ruta) const;

  void Cortar();
  void Copiar() const;  // the selection as plain text on the clipboard
  void Pegar();         // the clipboard's text replaces the selection

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QTextEdit* rtfText_;
};
