#include "comando.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <atomic>
#include <exception>
#include <thread>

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

namespace {
int llamadas_en_curso = 0;
}  // namespace

int LlamadasEnCurso() { return llamadas_en_curso; }

void EsperarSinCongelar(const std::function<void()>& trabajo) {
  struct Cuenta {
    Cuenta() { ++llamadas_en_curso; }
    ~Cuenta() { --llamadas_en_curso; }
  } cuenta;
  QEventLoop bucle;
  std::exception_ptr error;
  std::atomic<bool> hecho{false};
  std::thread hilo([&] {
    try {
      trabajo();
    } catch (...) {
      error = std::current_exception();
    }
    hecho = true;
    QMetaObject::invokeMethod(&bucle, &QEventLoop::quit, Qt::QueuedConnection);
  });
  if (!hecho) bucle.exec(QEventLoop::ExcludeUserInputEvents);
  hilo.join();
  if (error) std::rethrow_exception(error);
}

void EsperarSinCongelar(const QString& estado, const std::function<void()>& trabajo) {
  Module1::MostrarEstado(estado);
  EsperarSinCongelar(trabajo);
  Module1::MostrarEstado("");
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

QHBoxLayout* FilaConBuscar(QWidget* ventana, QLineEdit* campo, const QString& nombre_campo,
                           const QString& nombre_boton, const std::function<void()>& buscar) {
  auto* fila = new QHBoxLayout;
  campo->setObjectName(nombre_campo);
  fila->addWidget(campo);
  auto* boton = new QPushButton("...", ventana);
  boton->setObjectName(nombre_boton);
  QObject::connect(boton, &QPushButton::clicked, ventana, [buscar] { EjecutarComando(buscar); });
  fila->addWidget(boton);
  return fila;
}
