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
#include <cstdio>
#include <utility>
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
#include "vb.h"

namespace {

using servidor_x::Esperar;
using servidor_x::Herramienta;
using servidor_x::Id;
using servidor_x::Reloj;

// The minimise and maximise buttons a window asks of the window manager,
// from its Motif hints as xprop shows them ("_MOTIF_WM_HINTS(...) = flags,
// functions, decorations, ..."): without decoration hints, every button.
std::pair<bool, bool> BotonesPedidos(const std::string& xprop) {
  unsigned banderas = 0, funciones = 0, adornos = 0;
  const auto igual = xprop.find("= ");
  if (igual == std::string::npos ||
      std::sscanf(xprop.c_str() + igual + 2, "%x, %x, %x", &banderas, &funciones, &adornos) != 3 ||
      !(banderas & 0x2)) {
    return {true, true};
  }
  // With the "all" bit set, the bits listed are the decorations left out.
  const bool todos = adornos & 0x1;
  return {todos != static_cast<bool>(adornos & 0x20), todos != static_cast<bool>(adornos & 0x40)};
}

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

// A window closed in its normal state opens where it was: its frame at the
// kept position, and the same placement kept again, session after session
// (the window manager gives the frame's margins only once it has framed the
// window, after the program has placed it).
TEST_F(GestorDeVentanas, ANormalWindowKeepsItsPlacementSessionAfterSession) {
  const QString colocacion[] = {"MainLeft", "MainTop", "MainWidth", "MainHeight"};
  const QStringList inicial = {"990", "705", "6000", "4500"};
  for (int i = 0; i < 4; ++i) Ajustes::Guardar(Ajustes::kSettings, colocacion[i], inicial[i]);
  Ajustes::Guardar(Ajustes::kSettings, "MainWindowState", "0");
  const QPoint donde(Vb::TwipsAPixeles(990), Vb::TwipsAPixeles(705));
  for (int sesion = 0; sesion < 4; ++sesion) {
    SCOPED_TRACE("session " + std::to_string(sesion));
    FrmMain* w = Arrancar();
    ASSERT_TRUE(Esperar([w] { return w->isVisible() && w->windowHandle()->frameMargins().top() > 0; }));
    const QWindow* nativa = w->windowHandle();
    EXPECT_TRUE(Esperar([&] { return nativa->frameGeometry().topLeft() == donde; }))
        << "frame at " << nativa->frameGeometry().x() << "," << nativa->frameGeometry().y() << ", kept " << donde.x() << ","
        << donde.y();
    w->close();
    ASSERT_FALSE(w->isVisible());
    QStringList guardada;
    for (const QString& clave : colocacion) guardada << Ajustes::Leer(Ajustes::kSettings, clave);
    EXPECT_EQ(guardada.join(' ').toStdString(), inicial.join(' ').toStdString());
    EXPECT_EQ(Ajustes::Leer(Ajustes::kSettings, "MainWindowState"), "0");
    ventana.reset();
  }
}

// A fixed-size tool window opened in a small main window fits the small
// workspace; once the window manager maximises the main window it has its
// designed size wherever the workspace has room for it (its grid and its
// commands in view), and it fits again when the main window is restored.
TEST_F(GestorDeVentanas, AFixedSizeToolWindowFollowsTheWorkspace) {
  for (const auto& [clave, valor] : {std::pair{"MainLeft", "600"}, {"MainTop", "600"}, {"MainWidth", "6495"},
                                     {"MainHeight", "6495"}, {"MainWindowState", "0"}}) {
    Ajustes::Guardar(Ajustes::kSettings, clave, valor);
  }
  FrmMain* w = Enmarcada();
  QWidget* espacio = w->mdiArea()->viewport();
  Disparar(w, "mnuConstrucciones");
  QMdiSubWindow* marco = w->mdiArea()->activeSubWindow();
  ASSERT_NE(marco, nullptr);
  ASSERT_EQ(marco->widget()->objectName(), "frmConstrucciones");
  const QSize disenado(Vb::TwipsAPixeles(10035), Vb::TwipsAPixeles(8475));
  const QSize alrededor = marco->size() - marco->widget()->size();
  auto medida = [](const QSize& s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); };
  auto encaja = [&] { return QRect(QPoint(0, 0), espacio->size()).contains(marco->geometry()); };
  ASSERT_TRUE(encaja());
  ASSERT_LT(marco->height(), disenado.height()) << "the small workspace holds the whole window";

  const QSize pequeno = espacio->size();
  Herramienta("wmctrl -i -r " + Id(w) + " -b add,maximized_vert,maximized_horz");
  ASSERT_TRUE(Esperar([&] { return w->isMaximized() && espacio->height() > pequeno.height(); }))
      << "not maximised: workspace " << medida(espacio->size());
  // Each side at its designed length, or the workspace's where it is shorter.
  const QSize esperado = (disenado + alrededor).boundedTo(espacio->size());
  EXPECT_TRUE(Esperar([&] { return marco->size() == esperado && encaja(); }))
      << "window " << medida(marco->size()) << ", designed " << medida(disenado + alrededor) << ", workspace "
      << medida(espacio->size());
  if (esperado == disenado + alrededor) {
    for (const char* boton : {"Command1", "cmdAyuda"}) {
      const auto* control = marco->widget()->findChild<QWidget*>(boton);
      ASSERT_NE(control, nullptr) << boton;
      const QRect enVista(control->mapTo(espacio, QPoint(0, 0)), control->size());
      EXPECT_TRUE(espacio->rect().contains(enVista)) << boton << " out of view";
    }
  }

  Herramienta("wmctrl -i -r " + Id(w) + " -b remove,maximized_vert,maximized_horz");
  ASSERT_TRUE(Esperar([&] { return !w->isMaximized() && espacio->size() == pequeno; }))
      << "not restored: workspace " << medida(espacio->size());
  EXPECT_TRUE(Esperar(encaja)) << "window " << medida(marco->size()) << " at " << marco->x() << "," << marco->y()
                               << " in a workspace of " << medida(espacio->size());
}

// Each form shows the frame buttons it has and no other: a child window's
// frame draws minimise and maximise only for a form that has them, and a
// window of its own without them asks the window manager for neither.
TEST_F(GestorDeVentanas, EachFormShowsOnlyItsOwnFrameButtons) {
  FrmMain* w = Enmarcada();
  const struct {
    const char* opcion;
    const char* forma;
    bool minimizar;
    bool maximizar;
  } casos[] = {
      {"mnuValoresCC", "frmCC", false, false},
      {"mnuErroresOrvalia", "frmErroresOrvalia", false, false},
      {"mnuControlTopologico", "frmNodalexs", false, false},
      {"mnuControlDeBordes", "frmControlDeBordes", false, false},
      {"mnuBuscarDup", "frmControlGeometrico", true, false},
      {"mnuIntegracionCartografia", "frmIntegracionCartografia1000_5000", true, false},
      {"mnuConstrucciones", "frmConstrucciones", false, false},
      {"mnuRecintos", "frmRecintos", false, false},
      {"mnuEtiquetas", "frmPonerAtrAEtiquetas", false, false},
      {"mnuTipoCalc", "frmPonerCotaACalc", true, false},
      {"mnuMDT", "frmGenerarMDTs", false, false},
      {"mnuProyectarMDT", "frmProyectarSobreMDT", false, false},
      {"mnuBinBCN", "frmBinBCN", false, false},
      {"mnuDGNv7", "frmBinDGNv7", false, false},
      {"mnuBINBTA", "frmBINBTA", true, false},
      {"mnuFileNew", "frmDocument", true, true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.forma);
    const QWidgetList antes = QApplication::topLevelWidgets();
    Disparar(w, caso.opcion);
    QWidget* propia = nullptr;
    for (QWidget* v : QApplication::topLevelWidgets()) {
      if (!antes.contains(v) && v->objectName() == caso.forma && v->isVisible()) propia = v;
    }
    if (propia) {
      ASSERT_TRUE(Esperar([&] { return propia->windowHandle()->frameMargins().top() > 0; })) << "not framed";
      const std::string pedidos = servidor_x::Salida("xprop -id " + Id(propia) + " _MOTIF_WM_HINTS");
      EXPECT_EQ(BotonesPedidos(pedidos), std::make_pair(caso.minimizar, caso.maximizar)) << pedidos;
      propia->close();
    } else {
      QMdiSubWindow* marco = w->mdiArea()->activeSubWindow();
      ASSERT_NE(marco, nullptr);
      ASSERT_EQ(marco->widget()->objectName(), caso.forma);
      const Qt::WindowFlags botones = marco->windowFlags();
      EXPECT_TRUE(botones.testFlag(Qt::WindowCloseButtonHint));
      EXPECT_EQ(botones.testFlag(Qt::WindowMinimizeButtonHint), caso.minimizar);
      EXPECT_EQ(botones.testFlag(Qt::WindowMaximizeButtonHint), caso.maximizar);
      marco->close();
    }
    QApplication::processEvents();
  }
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
      // the window has its size. The frame is the native window's: the
      // widget's own copy of the margins can stay unset for a while (seen
      // empty for ten seconds at scale 2 while the window was framed).
      return cc && cc->windowHandle()->frameMargins().top() > 0 && !cc->windowHandle()->frameGeometry().isEmpty();
    })) << "Valores CC was not framed";
    const QRect pantalla = cc->screen()->availableGeometry();
    const QRect marco = servidor_x::Asentado([cc] { return cc->windowHandle()->frameGeometry(); });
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
