// Message boxes and file dialogs of the program. Every window asks through
// these routines, so that the tests can answer in place of a person.
#pragma once
#include <QString>

#include <functional>

class QWidget;

namespace Dialogos {

enum class Icono { Ninguno, Informacion, Exclamacion, Critico };

// A message box with an "Aceptar" button; an empty title gives the
// application title "Velantra2012".
void Mensaje(const QString& texto, Icono icono = Icono::Ninguno, const QString& titulo = {});

// A question with "Sí" and "No" buttons: true when the answer is "Sí".
bool Pregunta(const QString& texto, const QString& titulo = {});

// An input box with OK and Cancel: the text typed, starting from defecto;
// an empty text when the user cancelled.
QString Entrada(const QString& texto, const QString& titulo, const QString& defecto = {});

// Common file dialogs. The filter is written as "description|pattern|..."
// pairs; the dialog starts with an empty file name. The chosen path, or an
// empty text when the user cancelled.
QString AbrirFichero(const QString& titulo, const QString& filtro);
QString GuardarFichero(const QString& titulo, const QString& filtro);
// The folder the file dialogs start in: the folder of the last file chosen
// while the same job was active, else the active job's folder (that of the
// active drawing file, else that of the map database); empty with neither.
QString CarpetaInicial();

// "Todos los archivos (*.*)|*.*" -> "Todos los archivos (*.*)"; pairs are
// joined with ";;" and a description without its pattern gets it appended.
QString FiltroQt(const QString& filtro);

// Test hooks: when set, they answer instead of the real boxes and dialogs.
struct Respuestas {
  std::function<void(const QString& texto, Icono icono, const QString& titulo)> mensaje;
  // guardar is false for an open dialog.
  std::function<QString(const QString& titulo, const QString& filtro, bool guardar)> fichero;
  std::function<QString(const QString& texto, const QString& titulo, const QString& defecto)> entrada;
  std::function<bool(const QString& texto, const QString& titulo)> pregunta;
};
void PonerRespuestas(Respuestas respuestas);

}  // namespace Dialogos
