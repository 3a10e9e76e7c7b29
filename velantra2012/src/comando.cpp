#include "comando.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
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

bool EsEntradaDeUsuario(QEvent::Type tipo) {
  switch (tipo) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

// While a library call runs, the program's widgets take no clicks, keys or
// drops, so that no other command starts meanwhile; a box opened during the
// call (the question whether to leave) takes them. The window system's
// request to close the main window gets through, so that closing asks; a
// request to close any other window is refused, as its command may be the
// one waiting.
class BloqueoDeEntrada : public QObject {
 public:
  BloqueoDeEntrada() : modal_(QApplication::activeModalWidget()) { qApp->installEventFilter(this); }
  ~BloqueoDeEntrada() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    const QEvent::Type tipo = evento->type();
    // Shortcuts come from a key press, though Qt sends them itself; any
    // other event the program's own code sends is no user's doing.
    const bool atajo = tipo == QEvent::Shortcut || tipo == QEvent::ShortcutOverride;
    if (!atajo && !evento->spontaneous()) return false;
    if (tipo != QEvent::Close && !EsEntradaDeUsuario(tipo)) return false;
    auto* widget = qobject_cast<QWidget*>(objeto);
    if (widget && AbiertoDurante(widget)) return false;
    // The window system's own objects pass input on to a widget.
    if (!widget && !atajo) return false;
    if (tipo == QEvent::Close && qobject_cast<QMainWindow*>(widget)) return false;
    if (tipo == QEvent::ShortcutOverride) {
      evento->accept();  // the key stays with the widget, which drops it
      return true;
    }
    evento->ignore();
    return true;
  }

 private:
  // Whether the widget lies in a box opened during the call.
  bool AbiertoDurante(const QWidget* widget) const {
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != modal_ && (modal == widget || modal->isAncestorOf(widget));
  }
  QPointer<QWidget> modal_;
};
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
  if (!hecho) {
    BloqueoDeEntrada bloqueo;
    bucle.exec();
  }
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
