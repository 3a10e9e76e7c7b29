/*
 * Shows the message boxes, questions, input boxes and file dialogs, or lets a hook answer in their
 * place when one is set. Both file dialogs go through Fichero, which remembers the chosen folder
 * together with the job active at the time. CarpetaInicial reads that pair to decide where the
 * next dialog starts. The hooks and the remembered folder are static state shared by the whole
 * program.
 */
#include "dialogos.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "module1.h"

namespace Dialogos {

namespace {

Respuestas& Ganchos() {
  // A local static is built on first use, so the hooks can be set or read without depending on
  // start-up order.
  static Respuestas respuestas;
  return respuestas;
}

// Null when no window of the program is active; the box then opens without a parent.
QWidget* Padre() { return QApplication::activeWindow(); }

// The folder of the last file chosen, and the job's folder at that time.
struct Ultima {
  QString carpeta;
  QString trabajo;
};
Ultima& UltimaCarpeta() {
  static Ultima ultima;
  return ultima;
}

// The active job's folder: that of the active drawing file, else that of
// the map database; empty when neither is set.
QString CarpetaDelTrabajo() {
  // The list order is the precedence: the map database counts only when no drawing is active.
  for (const QString& ruta : {Module1::FicheroVexoActivo, Module1::RutaBDMapas}) {
    if (!ruta.isEmpty()) return QFileInfo(ruta).absolutePath();
  }
  return {};
}

QString DialogoDeFichero(const QString& titulo, const QString& filtro, bool guardar) {
  QFileDialog dialogo(Padre(), titulo, CarpetaInicial(), FiltroQt(filtro));
  dialogo.setAcceptMode(guardar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Opening requires a file that exists; saving also accepts a new name.
  dialogo.setFileMode(guardar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Like the common dialog the program always used: no overwrite prompt; the
  // commands that create files refuse an existing one themselves.
  dialogo.setOption(QFileDialog::DontConfirmOverwrite);
  if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return {};
  return dialogo.selectedFiles().first();
}

QString Fichero(const QString& titulo, const QString& filtro, bool guardar) {
  // Taken before the dialog runs, so the folder is tied to the job that was active when the user
  // was asked.
  const QString trabajo = CarpetaDelTrabajo();
  QString elegido;
  if (Ganchos().fichero) {
    elegido = Ganchos().fichero(titulo, filtro, guardar);
  } else {
    elegido = DialogoDeFichero(titulo, filtro, guardar);
  }
  // Cancelling keeps the folder remembered before. A hook's answer is remembered just like a
  // user's choice.
  if (!elegido.isEmpty()) UltimaCarpeta() = {QFileInfo(elegido).absolutePath(), trabajo};
  return elegido;
}

}  // namespace

QString CarpetaInicial() {
  const QString trabajo = CarpetaDelTrabajo();
  const Ultima& ultima = UltimaCarpeta();
  // The remembered folder is used only if the job's folder is unchanged and the folder still
  // exists. After a choice in D:/a with job D:/j, a switch to job D:/k makes the dialog start in
  // D:/k.
  if (!ultima.carpeta.isEmpty() && ultima.trabajo == trabajo && QFileInfo(ultima.carpeta).isDir()) {
    return ultima.carpeta;
  }
  return trabajo;
}

// Replaces the whole set: a member left empty brings the real box back for that kind of request.
void PonerRespuestas(Respuestas respuestas) { Ganchos() = std::move(respuestas); }

void Mensaje(const QString& texto, Icono icono, const QString& titulo) {
  // Settled before the hook is asked, so the hook sees the title a user would see. Entrada
  // differs: its hook gets the title as passed, even when empty.
  const QString caption = titulo.isEmpty() ? QString(Module1::kTituloAplicacion) : titulo;
  if (Ganchos().mensaje) {
    Ganchos().mensaje(texto, icono, caption);
    return;
  }
  QMessageBox::Icon tipo = QMessageBox::NoIcon;
  switch (icono) {
    case Icono::Ninguno: tipo = QMessageBox::NoIcon; break;
    case Icono::Informacion: tipo = QMessageBox::Information; break;
    case Icono::Exclamacion: tipo = QMessageBox::Warning; break;
    case Icono::Critico: tipo = QMessageBox::Critical; break;
  }
  QMessageBox caja(tipo, caption, texto, QMessageBox::NoButton, Padre());
  caja.addButton("Aceptar", QMessageBox::AcceptRole);
  caja.exec();
}

bool Pregunta(const QString& texto, const QString& titulo) {
  const QString caption = titulo.isEmpty() ? QString(Module1::kTituloAplicacion) : titulo;
  if (Ganchos().pregunta) return Ganchos().pregunta(texto, caption);
  QMessageBox caja(QMessageBox::Question, caption, texto, QMessageBox::NoButton, Padre());
  const QPushButton* si = caja.addButton("Sí", QMessageBox::YesRole);
  // "No" is the default, so pressing Enter does not confirm by accident.
  caja.setDefaultButton(caja.addButton("No", QMessageBox::NoRole));
  caja.exec();
  // Anything but a click on "Sí", closing the box included, counts as no.
  return caja.clickedButton() == si;
}

QString Entrada(const QString& texto, const QString& titulo, const QString& defecto) {
  if (Ganchos().entrada) return Ganchos().entrada(texto, titulo, defecto);
  QInputDialog dialogo(Padre());
  dialogo.setWindowTitle(titulo.isEmpty() ? QString(Module1::kTituloAplicacion) : titulo);
  dialogo.setLabelText(texto);
  dialogo.setTextValue(defecto);
  dialogo.setOkButtonText("Aceptar");
  dialogo.setCancelButtonText("Cancelar");
  // Callers cannot tell a cancelled box from an empty text that was accepted.
  if (dialogo.exec() != QDialog::Accepted) return {};
  return dialogo.textValue();
}

QString AbrirFichero(const QString& titulo, const QString& filtro) { return Fichero(titulo, filtro, false); }

QString GuardarFichero(const QString& titulo, const QString& filtro) { return Fichero(titulo, filtro, true); }

QString FiltroQt(const QString& filtro) {
  const QStringList partes = filtro.split('|');
  QStringList filtros;
  // Takes the parts two by two; a last description without a pattern is dropped.
  for (int i = 0; i + 1 < partes.size(); i += 2) {
    const QString descripcion = partes[i].trimmed();
    const QString patron = QString(partes[i + 1]).replace(';', ' ').trimmed();
    // "Texto|*.txt;*.csv" becomes "Texto (*.txt *.csv)", while "Archivos mdb (*.mdb)|*.mdb"
    // already shows its pattern and keeps its description unchanged.
    filtros << (descripcion.contains("(" + patron + ")") ? descripcion : descripcion + " (" + patron + ")");
  }
  return filtros.join(";;");
}

}  // namespace Dialogos
