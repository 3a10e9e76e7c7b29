// The program on a real X server with a window manager (run through
// con_gestor_de_ventanas.sh): what the offscreen platform cannot show, the
// window manager's close during a library call and the frames it puts
// around the program's windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "ajustes.h"
#include "comando.h"
#include "dialogos.h"
#include "entorno_prueba.h"
#include "frm_main.h"
#include "servidor_x.h"

namespace {

using servidor_x::Esperar;
using servidor_x::Herramienta;
using servidor_x::Id;
using servidor_x::Reloj;

class GestorDeVentanas : public EntornoGui {
 protected:
  void SetUp() override {
    EntornoGui::SetUp();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run through con_gestor_de_ventanas.sh";
  }

  // The main window shown, framed by the window manager and holding the focus.
  FrmMain* Enmarcada() {
    FrmMain* w = Arrancar();
    w->activateWindow();
    EXPECT_TRUE(Esperar([w] {
      return w->windowHandle()->frameMargins().top() > 0 && QApplication::activeWindow() == w;
    })) << "the window manager framed and focused no window";
    return w;
  }

  // A library call (a thread that waits) during which `durante` runs on the
  // call's thread, and that lasts until `fin` holds on the window's thread
  // or ten seconds have passed.
  void LlamadaDurante(const std::function<void()>& durante, const std::function<bool()>& fin) {
    std::atomic<bool> terminar{false};
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] { terminar = terminar || fin(); });
    vigia.start(10);
    EjecutarComando([&] {
      EsperarSinCongelar([&] {
        durante();
        const auto limite = Reloj::now() + std::chrono::seconds(10);
        while (!terminar && Reloj::now() < limite) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      });
      Dialogos::Mensaje("Informe del trabajo");
    });
  }
};

// The window manager's close (title-bar button, Alt+F4) during a library
// call reaches the window, which asks; keys pressed on the window meanwhile
// start nothing. "No" keeps the program; "Sí" ends it once the call is over.
TEST_F(GestorDeVentanas, ClosingDuringALibraryCallAsksAndKeysStartNothing) {
  FrmMain* w = Enmarcada();
  const auto hijas = w->mdiArea()->subWindowList().size();
  ResponderPregunta(false);
  LlamadaDurante(
      [&] {
        Herramienta("xdotool key --clearmodifiers ctrl+n");  // "Nuevo" opens a document
        Herramienta("wmctrl -i -c " + Id(w));
      },
      [&] { return !preguntas.isEmpty(); });
  ASSERT_EQ(preguntas, QStringList{"Hay un trabajo en curso: el programa se cerrará cuando termine.\n"
                                   "¿Salir de todos modos?"});
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(UltimoMensaje(), "Informe del trabajo");
  QCoreApplication::processEvents();
  EXPECT_EQ(w->mdiArea()->subWindowList().size(), hijas) << "a key pressed during the call started a command";

  ResponderPregunta(true);
  LlamadaDurante([&] { Herramienta("wmctrl -i -c " + Id(w)); }, [&] { return preguntas.size() == 2; });
  EXPECT_EQ(preguntas.size(), 2);
  EXPECT_TRUE(Esperar([w] { return !w->isVisible(); })) << "the program stayed after \"Sí\"";
}

// A window closed maximised keeps the placement it had before, unchanged:
// session after session it opens maximised over the same normal placement.
TEST_F(GestorDeVentanas, AMaximisedWindowKeepsItsNormalPlacementSessionAfterSession) {
  const QString colocacion[] = {"MainLeft", "MainTop", "MainWidth", "MainHeight"};
  // A placement that fits the screen at scale 2 too.
  Ajustes::Guardar(Ajustes::kSettings, "MainLeft", "900");
  Ajustes::Guardar(Ajustes::kSettings, "MainTop", "1200");
  Ajustes::Guardar(Ajustes::kSettings, "MainWidth", "6000");
  Ajustes::Guardar(Ajustes::kSettings, "MainHeight", "4500");
  Ajustes::Guardar(Ajustes::kSettings, "MainWindowState", "2");
  QStringList primera;
  for (int sesion = 0; sesion < 3; ++sesion) {
    FrmMain* w = Arrancar();
    ASSERT_TRUE(Esperar([w] { return w->isMaximized() && w->windowHandle()->frameMargins().top() > 0; }))
        << "session " << sesion;
    w->close();
    ASSERT_FALSE(w->isVisible());
    QStringList guardada;
    for (const QString& clave : colocacion) guardada << Ajustes::Leer(Ajustes::kSettings, clave);
    if (sesion == 0) primera = guardada;
    EXPECT_EQ(guardada, primera) << "session " << sesion;
    EXPECT_EQ(Ajustes::Leer(Ajustes::kSettings, "MainWindowState"), "2");
    ventana.reset();
  }
  EXPECT_EQ(primera, (QStringList{"900", "1200", "6000", "4500"}));
}

// Ctrl+F4 closes the active child window, one at a time.
TEST_F(GestorDeVentanas, CtrlF4ClosesTheActiveChildWindow) {
  FrmMain* w = Enmarcada();
  Disparar(w, "mnuFileNew");
  Disparar(w, "mnuFileNew");
  ASSERT_EQ(w->mdiArea()->subWindowList().size(), 2);
  QMdiSubWindow* activa = w->mdiArea()->activeSubWindow();
  ASSERT_NE(activa, nullptr);
  const QPointer<QMdiSubWindow> cerrada(activa);
  Herramienta("xdotool key --clearmodifiers ctrl+F4");
  EXPECT_TRUE(Esperar([&] { return w->mdiArea()->subWindowList().size() == 1; }));
  EXPECT_FALSE(w->mdiArea()->subWindowList().contains(cerrada.data()));
  Herramienta("xdotool key --clearmodifiers ctrl+F4");
  EXPECT_TRUE(Esperar([&] { return w->mdiArea()->subWindowList().isEmpty(); }));
}

// A window of its own opens with its whole frame, title bar included, on
// the screen, at every scale.
TEST_F(GestorDeVentanas, AWindowOfItsOwnOpensWithItsTitleBarOnTheScreen) {
  FrmMain* w = Enmarcada();
  for (const QPoint& donde : {QPoint(0, 0), QPoint(200, 150)}) {
    w->move(donde);
    ASSERT_TRUE(Esperar([&] { return w->pos() == donde; })) << donde.x() << "," << donde.y();
    Disparar(w, "mnuValoresCC");
    QWidget* cc = nullptr;
    ASSERT_TRUE(Esperar([&] {
      cc = nullptr;
      for (QWidget* v : QApplication::topLevelWidgets()) {
        if (v->objectName() == "frmCC" && v->isVisible()) cc = v;
      }
      // Framed and laid out: the window manager gives the margins before
      // the window has its size.
      return cc && cc->windowHandle()->frameMargins().top() > 0 && !cc->frameGeometry().isEmpty();
    })) << "Valores CC was not framed";
    const QRect pantalla = cc->screen()->availableGeometry();
    const QRect marco = cc->frameGeometry();
    EXPECT_TRUE(pantalla.contains(marco)) << "frame (" << marco.x() << "," << marco.y() << " " << marco.width() << "x"
                                          << marco.height() << ") screen " << pantalla.width() << "x"
                                          << pantalla.height();
    cc->close();
    ASSERT_TRUE(Esperar([&] {
      for (QWidget* v : QApplication::topLevelWidgets()) {
        if (v->objectName() == "frmCC" && v->isVisible()) return false;
      }
      return true;
    }));
  }
}

}  // namespace
