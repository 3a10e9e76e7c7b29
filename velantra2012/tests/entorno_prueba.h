// Shared fixture of the GUI tests: fresh settings and state for each test,
// messages and file dialogs answered by the test, the libraries looked for in
// an empty folder unless a test says otherwise, and small databases built
// through the program's own creation routine.
#pragma once
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dialogos.h"
#include "test_support.h"

#include "frm_main.h"

struct MensajeVisto {
  QString texto;
  Dialogos::Icono icono;
  QString titulo;
};

struct FilaMapa {
  bool estado;
  QString fichero;
  QString corona;
};

// Controls of a stand-in library (tests/falsa), reached through the same
// loaded copy that the binding uses when pointed at that folder.
struct Falsa {
  explicit Falsa(const std::string& carpeta = CARPETA_FALSA);
  ~Falsa();
  Falsa(const Falsa&) = delete;
  Falsa& operator=(const Falsa&) = delete;
  // The result an entry point of the stand-in returns.
  void Resultado(const char* nombre, int32_t valor);
  // One line per call: the entry point and its arguments.
  std::string Registro();
  void* manejador = nullptr;
};

// Triggers the menu item or toolbar button of that object name.
void Disparar(const FrmMain* ventana, const char* nombre);

class EntornoGui : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Start-up as the program does it; the window is closed at the end. The
  // register is then moved to the test's folder (basura_arranque keeps the
  // path start-up gave it).
  FrmMain* Arrancar();
  QString basura_arranque;
  // Caption of the active child window.
  QString Titulo() const;
  // Titles of the document windows open, in opening order.
  QStringList Documentos() const;

  // The next answers of the file dialogs (an empty text cancels).
  void Responder(const QStringList& rutas);
  // The next answers of the input boxes (none left: an empty answer); each
  // box shown is kept as "text|title|default".
  void Contestar(QStringList respuestas);
  QStringList entradas;
  // The next answers of the yes/no questions (none left: "Sí"); each
  // question shown is kept.
  void ResponderPregunta(bool si) { respuestas_si_no_.push_back(si); }
  QStringList preguntas;
  // From here on the yes/no questions are the program's real boxes, for a
  // person (or a test through the window system) to answer.
  void PreguntasReales();
  // From here on the messages are the program's real boxes too.
  void MensajesReales();
  // What `muestra` gives every 20 ms while `accion` runs: a window that
  // keeps its event loop going shows its steps.
  template <typename Muestra>
  static auto VistoDurante(Muestra muestra, const std::function<void()>& accion) {
    std::set<decltype(muestra())> vistos;
    QTimer reloj;
    QObject::connect(&reloj, &QTimer::timeout, [&] { vistos.insert(muestra()); });
    reloj.start(20);
    accion();
    return vistos;
  }
  // Status texts seen, the empty one left out, as std::string so that a
  // failure prints them.
  static std::set<std::string> TextosVistos(const std::set<QString>& vistos) {
    std::set<std::string> textos;
    for (const QString& texto : vistos) {
      if (!texto.isEmpty()) textos.insert(texto.toStdString());
    }
    return textos;
  }
  // Title and filter of every file dialog shown.
  QStringList dialogos_vistos;
  std::vector<MensajeVisto> mensajes;
  QString UltimoMensaje() const { return mensajes.empty() ? QString() : mensajes.back().texto; }

  // A map database at ruta with the maps given and, unless config is false,
  // one Config999 row with these settings.
  void CrearBDMapas(const std::string& ruta, const std::vector<FilaMapa>& mapas, bool config = true,
                    const QString& antiguo = {}, const QString& nuevo = {}, const QString& modelo = {});
  // Runs SQL on a database (fixtures).
  void Ejecutar(const std::string& ruta, const std::string& sql);

  testsupport::TempDir tmp;
  std::unique_ptr<FrmMain> ventana;

 private:
  std::deque<QString> respuestas_;
  std::deque<bool> respuestas_si_no_;
  Dialogos::Respuestas respuestas_dialogos_;
};
