#include "comando.h"

#include <QApplication>

#include "dialogos.h"
#include "module1.h"

void EjecutarComando(const std::function<void()>& cuerpo) {
  QString mensaje;
  QString titulo = "Error";
  try {
    cuerpo();
    return;
  } catch (const ComandoDetenido& e) {
    mensaje = e.mensaje();
    titulo = e.titulo();
  } catch (const std::exception& e) {
    mensaje = QString::fromUtf8(e.what());
  }
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  Module1::MostrarEstado("");
  Dialogos::Mensaje(mensaje, Dialogos::Icono::Critico, titulo);
}

Ocupado::Ocupado(const QString& estado, bool reloj_de_arena) : reloj_de_arena_(reloj_de_arena) {
  if (reloj_de_arena_) QApplication::setOverrideCursor(Qt::WaitCursor);
  Module1::MostrarEstado(estado);
}

Ocupado::~Ocupado() {
  Module1::MostrarEstado("");
  if (reloj_de_arena_ && QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void Ocupado::Estado(const QString& texto) { Module1::MostrarEstado(texto); }
