/*
 * Reads a whole query result into an item model and shows it in a grid, sorts it by running the
 * query again, and writes ticks on the map table back to the database. Datos remembers the
 * database and the query, and Cargar does the reading for the first display and for every later
 * sort. Each load and each write opens its own connection, so none is held between them. The flag
 * rellenando_ tells the window's own changes to the model from the user's ticks, which go on to
 * CambiarEstado.
 */
#include "frm_tabla.h"

#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "comando.h"
#include "dialogos.h"
#include "frm_main.h"
#include "module1.h"
#include "util_bd.h"
#include "vb.h"

namespace {
// The map table, its yes/no column that says which maps take part in the
// runs, and where the grid keeps each row's key.
constexpr const char* kTablaMapas = "Mapas";
constexpr const char* kEstado = "Estado";
constexpr const char* kClave = "_fila";
// The key travels with the Estado item itself, so a ticked box leads straight to its database row
// whatever the sort order.
constexpr int kRolClave = Qt::UserRole + 1;
}  // namespace

FrmTabla::FrmTabla(QWidget* parent)
    : QWidget(parent),
      Adodc1_(new QLabel(this)),
      DataGrid1_(new QTableView(this)),
      modelo_(new QStandardItemModel(this)) {
  setObjectName("frmTabla");
  Adodc1_->setObjectName("Adodc1");
  Adodc1_->setFrameShape(QFrame::Panel);
  DataGrid1_->setObjectName("DataGrid1");
  DataGrid1_->setModel(modelo_);
  DataGrid1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DataGrid1_->setEnabled(false);
  // Long paths keep their ends, the file name included; the whole text is
  // the cell's tooltip.
  DataGrid1_->setTextElideMode(Qt::ElideMiddle);
  connect(DataGrid1_->horizontalHeader(), &QHeaderView::sectionClicked, this, &FrmTabla::Ordenar);
  // setModel creates the selection model, so this connection has to come after it.
  connect(DataGrid1_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { MostrarPosicion(); });
  connect(modelo_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* casilla) {
    // itemChanged also fires when the code sets a text or a check state, hence the flag. Only
    // Estado boxes are checkable, so other cells never get here.
    if (!rellenando_ && casilla->isCheckable()) EjecutarComando([this, casilla] { CambiarEstado(casilla); });
  });
  // The position box above the grid; the grid at left 240 and top 600 twips,
  // 500 twips narrower and 1200 twips lower than the window.
  Adodc1_->setFixedHeight(Vb::TwipsAPixeles(360));
  auto* layout = new QVBoxLayout(this);
  // Top margin 120, box 360 and spacing 120 put the grid at 600; 240 + 260 at the sides make it
  // 500 narrower, and 600 + 600 make it 1200 lower.
  layout->setContentsMargins(Vb::TwipsAPixeles(240), Vb::TwipsAPixeles(120), Vb::TwipsAPixeles(260),
                             Vb::TwipsAPixeles(600));
  layout->setSpacing(Vb::TwipsAPixeles(120));
  layout->addWidget(Adodc1_);
  layout->addWidget(DataGrid1_, 1);
  resize(Vb::TwipsAPixeles(8000), Vb::TwipsAPixeles(5000));
}

bool FrmTabla::Datos(const QString& BaseDatos, const QString& consulta, const QString& tabla) {
  setWindowTitle(BaseDatos + " " + consulta);
  baseDatos_ = BaseDatos;
  consulta_ = consulta;
  // Has to be set before Cargar, which for this table runs its own SELECT with the key column
  // instead of the given text.
  mapas_ = tabla.compare(kTablaMapas, Qt::CaseInsensitive) == 0;
  if (!Cargar({})) {
    Dialogos::Mensaje(consulta, Dialogos::Icono::Critico, "Error");
    // Inside the workspace the frame is what has to close; without one the widget is itself the
    // window.
    if (auto* marco = qobject_cast<QMdiSubWindow*>(parentWidget())) {
      marco->close();
    } else {
      close();
    }
    return false;
  }
  return true;
}

void FrmTabla::Ordenar(int columna) {
  const QStandardItem* cabecera = modelo_->horizontalHeaderItem(columna);
  // After a statement that changed rows, sorting would run that statement a second time.
  if (!cabecera || cambio_) return;
  // The clause is added to the query as first given, so a second sort replaces the first instead
  // of piling up.
  Cargar(" ORDER BY " + QString::fromStdString(jet::quote_identifier(cabecera->text().toStdString())));
}

bool FrmTabla::Cargar(const QString& orden) {
  jet::Connection conexion;
  if (!conexion.open_file(baseDatos_.toStdString())) return false;
  // The maps are read with the key of each row, which the grid keeps out of sight.
  const QString consulta =
      (mapas_ ? "SELECT rowid AS " + QString(kClave) + ", * FROM " + kTablaMapas : consulta_) + orden;
  jet::Recordset datos = conexion.query(consulta.toStdString());
  if (!datos.is_open()) return false;
  // In the map table field 0 is the key. With fields _fila, Ruta, Estado the headings are Ruta and
  // Estado, so Estado is heading 1 but field 2.
  const int primera = mapas_ ? 1 : 0;
  QStringList titulos;
  for (size_t c = primera; c < datos.fields().size(); ++c) titulos << QString::fromStdString(datos.fields()[c].name);
  qsizetype estado = -1;
  for (qsizetype c = 0; mapas_ && c < titulos.size(); ++c) {
    if (titulos[c].compare(kEstado, Qt::CaseInsensitive) == 0) estado = c;
  }
  // Rows are collected outside the model, so a failure part way leaves the old grid untouched.
  QList<QList<QStandardItem*>> filas;
  for (; !datos.eof(); datos.move_next()) {
    QList<QStandardItem*> fila;
    for (size_t c = primera; c < datos.fields().size(); ++c) {
      auto* casilla = new QStandardItem(UtilBD::TextoCampo(datos.fields()[c]));
      casilla->setToolTip(casilla->text());
      casilla->setFlags(casilla->flags() & ~Qt::ItemIsEditable);
      fila << casilla;
    }
    if (estado >= 0) {
      QStandardItem* casilla = fila[estado];
      casilla->setData(QVariant::fromValue(datos.fields()[0].value.to_integer()), kRolClave);
      casilla->setFlags(casilla->flags() | Qt::ItemIsUserCheckable);
      casilla->setCheckState(casilla->text() == "True" ? Qt::Checked : Qt::Unchecked);
    }
    filas << fila;
  }
  // A statement without columns (UPDATE, INSERT, DELETE) shows how many rows it changed.
  cambio_ = titulos.isEmpty() && datos.error().empty();
  if (cambio_) {
    titulos << "Filas cambiadas";
    filas << QList<QStandardItem*>{new QStandardItem(QString::number(conexion.changes()))};
  }
  if (!datos.error().empty()) {
    // The model does not own these items yet, so they must be freed here.
    for (auto& fila : filas) qDeleteAll(fila);
    return false;
  }
  rellenando_ = true;
  modelo_->clear();
  // clear() also removed the columns and headings, and deleted the old items: no item pointer may
  // be kept across a load.
  modelo_->setColumnCount(static_cast<int>(titulos.size()));
  modelo_->setHorizontalHeaderLabels(titulos);
  for (auto& fila : filas) modelo_->appendRow(fila);
  rellenando_ = false;
  consultaActual_ = consulta_ + orden;
  // The count of changed rows under its whole heading.
  if (cambio_) DataGrid1_->resizeColumnToContents(0);
  DataGrid1_->setEnabled(true);
  DataGrid1_->setVisible(true);
  if (modelo_->rowCount() > 0) DataGrid1_->setCurrentIndex(modelo_->index(0, 0));
  // An empty result sets no current cell, so the position is refreshed here and not left to the
  // signal.
  MostrarPosicion();
  return true;
}

void FrmTabla::CambiarEstado(QStandardItem* casilla) {
  const bool activo = casilla->checkState() == Qt::Checked;
  const QString texto = activo ? "True" : "False";
  // The text holds the last value known to be stored. With "False" shown, a tick gives "True": the
  // box goes back to clear, the UPDATE runs, and only then do box and text change together.
  if (casilla->text() == texto) return;
  // Until it is written, the box shows what the database holds.
  rellenando_ = true;
  casilla->setCheckState(activo ? Qt::Unchecked : Qt::Checked);
  rellenando_ = false;
  jet::Connection conexion = UtilBD::AbrirBaseDatos(baseDatos_);
  const bool escrito =
      conexion.execute(std::string("UPDATE ") + kTablaMapas + " SET " + kEstado + " = ?1 WHERE rowid = ?2",
                       {jet::Value::yes_no(activo), jet::Value(casilla->data(kRolClave).toLongLong())});
  // No changed row means that the map has left the table since the grid was loaded.
  if (!escrito || conexion.changes() != 1) {
    throw ComandoDetenido("No se pudo cambiar el estado del mapa en " + baseDatos_ + "\n" +
                          (escrito ? QString("El mapa ya no está en la tabla Mapas")
                                   : QString::fromStdString(conexion.error())));
  }
  rellenando_ = true;
  casilla->setCheckState(activo ? Qt::Checked : Qt::Unchecked);
  casilla->setText(texto);
  rellenando_ = false;
  // The map chooser lists the maps as they are now.
  if (Module1::FormPrincipal) Module1::FormPrincipal->RecargarSelectorDeMapas();
}

QString FrmTabla::Posicion() const {
  const int filas = modelo_->rowCount();
  // Without a current cell row() is -1, which gives 0. The third of 12 rows reads "3/12", an empty
  // grid "0/0".
  const int actual = filas > 0 ? DataGrid1_->currentIndex().row() + 1 : 0;
  return QString("%1/%2").arg(actual).arg(filas);
}

void FrmTabla::MostrarPosicion() { Adodc1_->setText(Posicion()); }
