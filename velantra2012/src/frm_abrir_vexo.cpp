/*
 * Lists the rows of MAPAS in a grid and turns a double click on one into the program's active
 * drawing. Cargar fills the grid, then MostrarRutasReubicadas swaps each stored path for its
 * re-rooted form and RepartirColumnas shares out the widths; both look up columns by heading, so
 * the grid must be filled first. Activar goes back to the stored path, and its result goes to
 * Module1::FicheroVexoActivo, the settings and the main window's title.
 */
#include "frm_abrir_vexo.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "ajustes.h"
#include "comando.h"
#include "dialogos.h"
#include "frm_main.h"
#include "modulo_de_mapas.h"
#include "module1.h"
#include "util_bd.h"
#include "vb.h"
#include "vfs/paths.h"

FrmAbrirVexo::FrmAbrirVexo(QWidget* parent) : QWidget(parent), MSFlexGrid1_(new QTableWidget(this)) {
  setObjectName("frmAbrirVexo");
  MSFlexGrid1_->setObjectName("MSFlexGrid1");
  MSFlexGrid1_->setToolTip("Hacer dblclick sobre el fichero que se quiere activar");
  MSFlexGrid1_->setSelectionBehavior(QAbstractItemView::SelectRows);
  MSFlexGrid1_->setSelectionMode(QAbstractItemView::SingleSelection);
  MSFlexGrid1_->verticalHeader()->hide();
  connect(MSFlexGrid1_, &QTableWidget::cellDoubleClicked, this,
          [this](int fila, int) { EjecutarComando([this, fila] { Activar(fila); }); });
  // The headings are not a grid row, so they pass -1, which Activar answers with the same message
  // as a row that is not TRUE.
  connect(MSFlexGrid1_->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
          [this](int) { EjecutarComando([this] { Activar(-1); }); });
  // The grid fills the window with a margin of 100 twips.
  auto* layout = new QVBoxLayout(this);
  const int margen = Vb::TwipsAPixeles(100);
  layout->setContentsMargins(margen, margen, margen, margen);
  layout->addWidget(MSFlexGrid1_);
  resize(Vb::TwipsAPixeles(9000), Vb::TwipsAPixeles(4000));
  // Run as a command so that a database that cannot be read still leaves a built window, with an
  // empty grid.
  EjecutarComando([this] { Cargar(); });
}

void FrmAbrirVexo::Cargar() {
  setWindowTitle("Abrir fichero VEXO de: " + Module1::RutaBDMapas);
  // Emptied before the database is opened: if a later step stops the command, no rows of the
  // former database stay under the new title.
  MSFlexGrid1_->setRowCount(0);
  jet::Connection conexion = UtilBD::AbrirBaseDatos(Module1::RutaBDMapas);
  jet::Recordset datos = UtilBD::Consultar(conexion, "SELECT * FROM MAPAS order by FicheroVexo");
  UtilBD::LlenarRejilla(datos, MSFlexGrid1_);
  MostrarRutasReubicadas();
  RepartirColumnas();
}

void FrmAbrirVexo::MostrarRutasReubicadas() {
  const int fichero = Columna("FicheroVexo");
  if (fichero < 0) return;
  // A job without its settings row cannot be re-rooted: its rows show the
  // paths as kept (picking one then says why it cannot be opened).
  ModuloDeMapas::Prefijos prefijos;
  try {
    prefijos = ModuloDeMapas::LeerPrefijos();
  } catch (const ComandoDetenido&) {
    // The cells then have no kRutaGuardada value, and Activar falls back on their text.
    return;
  }
  for (int fila = 0; fila < MSFlexGrid1_->rowCount(); ++fila) {
    QTableWidgetItem* celda = MSFlexGrid1_->item(fila, fichero);
    if (!celda) continue;
    // Kept before the text is overwritten, so that Activar re-roots the stored path and not one
    // already re-rooted.
    celda->setData(kRutaGuardada, celda->text());
    celda->setText(ModuloDeMapas::ReubicarRuta(celda->text(), prefijos.antiguo, prefijos.nuevo));
  }
}

int FrmAbrirVexo::Columna(const QString& nombre) const {
  // Column 0 is never searched, so a hit is 1 or more; the tests for > 0 in Activar rely on this.
  for (int c = 1; c < MSFlexGrid1_->columnCount(); ++c) {
    const QTableWidgetItem* titulo = MSFlexGrid1_->horizontalHeaderItem(c);
    if (titulo && titulo->text().compare(nombre, Qt::CaseInsensitive) == 0) return c;
  }
  return -1;
}

void FrmAbrirVexo::RepartirColumnas() {
  UtilBD::RepartirColumnas(MSFlexGrid1_);
  const int estado = Columna("Estado");
  const int fichero = Columna("FicheroVexo");
  if (estado < 0 || fichero < 0) return;
  // Estado needs little room, no less than its heading and its values show
  // whole in; FicheroVexo gets what it gives up.
  const int estrecha = std::max({Vb::TwipsAPixeles(500), MSFlexGrid1_->horizontalHeader()->sectionSizeHint(estado),
                                 static_cast<QAbstractItemView*>(MSFlexGrid1_)->sizeHintForColumn(estado)});
  // With Estado at 120 pixels and 50 needed, 70 pass to FicheroVexo. With Estado at 40 the result
  // is -10 and FicheroVexo gives up 10, so the sum of both stays the same.
  const int perdido = MSFlexGrid1_->columnWidth(estado) - estrecha;
  MSFlexGrid1_->setColumnWidth(estado, estrecha);
  MSFlexGrid1_->setColumnWidth(fichero, MSFlexGrid1_->columnWidth(fichero) + perdido);
}

void FrmAbrirVexo::Activar(int fila) {
  const int columnaEstado = Columna("Estado");
  // The title row, a missing column and an empty cell all end as a null pointer, refused below
  // like a false Estado.
  const QTableWidgetItem* estado = fila >= 0 && columnaEstado > 0 ? MSFlexGrid1_->item(fila, columnaEstado) : nullptr;
  if (!estado || estado->text().toUpper() != "TRUE") {
    Dialogos::Mensaje("Fila no valida, el estado es False. Cambia el estado en la BD de Mapas");
    return;
  }
  const int columnaFichero = Columna("FicheroVexo");
  const QTableWidgetItem* fichero = columnaFichero > 0 ? MSFlexGrid1_->item(fila, columnaFichero) : nullptr;
  QString guardada;
  if (fichero) guardada = fichero->data(kRutaGuardada).isValid() ? fichero->data(kRutaGuardada).toString() : fichero->text();
  Module1::FicheroVexoActivo = ModuloDeMapas::ReubicarRuta(guardada);
  if (!vfs::exists(Module1::FicheroVexoActivo.toStdString())) {
    Dialogos::Mensaje("NO EXISTE el fichero <" + Module1::FicheroVexoActivo + ">", Dialogos::Icono::Critico,
                      "ERROR FATAL");
    // The drawing active before is not brought back: the empty path is also saved and shown in the
    // title.
    Module1::FicheroVexoActivo.clear();
  }
  Ajustes::Guardar(Ajustes::kSettings, "FicheroVexo", Module1::FicheroVexoActivo);
  if (Module1::FormPrincipal) Module1::FormPrincipal->setWindowTitle("Velantra - " + Module1::FicheroVexoActivo);
}

void FrmAbrirVexo::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  RepartirColumnas();
}
