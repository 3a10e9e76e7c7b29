// Stopping a command. A command that cannot go on (a library or entry point
// that is missing, a database that does not open, a value out of range)
// throws ComandoDetenido; the handler of the menu item or button runs its
// body through EjecutarComando, which restores the pointer, clears the
// status text and shows the message. Nothing else is lost.
#pragma once
#include <QString>

#include <functional>
#include <stdexcept>

class QHBoxLayout;
class QLineEdit;
class QWidget;

class ComandoDetenido : public std::runtime_error {
 public:
  explicit ComandoDetenido(const QString& mensaje, const QString& titulo = "Error")
      : std::runtime_error(mensaje.toStdString()), mensaje_(mensaje), titulo_(titulo) {}
  const QString& mensaje() const { return mensaje_; }
  const QString& titulo() const { return titulo_; }

 private:
  QString mensaje_;
  QString titulo_;
};

// Runs the body of a command. ComandoDetenido (and any other exception) ends
// the command: every hourglass pointer set is restored, the status text is
// cleared and the message is shown as a critical message box.
void EjecutarComando(const std::function<void()>& cuerpo);

// A busy command: shows the hourglass pointer and a status text while it
// lives, then clears both (also when the command stops).
class Ocupado {
 public:
  explicit Ocupado(const QString& estado, bool reloj_de_arena = true);
  ~Ocupado();
  Ocupado(const Ocupado&) = delete;
  Ocupado& operator=(const Ocupado&) = delete;
  // Changes the status text.
  void Estado(const QString& texto);

 private:
  bool reloj_de_arena_;
};

// Runs a long library call on a thread of its own while the program's
// windows keep repainting (the status text shows); clicks, keys and drops
// on the windows are dropped meanwhile, so that no other command starts,
// while the window system's close of the main window still reaches it (its
// close asks). Its exception, if any, is thrown again here.
void EsperarSinCongelar(const std::function<void()>& trabajo);
// How many such calls are running now (nested ones counted).
int LlamadasEnCurso();
template <typename F>
auto SinCongelar(F&& trabajo) -> decltype(trabajo()) {
  decltype(trabajo()) resultado{};
  EsperarSinCongelar([&] { resultado = trabajo(); });
  return resultado;
}
// The same with estado in the status bar while it runs, cleared when it ends.
void EsperarSinCongelar(const QString& estado, const std::function<void()>& trabajo);
template <typename F>
auto SinCongelar(const QString& estado, F&& trabajo) -> decltype(trabajo()) {
  decltype(trabajo()) resultado{};
  EsperarSinCongelar(estado, [&] { resultado = trabajo(); });
  return resultado;
}

// A row of a window: the field, then a "..." button that runs buscar as a
// command (the usual way to pick a file or database for the field).
QHBoxLayout* FilaConBuscar(QWidget* ventana, QLineEdit* campo, const QString& nombre_campo,
                           const QString& nombre_boton, const std::function<void()>& buscar);
