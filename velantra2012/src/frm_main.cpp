#include "frm_main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QWindow>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

#include "ajustes.h"
#include "comando.h"
#include "cambiar/bucle_de_mapas.h"
#include "cambiar/frm_borra_atributo_a_codigo.h"
#include "cambiar/frm_cambiar_bd_atributos.h"
#include "cambiar/frm_cambiar_modelo_datos_manzanas.h"
#include "cambiar/frm_cambiar_za_diredazivu.h"
#include "cambiar/frm_dbf2mdb.h"
#include "cambiar/frm_dgn_a_dgn.h"
#include "control/frm_cc.h"
#include "control/frm_cod.h"
#include "control/frm_errores_orvalia.h"
#include "control/frm_integracion_cartografia.h"
#include "cambiar/frm_edicion_de_mapas.h"
#include "cambiar/frm_renumerar_diredazivu.h"
#include "cambiar/frm_tabla_de_cambios.h"
#include "control/frm_control_de_bordes.h"
#include "control/frm_control_geometrico.h"
#include "control/frm_nodalexs.h"
#include "herramientas/frm_poner_reg_def.h"
#include "dialogos.h"
#include "frm_about.h"
#include "frm_abrir_vexo.h"
#include "frm_base_de_datos.h"
#include "frm_consultas.h"
#include "frm_document.h"
#include "herramientas/frm_construcciones.h"
#include "herramientas/frm_generar_mdts.h"
#include "herramientas/frm_poner_atr_a_etiquetas.h"
#include "herramientas/frm_poner_cota_a_calc.h"
#include "herramientas/frm_proyectar_sobre_mdt.h"
#include "herramientas/frm_recintos.h"
#include "modulo_de_mapas.h"
#include "module1.h"
#include "puntos_de_entrada.h"
#include "traducir/frm_bin_bcn.h"
#include "traducir/frm_bin_bta.h"
#include "traducir/frm_bin_dgnv7.h"
#include "traducir/frm_bin_dgnv8.h"
#include "traducir/frm_catastro.h"
#include "util_bd.h"
#include "vb.h"
#include "vfs/paths.h"
#include "vfs/text_writer.h"

using Module1::FicheroVexoActivo;

namespace {

// Default placement of the window, twips.
constexpr int kPosicionPorDefecto = 1000;
constexpr int kTamanoPorDefecto = 6500;
// The window's state kept in the settings, as the form's WindowState.
constexpr const char* kNormal = "0";
constexpr const char* kMaximizada = "2";

int LeerMedida(const char* clave, int defecto) {
  const QString texto = Ajustes::Leer(Ajustes::kSettings, clave).trimmed();
  bool ok = false;
  const double valor = texto.toDouble(&ok);
  // A text that is no number, or no sensible measure, gives the default.
  return ok && std::fabs(valor) < 1e7 ? static_cast<int>(valor) : defecto;
}

// A menu command: runs through EjecutarComando, so that a command that
// stops shows why and loses nothing else.
std::function<void()> Comando(std::function<void()> cuerpo) {
  return [cuerpo = std::move(cuerpo)] { EjecutarComando(cuerpo); };
}

// A toolbar command: errors are ignored.
std::function<void()> Silencioso(std::function<void()> cuerpo) {
  return [cuerpo = std::move(cuerpo)] {
    try {
      cuerpo();
    } catch (...) {
    }
  };
}

// "80 de tareas (.task.xml), 3 .txt": how many files of each kind, by the
// ending of their names, in the order the kinds first come.
QString ClasesDeFicheros(const QStringList& ficheros) {
  QStringList clases;
  QList<int> cuantos;
  for (const QString& ruta : ficheros) {
    const QString nombre = ruta.mid(ruta.lastIndexOf('/') + 1).toLower();
    QString clase = "de tareas (.task.xml)";
    if (!nombre.endsWith(".task.xml")) clase = nombre.contains('.') ? nombre.mid(nombre.lastIndexOf('.')) : "sin extensión";
    const qsizetype i = clases.indexOf(clase);
    if (i < 0) {
      clases << clase;
      cuantos << 1;
    } else {
      ++cuantos[i];
    }
  }
  QStringList partes;
  for (qsizetype i = 0; i < clases.size(); ++i) partes << QString("%1 %2").arg(cuantos[i]).arg(clases[i]);
  return partes.join(", ");
}

QString SinAceleradores(QString texto) { return texto.remove('&'); }

// A command or window this build does not have yet says so, by its menu text.
void NoDisponible(const QString& opcion) {
  Dialogos::Mensaje("La opción \"" + SinAceleradores(opcion) + "\" todavía no está disponible.",
                    Dialogos::Icono::Informacion);
}

// The rectangle moved (and if need be shrunk) to lie inside the area.
QRect DentroDe(QRect r, const QRect& area) {
  r.setSize(r.size().boundedTo(area.size()));
  r.moveLeft(std::clamp(r.left(), area.left(), area.left() + area.width() - r.width()));
  r.moveTop(std::clamp(r.top(), area.top(), area.top() + area.height() - r.height()));
  return r;
}

// The margins of a window's frame. Until the window manager has framed a new
// window they read as none: the frame of the window it belongs to, framed
// already, stands in for its own.
QMargins MargenesDelMarco(QWidget* ventana) {
  (void)ventana->winId();
  QMargins margenes = ventana->windowHandle() ? ventana->windowHandle()->frameMargins() : QMargins();
  if (margenes.isNull() && ventana->parentWidget()) {
    if (const QWindow* duena = ventana->parentWidget()->window()->windowHandle()) margenes = duena->frameMargins();
  }
  return margenes;
}

// Places a window of its own with its frame at `posicion` (global
// coordinates) around a content of `tamano`, the whole frame inside the
// screen's available area (moved in, and shrunk when it is larger).
void ColocarEnPantalla(QWidget* ventana, const QPoint& posicion, const QSize& tamano) {
  const QScreen* pantalla = ventana->screen();
  auto dentro = [pantalla](const QRect& marco) { return pantalla ? DentroDe(marco, pantalla->availableGeometry()) : marco; };
  // A window placed before its native window is made has the position taken
  // as its frame's, and the window system is told so when it is made: the
  // window manager puts the frame there although it has not given its
  // margins yet. Placed once made, with no margins known, the position would
  // be taken as the content's and the frame would lie a title bar higher.
  const bool nueva = !ventana->testAttribute(Qt::WA_WState_Created);
  if (nueva) {
    const QRect marco = dentro(QRect(posicion, tamano));
    ventana->resize(marco.size());
    ventana->move(marco.topLeft());
  }
  const QMargins margenes = MargenesDelMarco(ventana);
  const QRect marco = dentro(QRect(posicion, tamano.grownBy(margenes)));
  // With the frame's margins known, the content is placed inside the frame:
  // a position given for the frame is not honoured by every window manager
  // (taken for the content's, a window as high as the screen has its title
  // bar above it).
  if (!margenes.isNull()) {
    ventana->setGeometry(QRect(marco.topLeft() + QPoint(margenes.left(), margenes.top()), marco.size().shrunkBy(margenes)));
  } else if (!nueva) {
    ventana->resize(marco.size());
    ventana->move(marco.topLeft());
  }
}

// The size a form was built with: the one it was given, else the one its
// layout asks for.
QSize TamanoDisenado(const QWidget* forma) {
  return forma->testAttribute(Qt::WA_Resized) ? forma->size() : forma->sizeHint();
}

// A form whose controls cannot be made as small as the room it gets (their
// layout needs more) gets a scroll area of its own around them, so that its
// window fits that room and scrolls to every control.
void DesplazarSiNoCabe(QWidget* forma, const QSize& sitio) {
  QLayout* disposicion = forma->layout();
  if (!disposicion || forma->findChild<QScrollArea*>("scrContenido", Qt::FindDirectChildrenOnly)) return;
  const QSize minimo = forma->minimumSizeHint();
  if (minimo.width() <= sitio.width() && minimo.height() <= sitio.height()) return;
  auto* contenido = new QWidget;
  contenido->setObjectName("contenido");
  contenido->setLayout(disposicion);  // takes the layout and the controls in it
  auto* desplazable = new QScrollArea(forma);
  desplazable->setObjectName("scrContenido");
  desplazable->setFrameShape(QFrame::NoFrame);
  desplazable->setWidgetResizable(true);
  desplazable->setWidget(contenido);
  auto* alrededor = new QVBoxLayout(forma);
  alrededor->setContentsMargins(0, 0, 0, 0);
  alrededor->addWidget(desplazable);
  alrededor->activate();
  // The window around the form measures it anew.
  if (QWidget* marco = forma->parentWidget(); marco && marco->layout()) marco->layout()->invalidate();
}

using Dll::Resultado;

// The import's status for a DGN file cut short or unreadable.
constexpr int32_t kDgnDanado = 9;

// The elements the import log lists as not imported. Only an import that
// read the elements (0, or 6 when none could be taken) wrote the log: a
// refusal before that leaves any log there from an earlier run.
int ElementosNoImportados(const QString& log, int32_t ret) {
  if (ret != 0 && ret != 6) return 0;
  return static_cast<int>(std::max(0LL, ContarEnFichero(log, " no importado: ")));
}

// One map's import in words: "<file>: <result> (ret=<n>)", and how many
// elements were left out when some were. The file is the DGN when the
// result speaks of it, else the drawing.
QString LineaImportacionDGN(const QString& bin, const QString& dgn, int32_t ret, int no_importados) {
  const bool del_dgn = ret == 1 || ret == 3 || ret == 4 || ret == 8 || ret == 9;
  QString linea = (del_dgn ? dgn : bin) + ": " + Resultado(ret, {{0, "importado"},
                                               {1, "no se pudo abrir el fichero DGN"},
                                               {2, "no se pudo crear o escribir el fichero BIN"},
                                               {3, "el fichero DGN es 2D; solo se importan ficheros 3D"},
                                               {4, "el fichero no es un DGN 2D ni 3D"},
                                               {5, "las unidades del trabajo no son válidas"},
                                               {6, "no se pudo importar ningún elemento; el fichero BIN no se ha cambiado"},
                                               {7, "no se pudo crear o escribir el fichero .inf; el fichero BIN no se ha cambiado"},
                                               {8, "el fichero DGN no tiene ningún elemento; el fichero BIN no se ha cambiado"},
                                               {9, "el fichero DGN está cortado o no se pudo leer entero; el fichero BIN no se ha cambiado (vea el fichero .inf)"}});
  if (no_importados > 0) linea += "; " + QString::number(no_importados) + " elementos no importados, vea el fichero .inf";
  return linea;
}

// Imports a DGN v7 file into its drawing with the job's settings, read here
// on the window's thread; the library call runs without freezing the windows.
int32_t ImportarDGNv7(const QString& dgn) {
  int32_t desplazamiento = ModuloDeMapas::LeerDesplazamientoDGN();
  int32_t digitos = ModuloDeMapas::LeerNDigitos();
  int32_t unidades_vexo = ModuloDeMapas::LeerUnidadesVexo();
  int32_t unidades_dgn = ModuloDeMapas::LeerUnidadesDGN();
  return SinCongelar([&] { return Dll::DGNBIN(dgn, desplazamiento, digitos, unidades_vexo, unidades_dgn); });
}

}  // namespace

// The resources of a static library are registered by hand.
static void IniciarRecursos() { Q_INIT_RESOURCE(iconos); }

FrmMain::FrmMain(QWidget* parent) : QMainWindow(parent), mdi_(new QMdiArea(this)) {
  IniciarRecursos();
  setObjectName("frmMain");
  setWindowTitle("Proyecto1");
  mdi_->setObjectName("mdiArea");
  // Windows larger than the workspace, or moved past its edges, stay reachable.
  mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(mdi_);
  mdi_->viewport()->installEventFilter(this);
  CrearMenus();
  CrearBarraHerramientas();
  CrearBarraEstado();
  RestaurarPosicion();
}

void FrmMain::RestaurarPosicion() {
  const int izquierda = LeerMedida("MainLeft", kPosicionPorDefecto);
  const int arriba = LeerMedida("MainTop", kPosicionPorDefecto);
  const int ancho = LeerMedida("MainWidth", kTamanoPorDefecto);
  const int alto = LeerMedida("MainHeight", kTamanoPorDefecto);
  // A placement kept on another screen, or at another scale, is brought
  // inside the screen this one has, no larger than it.
  ColocarEnPantalla(this, QPoint(Vb::TwipsAPixeles(izquierda), Vb::TwipsAPixeles(arriba)),
                    QSize(Vb::TwipsAPixeles(ancho), Vb::TwipsAPixeles(alto)));
  // A window closed maximised opens maximised again (the window manager
  // frames it inside the screen), over the placement it had before.
  maximizarAlMostrar_ = Ajustes::Leer(Ajustes::kSettings, "MainWindowState").trimmed() == kMaximizada;
  colocacionNormal_ = QRect(pos(), size());
}

void FrmMain::RecordarColocacion() {
  if (windowState() == Qt::WindowNoState && !maximizarAlMostrar_ && !maximizadoSinConfirmar_) {
    colocacionNormal_ = QRect(pos(), size());
  }
}

void FrmMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // The window system confirms the maximise, or the program itself gives
  // the window another state.
  if (event->type() == QEvent::WindowStateChange && (event->spontaneous() ? isMaximized() : !isMaximized())) {
    maximizadoSinConfirmar_ = false;
  }
}

void FrmMain::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  RecordarColocacion();
}

void FrmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  RecordarColocacion();
}

void FrmMain::setVisible(bool visible) {
  QMainWindow::setVisible(visible);
  // Maximised once shown at its normal placement, which the window system
  // then gives back when the window is restored.
  if (visible && maximizarAlMostrar_) {
    maximizarAlMostrar_ = false;
    maximizadoSinConfirmar_ = true;
    setWindowState(windowState() | Qt::WindowMaximized);
  }
}

void FrmMain::closeEvent(QCloseEvent* event) {
  // A library call cannot be stopped: ask, and leave only once it and its
  // report are over.
  if (LlamadasEnCurso() > 0) {
    event->ignore();
    if (cerrarAlTerminar_ || !Dialogos::Pregunta("Hay un trabajo en curso: el programa se cerrará cuando termine.\n"
                                                  "¿Salir de todos modos?")) {
      return;
    }
    cerrarAlTerminar_ = new QTimer(this);
    connect(cerrarAlTerminar_, &QTimer::timeout, this, [this] {
      if (LlamadasEnCurso() > 0 || QApplication::activeModalWidget()) return;
      cerrarAlTerminar_->deleteLater();
      cerrarAlTerminar_ = nullptr;
      close();
    });
    cerrarAlTerminar_->start(200);
    return;
  }
  // The CAD program's sequence would end with the program: ask first.
  if (CadenaCAD::EnCurso() > 0 &&
      !Dialogos::Pregunta("Hay una traducción a DGN v7 en curso: si sale ahora se detendrá y los mapas que faltan "
                          "no se traducirán.\n¿Salir de todos modos?")) {
    event->ignore();
    return;
  }
  mdi_->closeAllSubWindows();
  if (!mdi_->subWindowList().isEmpty()) {
    event->ignore();
    return;
  }
  if (!isMinimized()) {
    auto guardar = [](const char* clave, int pixeles) {
      Ajustes::Guardar(Ajustes::kSettings, clave, QString::number(std::lround(Vb::PixelesATwips(pixeles))));
    };
    // A maximised window keeps the placement it had before it was
    // maximised, as it was, and that it was: the screen's whole area kept
    // as a placement would put the frame above the screen at the next start.
    RecordarColocacion();
    const QRect colocacion = colocacionNormal_;
    guardar("MainLeft", colocacion.x());
    guardar("MainTop", colocacion.y());
    guardar("MainWidth", colocacion.width());
    guardar("MainHeight", colocacion.height());
    Ajustes::Guardar(Ajustes::kSettings, "MainWindowState", isMaximized() ? kMaximizada : kNormal);
  }
  CadenaCAD::DetenerTodas();
  event->accept();
}

// ---- Menus ------------------------------------------------------------------

QAction* FrmMain::Opcion(QMenu* menu, const QString& texto, const QString& nombre,
                         const std::function<void()>& accion, const QKeySequence& atajo) {
  QAction* opcion = menu->addAction(texto);
  opcion->setObjectName(nombre);
  if (!atajo.isEmpty()) opcion->setShortcut(atajo);
  if (accion) connect(opcion, &QAction::triggered, this, Comando(accion));
  return opcion;
}

QAction* FrmMain::OpcionDialogo(QMenu* menu, const QString& texto, const QString& nombre,
                                const QString& formulario, bool reloj_de_arena) {
  return Opcion(menu, texto, nombre,
                [this, texto, formulario, reloj_de_arena] { MostrarDialogo(formulario, texto, reloj_de_arena); });
}

QAction* FrmMain::OpcionMensaje(QMenu* menu, const QString& texto, const QString& nombre) {
  return Opcion(menu, texto, nombre,
                [nombre] { Dialogos::Mensaje("Agregar código '" + nombre + "_Click'."); });
}

void FrmMain::CrearMenus() {
  QMenuBar* barra = menuBar();
  auto menu = [barra](const QString& titulo, const QString& nombre) {
    QMenu* m = barra->addMenu(titulo);
    m->setObjectName(nombre);
    return m;
  };

  QMenu* archivo = menu("&Archivo", "mnuFile");
  Opcion(archivo, "&Nuevo", "mnuFileNew", [this] { NuevoDocumento(); }, QKeySequence("Ctrl+N"));
  Opcion(archivo, "Nueva BD de Modelo", "mnuNuevaBDModelo", [this] { NuevaBaseDatos(UtilBD::kModelo); });
  Opcion(archivo, "Nueva BD de Mapas", "mnuNuevaBaseDatosMapas", [this] { NuevaBaseDatos(UtilBD::kMapas); });
  archivo->addSeparator();
  Opcion(archivo, "Abrir BD de &Mapas", "mnuAbrirBDMapas", [this] { AbrirBDMapas(); }, QKeySequence("Ctrl+M"));
  OpcionDialogo(archivo, "Abrir fichero &VEXO...", "mnuAbrirVexo", "frmAbrirVexo");
  archivo->addSeparator();
  Opcion(archivo, "Abrir &BD.", "mnuBD", [this] { AbrirBD(); }, QKeySequence("Ctrl+A"));
  Opcion(archivo, "A&brir archivos Ascii", "mnuFileOpen", [this] { AbrirArchivoAscii(); }, QKeySequence("Ctrl+O"));
  archivo->addSeparator();
  Opcion(archivo, "Importar DGNsv7", "mnuImportarDGNs", [this] { ImportarDGNs(); });
  Opcion(archivo, "Importar DGNv7", "mnuImportarDGN", [this] { ImportarDGN(); });
  Opcion(archivo, "Importar DGNv8", "mnuImportarDGN8", [this] { ImportarDGN8(); });
  archivo->addSeparator();
  Opcion(archivo, "Listar Atrs ficheros VEXO en BD Mapas", "mnuImportarBD", [this] { ListarAtributos(); });
  archivo->addSeparator();
  Opcion(archivo, "I&mprimir...", "mnuFilePrint", [this] { Imprimir(); });
  archivo->addSeparator();
  OpcionMensaje(archivo, "&Enviar...", "mnuFileSend");
  archivo->addSeparator();
  Opcion(archivo, "Borrar ficheros temporales", "mnuBorrarFicherosTemporales",
         Silencioso([this] { BorrarTemporales(); }));
  archivo->addSeparator();
  Opcion(archivo, "&Salir", "mnuFileExit", [this] { close(); });

  QMenu* edicion = menu("&Edición", "mnuEdit");
  OpcionMensaje(edicion, "&Deshacer", "mnuEditUndo");
  edicion->addSeparator();
  Opcion(edicion, "Cor&tar", "mnuEditCut", Silencioso([this] { Cortar(); }), QKeySequence("Ctrl+X"));
  Opcion(edicion, "&Copiar", "mnuEditCopy", Silencioso([this] { Copiar(); }), QKeySequence("Ctrl+C"));
  Opcion(edicion, "&Pegar", "mnuEditPaste", Silencioso([this] { Pegar(); }), QKeySequence("Ctrl+V"));
  OpcionMensaje(edicion, "Peg&ado especial...", "mnuEditPasteSpecial");

  QMenu* ver = menu("&Ver", "mnuView");
  QAction* verBarra = Opcion(ver, "&Barra de herramientas", "mnuViewToolbar", nullptr);
  verBarra->setCheckable(true);
  verBarra->setChecked(true);
  connect(verBarra, &QAction::toggled, this, [this](bool visible) { tbToolBar_->setVisible(visible); });
  QAction* verEstado = Opcion(ver, "B&arra de estado", "mnuViewStatusBar", nullptr);
  verEstado->setCheckable(true);
  verEstado->setChecked(true);
  connect(verEstado, &QAction::toggled, this, [this](bool visible) { statusBar()->setVisible(visible); });
  ver->addSeparator();
  OpcionMensaje(ver, "&Renovar", "mnuViewRefresh");

  QMenu* configuracion = menu("&Configuración", "mnuConfiguracion");
  Opcion(configuracion, "Programa Ustation v7", "mnuUstation", [this] { ProgramaUstation(); });

  QMenu* cambiar = menu("&Cambiar", "mnuCambiar");
  OpcionDialogo(cambiar, "Cambiar Códigos", "mnuCambCod", "frmCambCod");
  OpcionDialogo(cambiar, "Añadir código de borde", "mnuAnadirCodBorde", "frmAnadirCodigoDeBorde");
  OpcionDialogo(cambiar, "Códigos secundarios incompatibles", "mnuBorrarCodigoSecundario",
                "frmBorrarCodigoSecundario");
  OpcionDialogo(cambiar, "Cambiar Códigos por ATR", "mnuCambCodxAtr", "frmCambCodxAtr");
  OpcionDialogo(cambiar, "Cambiar &Atributos en fichero VEXO ...", "mnuCambMslinks", "frmCambMslinks");
  OpcionDialogo(cambiar, "Cambiar Textos", "mnuCambTextos", "frmCambTextos");
  OpcionDialogo(cambiar, "Cambiar textos x mslink", "mnuCambTextoxmslink", "frmCambTextoxMSlink");
  OpcionDialogo(cambiar, "Borra atributo a código", "mnuBorraAtributoACod", "frmBorraAtributoACodigo");
  OpcionDialogo(cambiar, "Borrar Atributos x Código", "mnuBorrarAtr", "frmBorrarAtr");
  OpcionDialogo(cambiar, "Ordenar Atributos", "mnuOrdenarAtr", "frmOrdenarAtr");
  Opcion(cambiar, "&Ordenar fichero Vexo", "mnuOrdenarfVexo", [this] { OrdenarFicheroVexo(); });
  Opcion(cambiar, "Ordenar fichero &DGN", "mnuOrdenarDGN", [this] { OrdenarFicheroDGN(); });
  OpcionDialogo(cambiar, "DGN a DGN...", "mnuDGNaDGN", "frmDGNaDGN");
  OpcionDialogo(cambiar, "Poner borde uso suelo urbano a manzanas", "mnuCambiarModeloDatosManzanas",
                "frmCambiarModeloDatosManzanas");
  OpcionDialogo(cambiar, "Cambiar BD de Atributos", "mnuCambiarBDAtributos", "frmCambiarBDAtributos");
  OpcionDialogo(cambiar, "DBF a MDB", "mnuDBF2MDB", "frmDBF2MDB");
  OpcionDialogo(cambiar, "Cambir Z a diredazivu tipo 3D", "mnuCambiarZaDiredazivu", "frmCambiarZaDiredazivu");
  OpcionDialogo(cambiar, "Renumerar Diredazivu", "mnuRenumerarDiredazivu", "frmRenumerarDiredazivu");

  QMenu* herramientas = menu("&Herramientas", "mnuTools");
  Opcion(herramientas, "&Segmaru", "mnuSegmaru", nullptr)->setEnabled(false);
  OpcionDialogo(herramientas, "Poner Diredazivu...", "mnuConstrucciones", "frmConstrucciones", true);
  OpcionDialogo(herramientas, "Poner registro por defecto", "mnuPonerRegDef", "frmPonerRegDef");
  OpcionDialogo(herramientas, "&Recintos ...", "mnuRecintos", "frmRecintos", true);
  OpcionDialogo(herramientas, "Poner atributos a &etiquetas...", "mnuEtiquetas", "frmPonerAtrAEtiquetas");
  OpcionDialogo(herramientas, "Generar &MDT ...", "mnuMDT", "frmGenerarMDTs");
  OpcionDialogo(herramientas, "&Proyectar sobre MDT", "mnuProyectarMDT", "frmProyectarSobreMDT");
  OpcionDialogo(herramientas, "Proyectar textos tipo &Calc.", "mnuTipoCalc", "frmPonerCotaACalc");
  Opcion(herramientas, "&Traducir...", "mnuTraducir", nullptr)->setEnabled(false);

  QMenu* control = menu("Control de calidad", "mnuControl");
  OpcionDialogo(control, "Control de codificación", "mnuControlCodificación", "frmCod");
  Opcion(control, "&Quitar puntos dobles", "mnuQuitarPuntosDobles", [this] { QuitarPuntosDobles(); });
  OpcionDialogo(control, "Insertar vértices para tentativos", "mnuInsertarVertices", "frmInsertarVertices");
  OpcionDialogo(control, "Control geométrico", "mnuBuscarDup", "frmControlGeometrico");
  OpcionDialogo(control, "Control Topológico", "mnuControlTopologico", "frmNodalexs");
  OpcionDialogo(control, "Control de bordes", "mnuControlDeBordes", "frmControlDeBordes");
  OpcionDialogo(control, "Control borde 1.000 vs 5.000 Orvalia", "mnuIntegracionCartografia",
                "frmIntegracionCartografia1000_5000");
  OpcionDialogo(control, "Valores CC", "mnuValoresCC", "frmCC");
  OpcionDialogo(control, "Ver errores Orvalia", "mnuErroresOrvalia", "frmErroresOrvalia");

  QMenu* traducir = menu("&Traducir", "mnuTraducir2");
  OpcionDialogo(traducir, "BCN", "mnuBinBCN", "frmBinBCN");
  OpcionDialogo(traducir, "DGN v7", "mnuDGNv7", "frmBinDGNv7");
  OpcionDialogo(traducir, "DGN v8", "mnuDGNv8", "frmBinDGNv8");
  OpcionDialogo(traducir, "BTA", "mnuBINBTA", "frmBINBTA");
  OpcionDialogo(traducir, "CATASTRO", "mnuCatasrtro", "frmCatastro");

  QMenu* ventana = menu("Ve&ntana", "mnuWindow");
  Opcion(ventana, "&Nueva ventana", "mnuWindowNewWindow", [this] { NuevoDocumento(); });
  ventana->addSeparator();
  Opcion(ventana, "Casca&da", "mnuWindowCascade", [this] { mdi_->cascadeSubWindows(); });
  Opcion(ventana, "Mosaico &horizontal", "mnuWindowTileHorizontal", [this] { MosaicoHorizontal(); });
  Opcion(ventana, "Mosaico &vertical", "mnuWindowTileVertical", [this] { MosaicoVertical(); });
  Opcion(ventana, "&Organizar iconos", "mnuWindowArrangeIcons", [this] { OrganizarIconos(); });
  Opcion(ventana, "&Cerrar ventanas", "mnuCerrarVentanas", nullptr);
  connect(ventana, &QMenu::aboutToShow, this, [this, ventana] { ListarVentanas(ventana); });
  // Ctrl+F4 closes the active child window, as in every program of child windows.
  auto* cerrarHija = new QAction(this);
  cerrarHija->setObjectName("CerrarVentanaActiva");
  cerrarHija->setShortcut(QKeySequence("Ctrl+F4"));
  connect(cerrarHija, &QAction::triggered, mdi_, &QMdiArea::closeActiveSubWindow);
  addAction(cerrarHija);

  QMenu* ayuda = menu("Ay&uda", "mnuHelp");
  auto sinAyuda = [this] {
    Dialogos::Mensaje("No se puede mostrar el contenido de la Ayuda. No hay Ayuda asociada a este proyecto.",
                      Dialogos::Icono::Informacion, windowTitle());
  };
  Opcion(ayuda, "&Contenido", "mnuHelpContents", sinAyuda);
  Opcion(ayuda, "&Buscar Ayuda acerca de...", "mnuHelpSearchForHelpOn", sinAyuda);
  ayuda->addSeparator();
  Opcion(ayuda, "&Acerca de ", "mnuHelpAbout", [this] {
    FrmAbout acerca(this);
    acerca.exec();
  });
}

void FrmMain::CrearBarraHerramientas() {
  tbToolBar_ = addToolBar("tbToolBar");
  tbToolBar_->setObjectName("tbToolBar");
  tbToolBar_->setMovable(false);
  struct Boton {
    const char* titulo;
    const char* clave;
    const char* ayuda;
    std::function<void()> accion;
  };
  const Boton botones[] = {
      {"Mapas", "AbrirMapas", "Abrir BD de Mapas", [this] { AbrirBDMapas(); }},
      {"Vexo", "AbrirVexo", "Abrir Fichero VEXO",
       [this] { MostrarDialogo("frmAbrirVexo", "Abrir fichero &VEXO..."); }},
      {"", "Nuevo", "Nuevo", [this] { NuevoDocumento(); }},
      {"", "Abrir", "Abrir", [this] { AbrirArchivoAscii(); }},
      {"", "Guardar", "Guardar", [this] { GuardarDocumento(); }},
      {"", "Imprimir", "Imprimir", [this] { Imprimir(); }},
      {"", "Cortar", "Cortar", [this] { Cortar(); }},
      {"", "Copiar", "Copiar", [this] { Copiar(); }},
      {"", "Pegar", "Pegar", [this] { Pegar(); }},
  };
  for (const Boton& boton : botones) {
    // Each button's picture is the program's own resource named after it.
    QAction* accion = tbToolBar_->addAction(QIcon(IconoBarra(boton.clave)), boton.titulo);
    accion->setObjectName(boton.clave);
    accion->setToolTip(boton.ayuda);
    connect(accion, &QAction::triggered, this, Silencioso(boton.accion));
    if (*boton.titulo) {
      if (auto* control = qobject_cast<QToolButton*>(tbToolBar_->widgetForAction(accion))) {
        control->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
      }
    }
  }
}

void FrmMain::CrearBarraEstado() {
  statusBar()->setObjectName("sbStatusBar");
  panelEstado_ = new QLabel(this);
  panelEstado_->setObjectName("panelEstado");
  statusBar()->addWidget(panelEstado_, 1);
}

void FrmMain::PonerTextoEstado(const QString& texto) {
  panelEstado_->setText(texto);
  statusBar()->repaint();
}

QString FrmMain::TextoEstado() const { return panelEstado_->text(); }

// ---- Child windows --------------------------------------------------------

QString FrmMain::IconoBarra(const QString& clave) { return ":/iconos/" + clave + ".xpm"; }

QMdiSubWindow* FrmMain::AnadirHija(QWidget* ventana) {
  // Every form is built at its designed size; the frame is fitted around it
  // (title bar and borders), so the content keeps that size.
  ventana->setProperty(kTamanoDisenado, TamanoDisenado(ventana));
  // A form that chose its frame's buttons gets them on its child-window frame.
  const Qt::WindowFlags propias = ventana->windowFlags();
  QMdiSubWindow* marco = mdi_->addSubWindow(
      ventana, propias & Qt::CustomizeWindowHint ? (propias & ~Qt::WindowType_Mask) | Qt::SubWindow : Qt::WindowFlags());
  marco->setAttribute(Qt::WA_DeleteOnClose);
  ventana->show();
  marco->show();
  Encajar(marco);
  mdi_->setActiveSubWindow(marco);
  return marco;
}

void FrmMain::Encajar(QMdiSubWindow* marco) {
  QWidget* ventana = marco->widget();
  const bool fija = ventana->property("tamanoFijo").toBool();
  if (fija) {
    marco->setMinimumSize(0, 0);
    marco->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  const QSize espacio = mdi_->viewport()->size();
  DesplazarSiNoCabe(ventana, espacio.shrunkBy(marco->contentsMargins()));
  // No larger than the workspace, down to what its layout needs, so that its
  // commands are in view (a form larger than that scrolls inside).
  const QSize tamano = ventana->property(kTamanoDisenado)
                           .toSize()
                           .grownBy(marco->contentsMargins())
                           .boundedTo(espacio)
                           .expandedTo(marco->minimumSizeHint());
  marco->resize(tamano);
  // The title bar and its buttons stay inside the workspace: the window is
  // moved in as far as it fits; a window larger than the workspace starts at
  // its top left and the scroll bars reach the rest.
  marco->move(std::clamp(marco->x(), 0, std::max(0, espacio.width() - marco->width())),
              std::clamp(marco->y(), 0, std::max(0, espacio.height() - marco->height())));
  if (fija) marco->setFixedSize(marco->size());
}

bool FrmMain::eventFilter(QObject* objeto, QEvent* event) {
  // A fixed-size window cannot be resized by hand: it is fitted again when
  // the workspace grows or shrinks (the main window maximised, restored or
  // resized), up to its designed size.
  if (objeto == mdi_->viewport() && event->type() == QEvent::Resize) {
    for (QMdiSubWindow* marco : mdi_->subWindowList()) {
      if (marco->widget() && marco->widget()->property("tamanoFijo").toBool() && !marco->isMinimized() &&
          !marco->isMaximized()) {
        Encajar(marco);
      }
    }
  }
  return QMainWindow::eventFilter(objeto, event);
}

FrmDocument* FrmMain::NuevoDocumento() {
  ++documentos_;
  auto* documento = new FrmDocument;
  documento->setWindowTitle("Document " + QString::number(documentos_));
  AnadirHija(documento);
  return documento;
}

FrmDocument* FrmMain::AbrirDocumento(const QString& ruta) {
  auto* documento = new FrmDocument;
  documento->setWindowTitle(ruta);
  documento->Cargar(ruta);
  AnadirHija(documento);
  return documento;
}

FrmDocument* FrmMain::DocumentoActivo() const {
  const QMdiSubWindow* marco = mdi_->activeSubWindow();
  return marco ? qobject_cast<FrmDocument*>(marco->widget()) : nullptr;
}

void FrmMain::MostrarNavegadorMapas() {
  auto* marco = Module1::NavegadorMapas
                    ? qobject_cast<QMdiSubWindow*>(Module1::NavegadorMapas->parentWidget())
                    : nullptr;
  if (marco && mdi_->subWindowList().contains(marco)) {
    marco->showNormal();
    mdi_->setActiveSubWindow(marco);
  } else {
    Module1::NavegadorMapas = new FrmBaseDeDatos;
    AnadirHija(Module1::NavegadorMapas);
  }
  Module1::NavegadorMapas->CargaBaseDatos("Mapas = ", Module1::RutaBDMapas);
}

QWidget* FrmMain::CrearDialogo(const QString& formulario) {
  // The windows built so far; each further dialog adds its line here.
  if (formulario == "frmAbrirVexo") return new FrmAbrirVexo;
  if (formulario == "frmConsultas") return new FrmConsultas;
  if (formulario == "frmNodalexs") return new FrmNodalexs;
  if (auto* tabla = FrmTablaDeCambios::Crear(formulario)) return tabla;
  if (auto* edicion = FrmEdicionDeMapas::Crear(formulario)) return edicion;
  if (formulario == "frmRenumerarDiredazivu") return new FrmRenumerarDiredazivu;
  if (formulario == "frmBorraAtributoACodigo") return new FrmBorraAtributoACodigo;
  if (formulario == "frmPonerRegDef") return new FrmPonerRegDef;
  if (formulario == "frmControlDeBordes") return new FrmControlDeBordes;
  if (formulario == "frmCambiarBDAtributos") return new FrmCambiarBDAtributos;
  if (formulario == "frmControlGeometrico") return new FrmControlGeometrico;
  if (formulario == "frmCambiarModeloDatosManzanas") return new FrmCambiarModeloDatosManzanas;
  if (formulario == "frmCambiarZaDiredazivu") return new FrmCambiarZaDiredazivu;
  if (formulario == "frmConstrucciones") return new FrmConstrucciones;
  if (formulario == "frmRecintos") return new FrmRecintos;
  if (formulario == "frmPonerAtrAEtiquetas") return new FrmPonerAtrAEtiquetas;
  if (formulario == "frmGenerarMDTs") return new FrmGenerarMDTs;
  if (formulario == "frmProyectarSobreMDT") return new FrmProyectarSobreMDT;
  if (formulario == "frmPonerCotaACalc") return new FrmPonerCotaACalc;
  if (formulario == "frmBinBCN") return new FrmBinBCN;
  if (formulario == "frmBinDGNv7") return new FrmBinDGNv7;
  if (formulario == "frmBinDGNv8") return new FrmBinDGNv8;
  if (formulario == "frmBINBTA") return new FrmBINBTA;
  if (formulario == "frmCatastro") return new FrmCatastro;
  if (formulario == "frmCod") return new FrmCod;
  if (formulario == "frmCC") return new FrmCC;
  if (formulario == "frmDBF2MDB") return new FrmDBF2MDB;
  if (formulario == "frmDGNaDGN") return new FrmDGNaDGN;
  if (formulario == "frmErroresOrvalia") return new FrmErroresOrvalia;
  if (formulario == "frmIntegracionCartografia1000_5000") return new FrmIntegracionCartografia;
  return nullptr;
}

void FrmMain::MostrarDialogo(const QString& formulario, const QString& opcion, bool reloj_de_arena) {
  if (QWidget* abierto = dialogos_[formulario]) {
    // A dialog of its own window (not a child of the main window).
    if (abierto->isWindow() && abierto->isVisible()) {
      abierto->showNormal();
      abierto->raise();
      abierto->activateWindow();
      return;
    }
    // A window closed a moment ago may still wait for its deletion.
    auto* marco = qobject_cast<QMdiSubWindow*>(abierto->parentWidget());
    if (marco && mdi_->subWindowList().contains(marco)) {
      marco->showNormal();
      mdi_->setActiveSubWindow(marco);
      return;
    }
  }
  std::optional<Ocupado> ocupado;
  if (reloj_de_arena) ocupado.emplace(QString());
  QWidget* ventana = CrearDialogo(formulario);
  if (!ventana) {
    ocupado.reset();
    NoDisponible(opcion);
    return;
  }
  dialogos_[formulario] = ventana;
  if (ventana->property("ventanaPropia").toBool()) {
    ventana->setParent(this, ventana->windowFlags() | Qt::Window);
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    // Over the workspace, below the menu bar, and inside the screen,
    // scrolling inside when it is larger.
    const QSize disenado = TamanoDisenado(ventana);
    if (const QScreen* pantalla = ventana->screen()) {
      DesplazarSiNoCabe(ventana, pantalla->availableGeometry().size().shrunkBy(MargenesDelMarco(ventana)));
    }
    ColocarEnPantalla(ventana, mdi_->mapToGlobal(QPoint(0, 0)), disenado);
    ventana->show();
    return;
  }
  AnadirHija(ventana);
}

void FrmMain::RecargarSelectorDeMapas() {
  if (auto abierto = dialogos_.find("frmAbrirVexo"); abierto != dialogos_.end()) {
    if (auto* selector = qobject_cast<FrmAbrirVexo*>(abierto->second.data())) selector->Cargar();
  }
}

void FrmMain::ListarVentanas(QMenu* menu) {
  qDeleteAll(accionesVentanas_);
  accionesVentanas_.clear();
  const QList<QMdiSubWindow*> ventanas = mdi_->subWindowList();
  if (ventanas.isEmpty()) return;
  accionesVentanas_ << menu->addSeparator();
  int numero = 0;
  for (QMdiSubWindow* marco : ventanas) {
    QAction* accion = menu->addAction(QString("&%1 %2").arg(++numero).arg(marco->windowTitle()));
    accion->setCheckable(true);
    accion->setChecked(marco == mdi_->activeSubWindow());
    connect(accion, &QAction::triggered, this, [this, marco = QPointer<QMdiSubWindow>(marco)] {
      if (marco) mdi_->setActiveSubWindow(marco);
    });
    accionesVentanas_ << accion;
  }
}

namespace {
QList<QMdiSubWindow*> Visibles(const QMdiArea* mdi) {
  QList<QMdiSubWindow*> ventanas;
  for (QMdiSubWindow* marco : mdi->subWindowList()) {
    if (marco->isVisible() && !marco->isMinimized()) ventanas << marco;
  }
  return ventanas;
}
}  // namespace

void FrmMain::MosaicoHorizontal() {
  const QList<QMdiSubWindow*> ventanas = Visibles(mdi_);
  if (ventanas.isEmpty()) return;
  const int alto = mdi_->viewport()->height() / static_cast<int>(ventanas.size());
  int y = 0;
  for (QMdiSubWindow* marco : ventanas) {
    marco->showNormal();
    marco->setGeometry(QRect(QPoint(0, y), QSize(mdi_->viewport()->width(), alto).boundedTo(marco->maximumSize())));
    y += alto;
  }
}

void FrmMain::MosaicoVertical() {
  const QList<QMdiSubWindow*> ventanas = Visibles(mdi_);
  if (ventanas.isEmpty()) return;
  const int ancho = mdi_->viewport()->width() / static_cast<int>(ventanas.size());
  int x = 0;
  for (QMdiSubWindow* marco : ventanas) {
    marco->showNormal();
    marco->setGeometry(QRect(QPoint(x, 0), QSize(ancho, mdi_->viewport()->height()).boundedTo(marco->maximumSize())));
    x += ancho;
  }
}

void FrmMain::OrganizarIconos() {
  int x = 0;
  for (QMdiSubWindow* marco : mdi_->subWindowList()) {
    if (!marco->isMinimized()) continue;
    if (x > 0 && x + marco->width() > mdi_->viewport()->width()) x = 0;
    marco->move(x, mdi_->viewport()->height() - marco->height());
    x += marco->width();
  }
}

// ---- File menu --------------------------------------------------------------

void FrmMain::NuevaBaseDatos(int tipo) {
  const bool mapas = tipo == UtilBD::kMapas;
  const QString ruta = Dialogos::GuardarFichero(mapas ? "Nueva Base Datos de Mapas" : "Nueva Base Datos del Modelo",
                                                "Base de datos(*.mdb)|*.mdb");
  if (ruta.isEmpty()) return;
  if (UtilBD::CrearBaseDatos(ruta, tipo) == 0) {
    Dialogos::Mensaje(mapas ? "La base de datos de Mapas se ha creado con exito"
                            : "La base de datos de Modelo se ha creado con exito");
  } else {
    Dialogos::Mensaje("Error la base de datos no se ha creado, posiblemente porque ya existe", Dialogos::Icono::Critico,
                      "Error");
  }
}

void FrmMain::AbrirBDMapas() {
  const QString ruta = Dialogos::AbrirFichero("Abrir Base de Datos de Mapas", "Base de Datos de Mapas (*.mdb)|*.mdb");
  if (ruta.isEmpty()) return;
  Module1::RutaBDMapas = ruta;
  Ajustes::Guardar(Ajustes::kSettings, "BDMapas", ruta);
  MostrarNavegadorMapas();
  // An open map chooser lists the maps of the database open now.
  RecargarSelectorDeMapas();
  FicheroVexoActivo.clear();
  Ajustes::Guardar(Ajustes::kSettings, "FicheroVexo", FicheroVexoActivo);
  setWindowTitle("Velantra - " + FicheroVexoActivo);
}

void FrmMain::AbrirBD() {
  const QString ruta = Dialogos::AbrirFichero("Abrir Modelo de datos", "Base de Datos (*.mdb)|*.mdb");
  if (ruta.isEmpty()) return;
  MostrarDialogo("frmConsultas", "Consultas");
  auto* navegador = new FrmBaseDeDatos;
  AnadirHija(navegador);
  navegador->CargaBaseDatos("Base de Datos = ", ruta);
}

void FrmMain::AbrirArchivoAscii() {
  NuevoDocumento();
  const QString ruta = Dialogos::AbrirFichero("Abrir", "Todos los archivos (*.*)|*.*");
  if (ruta.isEmpty()) return;
  FrmDocument* documento = DocumentoActivo();
  if (!documento) return;
  if (!documento->Cargar(ruta)) throw ComandoDetenido("No se puede abrir el fichero " + ruta);
  documento->setWindowTitle(ruta);
}

void FrmMain::GuardarDocumento() {
  FrmDocument* documento = DocumentoActivo();
  if (!documento) return;
  QString ruta = documento->windowTitle();
  if (ruta.left(8) == "Document") {
    ruta = Dialogos::GuardarFichero("Guardar", "Todos los archivos (*.*)|*.*");
    if (ruta.isEmpty()) return;
  }
  // Told even from the toolbar, whose errors are otherwise ignored: the user
  // must not take an unsaved document for a saved one.
  QString motivo;
  if (!documento->Guardar(ruta, &motivo)) Dialogos::Mensaje(motivo, Dialogos::Icono::Critico, "Error");
}

void FrmMain::Imprimir() {
  QMdiSubWindow* marco = mdi_->activeSubWindow();
  if (!marco) return;
  if (FrmDocument* documento = DocumentoActivo()) {
    QPrinter impresora;
    QPrintDialog dialogo(&impresora, this);
    dialogo.setWindowTitle("Imprimir");
    const bool seleccion = documento->rtfText()->textCursor().hasSelection();
    dialogo.setOption(QAbstractPrintDialog::PrintSelection, seleccion);
    if (seleccion) impresora.setPrintRange(QPrinter::Selection);
    if (dialogo.exec() == QDialog::Accepted) documento->rtfText()->print(&impresora);
  }
  // Windows with a grid of their own print it too.
  QWidget* ventana = marco->widget();
  if (ventana && ventana->metaObject()->indexOfMethod("Imprimir()") >= 0) {
    QMetaObject::invokeMethod(ventana, "Imprimir");
  }
}

void FrmMain::Cortar() {
  if (FrmDocument* documento = DocumentoActivo()) documento->Cortar();
}

void FrmMain::Copiar() {
  if (FrmDocument* documento = DocumentoActivo()) documento->Copiar();
}

void FrmMain::Pegar() {
  if (FrmDocument* documento = DocumentoActivo()) documento->Pegar();
}

namespace {

// The first few of a list of files, one a line, then how many more.
QString Nombrados(const QStringList& ficheros) {
  constexpr qsizetype kNombrados = 10;
  QString texto = ficheros.mid(0, kNombrados).join("\n");
  if (ficheros.size() > kNombrados) texto += QString("\n... y %1 más").arg(ficheros.size() - kNombrados);
  return texto;
}

// The question before DGN files replace drawings: the drawing when it is one,
// else how many sheets, and from which files.
QString PreguntaReemplazar(const QString& dibujo, const QStringList& dgns) {
  if (dgns.size() == 1) {
    return "El dibujo " + dibujo + " se reemplazará con lo que tenga el fichero:\n" + dgns[0] + "\n¿Importarlo?";
  }
  return QString("El dibujo de %1 hojas se reemplazará con lo que tengan los ficheros:\n").arg(dgns.size()) +
         Nombrados(dgns) + "\n¿Importarlos?";
}

}  // namespace

void FrmMain::ImportarDGNs() {
  // The maps whose DGN file is there, and the DGN files that are not.
  std::vector<std::size_t> mapas;
  QStringList dgns;
  QStringList faltan;
  {
    Ocupado ocupado("");
    ModuloDeMapas::CargarMapas();
    for (std::size_t i = 1; i < ModuloDeMapas::ListaMapas.size(); ++i) {
      const QString dgn = QString::fromStdString(
          vfs::change_extension(ModuloDeMapas::ListaMapas[i].FicheroVexo.toStdString(), ".dgn"));
      if (vfs::exists(dgn.toStdString())) {
        mapas.push_back(i);
        dgns << dgn;
      } else {
        faltan << dgn;
      }
    }
  }
  // A job with no active map has nothing to import: the user is told so.
  BucleDeMapas::ExigirMapasActivos();
  QString texto = "Se importaran DGNs con los nombres de los ficheros BIN de la BD de Mapas.\n";
  if (!faltan.isEmpty()) {
    texto += QString("Faltan los ficheros DGN de %1 hojas; no se importarán:\n").arg(faltan.size()) +
             Nombrados(faltan) + "\n";
  }
  if (mapas.empty()) {
    Dialogos::Mensaje(texto + "No hay ningún fichero DGN que importar.", Dialogos::Icono::Exclamacion);
    return;
  }
  // Each import replaces a sheet's drawing: nothing is touched unless the user says so.
  if (!Dialogos::Pregunta(texto + PreguntaReemplazar(ModuloDeMapas::ListaMapas[mapas[0]].FicheroVexo, dgns))) return;
  QStringList lineas;
  bool fallo = false;
  {
    Ocupado ocupado("");
    for (std::size_t n = 0; n < mapas.size(); ++n) {
      const QString mapa = ModuloDeMapas::ListaMapas[mapas[n]].FicheroVexo;
      ocupado.Estado("Importando el fichero DGN " + mapa);
      const int32_t ret = ImportarDGNv7(mapa);
      const int no_importados = ElementosNoImportados(QString::fromStdString(vfs::change_extension(mapa.toStdString(), ".inf")), ret);
      fallo = fallo || ret != 0 || no_importados > 0;
      lineas << LineaImportacionDGN(mapa, dgns[static_cast<qsizetype>(n)], ret, no_importados);
    }
  }
  Dialogos::Mensaje("Importación de DGNs terminada\n\n" + lineas.join("\n"),
                    fallo ? Dialogos::Icono::Exclamacion : Dialogos::Icono::Informacion);
}

void FrmMain::ImportarDGN() {
  const QString ruta = Dialogos::AbrirFichero("Abrir DGN", "Archivos DGN (*.dgn)|*.dgn");
  if (ruta.isEmpty()) return;
  const QString bin = QString::fromStdString(vfs::change_extension(ruta.toStdString(), ".bin"));
  // The import replaces the drawing of the same name: asked first, as for all maps.
  if (vfs::exists(bin.toStdString()) && !Dialogos::Pregunta(PreguntaReemplazar(bin, {ruta}))) return;
  int32_t ret = 0;
  {
    Ocupado ocupado("Importando el fichero DGN " + ruta);
    ret = ImportarDGNv7(ruta);
  }
  const QString log = QString::fromStdString(vfs::change_extension(ruta.toStdString(), ".inf"));
  const int no_importados = ElementosNoImportados(log, ret);
  Dialogos::Mensaje(LineaImportacionDGN(bin, ruta, ret, no_importados),
                    ret != 0 ? Dialogos::Icono::Critico
                             : (no_importados > 0 ? Dialogos::Icono::Exclamacion : Dialogos::Icono::Informacion));
  // The log says which elements were refused and why, or where a damaged
  // DGN file stops.
  if (no_importados > 0 || ret == kDgnDanado) AbrirDocumento(log);
}

// The library has no DGN v8 import (its entry point does nothing): the user
// is told, rather than shown a file dialog whose choice changes nothing.
void FrmMain::ImportarDGN8() { NoDisponible("Importar DGNv8"); }

void FrmMain::ListarAtributos() {
  Module1::ExigirFicheroVexoActivo();
  Ocupado ocupado("Importando Base de Datos");
  ModuloDeMapas::CargarMapas();
  const QString lista = Module1::DirectorioDeFichero(FicheroVexoActivo) + "tren.txt";
  vfs::CrlfWriter fichero;
  if (!fichero.open(lista.toStdString())) throw ComandoDetenido("No se puede crear el fichero " + lista);
  Module1::RegistrarFicheroTemporal(lista);
  for (std::size_t i = 1; i < ModuloDeMapas::ListaMapas.size(); ++i) {
    fichero.write_line(ModuloDeMapas::ListaMapas[i].FicheroVexo.toStdString());
  }
  if (!fichero.close()) throw ComandoDetenido("No se puede escribir el fichero " + lista);
  const QString listado = FicheroVexoActivo + ".ATR";
  Module1::RegistrarFicheroTemporal(listado);
  SinCongelar([&] { return Dll::ListaAtributos(lista, listado); });
  AbrirDocumento(listado);
}

// ---- Cambiar and Control de calidad -----------------------------------------

void FrmMain::OrdenarFicheroDGN() {
  Module1::ExigirFicheroVexoActivo();
  QString dgn = QString::fromStdString(vfs::change_extension(FicheroVexoActivo.toStdString(), ".DGN"));
  int32_t resultado = 0;
  {
    Ocupado ocupado("Ordenando el fichero DGN");
    resultado = SinCongelar([&] { return Dll::OrdenarFicheroDGN(dgn); });
  }
  if (resultado == 0) {
    Dialogos::Mensaje("Fichero DGN ordenado");
  } else {
    Dialogos::Mensaje("No se ha ordenado el fichero DGN: " +
                          Resultado(resultado, {{1, "no se pudo abrir el fichero DGN"},
                                                {2, "no se pudo crear o escribir el fichero temporal"},
                                                {3, "tiene un elemento mal formado; queda como estaba"}}),
                      Dialogos::Icono::Critico, "Error");
  }
}

void FrmMain::OrdenarFicheroVexo() {
  Module1::ExigirFicheroVexoActivo();
  const QString ruta = FicheroVexoActivo;
  int32_t orden = 0;
  int32_t fecha = 0;
  {
    Ocupado ocupado("Ordenando el fichero Vexo");
    orden = SinCongelar([&] { return Dll::OrdenarFicheroVexo(ruta); });
    // A drawing that was not sorted is not re-dated either.
    if (orden == 0) fecha = SinCongelar([&] { return Dll::CambiarFecha(ruta); });
  }
  if (orden != 0) {
    Dialogos::Mensaje("Error en OrdenarFicheroVexo: " +
                          Resultado(orden, {{1, "no hay memoria suficiente"},
                                            {2, "no se pudo abrir el dibujo o está dañado"},
                                            {3, "no se pudo escribir el fichero nuevo; el dibujo queda como estaba"}}),
                      Dialogos::Icono::Critico, "Error");
    return;
  }
  if (fecha == 0) {
    Dialogos::Mensaje("Fichero Vexo ordenado");
    return;
  }
  Dialogos::Mensaje("Fichero Vexo ordenado, pero no se pudieron cambiar las fechas: " +
                        Resultado(fecha, {{8, "no se pudo escribir el dibujo"},
                                          {99, "no se pudo abrir el dibujo o está dañado"}}),
                    Dialogos::Icono::Exclamacion);
}

void FrmMain::QuitarPuntosDobles() {
  Module1::ExigirFicheroVexoActivo();
  Ocupado ocupado("Quitando puntos dobles", false);
  std::vector<int32_t> codigos;
  {
    jet::Connection modelo = UtilBD::AbrirBaseDatos(ModuloDeMapas::LeerBaseDatosModelo());
    jet::Recordset datos = UtilBD::Consultar(
        modelo,
        "select mslink from Catalogo where [Tipo grafico] <> '17' and [Tipo grafico]<> '2' and [Tipo grafico]<> '1'");
    for (; !datos.eof(); datos.move_next()) codigos.push_back(static_cast<int32_t>(datos.field(0).value.to_integer()));
  }
  const QString ruta = FicheroVexoActivo;
  int32_t eliminados = -2;
  if (vfs::exists(ruta.toStdString())) {
    eliminados =
        SinCongelar([&] { return Dll::QuitaPuntosDobles(ruta, codigos, static_cast<int32_t>(codigos.size())); });
  }
  if (eliminados == -3) {
    Dialogos::Mensaje("No se pudo escribir el fichero VEXO " + ruta);
  } else if (eliminados < 0) {
    Dialogos::Mensaje("No se puede abrir el fichero VEXO " + ruta);
  } else {
    Dialogos::Mensaje("Se eliminaron " + QString::number(eliminados) + " puntos dobles en el fichero " + ruta);
  }
}

// Task files and reports are registered as temporary: nothing goes
// without the user's consent and a word on what went.
void FrmMain::BorrarTemporales() {
  const QStringList ficheros = Module1::FicherosTemporales();
  if (ficheros.isEmpty()) {
    Dialogos::Mensaje("No hay ficheros temporales que borrar", Dialogos::Icono::Informacion);
    return;
  }
  if (!Dialogos::Pregunta(QString("Se van a borrar %1 ficheros temporales: %2.\n¿Borrarlos?")
                              .arg(ficheros.size())
                              .arg(ClasesDeFicheros(ficheros)))) {
    return;
  }
  const int borrados = Module1::BorrarFicherosTemporales();
  Dialogos::Mensaje(QString("Borrados %1 ficheros temporales").arg(borrados), Dialogos::Icono::Informacion);
}

void FrmMain::ProgramaUstation() {
  Dialogos::Mensaje(Module1::RutaUstation);
  // Programs here carry no extension: every file is offered.
  const QString ruta = Dialogos::AbrirFichero("Buscar Ejecutable USTATION", "Ejecutable USTATION (*)|*");
  if (ruta.isEmpty()) return;
  Module1::RutaUstation = ruta;
  Ajustes::Guardar(Ajustes::kSettings, "USTATION", ruta);
}
