#include "frm_tabla.h"

#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "dialogos.h"
#include "util_bd.h"
#include "vb.h"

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
  connect(DataGrid1_->horizontalHeader(), &QHeaderView::sectionClicked, this, &FrmTabla::Ordenar);
  connect(DataGrid1_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { MostrarPosicion(); });
  // The position box above the grid; the grid at left 240 and top 600 twips,
  // 500 twips narrower and 1200 twips lower than the window.
  Adodc1_->setFixedHeight(Vb::TwipsAPixeles(360));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(Vb::TwipsAPixeles(240), Vb::TwipsAPixeles(120), Vb::TwipsAPixeles(260),
                             Vb::TwipsAPixeles(600));
  layout->setSpacing(Vb::TwipsAPixeles(120));
  layout->addWidget(Adodc1_);
  layout->addWidget(DataGrid1_, 1);
  resize(Vb::TwipsAPixeles(8000), Vb::TwipsAPixeles(5000));
}

bool FrmTabla::Datos(const QString& BaseDatos, const QString& consulta) {
  setWindowTitle(BaseDatos + " " + consulta);
  baseDatos_ = BaseDatos;
  consulta_ = consulta;
  if (!Cargar(consulta)) {
    Dialogos::Mensaje(consulta, Dialogos::Icono::Critico, "Error");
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
  if (!cabecera || cambio_) return;
  Cargar(consulta_ + " ORDER BY " + QString::fromStdString(jet::quote_identifier(cabecera->text().toStdString())));
}

bool FrmTabla::Cargar(const QString& consulta) {
  jet::Connection conexion;
  if (!conexion.open_file(baseDatos_.toStdString())) return false;
  jet::Recordset datos = conexion.query(consulta.toStdString());
  if (!datos.is_open()) return false;
  QStringList titulos;
  for (const jet::Field& campo : datos.fields()) titulos << QString::fromStdString(campo.name);
  QList<QList<QStandardItem*>> filas;
  for (; !datos.eof(); datos.move_next()) {
    QList<QStandardItem*> fila;
    for (const jet::Field& campo : datos.fields()) fila << new QStandardItem(UtilBD::TextoCampo(campo));
    filas << fila;
  }
  // A statement without columns (UPDATE, INSERT, DELETE) shows how many rows it changed.
  cambio_ = titulos.isEmpty() && datos.error().empty();
  if (cambio_) {
    titulos << "Filas cambiadas";
    filas << QList<QStandardItem*>{new QStandardItem(QString::number(conexion.changes()))};
  }
  if (!datos.error().empty()) {
    for (auto& fila : filas) qDeleteAll(fila);
    return false;
  }
  modelo_->clear();
  modelo_->setColumnCount(static_cast<int>(titulos.size()));
  modelo_->setHorizontalHeaderLabels(titulos);
  for (auto& fila : filas) modelo_->appendRow(fila);
  consultaActual_ = consulta;
  DataGrid1_->setEnabled(true);
  DataGrid1_->setVisible(true);
  if (modelo_->rowCount() > 0) DataGrid1_->setCurrentIndex(modelo_->index(0, 0));
  MostrarPosicion();
  return true;
}

QString FrmTabla::Posicion() const {
  const int filas = modelo_->rowCount();
  const int actual = filas > 0 ? DataGrid1_->currentIndex().row() + 1 : 0;
  return QString("%1/%2").arg(actual).arg(filas);
}

void FrmTabla::MostrarPosicion() { Adodc1_->setText(Posicion()); }
