/*
 * Creates database files, opens and queries them, and carries query results into an on-screen grid
 * and onto paper. The pieces chain: AbrirBaseDatos yields the connection that Consultar needs,
 * LlenarRejilla consumes the resulting record set and takes its cell texts from TextoCampo, and
 * RepartirColumnas and ImprimirRejilla then work on the grid alone, without the database. Creation
 * reports failure through its return value, while opening, querying and printing throw
 * ComandoDetenido with a text for the user.
 */
#include "util_bd.h"

#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QTableWidget>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>

#include "comando.h"
#include "vb.h"
#include "jet/schemas.h"
#include "vfs/paths.h"

namespace UtilBD {

namespace {

// Moves the finished file to its name unless that name exists.
bool MoverSinReemplazar(const std::string& origen, const std::string& destino) {
  // The test for an existing name and the rename are one atomic step, so a file that appears after
  // the caller's own check makes the move fail instead of being overwritten.
  if (renameat2(AT_FDCWD, origen.c_str(), AT_FDCWD, destino.c_str(), RENAME_NOREPLACE) == 0) return true;
  // These two errors are taken to mean that the flag or the call is unsupported; others, such as
  // EEXIST, are a real refusal and must not reach the fallback.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: a hard link also refuses
  // an existing name.
  if (link(origen.c_str(), destino.c_str()) != 0) return false;
  // After link the file has both names, so dropping the old one completes the move. The result can
  // be ignored because the caller deletes the whole temporary folder.
  unlink(origen.c_str());
  return true;
}

}  // namespace

int16_t CrearBaseDatos(const QString& ruta, int32_t tipo) {
  if (ruta.isEmpty()) return 1;
  const std::string destino = vfs::resolve_for_create(ruta.toStdString());
  if (vfs::exists(destino)) return 1;
  std::string carpeta(vfs::directory_of(destino));
  // The work folder's path is built from the destination's folder because neither a rename nor a
  // hard link can cross file systems. mkdtemp replaces the X's in place, so two runs at once get
  // different folders.
  std::string plantilla = (carpeta.empty() ? std::string("./") : carpeta) + ".nueva-bd-XXXXXX";
  if (!mkdtemp(plantilla.data())) return 1;
  const std::filesystem::path temporal(plantilla);
  const std::string fichero = (temporal / "nueva.mdb").string();

  std::vector<jet::TableDef> tablas;
  if (tipo == kModelo) tablas = jet::model_database_tables();
  if (tipo == kMapas) tablas = jet::map_database_tables();
  std::string error;
  bool ok = jet::create_database(fichero, tablas, error);
  if (ok && tipo == kModelo) {
    jet::Connection conexion;
    ok = conexion.open_file(fichero) && jet::write_model_lookup_rows(conexion);
    // Closed whether or not the rows were written, and before the file is moved to its final name.
    conexion.close();
  }
  if (ok) ok = MoverSinReemplazar(fichero, destino);
  std::error_code ec;
  // Runs after success and failure alike, taking a half-built file with it; the error_code form
  // keeps a failed cleanup from throwing or changing the result.
  std::filesystem::remove_all(temporal, ec);
  return ok ? 0 : 1;
}

QString MotivoSinConexion(const QString& ruta, const jet::Connection& conexion) {
  if (ruta.isEmpty()) return "No se ha indicado ninguna base de datos";
  const std::string resuelta = vfs::resolve(ruta.toStdString());
  if (jet::is_jet_file(resuelta)) return QString::fromStdString(conexion.error());
  const QString prefijo = "No se puede abrir el fichero " + ruta;
  std::error_code ec;
  if (!std::filesystem::exists(resuelta, ec)) return prefijo + ": no existe";
  if (std::filesystem::is_directory(resuelta, ec)) return prefijo + ": es una carpeta";
  return prefijo + ": no es una base de datos válida o no se puede leer";
}

jet::Connection AbrirBaseDatos(const QString& ruta) {
  jet::Connection conexion;
  // An empty path never reaches open_file. Otherwise the reason is taken from the same connection
  // that failed, since it holds the error text.
  if (ruta.isEmpty() || !conexion.open_file(ruta.toStdString())) {
    throw ComandoDetenido("No se pudo conectar con la base de datos\n" + MotivoSinConexion(ruta, conexion));
  }
  return conexion;
}

jet::Recordset Consultar(jet::Connection& conexion, const QString& consulta,
                         const std::vector<jet::Value>& parametros) {
  jet::Recordset datos = conexion.query(consulta.toStdString(), parametros);
  if (!datos.is_open()) {
    throw ComandoDetenido("No se pudo ejecutar la consulta en la base de datos " +
                          QString::fromStdString(conexion.path()) + "\nConsulta=" + consulta +
                          "\nDetalle del motor de base de datos: " + QString::fromStdString(conexion.error()));
  }
  return datos;
}

QString TextoCampo(const jet::Field& campo) {
  const jet::Value& valor = campo.value;
  if (valor.is_null()) return {};
  switch (campo.type) {
    case jet::Type::Boolean: return valor.to_integer() != 0 ? "True" : "False";
    // A single widened to double shows its rounding noise: 0.1 would print as 0.100000001490116
    // with 15 digits, while 7 digits give 0.1 back.
    case jet::Type::Single: return QString::number(valor.to_real(), 'g', 7);
    case jet::Type::Double:
    case jet::Type::Currency:
    case jet::Type::Decimal: return QString::number(valor.to_real(), 'g', 15);
    default: break;
  }
  // A column of another declared type can still hold a real value; it gets the same 15 digits
  // instead of the form to_text gives.
  if (valor.kind() == jet::Value::Kind::Real) return QString::number(valor.to_real(), 'g', 15);
  return QString::fromStdString(valor.to_text());
}

void LlenarRejilla(jet::Recordset& datos, QTableWidget* rejilla) {
  rejilla->clear();
  rejilla->setRowCount(0);
  rejilla->setColumnCount(datos.field_count() + 1);
  QStringList titulos{QString()};
  for (const jet::Field& campo : datos.fields()) titulos << QString::fromStdString(campo.name);
  rejilla->setHorizontalHeaderLabels(titulos);
  // Reading starts at the record set's current position and leaves it at the end, so the same set
  // cannot fill a second grid without being moved back.
  for (; !datos.eof(); datos.move_next()) {
    const int fila = rejilla->rowCount();
    rejilla->insertRow(fila);
    for (int c = 0; c < datos.field_count(); ++c) {
      auto* celda = new QTableWidgetItem(TextoCampo(datos.field(c)));
      celda->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      rejilla->setItem(fila, c + 1, celda);
    }
  }
  const int marcador = Vb::TwipsAPixeles(150);
  QHeaderView* cabecera = rejilla->horizontalHeader();
  // Qt does not make a section narrower than the header's minimum, so the minimum is lowered
  // before the marker width is set. At 96 dpi the marker is 10 pixels.
  cabecera->setMinimumSectionSize(std::min(marcador, cabecera->minimumSectionSize()));
  rejilla->setColumnWidth(0, marcador);
  rejilla->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  rejilla->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  rejilla->setEnabled(true);
  rejilla->show();
  rejilla->setFocus();
}

void RepartirColumnas(QTableWidget* rejilla) {
  const int columnas = rejilla->columnCount() - 1;
  if (columnas < 1) return;
  // For example, 800 pixels at 96 dpi are 12000 twips; less 600 and split over 4 columns that is
  // 2850 twips, or 190 pixels each.
  const double ancho = std::nearbyint((Vb::PixelesATwips(rejilla->width()) - 600) / columnas);
  for (int c = 1; c <= columnas; ++c) rejilla->setColumnWidth(c, Vb::TwipsAPixeles(ancho));
}

void ImprimirRejilla(const QString& titulo, const QTableWidget* rejilla, QPrinter* impresora) {
  QPrinter predeterminada;
  QPrinter* destino = impresora ? impresora : &predeterminada;
  const int columnas = rejilla->columnCount();
  double total = 0;
  for (int c = 1; c < columnas; ++c) total += rejilla->columnWidth(c);
  // Column positions in millimetres.
  std::vector<double> x(static_cast<std::size_t>(std::max(columnas, 2)), 10.0);
  for (int c = 2; c < columnas; ++c) {
    // Grid widths are scaled to share 180 mm: columns of 100, 200 and 300 pixels start at 10, 40
    // and 100 mm. If the widths add up to 0, the columns all start at 10.
    const double paso = total > 0 ? std::nearbyint(180.0 * rejilla->columnWidth(c - 1) / total) : 0;
    x[c] = x[c - 1] + paso;
  }

  QPainter pintor;
  if (!pintor.begin(destino)) {
    throw ComandoDetenido("No se ha impreso nada: no hay impresora o no se pudo abrir" +
                          (destino->printerName().isEmpty() ? QString() : " (" + destino->printerName() + ")"));
  }
  const double puntos_por_mm = destino->resolution() / 25.4;
  auto escribir = [&](double x_mm, double y_mm, const QString& texto) {
    // Only the top left corner places the text; the box is huge so that its other edges never
    // matter.
    const QRectF caja(x_mm * puntos_por_mm, y_mm * puntos_por_mm, 1e6, 1e6);
    pintor.drawText(caja, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, texto);
  };
  QFont letra("Arial");
  letra.setPointSizeF(10);
  letra.setBold(true);
  pintor.setFont(letra);
  escribir(10, 10, titulo);
  for (int c = 1; c < columnas; ++c) {
    const QTableWidgetItem* cabecera = rejilla->horizontalHeaderItem(c);
    escribir(x[c], 20, cabecera ? cabecera->text() : QString());
  }
  letra.setBold(false);
  pintor.setFont(letra);
  double y = 25;
  for (int r = 0; r < rejilla->rowCount(); ++r) {
    // Tested before a row is drawn, so no blank page follows the last one. The first page holds 50
    // rows (25 to 270), later ones 53 (10 to 270), without repeated titles.
    if (y > 270) {
      destino->newPage();
      y = 10;
    }
    for (int c = 1; c < columnas; ++c) {
      const QTableWidgetItem* celda = rejilla->item(r, c);
      escribir(x[c], y, celda ? celda->text() : QString());
    }
    y += 5;
  }
  pintor.end();
}

}  // namespace UtilBD
