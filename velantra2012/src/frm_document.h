// The document window: a text box showing a report or a text file. Its
// caption is the path of the file shown, or "Document " and a number for a
// new document.
#pragma once
#include <QWidget>

#include <string_view>

class QTextEdit;

// A text file as the program shows it: UTF-8, or Windows-1252 when it is not
// valid UTF-8, with CR LF read as one line end. False when it cannot be read.
bool LeerTextoPlano(const QString& ruta, QString& texto, bool* utf8 = nullptr);

// How many times an ASCII text stands in a file, read piece by piece (a log
// of hundreds of megabytes is never held whole); -1 when it cannot be read.
long long ContarEnFichero(const QString& ruta, std::string_view texto);

class FrmDocument : public QWidget {
  Q_OBJECT
 public:
  explicit FrmDocument(QWidget* parent = nullptr);

  QTextEdit* rtfText() const { return rtfText_; }
  // The code page a document is written in.
  enum class Codificacion { Utf8, Windows1252 };

  // Loads a file as plain text (UTF-8, or Windows-1252 when it is not valid
  // UTF-8) and remembers which. False when it cannot be read.
  bool Cargar(const QString& ruta);
  // Writes the text as plain text with CR LF line ends, in the code page the
  // document was read in (a new document in UTF-8, as the program's own
  // files). False on failure, with the reason in motivo; a text holding
  // characters its code page has not is refused before anything is written.
  bool Guardar(const QString& ruta, QString* motivo = nullptr) const;
  Codificacion codificacion() const { return codificacion_; }

  void Cortar();
  void Copiar() const;  // the selection as plain text on the clipboard
  void Pegar();         // the clipboard's text replaces the selection

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QTextEdit* rtfText_;
  Codificacion codificacion_ = Codificacion::Utf8;
};
