#include "control/frm_errores_orvalia.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

#include "comando.h"
#include "dialogos.h"
#include "task/fichero_tareas.h"
#include "util_bd.h"
#include "vfs/paths.h"

namespace {

// The item of one error row: fields DGN, dX, dY, dZ, MSLink, Observaciones,
// Id_lError.
void EscribirError(CFicheroTareas& tareas, const jet::Recordset& fila) {
  QString observaciones = UtilBD::TextoCampo(fila.field(5));
  observaciones.replace('"', ' ');
  ItemTarea item;
  item.severidad = 2;
  item.modulo = "Errores Orvalia";
  item.titulo = ("(" + UtilBD::TextoCampo(fila.field(4)) + ") (" + UtilBD::TextoCampo(fila.field(6)) + ") " +
                 observaciones)
                    .toStdString();
  tareas.GotoPointEnUnaLinea(
      item, {fila.field(1).value.to_real(), fila.field(2).value.to_real(), fila.field(3).value.to_real()});
}

}  // namespace

FrmErroresOrvalia::FrmErroresOrvalia(QWidget* parent)
    : QWidget(parent), txtTabla_(new QLineEdit(this)), cmdOK_(new QPushButton("OK", this)) {
  setObjectName("frmErroresOrvalia");
  setWindowTitle("Errores Orvalia a Tareas VEXO");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setProperty("ventanaPropia", true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Base de datos de errores", this));
  layout->addLayout(FilaConBuscar(this, txtTabla_, "txtTabla", "cmbBuscar", [this] { cmbBuscar_Click(); }));
  cmdOK_->setObjectName("cmdOK");
  cmdOK_->setToolTip("Crear archivos de tareas de Vexo");
  cmdOK_->setEnabled(false);
  connect(cmdOK_, &QPushButton::clicked, this, [this] { EjecutarComando([this] { cmdOK_Click(); }); });
  layout->addWidget(cmdOK_);
}

void FrmErroresOrvalia::cmbBuscar_Click() {
  const QString ruta = Dialogos::AbrirFichero("Abrir BD", "Archivos mdb (*.mdb)|*.mdb");
  if (ruta.isEmpty()) return;
  txtTabla_->setText(ruta);
  cmdOK_->setEnabled(true);
}

void FrmErroresOrvalia::cmdOK_Click() {
  jet::Connection bd = UtilBD::AbrirBaseDatos(txtTabla_->text());
  jet::Recordset filas = UtilBD::Consultar(
      bd, "SELECT DGN, dX, dY, dZ, MSLink, Observaciones, Id_lError From Errores ORDER BY DGN, Mslink");
  Ocupado ocupado{QString()};
  int sinDGN = 0;
  QStringList fallos;
  std::optional<CFicheroTareas> tareas;
  QString actual;
  auto cerrar = [&] {
    if (tareas && tareas->EstaAbierto() && !tareas->Cierra()) fallos << "No se pudo escribir el fichero " + actual;
    tareas.reset();
  };
  for (; !filas.eof(); filas.move_next()) {
    const QString dgn = UtilBD::TextoCampo(filas.field(0));
    if (dgn.trimmed().isEmpty()) {
      ++sinDGN;
      continue;
    }
    if (dgn != actual) {
      cerrar();
      actual = dgn;
      // Paths the reviewers wrote on Windows: '\' separates folders.
      const std::string ruta = vfs::to_slashes(dgn.toStdString()) + ".task.xml";
      tareas.emplace();
      if (!tareas->Abre(ruta)) fallos << "No se pudo crear el fichero de tareas " + QString::fromStdString(ruta);
    }
    if (tareas->EstaAbierto()) EscribirError(*tareas, filas);
  }
  cerrar();
  QString mensaje = "Trabajo terminado";
  if (sinDGN > 0) mensaje += "\n\nFilas sin DGN, no escritas: " + QString::number(sinDGN);
  if (!fallos.isEmpty()) mensaje += "\n\n" + fallos.join('\n');
  Dialogos::Mensaje(mensaje, Dialogos::Icono::Informacion);
}
