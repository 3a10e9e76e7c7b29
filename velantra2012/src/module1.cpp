/*
 * Sets up the program's shared state at start-up and provides helpers for temporary files, text,
 * window frames and drawing checks. Main fills the globals that the other routines read, so the
 * register routines need it to have set RutaBasura first. Temporary files pass through a text
 * register: one routine appends a line per file, and listing and deleting both parse those lines
 * back through RutasRegistradas. A drawing is checked by scanning its record headers and turning
 * the point where the scan ended into a Spanish phrase, with an empty result meaning no damage.
 */
#include "module1.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <QStandardPaths>
#include <QStatusBar>

#include "ajustes.h"
#include "comando.h"
#include "frm_base_de_datos.h"
#include "frm_main.h"
#include "vexo/codec.h"
#include "vfs/line_reader.h"
#include "vfs/paths.h"
#include "vfs/text_writer.h"

namespace Module1 {

// The order matters: the translations are installed before any widget exists, and RutaBDMapas is
// read before the browser that shows that database is asked for. FormPrincipal only observes the
// window; the returned pointer is the owning one.
FrmMain* Main() {
  CargarTraduccionesQt();
  RutaBasura = CarpetaDatosUsuario() + "/Basura.bat";
  CadenaConexion = kPrefijoConexion;
  auto* ventana = new FrmMain;
  FormPrincipal = ventana;
  ventana->show();
  RutaBDMapas = Ajustes::Leer(Ajustes::kSettings, "BDMapas");
  if (!RutaBDMapas.isEmpty()) ventana->MostrarNavegadorMapas();
  FicheroVexoActivo = Ajustes::Leer(Ajustes::kSettings, "FicheroVexo");
  RutaUstation = Ajustes::Leer(Ajustes::kSettings, "USTATION", "USTATION");
  ventana->setWindowTitle("VEXO=" + FicheroVexoActivo);
  return ventana;
}

bool CargarTraduccionesQt() {
  // The QPointer turns null if the application object destroys the translator, so a later call
  // would load it again rather than trust a dead pointer.
  static QPointer<QTranslator> instalado;
  if (instalado) return true;
  auto traductor = std::make_unique<QTranslator>(QCoreApplication::instance());
  const QString carpeta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // Qt tries the most specific name first, so qtbase_es_ES is looked for before qtbase_es. On
  // failure the unique_ptr deletes the translator, which also detaches it from the application.
  if (!traductor->load(QLocale(QLocale::Spanish, QLocale::Spain), "qtbase", "_", carpeta)) {
    qWarning("No se encuentran las traducciones de Qt al español (qtbase_es.qm) en %s", qPrintable(carpeta));
    return false;
  }
  QCoreApplication::installTranslator(traductor.get());
  // Ownership passes to the application, the translator's parent, only once the installation is
  // done.
  instalado = traductor.release();
  return true;
}

QString CarpetaDatosUsuario() {
  const QString carpeta = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  QDir().mkpath(carpeta);
  return carpeta;
}

void RegistrarFicheroTemporal(const QString& ruta) {
  vfs::CrlfWriter registro;
  if (!registro.open(RutaBasura.toStdString(), vfs::CrlfWriter::Mode::Append)) return;
  registro.write_line("del \"" + ruta.toStdString() + "\"");
  registro.close();
}

namespace {
// The path of a register line  del "path" ; empty for any other line.
QString RutaDeLineaRegistro(const QString& linea) {
  QString resto = linea.trimmed();
  if (!resto.startsWith("del ", Qt::CaseInsensitive)) return {};
  // For del "C:\a b.tmp" this drops the four characters of the command and the next line drops the
  // quotes, leaving C:\a b.tmp. A path without quotes is kept as it is.
  resto = resto.mid(4).trimmed();
  if (resto.size() >= 2 && resto.startsWith('"') && resto.endsWith('"')) resto = resto.mid(1, resto.size() - 2);
  return resto;
}
}  // namespace

// The paths of the register's lines, in order, as they stand there.
QStringList RutasRegistradas() {
  QStringList rutas;
  vfs::LineReader lector;
  if (RutaBasura.isEmpty() || !lector.open(RutaBasura.toStdString())) return rutas;
  std::string linea;
  while (lector.next(linea)) {
    const QString ruta = RutaDeLineaRegistro(QString::fromStdString(linea));
    if (!ruta.isEmpty()) rutas << ruta;
  }
  return rutas;
}

QStringList FicherosTemporales() {
  QStringList ficheros;
  for (const QString& ruta : RutasRegistradas()) {
    // Names differing only in case count as one file, and the first spelling registered is the one
    // returned.
    if (!ficheros.contains(ruta, Qt::CaseInsensitive) && vfs::exists(ruta.toStdString())) ficheros << ruta;
  }
  return ficheros;
}

int BorrarFicherosTemporales() {
  const std::string registro = RutaBasura.toStdString();
  if (RutaBasura.isEmpty() || !vfs::exists(registro)) return 0;
  int borrados = 0;
  // The whole register is read into a list before anything is deleted. A path registered twice
  // counts once, because it no longer exists the second time.
  for (const QString& ruta : RutasRegistradas()) {
    if (vfs::exists(ruta.toStdString()) && vfs::remove_file(ruta.toStdString())) ++borrados;
  }
  // The register goes even if some files could not be deleted, so those are no longer listed
  // afterwards.
  vfs::remove_file(registro);
  return borrados;
}

QString DirectorioDeFichero(const QString& ruta) {
  for (qsizetype i = ruta.size() - 1; i >= 0; --i) {
    if (ruta[i] == '\\' || ruta[i] == '/') return ruta.left(i + 1);
  }
  return {};
}

void MostrarEstado(const QString& texto) {
  if (FormPrincipal) FormPrincipal->PonerTextoEstado(texto);
}

void QuitarBlancos(QString& texto) {
  // Tabs and line ends are not blanks here and stay in the text.
  auto blanco = [](QChar c) { return c.unicode() == 0 || c.unicode() == 32; };
  qsizetype inicio = 0;
  // fin is exclusive; for a text of blanks alone inicio reaches it, and the result is empty.
  qsizetype fin = texto.size();
  while (inicio < fin && blanco(texto[inicio])) ++inicio;
  while (fin > inicio && blanco(texto[fin - 1])) --fin;
  texto = texto.mid(inicio, fin - inicio);
}

QString QuitarBlancos(const QString& texto) {
  QString copia = texto;
  QuitarBlancos(copia);
  return copia;
}

void ComaAPunto(QString& texto) { texto.replace(',', '.'); }

QStringList SepararCampos(const QString& linea) {
  QStringList campos;
  QString campo;
  for (QChar c : linea) {
    // Quotes separate but do not group: 12,"A B" gives the three fields 12, A and B.
    if (c == ',' || c == ' ' || c == '"' || c == '\t') {
      if (!campo.isEmpty()) campos << campo;
      campo.clear();
    } else {
      campo += c;
    }
  }
  if (!campo.isEmpty()) campos << campo;
  return campos;
}

void ExigirFicheroVexoActivo() {
  if (FicheroVexoActivo.isEmpty()) throw ComandoDetenido("No hay fichero VEXO activo");
}

void BotonesDelMarco(QWidget* forma, Qt::WindowFlags sin) {
  const Qt::WindowFlags botones = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                  Qt::WindowCloseButtonHint;
  // Only the window type survives from the old flags; other hints are dropped. Changing the flags
  // hides a visible window, so the form must be shown afterwards.
  forma->setWindowFlags((forma->windowFlags() & Qt::WindowType_Mask) | Qt::CustomizeWindowHint | (botones & ~sin));
}

QString ProblemaDelDibujo(const QString& ruta) {
  // A folder, FIFO or device under the name is no drawing file (and is not
  // waited on).
  const int fd = vfs::open_regular(ruta.toStdString());
  if (fd < 0) return "no existe o no se puede leer";
  struct stat st;
  // If fstat fails the file is not taken as empty and goes on to the scan.
  const bool vacio = ::fstat(fd, &st) == 0 && st.st_size == 0;
  vexo::LoadEnd fin;
  // Headers only: enough to find where the records stop.
  if (!vacio) fin = vexo::scan_file(fd, [](std::span<const unsigned char> ventana, std::size_t) {
    return vexo::measure_record(ventana, 0);
  });
  ::close(fd);
  if (vacio) return "está vacío";
  return DanoDelDibujo(fin);
}

QString DanoDelDibujo(const vexo::LoadEnd& fin) {
  if (!fin.damaged()) return {};
  // A record cut inside its points or links is read zero-filled to the
  // file's end: the whole records stop where it starts.
  const std::size_t byte = fin.cut != vexo::CutIn::kNone ? fin.cut_offset : fin.offset;
  // With cut_offset 4096 and size 5000 the text names byte 4096 of 5000, whatever offset holds.
  return QString("está dañado: sus registros se leen hasta el byte %1 de %2").arg(byte).arg(fin.size);
}

}  // namespace Module1
