/*
 * Shows the user tables of one database file and opens table windows on it. CargaBaseDatos must
 * run first, as it sets sBaseDatos_, the path that AbrirTabla and Consulta hand on through
 * AbrirVentanaTabla. Its own connection serves only to read the table list; a table window is
 * given the path and the SQL text, not that connection.
 */
#include "frm_base_de_datos.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "comando.h"
#include "dialogos.h"
#include "frm_main.h"
#include "frm_tabla.h"
#include "module1.h"
#include "util_bd.h"
#include "vb.h"

FrmBaseDeDatos::FrmBaseDeDatos(QWidget* parent)
    : QWidget(parent), lblBD_(new QLabel(this)), List1_(new QListWidget(this)), txtConsulta_(new QPlainTextEdit(this)) {
  setObjectName("frmBaseDeDatos");
  lblBD_->setObjectName("lblBD");
  List1_->setObjectName("List1");
  txtConsulta_->setObjectName("txtConsulta");
  auto* cmdAbrirTabla = new QPushButton("Abrir tabla", this);
  cmdAbrirTabla->setObjectName("cmdAbrirTabla");
  auto* cmdConsulta = new QPushButton("SQL", this);
  cmdConsulta->setObjectName("cmdConsulta");

  auto* layout = new QGridLayout(this);
  layout->addWidget(lblBD_, 0, 0, 1, 2);
  layout->addWidget(List1_, 1, 0);
  layout->addWidget(cmdAbrirTabla, 1, 1, Qt::AlignTop);
  layout->addWidget(txtConsulta_, 2, 0);
  layout->addWidget(cmdConsulta, 2, 1, Qt::AlignTop);

  connect(cmdAbrirTabla, &QPushButton::clicked, this, [this] { EjecutarComando([this] { AbrirTabla(); }); });
  // The clicked item is not passed on: a double click also makes it the current one, which
  // AbrirTabla reads.
  connect(List1_, &QListWidget::itemDoubleClicked, this, [this] { EjecutarComando([this] { AbrirTabla(); }); });
  connect(cmdConsulta, &QPushButton::clicked, this, [this] { EjecutarComando([this] { Consulta(); }); });
  // The window keeps its size: 5000 x 3500 twips.
  setFixedSize(Vb::TwipsAPixeles(5000), Vb::TwipsAPixeles(3500));
}

void FrmBaseDeDatos::CargaBaseDatos(const QString& titulo, const QString& nombreBaseDatos) {
  setWindowTitle(titulo + nombreBaseDatos);
  lblBD_->setText(nombreBaseDatos);
  // Set before the file is opened, so after a failed load Consulta works on the new path, the one
  // the label shows, and not on the former database.
  sBaseDatos_ = nombreBaseDatos;
  // The tables of the database shown before go at once, so that none of
  // them is opened on this path when it fails to load.
  List1_->clear();
  jet::Connection conexion;
  if (nombreBaseDatos.isEmpty() || !conexion.open_file(nombreBaseDatos.toStdString())) {
    Dialogos::Mensaje("No se pudo conectar con la base de datos\n" +
                      UtilBD::MotivoSinConexion(nombreBaseDatos, conexion));
    return;
  }
  std::vector<jet::TableInfo> tablas;
  if (!conexion.tables(tablas)) {
    Dialogos::Mensaje("No se pudo conectar con la base de datos\nNo se puede leer la lista de tablas de " +
                      nombreBaseDatos);
    return;
  }
  // The names are already in tablas, so the file need not stay open while the list is filled.
  conexion.close();
  for (const jet::TableInfo& tabla : tablas) {
    // User tables only: views and the engine's own tables are left out.
    if (tabla.type != "TABLE" || QString::fromStdString(tabla.name).startsWith("sqlite_", Qt::CaseInsensitive)) {
      continue;
    }
    List1_->addItem(QString::fromStdString(tabla.name));
  }
  // With the first table selected, the button works without a click; with no tables there is no
  // current item and AbrirTabla returns at once.
  if (List1_->count() > 0) List1_->setCurrentRow(0);
}

void FrmBaseDeDatos::AbrirTabla() {
  const QListWidgetItem* tabla = List1_->currentItem();
  if (!tabla) return;
  // The name is quoted for the SQL text, as one with a space would otherwise break the query; the
  // plain name goes along as the second argument.
  AbrirVentanaTabla("SELECT * FROM " + QString::fromStdString(jet::quote_identifier(tabla->text().toStdString())),
                    tabla->text());
}

// The text goes as typed, even when empty, and with no table name, since a free query need not
// show a whole table.
void FrmBaseDeDatos::Consulta() { AbrirVentanaTabla(txtConsulta_->toPlainText()); }

void FrmBaseDeDatos::AbrirVentanaTabla(const QString& consulta, const QString& tabla) {
  auto* ventana = new FrmTabla;
  if (Module1::FormPrincipal) {
    Module1::FormPrincipal->AnadirHija(ventana);
  } else {
    // Without a main window nothing else owns this one, so it deletes itself on closing.
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    ventana->show();
  }
  // Called last, when the window is already shown and its deletion on closing arranged, so a
  // failing query does not leave it without an owner.
  ventana->Datos(sBaseDatos_, consulta, tabla);
}
