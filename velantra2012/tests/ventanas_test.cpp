// Every kind of child window opens at its designed size with its controls
// laid out in it, and the toolbar shows the program's own pictures.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QHeaderView>
#include <QToolBar>

#include <functional>

#include "ajustes.h"
#include "entorno_prueba.h"
#include "frm_about.h"
#include "frm_base_de_datos.h"
#include "frm_main.h"
#include "jet/connection.h"
#include "module1.h"
#include "puntos_de_entrada.h"
#include "util_bd.h"
#include "vb.h"

using testsupport::write_file;

namespace {

// The child window of a form, by its object name (the last one opened).
QMdiSubWindow* Marco(const FrmMain* ventana, const QString& formulario) {
  QMdiSubWindow* encontrado = nullptr;
  for (QMdiSubWindow* marco : ventana->mdiArea()->subWindowList(QMdiArea::CreationOrder)) {
    if (marco->widget() && marco->widget()->objectName() == formulario) encontrado = marco;
  }
  return encontrado;
}

}  // namespace

class Ventanas : public EntornoGui {
 protected:
  void SetUp() override {
    EntornoGui::SetUp();
    mapas = tmp.file("mapas.mdb");
    // The tool windows read the model database when they open.
    const std::string modelo = tmp.file("modelo.mdb");
    ASSERT_EQ(UtilBD::CrearBaseDatos(QString::fromStdString(modelo), UtilBD::kModelo), 0);
    CrearBDMapas(mapas, {{true, "/t/h1.bin", {}}, {false, "/t/h2.bin", {}}}, true, {}, {},
                 QString::fromStdString(modelo));
    informe = tmp.file("Informe.txt");
    write_file(informe, "Errores: 0\r\n");
    // and the attribute database of the active drawing file.
    std::string error;
    ASSERT_TRUE(jet::create_database(tmp.file("h1.mdb"), {{"mscatalog", {{"entitynum", jet::Type::Long}}}}, error))
        << error;
    w = Arrancar();
    Module1::RutaBDMapas = QString::fromStdString(mapas);
    Module1::FicheroVexoActivo = QString::fromStdString(tmp.file("h1.bin"));
  }
  std::string mapas;
  std::string informe;
  FrmMain* w = nullptr;
};

TEST_F(Ventanas, EveryChildOpensAtItsDesignedSize) {
  const struct {
    const char* como;
    const char* formulario;
    int ancho;  // twips
    int alto;
    std::function<void()> abrir;
  } casos[] = {
      {"Ctrl+N", "frmDocument", 7000, 4500, [&] { Disparar(w, "mnuFileNew"); }},
      {"Ventana > Nueva ventana", "frmDocument", 7000, 4500, [&] { Disparar(w, "mnuWindowNewWindow"); }},
      {"a report", "frmDocument", 7000, 4500, [&] { w->AbrirDocumento(QString::fromStdString(informe)); }},
      {"A&brir archivos Ascii", "frmDocument", 7000, 4500,
       [&] {
         Responder({QString::fromStdString(informe)});
         Disparar(w, "mnuFileOpen");
       }},
      {"toolbar Vexo", "frmAbrirVexo", 9000, 4000, [&] { Disparar(w, "AbrirVexo"); }},
      {"map database browser", "frmBaseDeDatos", 5000, 3500, [&] { w->MostrarNavegadorMapas(); }},
      {"Abrir BD.", "frmBaseDeDatos", 5000, 3500,
       [&] {
         Responder({QString::fromStdString(mapas)});
         Disparar(w, "mnuBD");
       }},
      {"SQL text window", "frmConsultas", 5000, 3000, [&] { w->MostrarDialogo("frmConsultas", "Consultas"); }},
      {"Control Topológico", "frmNodalexs", 3945, 1995, [&] { Disparar(w, "mnuControlTopologico"); }},
      {"Control de bordes", "frmControlDeBordes", 7830, 8190, [&] { Disparar(w, "mnuControlDeBordes"); }},
      {"Control geométrico", "frmControlGeometrico", 9990, 6405, [&] { Disparar(w, "mnuBuscarDup"); }},
      {"Poner Diredazivu...", "frmConstrucciones", 10035, 8475, [&] { Disparar(w, "mnuConstrucciones"); }},
      {"Recintos ...", "frmRecintos", 11475, 8340, [&] { Disparar(w, "mnuRecintos"); }},
      {"Poner atributos a etiquetas...", "frmPonerAtrAEtiquetas", 4800, 4185, [&] { Disparar(w, "mnuEtiquetas"); }},
      {"Generar MDT ...", "frmGenerarMDTs", 3930, 1950, [&] { Disparar(w, "mnuMDT"); }},
      {"Proyectar sobre MDT", "frmProyectarSobreMDT", 3495, 1680, [&] { Disparar(w, "mnuProyectarMDT"); }},
      {"Proyectar textos tipo Calc.", "frmPonerCotaACalc", 4140, 4995, [&] { Disparar(w, "mnuTipoCalc"); }},
      {"BCN", "frmBinBCN", 4800, 2835, [&] { Disparar(w, "mnuBinBCN"); }},
      {"DGN v7", "frmBinDGNv7", 4800, 2835, [&] { Disparar(w, "mnuDGNv7"); }},
      {"DGN v8", "frmBinDGNv8", 9405, 5040, [&] { Disparar(w, "mnuDGNv8"); }},
      {"BTA", "frmBINBTA", 4020, 2910, [&] { Disparar(w, "mnuBINBTA"); }},
      {"CATASTRO", "frmCatastro", 4800, 2835, [&] { Disparar(w, "mnuCatasrtro"); }},
      {"Abrir tabla", "frmTabla", 8000, 5000,
       [&] { Marco(w, "frmBaseDeDatos")->widget()->findChild<QPushButton*>("cmdAbrirTabla")->click(); }},
      {"SQL query", "frmTabla", 8000, 5000,
       [&] {
         auto* navegador = qobject_cast<FrmBaseDeDatos*>(Marco(w, "frmBaseDeDatos")->widget());
         navegador->txtConsulta()->setPlainText("SELECT FicheroVexo FROM Mapas");
         navegador->Consulta();
       }},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.como);
    const int antes = static_cast<int>(w->mdiArea()->subWindowList().size());
    caso.abrir();
    QApplication::processEvents();
    QMdiSubWindow* marco = w->mdiArea()->activeSubWindow();
    ASSERT_NE(marco, nullptr);
    ASSERT_EQ(marco, Marco(w, caso.formulario));
    EXPECT_GE(w->mdiArea()->subWindowList().size(), antes);
    EXPECT_TRUE(marco->isVisible());
    QWidget* forma = marco->widget();
    QSize disenado(Vb::TwipsAPixeles(caso.ancho), Vb::TwipsAPixeles(caso.alto));
    // A form opens no larger than the workspace (less the window's frame),
    // down to what its layout needs; one larger than that scrolls inside.
    const QSize marcos = marco->size() - forma->size();
    disenado = disenado.boundedTo(w->mdiArea()->viewport()->size() - marcos).expandedTo(forma->minimumSizeHint());
    EXPECT_GE(forma->width(), disenado.width());
    EXPECT_GE(forma->height(), disenado.height());
    EXPECT_GT(marco->height(), forma->height());  // a title bar above the content
    // The form's controls are laid out inside it, none collapsed.
    for (QWidget* control : forma->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!control->isVisible()) continue;
      EXPECT_TRUE(forma->rect().contains(control->geometry())) << control->objectName().toStdString();
      EXPECT_GT(control->width(), 20) << control->objectName().toStdString();
      EXPECT_GT(control->height(), 10) << control->objectName().toStdString();
    }
  }
  for (const auto& m : mensajes) ADD_FAILURE() << m.texto.toStdString();
}

// Every window is reachable at any scale (this test also runs with
// QT_SCALE_FACTOR=2): the main window inside the screen whatever placement
// was kept, each child's title bar inside the workspace, which scrolls to
// the rest, and a window of its own below the menu bar inside the screen.
TEST_F(Ventanas, EveryWindowIsInsideTheScreenAndTheWorkspace) {
  const QRect pantalla = w->screen()->availableGeometry();
  for (const auto& [clave, twips] : {std::pair{"MainLeft", -5000}, {"MainTop", 90000}, {"MainWidth", 60000},
                                     {"MainHeight", 45000}}) {
    Ajustes::Guardar(Ajustes::kSettings, clave, QString::number(twips));
  }
  FrmMain principal;
  principal.show();
  QApplication::processEvents();
  EXPECT_TRUE(pantalla.contains(principal.frameGeometry())) << pantalla.width() << "x" << pantalla.height();

  w->showMaximized();
  QApplication::processEvents();
  QMdiArea* espacio = w->mdiArea();
  EXPECT_EQ(espacio->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  EXPECT_EQ(espacio->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  for (const char* opcion : {"mnuControlDeBordes", "mnuRecintos", "mnuConstrucciones", "mnuBuscarDup", "mnuDGNv8",
                             "mnuFileNew", "mnuFileNew", "mnuFileNew", "mnuFileNew", "mnuFileNew", "mnuFileNew"}) {
    SCOPED_TRACE(opcion);
    Disparar(w, opcion);
    QApplication::processEvents();
    const QMdiSubWindow* marco = espacio->activeSubWindow();
    ASSERT_NE(marco, nullptr);
    // The title bar (with its buttons, at the right) lies inside the workspace
    // once it is scrolled to; its left end is in view at once.
    const QRect titulo(marco->pos(), QSize(marco->width(), marco->height() - marco->widget()->height()));
    EXPECT_GE(titulo.left(), 0);
    EXPECT_GE(titulo.top(), 0);
    EXPECT_LE(titulo.bottom(), espacio->viewport()->height());
    if (titulo.right() >= espacio->viewport()->width()) {
      EXPECT_TRUE(espacio->horizontalScrollBar()->isVisible());
    }
  }

  Disparar(w, "mnuBorrarCodigoSecundario");
  QApplication::processEvents();
  QWidget* propia = nullptr;
  for (QWidget* v : QApplication::topLevelWidgets()) {
    if (v->objectName() == "frmBorrarCodigoSecundario" && v->isVisible()) propia = v;
  }
  ASSERT_NE(propia, nullptr);
  EXPECT_TRUE(pantalla.contains(propia->frameGeometry()));
  EXPECT_GE(propia->frameGeometry().top(), w->menuBar()->mapToGlobal(QPoint(0, w->menuBar()->height())).y());
  for (const auto& m : mensajes) ADD_FAILURE() << m.texto.toStdString();
}

// "Control de bordes" in the maximised main window shows its command in the
// workspace without scrolling at any scale (also run with QT_SCALE_FACTOR=2):
// its list of error kinds scrolls inside the window instead.
TEST_F(Ventanas, TheSheetEdgeControlShowsItsCommandAtAnyScale) {
  w->showMaximized();
  QApplication::processEvents();
  Disparar(w, "mnuControlDeBordes");
  QApplication::processEvents();
  QMdiSubWindow* marco = Marco(w, "frmControlDeBordes");
  ASSERT_NE(marco, nullptr);
  const auto* boton = marco->widget()->findChild<QPushButton*>("cmdOK_1");
  ASSERT_NE(boton, nullptr);
  ASSERT_TRUE(boton->isVisible());
  QWidget* vista = w->mdiArea()->viewport();
  const QRect enVista(boton->mapTo(vista, QPoint(0, 0)), boton->size());
  EXPECT_TRUE(vista->rect().contains(enVista))
      << "button at " << enVista.x() << "," << enVista.y() << " " << enVista.width() << "x" << enVista.height()
      << " in a workspace of " << vista->width() << "x" << vista->height();
  EXPECT_TRUE(marco->widget()->rect().contains(boton->geometry()));
  for (const auto& m : mensajes) ADD_FAILURE() << m.texto.toStdString();
}

// Every form of the menus fits where it opens, at any scale (also run with
// QT_SCALE_FACTOR=2, on the default screen and on a 1600 x 1000 one): a
// child window inside the maximised main window's workspace, a window of its
// own inside the screen. A form larger than that scrolls inside its window,
// and each of its buttons can be scrolled into view.
TEST_F(Ventanas, EveryFormFitsWhereItOpensAndItsButtonsCanBeReached) {
  // Some forms call the library when they open.
  Dll::PonerCarpetaBibliotecas(CARPETA_FALSA);
  Falsa falsa;
  w->showMaximized();
  QApplication::processEvents();
  const QRect pantalla = w->screen()->availableGeometry();
  QWidget* espacio = w->mdiArea()->viewport();
  for (const char* opcion :
       {"mnuAbrirVexo", "mnuCambCod", "mnuAnadirCodBorde", "mnuBorrarCodigoSecundario", "mnuCambCodxAtr",
        "mnuCambMslinks", "mnuCambTextos", "mnuCambTextoxmslink", "mnuBorraAtributoACod", "mnuBorrarAtr",
        "mnuOrdenarAtr", "mnuDGNaDGN", "mnuCambiarModeloDatosManzanas", "mnuCambiarBDAtributos", "mnuDBF2MDB",
        "mnuCambiarZaDiredazivu", "mnuRenumerarDiredazivu", "mnuConstrucciones", "mnuPonerRegDef", "mnuRecintos",
        "mnuEtiquetas", "mnuMDT", "mnuProyectarMDT", "mnuTipoCalc", "mnuControlCodificación", "mnuInsertarVertices",
        "mnuBuscarDup", "mnuControlTopologico", "mnuControlDeBordes", "mnuIntegracionCartografia", "mnuValoresCC",
        "mnuErroresOrvalia", "mnuBinBCN", "mnuDGNv7", "mnuDGNv8", "mnuBINBTA", "mnuCatasrtro"}) {
    SCOPED_TRACE(opcion);
    const QWidgetList antes = QApplication::topLevelWidgets();
    Disparar(w, opcion);
    QApplication::processEvents();
    QWidget* forma = nullptr;
    for (QWidget* v : QApplication::topLevelWidgets()) {
      if (!antes.contains(v) && v->isVisible() && v->property("ventanaPropia").toBool()) forma = v;
    }
    if (forma) {
      // Unless it scrolls, at the size its layout asks for, not larger: a
      // window manager's title bar added above it stays on the screen.
      if (!forma->findChild<QScrollArea*>("scrContenido")) {
        EXPECT_LE(forma->height(), forma->sizeHint().expandedTo(forma->minimumSizeHint()).height());
      }
      EXPECT_TRUE(pantalla.contains(forma->frameGeometry()))
          << forma->frameGeometry().width() << "x" << forma->frameGeometry().height() << " on a screen of "
          << pantalla.width() << "x" << pantalla.height();
    } else {
      QMdiSubWindow* marco = w->mdiArea()->activeSubWindow();
      ASSERT_NE(marco, nullptr) << UltimoMensaje().toStdString();
      forma = marco->widget();
      EXPECT_TRUE(espacio->rect().contains(marco->geometry()))
          << marco->width() << "x" << marco->height() << " in a workspace of " << espacio->width() << "x"
          << espacio->height();
    }
    for (QAbstractButton* boton : forma->findChildren<QAbstractButton*>()) {
      if (!boton->isVisibleTo(forma)) continue;
      // What is clicked: a command button by its text (the size it asks
      // for, in its middle), a check box or an option by the square at its left.
      QRect asa(0, 0, std::min(boton->width(), boton->height()), boton->height());
      if (qobject_cast<QPushButton*>(boton)) {
        asa.setSize(boton->sizeHint().boundedTo(boton->size()));
        asa.moveCenter(boton->rect().center());
      }
      // Scrolled into view wherever it scrolls, it is inside every widget
      // around it up to the form.
      for (QWidget* v = boton->parentWidget(); v != forma; v = v->parentWidget()) {
        if (auto* desplazable = qobject_cast<QScrollArea*>(v); desplazable && desplazable->widget()) {
          const QPoint centro = boton->mapTo(desplazable->widget(), asa.center());
          desplazable->ensureVisible(centro.x(), centro.y(), asa.width() / 2 + 1, asa.height() / 2 + 1);
        }
      }
      for (QWidget* v = boton->parentWidget(); v; v = v == forma ? nullptr : v->parentWidget()) {
        const QRect dentro(boton->mapTo(v, asa.topLeft()), asa.size());
        EXPECT_TRUE(v->rect().contains(dentro))
            << "\"" << boton->text().toStdString() << "\" (" << boton->objectName().toStdString() << ") at "
            << dentro.x() << "," << dentro.y() << " " << dentro.width() << "x" << dentro.height() << " in "
            << v->metaObject()->className() << " " << v->objectName().toStdString() << " of " << v->width()
            << "x" << v->height();
      }
    }
    forma->window() == forma ? forma->close() : w->mdiArea()->activeSubWindow()->close();
    QApplication::processEvents();
  }
  for (const auto& m : mensajes) ADD_FAILURE() << m.texto.toStdString();
}

// The map chooser shows its "Estado" heading and every value under it whole
// at any scale (also run with QT_SCALE_FACTOR=2).
TEST_F(Ventanas, TheMapChooserShowsItsEstadoColumnWhole) {
  w->showMaximized();
  Disparar(w, "mnuAbrirVexo");
  QApplication::processEvents();
  QMdiSubWindow* marco = Marco(w, "frmAbrirVexo");
  ASSERT_NE(marco, nullptr);
  auto* rejilla = marco->widget()->findChild<QTableWidget*>("MSFlexGrid1");
  ASSERT_NE(rejilla, nullptr);
  int estado = 1;
  while (estado < rejilla->columnCount() && rejilla->horizontalHeaderItem(estado)->text() != "Estado") ++estado;
  ASSERT_LT(estado, rejilla->columnCount());
  ASSERT_EQ(rejilla->rowCount(), 2);  // "True" and "False"
  const int ancho = rejilla->columnWidth(estado);
  EXPECT_GE(ancho, rejilla->horizontalHeader()->sectionSizeHint(estado)) << "heading clipped";
  for (int fila = 0; fila < rejilla->rowCount(); ++fila) {
    QStyleOptionViewItem opcion;
    opcion.initFrom(rejilla);
    opcion.font = rejilla->font();
    const QModelIndex celda = rejilla->model()->index(fila, estado);
    EXPECT_GE(ancho, rejilla->itemDelegateForIndex(celda)->sizeHint(opcion, celda).width())
        << celda.data().toString().toStdString() << " clipped in a column " << ancho << " wide";
  }
  for (const auto& m : mensajes) ADD_FAILURE() << m.texto.toStdString();
}

TEST_F(Ventanas, TheAboutBoxOpensAtItsDesignedSize) {
  FrmAbout acerca(w);
  acerca.show();
  QApplication::processEvents();
  EXPECT_GE(acerca.width(), Vb::TwipsAPixeles(5800));
  EXPECT_GE(acerca.height(), Vb::TwipsAPixeles(3800));
}

TEST_F(Ventanas, ToolbarPicturesAreTheProgramsOwn) {
  const QToolBar* barra = w->findChild<QToolBar*>("tbToolBar");
  ASSERT_NE(barra, nullptr);
  QList<QImage> vistas;
  for (const QAction* accion : barra->actions()) {
    SCOPED_TRACE(accion->objectName().toStdString());
    const QImage propia = QImage(FrmMain::IconoBarra(accion->objectName())).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(propia.isNull());
    ASSERT_FALSE(accion->icon().isNull());
    const QImage mostrada = accion->icon().pixmap(propia.size()).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(mostrada, propia);
    // No two buttons share a picture.
    EXPECT_FALSE(vistas.contains(propia));
    vistas << propia;
  }
  EXPECT_EQ(vistas.size(), 9);
}
