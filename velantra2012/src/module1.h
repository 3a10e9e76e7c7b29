// Program-wide state and the shared routines that every window uses:
// start-up, the temporary-file register, the status-bar text and small text
// helpers.
#pragma once
#include <QPointer>
#include <QString>
#include <QStringList>

class FrmMain;
class QWidget;
class FrmBaseDeDatos;

namespace vexo {
struct LoadEnd;
}

namespace Module1 {

inline constexpr const char* kTituloAplicacion = "Velantra2012";
inline constexpr const char* kPrefijoConexion = "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=";

// State kept for the whole run.
inline QString RutaBasura;         // the temporary-file register "Basura.bat"
inline QString CadenaConexion;     // connection-string prefix; a database path follows it
inline QString RutaBDMapas;        // map database in use; empty when none
inline QString FicheroVexoActivo;  // active drawing file; empty when none
inline QString RutaUstation;       // CAD program started by the DGN V7 translation
inline QPointer<FrmMain> FormPrincipal;             // the main window
inline QPointer<FrmBaseDeDatos> NavegadorMapas;     // the browser showing the map database

// Start-up: sets the state above from the settings, creates and shows the
// main window and, when a map database is stored, its browser. The caller
// owns the window and runs the event loop.
FrmMain* Main();

// Installs Qt's own Spanish translations (standard dialogs and buttons) from
// Qt's translation folder, once. False when they are not there.
bool CargarTraduccionesQt();

// The per-user data folder (created when missing); it holds the register.
QString CarpetaDatosUsuario();

// Appends the line  del "path"  (CR LF) to the register. Never reports.
void RegistrarFicheroTemporal(const QString& ruta);
// The files the register lists that exist, each once, in register order.
QStringList FicherosTemporales();
// Deletes every file the register lists, then the register; each failure
// is ignored. Nothing happens when there is no register. The number of
// files deleted.
int BorrarFicherosTemporales();

// The folder part of a path, its last separator ('\' or '/') included;
// empty when the path holds none.
QString DirectorioDeFichero(const QString& ruta);
// Shows the text in the first panel of the main window's status bar at once.
void MostrarEstado(const QString& texto);
// Removes leading and trailing NUL and blank characters.
void QuitarBlancos(QString& texto);
QString QuitarBlancos(const QString& texto);
// Every comma becomes a full stop.
void ComaAPunto(QString& texto);
// Splits a line into fields at commas, blanks, double quotes and tabs; runs
// of separators give no empty fields. Any number of fields.
QStringList SepararCampos(const QString& linea);

// The stop of a command that needs the active drawing file when none is set:
// throws ComandoDetenido("No hay fichero VEXO activo").
void ExigirFicheroVexoActivo();

// The buttons of a form's frame: title bar, system menu, minimise, maximise
// and close, less those given. The form chooses them itself, so that the
// window system (and its child-window frame, see FrmMain::AnadirHija) shows
// no other.
void BotonesDelMarco(QWidget* forma, Qt::WindowFlags sin);

// What keeps a drawing file from being checked, in words: "no existe",
// "está vacío" or "está dañado: ..." (where its records stop being
// readable); empty for a sound drawing file. The controls put it in their
// reports beside the map's name, and check nothing more on that map.
QString ProblemaDelDibujo(const QString& ruta);
// A damaged drawing in words: "está dañado: sus registros se leen hasta el
// byte X de N", X where its whole records stop (the start of a record cut
// short, not the file's end it was read to); empty when the reading ended
// clean.
QString DanoDelDibujo(const vexo::LoadEnd& fin);

}  // namespace Module1
