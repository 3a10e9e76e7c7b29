// The main window: start-up, placement, the menu tree and toolbar, document
// windows and the commands that need no library.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QListWidget>
#include <QMdiArea>
#include <QMimeData>
#include <QScreen>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "ajustes.h"
#include "comando.h"
#include "dialogos.h"
#include "entorno_prueba.h"
#include "frm_abrir_vexo.h"
#include "frm_base_de_datos.h"
#include "frm_document.h"
#include "frm_main.h"
#include "module1.h"
#include "vb.h"

using testsupport::read_file;
using testsupport::write_file;

namespace {

// "caption [shortcut] {disabled}" of every item of a menu, "-" for separators.
QStringList Arbol(const QMenu* menu) {
  // Flattens a menu into strings so that a whole menu can be compared in one check. Besides the
  // caption and shortcut, a checkable item ends in its state, for example "&Barra de herramientas
  // {checked}".
  QStringList lineas;
  for (const QAction* accion : menu->actions()) {
    if (accion->isSeparator()) {
      lineas << "-";
      continue;
    }
    QString linea = accion->text();
    if (!accion->shortcut().isEmpty()) linea += " [" + accion->shortcut().toString() + "]";
    if (!accion->isEnabled()) linea += " {disabled}";
    if (accion->isCheckable()) linea += accion->isChecked() ? " {checked}" : " {unchecked}";
    lineas << linea;
  }
  return lineas;
}

}  // namespace

// Adds nothing to EntornoGui; it only gives these tests their suite name.
class Principal : public EntornoGui {};

TEST_F(Principal, FirstRunWithoutSettings) {
  FrmMain* w = Arrancar();
  EXPECT_EQ(w->windowTitle(), "VEXO=");
  EXPECT_TRUE(Module1::RutaBDMapas.isEmpty());
  EXPECT_TRUE(Module1::FicheroVexoActivo.isEmpty());
  EXPECT_EQ(Module1::RutaUstation, "USTATION");
  // With no map database set, the connection string stops after "Data Source=", with no path
  // behind it.
  EXPECT_EQ(Module1::CadenaConexion, "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=");
  EXPECT_TRUE(basura_arranque.endsWith("/Velantra2012/Basura.bat")) << basura_arranque.toStdString();
  EXPECT_TRUE(w->mdiArea()->subWindowList().isEmpty());  // no browser
  // Positions and sizes are kept in twips and converted to pixels. At 96 dpi a pixel is 15 twips,
  // so 1000 twips come to about 67 pixels.
  EXPECT_EQ(w->pos(), QPoint(Vb::TwipsAPixeles(1000), Vb::TwipsAPixeles(1000)));
  EXPECT_EQ(w->size(), QSize(Vb::TwipsAPixeles(6500), Vb::TwipsAPixeles(6500)));
  EXPECT_TRUE(mensajes.empty());
}

TEST_F(Principal, StoredSettingsAreReadAtStartUp) {
  const std::string mapas = tmp.file("mapas.mdb");
  CrearBDMapas(mapas, {});
  // The settings have to be stored before Arrancar, because start-up is when they are read.
  Ajustes::Guardar("Settings", "BDMapas", QString::fromStdString(mapas));
  Ajustes::Guardar("Settings", "FicheroVexo", "/no/existe/h12.bin");
  Ajustes::Guardar("Settings", "USTATION", "/opt/cad/ustation");
  Ajustes::Guardar("Settings", "MainLeft", "1500");
  Ajustes::Guardar("Settings", "MainWidth", "9000");
  FrmMain* w = Arrancar();
  EXPECT_EQ(w->windowTitle(), "VEXO=/no/existe/h12.bin");  // not checked for existence
  EXPECT_EQ(Module1::RutaUstation, "/opt/cad/ustation");
  // Left and width are stored while top and height are not, so a partly stored placement must
  // still be used for the values it has.
  EXPECT_EQ(w->pos().x(), Vb::TwipsAPixeles(1500));
  EXPECT_EQ(w->width(), Vb::TwipsAPixeles(9000));
  ASSERT_TRUE(Module1::NavegadorMapas);
  EXPECT_EQ(Module1::NavegadorMapas->windowTitle(), "Mapas = " + QString::fromStdString(mapas));
  // The browser has four entries although the database was made with no maps, so they do not
  // depend on its contents.
  EXPECT_EQ(Module1::NavegadorMapas->List1()->count(), 4);
}

TEST_F(Principal, AMapDatabaseThatDoesNotOpenStillStarts) {
  // The path stored here names a file that is not there. The failed connection must give one
  // message and leave a usable main window.
  Ajustes::Guardar("Settings", "BDMapas", QString::fromStdString(tmp.file("falta.mdb")));
  FrmMain* w = Arrancar();
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].texto, "No se pudo conectar con la base de datos\nNo se puede abrir el fichero " +
                                   QString::fromStdString(tmp.file("falta.mdb")) + ": no existe");
  EXPECT_EQ(w->windowTitle(), "VEXO=");
}

TEST_F(Principal, CloseSavesThePlacementUnlessMinimised) {
  FrmMain* w = Arrancar();
  w->move(Vb::TwipsAPixeles(2000), Vb::TwipsAPixeles(3000));
  w->resize(Vb::TwipsAPixeles(7000), Vb::TwipsAPixeles(8000));
  w->close();
  const auto leer = [](const char* clave) { return Vb::Val(Ajustes::Leer("Settings", clave)); };
  // The margin of 15 twips is one pixel at 96 dpi. 2000 twips are 133.3 pixels, and a whole 133
  // converts back to 1995, so an exact comparison would fail.
  EXPECT_NEAR(leer("MainLeft"), 2000, 15);
  EXPECT_NEAR(leer("MainTop"), 3000, 15);
  EXPECT_NEAR(leer("MainWidth"), 7000, 15);
  EXPECT_NEAR(leer("MainHeight"), 8000, 15);

  // The first window is destroyed before the second start. 1234 is a marker: if closing while
  // minimised saved the placement, the move to 0, 0 would replace it.
  ventana.reset();
  Ajustes::Guardar("Settings", "MainLeft", "1234");
  w = Arrancar();
  w->showMinimized();
  w->move(0, 0);
  w->close();
  EXPECT_EQ(Ajustes::Leer("Settings", "MainLeft"), "1234");
}

// Maximise, "Salir" and a new start: the window comes back maximised, its
// frame inside the screen, and back to normal it has the placement it had
// before it was maximised.
TEST_F(Principal, AMaximisedWindowComesBackMaximisedWithItsFrameOnScreen) {
  FrmMain* w = Arrancar();
  w->move(Vb::TwipsAPixeles(1500), Vb::TwipsAPixeles(1200));
  w->resize(Vb::TwipsAPixeles(6000), Vb::TwipsAPixeles(4500));
  QApplication::processEvents();
  // The frame is taken after the events have been processed, once the move and resize have taken
  // effect. It is the reference for both later starts.
  const QRect normal = w->frameGeometry();
  w->showMaximized();
  QApplication::processEvents();
  Disparar(w, "mnuFileExit");
  ASSERT_FALSE(w->isVisible());
  // "2" stands for maximised and "0" for normal. The placement saved beside it must be that of the
  // normal window, 1200 and 4500, because the maximised size would leave nothing to go back to.
  EXPECT_EQ(Ajustes::Leer("Settings", "MainWindowState"), "2");
  EXPECT_NEAR(Vb::Val(Ajustes::Leer("Settings", "MainTop")), 1200, 15);
  EXPECT_NEAR(Vb::Val(Ajustes::Leer("Settings", "MainHeight")), 4500, 15);

  w = Arrancar();
  QApplication::processEvents();
  EXPECT_TRUE(w->isMaximized());
  // availableGeometry leaves out panels and docks. The frame is checked instead of the client area
  // because a title bar pushed above the top edge could not be reached.
  const QRect pantalla = w->screen()->availableGeometry();
  EXPECT_TRUE(pantalla.contains(w->frameGeometry()));
  EXPECT_GE(w->frameGeometry().top(), pantalla.top());
  w->showNormal();
  QApplication::processEvents();
  // The exact frame must come back, not merely something near it, so the conversion to twips and
  // back may not shift the window.
  EXPECT_EQ(w->frameGeometry(), normal);

  // Closed as a normal window, it comes back normal.
  w->close();
  EXPECT_EQ(Ajustes::Leer("Settings", "MainWindowState"), "0");
  w = Arrancar();
  QApplication::processEvents();
  EXPECT_FALSE(w->isMaximized());
  EXPECT_EQ(w->frameGeometry(), normal);
}

TEST_F(Principal, APlacementThatIsNoNumberTakesTheDefault) {
  // Reading this text as a plain 0 would put the window at the top edge. The default of 1000 twips
  // has to be used instead.
  Ajustes::Guardar("Settings", "MainTop", "arriba");
  FrmMain* w = Arrancar();
  EXPECT_EQ(w->pos().y(), Vb::TwipsAPixeles(1000));
}

TEST_F(Principal, MenuTree) {
  FrmMain* w = Arrancar();
  QStringList menus;
  for (const QAction* accion : w->menuBar()->actions()) menus << accion->text();
  EXPECT_EQ(menus, (QStringList{"&Archivo", "&Edición", "&Ver", "&Configuración", "&Cambiar", "&Herramientas",
                                "Control de calidad", "&Traducir", "Ve&ntana", "Ay&uda"}));
  // Menus are looked up by object name, so a changed caption shows up as a difference in the list
  // and not as a null menu.
  const auto menu = [w](const char* nombre) { return w->findChild<QMenu*>(nombre); };
  EXPECT_EQ(Arbol(menu("mnuFile")),
            (QStringList{"&Nuevo [Ctrl+N]", "Nueva BD de Modelo", "Nueva BD de Mapas", "-",
                         "Abrir BD de &Mapas [Ctrl+M]", "Abrir fichero &VEXO...", "-", "Abrir &BD. [Ctrl+A]",
                         "A&brir archivos Ascii [Ctrl+O]", "-", "Importar DGNsv7", "Importar DGNv7", "Importar DGNv8",
                         "-", "Listar Atrs ficheros VEXO en BD Mapas", "-", "I&mprimir...", "-", "&Enviar...", "-",
                         "Borrar ficheros temporales", "-", "&Salir"}));
  EXPECT_EQ(Arbol(menu("mnuEdit")), (QStringList{"&Deshacer", "-", "Cor&tar [Ctrl+X]", "&Copiar [Ctrl+C]",
                                                 "&Pegar [Ctrl+V]", "Peg&ado especial..."}));
  EXPECT_EQ(Arbol(menu("mnuView")), (QStringList{"&Barra de herramientas {checked}", "B&arra de estado {checked}",
                                                 "-", "&Renovar"}));
  EXPECT_EQ(Arbol(menu("mnuConfiguracion")), (QStringList{"Programa Ustation v7"}));
  EXPECT_EQ(Arbol(menu("mnuCambiar")),
            (QStringList{"Cambiar Códigos", "Añadir código de borde", "Códigos secundarios incompatibles",
                         "Cambiar Códigos por ATR", "Cambiar &Atributos en fichero VEXO ...", "Cambiar Textos",
                         "Cambiar textos x mslink", "Borra atributo a código", "Borrar Atributos x Código",
                         "Ordenar Atributos", "&Ordenar fichero Vexo", "Ordenar fichero &DGN", "DGN a DGN...",
                         "Poner borde uso suelo urbano a manzanas", "Cambiar BD de Atributos", "DBF a MDB",
                         "Cambir Z a diredazivu tipo 3D", "Renumerar Diredazivu"}));
  // Two items of this menu are expected disabled. The order of the strings counts as well, so an
  // item that is added or moved must be changed here too.
  EXPECT_EQ(Arbol(menu("mnuTools")),
            (QStringList{"&Segmaru {disabled}", "Poner Diredazivu...", "Poner registro por defecto", "&Recintos ...",
                         "Poner atributos a &etiquetas...", "Generar &MDT ...", "&Proyectar sobre MDT",
                         "Proyectar textos tipo &Calc.", "&Traducir... {disabled}"}));
  EXPECT_EQ(Arbol(menu("mnuControl")),
            (QStringList{"Control de codificación", "&Quitar puntos dobles", "Insertar vértices para tentativos",
                         "Control geométrico", "Control Topológico", "Control de bordes",
                         "Control borde 1.000 vs 5.000 Orvalia", "Valores CC", "Ver errores Orvalia"}));
  EXPECT_EQ(Arbol(menu("mnuTraducir2")), (QStringList{"BCN", "DGN v7", "DGN v8", "BTA", "CATASTRO"}));
  EXPECT_EQ(Arbol(menu("mnuWindow")),
            (QStringList{"&Nueva ventana", "-", "Casca&da", "Mosaico &horizontal", "Mosaico &vertical",
                         "&Organizar iconos", "&Cerrar ventanas"}));
  EXPECT_EQ(Arbol(menu("mnuHelp")), (QStringList{"&Contenido", "&Buscar Ayuda acerca de...", "-", "&Acerca de "}));
}

TEST_F(Principal, Toolbar) {
  FrmMain* w = Arrancar();
  const QToolBar* barra = w->findChild<QToolBar*>("tbToolBar");
  ASSERT_NE(barra, nullptr);
  QStringList botones;
  for (const QAction* accion : barra->actions()) {
    // Object name, caption and tool tip are joined by bars. Only the first two buttons have a
    // caption; for the others the tool tip is the text that tells the user what they do.
    botones << accion->objectName() + "|" + accion->text() + "|" + accion->toolTip();
  }
  EXPECT_EQ(botones, (QStringList{"AbrirMapas|Mapas|Abrir BD de Mapas", "AbrirVexo|Vexo|Abrir Fichero VEXO",
                                  "Nuevo||Nuevo", "Abrir||Abrir", "Guardar||Guardar", "Imprimir||Imprimir",
                                  "Cortar||Cortar", "Copiar||Copiar", "Pegar||Pegar"}));
}

TEST_F(Principal, ViewItemsShowAndHideTheBars) {
  FrmMain* w = Arrancar();
  // The main window must be shown first: a child of a hidden window reports itself as not visible,
  // and the checks for a hidden bar would pass without proving anything.
  w->show();
  Disparar(w, "mnuViewToolbar");
  EXPECT_FALSE(w->findChild<QToolBar*>("tbToolBar")->isVisible());
  Disparar(w, "mnuViewStatusBar");
  EXPECT_FALSE(w->statusBar()->isVisible());
  // The second use of the same item brings the bar back, so the item switches between both states.
  Disparar(w, "mnuViewToolbar");
  EXPECT_TRUE(w->findChild<QToolBar*>("tbToolBar")->isVisible());
}

TEST_F(Principal, ItemsWithAFixedMessage) {
  FrmMain* w = Arrancar();
  const struct {
    const char* opcion;
    const char* texto;
  } casos[] = {
      {"mnuFileSend", "Agregar código 'mnuFileSend_Click'."},
      {"mnuEditUndo", "Agregar código 'mnuEditUndo_Click'."},
      {"mnuEditPasteSpecial", "Agregar código 'mnuEditPasteSpecial_Click'."},
      {"mnuViewRefresh", "Agregar código 'mnuViewRefresh_Click'."},
      {"mnuHelpContents", "No se puede mostrar el contenido de la Ayuda. No hay Ayuda asociada a este proyecto."},
      {"mnuHelpSearchForHelpOn",
       "No se puede mostrar el contenido de la Ayuda. No hay Ayuda asociada a este proyecto."},
  };
  for (const auto& caso : casos) {
    // Clearing before each item makes the count of 1 apply to that item alone, so an item that
    // shows nothing or shows two messages is named by the failure.
    mensajes.clear();
    Disparar(w, caso.opcion);
    ASSERT_EQ(mensajes.size(), 1u) << caso.opcion;
    EXPECT_EQ(mensajes[0].texto, caso.texto);
  }
  mensajes.clear();
  Disparar(w, "mnuHelpContents");
  EXPECT_EQ(mensajes[0].icono, Dialogos::Icono::Informacion);
  // The message box takes the caption of the main window, which reads "VEXO=" while no drawing is
  // active.
  EXPECT_EQ(mensajes[0].titulo, "VEXO=");
}

TEST_F(Principal, CommandsOnTheActiveDrawingNeedOne) {
  FrmMain* w = Arrancar();
  for (const char* opcion : {"mnuOrdenarfVexo", "mnuOrdenarDGN", "mnuQuitarPuntosDobles", "mnuImportarBD"}) {
    mensajes.clear();
    Disparar(w, opcion);
    ASSERT_EQ(mensajes.size(), 1u) << opcion;
    EXPECT_EQ(mensajes[0].texto, "No hay fichero VEXO activo");
    EXPECT_EQ(mensajes[0].icono, Dialogos::Icono::Critico);
  }
  // The refusals must leave nothing behind: no status text, and no wait cursor, since
  // overrideCursor gives null only when every cursor that was set has been restored.
  EXPECT_TRUE(w->TextoEstado().isEmpty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Principal, NewDocumentsAreNumbered) {
  FrmMain* w = Arrancar();
  // The menu item, the window menu's item and the toolbar button share one numbering, so the third
  // document is "Document 3" whichever way it was opened.
  Disparar(w, "mnuFileNew");
  Disparar(w, "mnuWindowNewWindow");
  Disparar(w, "Nuevo");
  ASSERT_NE(w->DocumentoActivo(), nullptr);
  EXPECT_EQ(w->DocumentoActivo()->windowTitle(), "Document 3");
  EXPECT_EQ(w->mdiArea()->subWindowList().size(), 3);
}

TEST_F(Principal, SavingANewDocumentAsksForAName) {
  FrmMain* w = Arrancar();
  Disparar(w, "mnuFileNew");
  w->DocumentoActivo()->rtfText()->setPlainText("línea 1\nlínea 2");
  // Only one answer is queued. The second save asks again, since the document still has no file of
  // its own, and finds no answer, which counts as cancelling.
  Responder({QString::fromStdString(tmp.file("nuevo.txt"))});
  Disparar(w, "Guardar");
  EXPECT_EQ(dialogos_vistos, (QStringList{"Guardar | Todos los archivos (*.*)|*.*"}));
  // Line breaks are written as CR LF, and the last line gets none added because the text did not
  // end in one.
  EXPECT_EQ(read_file(tmp.file("nuevo.txt")), "línea 1\r\nlínea 2");
  EXPECT_EQ(w->DocumentoActivo()->windowTitle(), "Document 1");  // the caption does not change

  // Cancelled: nothing is written.
  Disparar(w, "Guardar");
  EXPECT_EQ(read_file(tmp.file("nuevo.txt")), "línea 1\r\nlínea 2");
}

TEST_F(Principal, SavingAReportWritesPlainTextBackToItsFile) {
  const std::string informe = tmp.file("Informe.txt");
  // The report has characters that mean something in HTML. They must be shown and saved as they
  // are, not taken for markup or turned into entities.
  write_file(informe, "Mapa <1> & \"h12\"\r\nErrores: 0\r\n");
  FrmMain* w = Arrancar();
  FrmDocument* documento = w->AbrirDocumento(QString::fromStdString(informe));
  EXPECT_EQ(documento->rtfText()->toPlainText(), "Mapa <1> & \"h12\"\nErrores: 0\n");
  documento->rtfText()->append("Revisado");
  Disparar(w, "Guardar");
  EXPECT_TRUE(dialogos_vistos.isEmpty());
  // The report ends in a line break, so the editor holds an empty last paragraph and append adds
  // another after it. That is why a blank line stands before "Revisado". No dialog appears,
  // because the document knows its file.
  EXPECT_EQ(read_file(informe), "Mapa <1> & \"h12\"\r\nErrores: 0\r\n\r\nRevisado");
}

TEST_F(Principal, OpeningATextFile) {
  const std::string fichero = tmp.file("lista.txt");
  // A lone \xe9 before a line break is not valid UTF-8. In Windows-1252 it is 'é', so the text can
  // read "café" only if the file is taken as Windows-1252.
  write_file(fichero, "caf\xe9\n12\n");  // Windows-1252
  FrmMain* w = Arrancar();
  Responder({QString::fromStdString(fichero)});
  Disparar(w, "mnuFileOpen");
  ASSERT_NE(w->DocumentoActivo(), nullptr);
  EXPECT_EQ(w->DocumentoActivo()->windowTitle(), QString::fromStdString(fichero));
  EXPECT_EQ(w->DocumentoActivo()->rtfText()->toPlainText(), "café\n12\n");
  // Cancelled: the new empty window stays.
  Disparar(w, "Abrir");
  // The window is "Document 2" although the first one shows a path, so a document opened from a
  // file uses up a number as well.
  EXPECT_EQ(w->DocumentoActivo()->windowTitle(), "Document 2");
  EXPECT_EQ(w->mdiArea()->subWindowList().size(), 2);
}

TEST_F(Principal, CopyCutAndPasteUsePlainText) {
  FrmMain* w = Arrancar();
  Disparar(w, "mnuFileNew");
  QTextEdit* texto = w->DocumentoActivo()->rtfText();
  texto->setPlainText("uno dos");
  QTextCursor cursor = texto->textCursor();
  // Setting the position and then moving it to 3 with KeepAnchor selects "uno", the characters
  // from 0 up to 3.
  cursor.setPosition(0);
  cursor.setPosition(3, QTextCursor::KeepAnchor);
  texto->setTextCursor(cursor);
  Disparar(w, "mnuEditCopy");
  EXPECT_EQ(QApplication::clipboard()->text(), "uno");
  // A rich text editor normally puts HTML on the clipboard beside the text. Its absence shows that
  // only plain text was copied.
  EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasHtml());
  Disparar(w, "Cortar");
  EXPECT_EQ(texto->toPlainText(), " dos");
  // The cut has left the cursor at the start, so the paste lands before " dos". The tags must
  // arrive as typed characters; read as HTML they would turn into a bold "tres".
  QApplication::clipboard()->setText("<b>tres</b>");
  Disparar(w, "mnuEditPaste");
  EXPECT_EQ(texto->toPlainText(), "<b>tres</b> dos");
}

TEST_F(Principal, EditItemsWithoutADocumentDoNothing) {
  FrmMain* w = Arrancar();
  // With no document open these commands have nothing to work on, and they must return without a
  // message and without using a null document.
  for (const char* opcion : {"mnuEditCut", "mnuEditCopy", "mnuEditPaste", "Guardar", "Imprimir", "mnuFilePrint"}) {
    Disparar(w, opcion);
  }
  EXPECT_TRUE(mensajes.empty());
}

TEST_F(Principal, CadProgramSetting) {
  FrmMain* w = Arrancar();
  Responder({"/opt/cad/ustation.exe"});
  Disparar(w, "mnuUstation");
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].texto, "USTATION");
  EXPECT_EQ(Module1::RutaUstation, "/opt/cad/ustation.exe");
  // The choice goes into the running program and into the settings, so that the next start finds
  // it. The cancelled chooser that follows must not empty the path.
  EXPECT_EQ(Ajustes::Leer("Settings", "USTATION"), "/opt/cad/ustation.exe");
  Disparar(w, "mnuUstation");  // cancelled
  EXPECT_EQ(Module1::RutaUstation, "/opt/cad/ustation.exe");
  EXPECT_EQ(dialogos_vistos.last(), "Buscar Ejecutable USTATION | Ejecutable USTATION (*)|*");
}

TEST_F(Principal, DeletingTheTemporaryFilesAsksFirstAndSaysWhatWent) {
  FrmMain* w = Arrancar();
  Disparar(w, "mnuBorrarFicherosTemporales");
  // Nothing is registered yet, so the command says so without asking a question.
  EXPECT_EQ(UltimoMensaje(), "No hay ficheros temporales que borrar");
  const std::vector<std::string> ficheros = {tmp.file("h1.task.xml"), tmp.file("h2.task.xml"), tmp.file("informe.txt")};
  for (const std::string& f : ficheros) {
    write_file(f, "x");
    Module1::RegistrarFicheroTemporal(QString::fromStdString(f));
  }
  // This file is registered but never created. The question must count what is on disk, 3 files
  // and not 4, grouped as 2 task files and 1 text file.
  Module1::RegistrarFicheroTemporal(QString::fromStdString(tmp.file("falta.txt")));
  ResponderPregunta(false);
  Disparar(w, "mnuBorrarFicherosTemporales");
  ASSERT_EQ(preguntas.size(), 1u);
  EXPECT_EQ(preguntas[0], "Se van a borrar 3 ficheros temporales: 2 de tareas (.task.xml), 1 .txt.\n¿Borrarlos?");
  for (const std::string& f : ficheros) EXPECT_TRUE(std::filesystem::exists(f)) << f;
  ResponderPregunta(true);
  // Answering "No" must keep the files and also their registration: this second run finds the same
  // three without registering them again.
  Disparar(w, "mnuBorrarFicherosTemporales");
  for (const std::string& f : ficheros) EXPECT_FALSE(std::filesystem::exists(f)) << f;
  EXPECT_EQ(UltimoMensaje(), "Borrados 3 ficheros temporales");
}

// A yes/no question that guards something lost (a drawing replaced) answers
// "No" unless "Sí" is chosen: Escape and Enter both give "No".
TEST_F(Principal, AQuestionIsNoUnlessSiIsChosen) {
  // With the prepared answers withdrawn, the real message box is shown, so its buttons and keys
  // can be tried.
  Dialogos::PonerRespuestas({});
  const struct {
    int tecla;  // 0: "Sí" clicked
    bool si;
  } casos[] = {{Qt::Key_Escape, false}, {Qt::Key_Return, false}, {0, true}};
  for (const auto& caso : casos) {
    QString por_defecto;
    // Pregunta blocks until it is answered, so the answer is queued beforehand. The timer fires
    // inside the box's own event loop, where the box is the active modal widget.
    QTimer::singleShot(0, [&] {
      auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!caja) return;
      // The caption of the default button is kept in a variable because the box is gone by the
      // time Pregunta returns. If no box was found it stays empty and the comparison with "No"
      // fails.
      if (caja->defaultButton()) por_defecto = caja->defaultButton()->text();
      if (caso.tecla == 0) {
        for (QAbstractButton* boton : caja->buttons()) {
          if (boton->text() == "Sí") boton->click();
        }
        return;
      }
      QKeyEvent pulsada(QEvent::KeyPress, caso.tecla, Qt::NoModifier);
      // The key goes to the widget that has the focus, as a real key press would, and to the box
      // itself if none has it.
      QApplication::sendEvent(caja->focusWidget() ? caja->focusWidget() : caja, &pulsada);
    });
    EXPECT_EQ(Dialogos::Pregunta("¿Reemplazar?"), caso.si) << caso.tecla;
    EXPECT_EQ(por_defecto, "No");
  }
}

TEST_F(Principal, AskingToCloseDuringALibraryCall) {
  FrmMain* w = Arrancar();
  // "No": the program stays, and the command's report is shown after the call.
  ResponderPregunta(false);
  // The request to close comes 50 ms into a call that lasts 400 ms. It can be handled there only
  // because EsperarSinCongelar goes on processing events while the work runs.
  QTimer::singleShot(50, w, [w] { w->close(); });
  EjecutarComando([] {
    EsperarSinCongelar([] { std::this_thread::sleep_for(std::chrono::milliseconds(400)); });
    Dialogos::Mensaje("Informe del trabajo");
  });
  ASSERT_EQ(preguntas.size(), 1u);
  EXPECT_EQ(preguntas[0], "Hay un trabajo en curso: el programa se cerrará cuando termine.\n¿Salir de todos modos?");
  EXPECT_TRUE(w->isVisible());
  // The report comes from the code after the call, so seeing it proves that the command ran on to
  // its end.
  EXPECT_EQ(UltimoMensaje(), "Informe del trabajo");
  // "Sí": the window closes once the call and its report are over.
  ResponderPregunta(true);
  QTimer::singleShot(50, w, [w] { w->close(); });
  // Here the wait is called directly, without EjecutarComando. The window is still visible when it
  // returns, because the close is carried out later, from the event loop.
  EsperarSinCongelar([] { std::this_thread::sleep_for(std::chrono::milliseconds(400)); });
  EXPECT_TRUE(w->isVisible());
  // Events are processed until the window goes, for at most 100 turns of 20 ms, about two seconds,
  // so a window that stays open fails the test instead of hanging it.
  for (int i = 0; i < 100 && w->isVisible(); ++i) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(w->isVisible());
  // One question for each request to close: the delayed close must not ask a second time.
  EXPECT_EQ(preguntas.size(), 2u);
}

TEST_F(Principal, OpeningAMapDatabase) {
  const std::string mapas = tmp.file("mapas.mdb");
  CrearBDMapas(mapas, {});
  Ajustes::Guardar("Settings", "FicheroVexo", "/t/h12.bin");
  FrmMain* w = Arrancar();
  // No answer is queued, so the chooser is cancelled. The stored drawing and the empty map path
  // must stay as they were.
  Disparar(w, "mnuAbrirBDMapas");  // cancelled: nothing changes
  EXPECT_TRUE(Module1::RutaBDMapas.isEmpty());
  EXPECT_EQ(Ajustes::Leer("Settings", "FicheroVexo"), "/t/h12.bin");
  EXPECT_FALSE(Module1::NavegadorMapas);

  Responder({QString::fromStdString(mapas)});
  Disparar(w, "AbrirMapas");
  EXPECT_EQ(dialogos_vistos.last(), "Abrir Base de Datos de Mapas | Base de Datos de Mapas (*.mdb)|*.mdb");
  EXPECT_EQ(Module1::RutaBDMapas, QString::fromStdString(mapas));
  EXPECT_EQ(Ajustes::Leer("Settings", "BDMapas"), QString::fromStdString(mapas));
  // The default "sin valor" tells a setting stored as empty from one that is missing. Opening a
  // map database must store the empty text, because the old drawing belonged to the previous job.
  EXPECT_EQ(Ajustes::Leer("Settings", "FicheroVexo", "sin valor"), "");
  EXPECT_TRUE(Module1::FicheroVexoActivo.isEmpty());
  EXPECT_EQ(w->windowTitle(), "Velantra - ");
  ASSERT_TRUE(Module1::NavegadorMapas);
  EXPECT_EQ(Module1::NavegadorMapas->List1()->count(), 4);

  // Opening again reuses the one browser.
  Responder({QString::fromStdString(mapas)});
  Disparar(w, "mnuAbrirBDMapas");
  // A second browser would make the list 2, as each child window is counted here.
  EXPECT_EQ(w->mdiArea()->subWindowList().size(), 1);
}

// An open map chooser shows the maps of the database opened after it.
TEST_F(Principal, TheMapChooserFollowsTheMapDatabase) {
  const std::string antigua = tmp.file("antigua.mdb"), nueva = tmp.file("nueva.mdb");
  CrearBDMapas(antigua, {{true, "/t/viejo1.bin", {}}, {true, "/t/viejo2.bin", {}}});
  CrearBDMapas(nueva, {{true, "/t/nuevo.bin", {}}});
  FrmMain* w = Arrancar();
  // The path is set after Arrancar, because start-up fills it from the settings, where nothing is
  // stored in this test.
  Module1::RutaBDMapas = QString::fromStdString(antigua);
  Disparar(w, "mnuAbrirVexo");
  auto* selector = w->findChild<FrmAbrirVexo*>("frmAbrirVexo");
  ASSERT_NE(selector, nullptr);
  // Collects each cell that ends in .bin, whatever its column, and reads the grid anew at each
  // call, so the same function serves before and after the change. Cells without an item give null
  // and are skipped.
  auto ficheros = [&] {
    QStringList lista;
    for (int f = 0; f < selector->MSFlexGrid1()->rowCount(); ++f) {
      for (int c = 0; c < selector->MSFlexGrid1()->columnCount(); ++c) {
        const QTableWidgetItem* celda = selector->MSFlexGrid1()->item(f, c);
        if (celda && celda->text().endsWith(".bin")) lista << celda->text();
      }
    }
    return lista;
  };
  EXPECT_EQ(ficheros(), (QStringList{"/t/viejo1.bin", "/t/viejo2.bin"}));
  Responder({QString::fromStdString(nueva)});
  Disparar(w, "mnuAbrirBDMapas");
  // The chooser was open all along and is not opened again, so the new list and title come from
  // the change of database alone.
  EXPECT_EQ(ficheros(), QStringList{"/t/nuevo.bin"});
  EXPECT_EQ(selector->windowTitle(), "Abrir fichero VEXO de: " + QString::fromStdString(nueva));
}

// The map chooser shows each drawing file at the path the program opens: the
// stored path re-rooted to where the job lies now (a path outside the old
// root as stored); a double click opens the path shown.
TEST_F(Principal, TheMapChooserShowsThePathsItOpens) {
  const std::string mapas = tmp.file("mapas.mdb");
  const QString trabajo = QString::fromStdString(tmp.file("trabajo"));
  std::filesystem::create_directories(tmp.file("trabajo/hojas"));
  write_file(tmp.file("trabajo/hojas/h1.bin"), "");
  // The second map is stored in lower case and with slashes, and must be re-rooted all the same:
  // c:/trabajos/demo/hojas/h2.bin becomes hojas/h2.bin under the new folder. The third lies
  // outside the old root and changes only its backslashes.
  CrearBDMapas(mapas,
               {{true, "C:\\Trabajos\\Demo\\hojas\\h1.bin", {}}, {false, "c:/trabajos/demo/hojas/h2.bin", {}},
                {true, "D:\\Otro\\h3.bin", {}}},
               true, "C:\\Trabajos\\Demo", trabajo);
  FrmMain* w = Arrancar();
  Module1::RutaBDMapas = QString::fromStdString(mapas);
  Disparar(w, "mnuAbrirVexo");
  auto* selector = w->findChild<FrmAbrirVexo*>("frmAbrirVexo");
  ASSERT_NE(selector, nullptr);
  QTableWidget* rejilla = selector->MSFlexGrid1();
  // The column is found by its header, starting at 1, so the test does not depend on the order of
  // the columns. The ASSERT below stops the test if the header is not there.
  int columna = 1;
  while (columna < rejilla->columnCount() && rejilla->horizontalHeaderItem(columna)->text() != "FicheroVexo") ++columna;
  ASSERT_LT(columna, rejilla->columnCount());
  QStringList mostradas;
  for (int f = 0; f < rejilla->rowCount(); ++f) mostradas << rejilla->item(f, columna)->text();
  // A sorted copy is compared, so the order of the rows is left open. The unsorted list is kept
  // because its positions are the row numbers of the grid, which Activar needs.
  QStringList ordenadas = mostradas;
  ordenadas.sort();
  EXPECT_EQ(ordenadas.join('|').toStdString(),
            (QStringList{trabajo + "/hojas/h1.bin", trabajo + "/hojas/h2.bin", "D:/Otro/h3.bin"}).join('|').toStdString());
  const int fila = static_cast<int>(mostradas.indexOf(trabajo + "/hojas/h1.bin"));
  ASSERT_GE(fila, 0);
  selector->Activar(fila);
  // The path opened is compared with the text of the same row, so what is shown and what is opened
  // cannot drift apart.
  EXPECT_EQ(Module1::FicheroVexoActivo.toStdString(), mostradas[fila].toStdString());
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
}

// File dialogs start in the active job's folder, then in the folder of the
// last file chosen for that job; another job starts in its own folder.
TEST_F(Principal, FileDialogsStartInTheJobsFolderThenInTheLastOneUsed) {
  FrmMain* w = Arrancar();
  const QString trabajo = QString::fromStdString(tmp.path());
  const QString otra = QString::fromStdString(tmp.file("otra"));
  const QString otro_trabajo = QString::fromStdString(tmp.file("otro"));
  QDir().mkpath(otra);
  QDir().mkpath(otro_trabajo);
  Module1::RutaBDMapas = trabajo + "/mapas.mdb";
  // With no active drawing, the folder can only come from the map database. Once a drawing is set,
  // its own folder is used.
  Module1::FicheroVexoActivo.clear();
  EXPECT_EQ(Dialogos::CarpetaInicial(), trabajo);  // the map database's folder
  Module1::FicheroVexoActivo = trabajo + "/h1.bin";
  EXPECT_EQ(Dialogos::CarpetaInicial(), trabajo);
  // The chosen file lies in another folder, and choosing it is enough to move the starting folder
  // there for this job.
  Responder({otra + "/tabla.txt"});
  EXPECT_EQ(Dialogos::AbrirFichero("Abrir", "Todos (*.*)|*.*"), otra + "/tabla.txt");
  EXPECT_EQ(Dialogos::CarpetaInicial(), otra);
  // The new drawing lies in another folder and so counts as another job. The folder remembered for
  // the first one must not be carried over.
  Module1::FicheroVexoActivo = otro_trabajo + "/h9.bin";
  EXPECT_EQ(Dialogos::CarpetaInicial(), otro_trabajo);

  // The real dialog opens there.
  Dialogos::PonerRespuestas({});
  QString vista;
  // The dialog blocks its caller, so the look inside is queued first and runs in the dialog's
  // event loop. reject closes it as a cancel, which is why AbrirFichero returns an empty text
  // below.
  QTimer::singleShot(0, [&] {
    for (QWidget* ventana : QApplication::topLevelWidgets()) {
      if (auto* dialogo = qobject_cast<QFileDialog*>(ventana)) {
        vista = dialogo->directory().absolutePath();
        dialogo->reject();
      }
    }
  });
  EXPECT_EQ(Dialogos::AbrirFichero("Abrir", "Todos (*.*)|*.*"), "");
  EXPECT_EQ(vista, otro_trabajo);
  (void)w;
}

TEST_F(Principal, NewDatabases) {
  FrmMain* w = Arrancar();
  const QString modelo = QString::fromStdString(tmp.file("modelo.mdb"));
  const QString mapas = QString::fromStdString(tmp.file("mapas.mdb"));
  // The third answer repeats the first. By then modelo.mdb exists, so the last command must refuse
  // it and not overwrite it.
  Responder({modelo, mapas, modelo});
  Disparar(w, "mnuNuevaBDModelo");
  Disparar(w, "mnuNuevaBaseDatosMapas");
  Disparar(w, "mnuNuevaBDModelo");
  ASSERT_EQ(mensajes.size(), 3u);
  EXPECT_EQ(mensajes[0].texto, "La base de datos de Modelo se ha creado con exito");
  EXPECT_EQ(mensajes[1].texto, "La base de datos de Mapas se ha creado con exito");
  EXPECT_EQ(mensajes[2].texto, "Error la base de datos no se ha creado, posiblemente porque ya existe");
  EXPECT_EQ(mensajes[2].icono, Dialogos::Icono::Critico);
  EXPECT_EQ(mensajes[2].titulo, "Error");
  EXPECT_EQ(dialogos_vistos[0], "Nueva Base Datos del Modelo | Base de datos(*.mdb)|*.mdb");
  EXPECT_EQ(dialogos_vistos[1], "Nueva Base Datos de Mapas | Base de datos(*.mdb)|*.mdb");
  EXPECT_TRUE(w->mdiArea()->subWindowList().isEmpty());  // the new database is not opened
}

TEST_F(Principal, DialogsAreSingleWindows) {
  const std::string mapas = tmp.file("mapas.mdb");
  CrearBDMapas(mapas, {{true, "/t/a.bin", {}}});
  Module1::RutaBDMapas = QString::fromStdString(mapas);
  FrmMain* w = Arrancar();
  // The path is set again because start-up has replaced it with the stored setting, which is empty
  // in this test.
  Module1::RutaBDMapas = QString::fromStdString(mapas);
  Disparar(w, "mnuAbrirVexo");
  Disparar(w, "mnuFileNew");
  // The toolbar button must bring forward the chooser that is already open behind the new
  // document, so there are two child windows and not three.
  Disparar(w, "AbrirVexo");
  EXPECT_EQ(w->mdiArea()->subWindowList().size(), 2);
  EXPECT_EQ(w->mdiArea()->activeSubWindow()->widget()->objectName(), "frmAbrirVexo");
  w->mdiArea()->activeSubWindow()->close();
  Disparar(w, "mnuAbrirVexo");  // closed: opens anew
  // Still two: the chooser closed above is gone, and a new one stands beside the document.
  EXPECT_EQ(w->mdiArea()->subWindowList().size(), 2);
}

TEST_F(Principal, WindowArrangement) {
  FrmMain* w = Arrancar();
  w->show();
  Disparar(w, "mnuFileNew");
  Disparar(w, "mnuFileNew");
  Disparar(w, "mnuWindowTileVertical");
  const auto ventanas = w->mdiArea()->subWindowList();
  // Tiled vertically, the windows stand side by side: the same top edge, with the first ending
  // before the second begins. The horizontal tiling below is checked the other way round, one
  // above the other.
  EXPECT_EQ(ventanas[0]->geometry().top(), ventanas[1]->geometry().top());
  EXPECT_LT(ventanas[0]->geometry().right(), ventanas[1]->geometry().left());
  Disparar(w, "mnuWindowTileHorizontal");
  EXPECT_EQ(ventanas[0]->geometry().left(), ventanas[1]->geometry().left());
  EXPECT_LT(ventanas[0]->geometry().bottom(), ventanas[1]->geometry().top());
  Disparar(w, "mnuWindowCascade");
  Disparar(w, "mnuWindowArrangeIcons");
  Disparar(w, "mnuCerrarVentanas");
  // Both documents are still open after mnuCerrarVentanas, and the list of windows checked below
  // depends on that.
  EXPECT_EQ(w->mdiArea()->subWindowList().size(), 2);

  // The window menu lists the open child windows.
  QMenu* menu = w->findChild<QMenu*>("mnuWindow");
  // The signal is sent by hand, as if the menu were opened, because the window entries are brought
  // up to date at that moment. Sending it twice shows that the old entries are removed first.
  emit menu->aboutToShow();
  emit menu->aboutToShow();  // listed once, however often it opens
  const QStringList lineas = Arbol(menu);
  // mid(7) skips the seven fixed entries of the menu. What follows is a separator and one numbered
  // item per window, with the active one checked.
  EXPECT_EQ(lineas.mid(7), (QStringList{"-", "&1 Document 1 {unchecked}", "&2 Document 2 {checked}"}));
}

TEST_F(Principal, SavingKeepsTheCodePageTheDocumentWasReadIn) {
  // Each row gives the bytes read, the text typed and the bytes expected. In Windows-1252 the euro
  // sign is the single byte 80, in UTF-8 it is E2 82 AC. The new document takes an omega, which
  // Windows-1252 does not have. Line ends come out as CR LF even where only LF was read.
  const struct {
    const char* caso;
    std::string leido;   // bytes of the file opened; empty for a new document
    QString anadido;     // typed at the end
    std::string guardado;
  } casos[] = {
      {"Windows-1252", "caf\xe9\r\nni\xf1o\r\n", "\xc2\xbf" "5 \xe2\x82\xac?", "caf\xe9\r\nni\xf1o\r\n\xbf" "5 \x80?"},
      {"UTF-8", "caf\xc3\xa9\nni\xc3\xb1o\n", "\xe2\x82\xac", "caf\xc3\xa9\r\nni\xc3\xb1o\r\n\xe2\x82\xac"},
      {"new document", "", "ni\xc3\xb1o \xe2\x82\xac \xce\xa9", "ni\xc3\xb1o \xe2\x82\xac \xce\xa9"},
  };
  FrmMain* w = Arrancar();
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.caso);
    const std::string ruta = tmp.file(std::string(caso.caso) + ".txt");
    if (caso.leido.empty()) {
      Disparar(w, "mnuFileNew");
      // For a new document the queued answer is used by the save dialog. In the other branch the
      // open dialog uses it, and the save then goes back to the same file without asking.
      Responder({QString::fromStdString(ruta)});
    } else {
      write_file(ruta, caso.leido);
      Responder({QString::fromStdString(ruta)});
      Disparar(w, "mnuFileOpen");
    }
    QTextEdit* texto = w->DocumentoActivo()->rtfText();
    // The cursor is moved first so that the typed text follows the last line, where the expected
    // bytes have it.
    texto->moveCursor(QTextCursor::End);
    texto->insertPlainText(QString::fromUtf8(caso.anadido.toUtf8()));
    Disparar(w, "Guardar");
    EXPECT_EQ(read_file(ruta), caso.guardado);
  }
  EXPECT_TRUE(mensajes.empty());
}

TEST_F(Principal, AWindows1252DocumentRefusesCharactersItsCodePageHasNot) {
  const std::string ruta = tmp.file("lista.txt");
  write_file(ruta, "caf\xe9\r\n");
  FrmMain* w = Arrancar();
  Responder({QString::fromStdString(ruta)});
  Disparar(w, "mnuFileOpen");
  // The file was read as Windows-1252 because of its lone \xe9, and the omega has no place in that
  // code page. Writing a '?' in its stead would lose the character without a word.
  w->DocumentoActivo()->rtfText()->append("\xce\xa9");  // a Greek capital omega
  Disparar(w, "Guardar");
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].texto, "El texto tiene caracteres que no existen en la codificación Windows-1252 del fichero " +
                                   QString::fromStdString(ruta) + "; no se ha guardado");
  EXPECT_EQ(mensajes[0].icono, Dialogos::Icono::Critico);
  // The refusal comes before anything is written, so the file keeps its bytes; a partial save
  // would have cut it short.
  EXPECT_EQ(read_file(ruta), "caf\xe9\r\n");
}

TEST_F(Principal, QtsOwnDialogsSpeakSpanish) {
  // The translations are in place once the program has started, and no dialog has to be opened to
  // check them.
  Arrancar();
  // Texts of the file and print dialogs and of the standard buttons.
  const struct {
    const char* contexto;
    const char* ingles;
    const char* espanol;
  } casos[] = {
      {"QFileDialog", "Look in:", "Ver en:"},      {"QFileDialog", "File &name:", "&Nombre de fichero:"},
      {"QFileDialog", "&Open", "&Abrir"},          {"QPlatformTheme", "Cancel", "Cancelar"},
      {"QPlatformTheme", "Save", "Guardar"},       {"QPrintDialog", "Print", "Imprimir"},
  };
  for (const auto& caso : casos) {
    // translate gives back the source text when it finds no translation, so a missing entry shows
    // up here as the English text.
    EXPECT_EQ(QCoreApplication::translate(caso.contexto, caso.ingles), QString::fromUtf8(caso.espanol))
        << caso.contexto << " " << caso.ingles;
  }
}

// The import's log is counted piece by piece, never held whole: matches
// that straddle the pieces count once, in logs of every size around them.
TEST(ContarEnFichero, CountsEveryMatchAcrossThePieces) {
  testsupport::TempDir tmp;
  const std::string patron = " no importado: ";
  const std::string ruta = tmp.file("h.inf");
  // The fixed seed makes each run build the same logs, so a failure can be repeated.
  std::mt19937 azar(20261215);
  const std::size_t trozo = std::size_t{1} << 20;
  // Where the match placed at a piece's end starts, counted back from it.
  const std::size_t desfases[] = {0, 1, 7, 13, 14, 3};
  for (int vuelta = 0; vuelta < 6; ++vuelta) {
    // Lines of refusals and other lines, then a match placed across each
    // piece's end at every offset in turn.
    std::string texto;
    // The remainder by 3 gives logs of about one, two and three pieces, plus up to 4095 bytes, so
    // the last piece is usually a short one.
    const std::size_t largo = trozo * (1 + vuelta % 3) + azar() % 4096;
    while (texto.size() < largo) {
      texto += azar() % 3 == 0 ? "Elemento DGN en el byte " + std::to_string(azar()) + patron + "coordenadas\r\n"
                               : "C=" + std::to_string(azar() % 1000) + " 2 0\r\n";
    }
    // The condition leaves out a piece's end too close to the end of the text for the whole
    // pattern to fit. The replacement is as long as what it covers, so the size does not change.
    for (std::size_t fin = trozo; fin + patron.size() < texto.size(); fin += trozo) {
      texto.replace(fin - 1 - desfases[vuelta], patron.size(), patron);
    }
    if (vuelta == 0) texto += patron.substr(0, patron.size() - 1);  // cut short at the end: no match
    write_file(ruta, texto);
    long long esperado = 0;
    // The expected number is counted on the finished text, not while it is built, because a placed
    // match may overwrite part of one that was already there. The search resumes after each match,
    // so matches do not overlap.
    for (std::size_t i = texto.find(patron); i != std::string::npos; i = texto.find(patron, i + patron.size())) {
      ++esperado;
    }
    EXPECT_EQ(ContarEnFichero(QString::fromStdString(ruta), patron), esperado) << vuelta;
  }
  // A file that cannot be opened gives -1, which keeps it apart from a log that has no match and
  // gives 0.
  EXPECT_EQ(ContarEnFichero(QString::fromStdString(tmp.file("no_existe.inf")), patron), -1);
}
