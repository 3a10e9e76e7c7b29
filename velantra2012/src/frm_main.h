// The main window: an MDI frame holding every other window of the program,
// with the menu bar, the toolbar and the status bar. Its menus are the entry
// to every command.
#pragma once
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class FrmDocument;

class QTimer;

class FrmMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit FrmMain(QWidget* parent = nullptr);

  QMdiArea* mdiArea() const { return mdi_; }
  // First panel of the status bar, repainted at once.
  void PonerTextoEstado(const QString& texto);
  QString TextoEstado() const;

  // Adds a child window and shows it at the size the window was built with
  // (its designed size); the child is deleted when closed.
  QMdiSubWindow* AnadirHija(QWidget* ventana);
  // A new empty document window captioned "Document " and the next number.
  FrmDocument* NuevoDocumento();
  // The resource holding the picture of a toolbar button, by its name.
  static QString IconoBarra(const QString& clave);
  // A new document window showing a file, captioned with its path (the
  // reports of every dialog are shown this way).
  FrmDocument* AbrirDocumento(const QString& ruta);
  // The document window of the active child, or null.
  FrmDocument* DocumentoActivo() const;
  // Creates the map database browser when it does not exist, shows it and
  // loads it with the map database (caption prefix "Mapas = ").
  void MostrarNavegadorMapas();
  // Shows the single window of a menu item by its form name (frmAbrirVexo,
  // frmCambCod, ...): brings it to the front when it is open, else opens it.
  // A window that this build does not have yet says so.
  void MostrarDialogo(const QString& formulario, const QString& opcion, bool reloj_de_arena = false);
  // An open map chooser lists the maps of the map database anew.
  void RecargarSelectorDeMapas();

  // Commands of the menus and the toolbar.
  void NuevaBaseDatos(int tipo);
  void AbrirBDMapas();
  void AbrirBD();
  void AbrirArchivoAscii();
  void GuardarDocumento();
  // Prints the active document window (through the print dialog); a child
  // window with an invokable routine Imprimir() (a slot or Q_INVOKABLE) then
  // prints its own grid.
  void Imprimir();
  void Cortar();
  void Copiar();
  void Pegar();
  void ImportarDGNs();
  void ImportarDGN();
  void ImportarDGN8();
  void ListarAtributos();
  void OrdenarFicheroDGN();
  void OrdenarFicheroVexo();
  void QuitarPuntosDobles();
  void ProgramaUstation();
  void BorrarTemporales();
  void MosaicoHorizontal();
  void MosaicoVertical();
  void OrganizarIconos();

 public:
  void setVisible(bool visible) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* objeto, QEvent* event) override;

 private:
  void CrearMenus();
  void CrearBarraHerramientas();
  void CrearBarraEstado();
  void RestaurarPosicion();
  void ListarVentanas(QMenu* menu);
  QAction* Opcion(QMenu* menu, const QString& texto, const QString& nombre, const std::function<void()>& accion,
                  const QKeySequence& atajo = {});
  QAction* OpcionDialogo(QMenu* menu, const QString& texto, const QString& nombre, const QString& formulario,
                         bool reloj_de_arena = false);
  QAction* OpcionMensaje(QMenu* menu, const QString& texto, const QString& nombre);
  QWidget* CrearDialogo(const QString& formulario);
  // Sizes and places a child window in the workspace: its designed size, no
  // larger than the workspace, down to what its layout needs, its title bar
  // inside. A fixed-size one keeps that size until the workspace changes.
  void Encajar(QMdiSubWindow* marco);
  // The property of a child's form that keeps its designed size.
  static constexpr const char* kTamanoDisenado = "tamanoDisenado";

  QMdiArea* mdi_;
  QLabel* panelEstado_ = nullptr;
  QToolBar* tbToolBar_ = nullptr;
  int documentos_ = 0;
  // The window was closed maximised: it is maximised when first shown.
  bool maximizarAlMostrar_ = false;
  // A maximise asked of the window manager that it has not yet confirmed:
  // meanwhile it may report the window in no state at the screen's size,
  // which is no normal placement.
  bool maximizadoSinConfirmar_ = false;
  // The window's placement in its normal state (frame position, content
  // size), kept while it is maximised: what the settings keep.
  QRect colocacionNormal_;
  void RecordarColocacion();
  std::map<QString, QPointer<QWidget>> dialogos_;
  QList<QAction*> accionesVentanas_;
  // Set when the user chose to leave while a library call ran: the window
  // closes once the call and its report are over.
  QTimer* cerrarAlTerminar_ = nullptr;
};
