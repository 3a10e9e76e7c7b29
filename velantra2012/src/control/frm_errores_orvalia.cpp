#include "control/frm_errores_orvalia.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>
#include <string>
#include <vector>

#include "comando.h"
#include "dialogos.h"
#include "module1.h"
#include "modulo_de_mapas.h"
#include "task/fichero_tareas.h"
#include "util_bd.h"
#include "vfs/paths.h"

namespace {

// The item of one error row: fields DGN, dX, dY, dZ, MSLink, Observaciones,
// Id_lError.
struct Error {
  ItemTarea item;
  PuntoTarea punto;
};

Error LeerError(const jet::Recordset& fila) {
  QString observaciones = UtilBD::TextoCampo(fila.field(5));
  observaciones.replace('"', ' ');
  Error error;
  error.item.severidad = 2;
  error.item.modulo = "Errores Orvalia";
  error.item.titulo = ("(" + UtilBD::TextoCampo(fila.field(4)) + ") (" + UtilBD::TextoCampo(fila.field(6)) + ") " +
                       observaciones)
                          .toStdString();
  error.punto = {fila.field(1).value.to_real(), fila.field(2).value.to_real(), fila.field(3).value.to_real()};
  return error;
}

// The task files of a run, in the order their first row comes, each with its
// errors in row order.
struct FicheroDeTareas {
  std::string ruta;
  std::vector<Error> errores;
};

}  // namespace

FrmErroresOrvalia::FrmErroresOrvalia(QWidget* parent)
    : QWidget(parent), txtTabla_(new QLineEdit(this)), cmdOK_(new QPushButton("OK", this)) {
  setObjectName("frmErroresOrvalia");
  setWindowTitle("Errores Orvalia a Tareas VEXO");
  setWindowFlags(Qt::Window);
  Module1::BotonesDelMarco(this, Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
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
  // Paths the reviewers wrote on Windows are re-rooted with the open job's
  // prefixes, if a job is open.
  const ModuloDeMapas::Prefijos prefijos =
      Module1::RutaBDMapas.isEmpty() ? ModuloDeMapas::Prefijos{} : ModuloDeMapas::LeerPrefijos();
  int sinDGN = 0;
  // Rows are grouped by the file they reach: two spellings of one drawing
  // give one task file. A target that does not exist yet is compared
  // ignoring case, as creating the first would make the second reach it.
  std::vector<FicheroDeTareas> ficheros;
  std::map<QString, size_t> indices;
  std::map<QString, QString> destinos;
  for (; !filas.eof(); filas.move_next()) {
    const QString dgn = UtilBD::TextoCampo(filas.field(0));
    if (dgn.trimmed().isEmpty()) {
      ++sinDGN;
      continue;
    }
    auto destino = destinos.find(dgn);
    if (destino == destinos.end()) {
      // A path that re-roots to nothing (no longer than the old prefix)
      // names no drawing.
      const QString ruta = ModuloDeMapas::ReubicarRuta(dgn, prefijos.antiguo, prefijos.nuevo);
      const std::string dibujo = vfs::resolve(ruta.toStdString());
      destino = destinos
                    .emplace(dgn, ruta.isEmpty() ? QString()
                                                 : QString::fromStdString(vfs::resolve_for_create(dibujo + ".task.xml")))
                    .first;
    }
    if (destino->second.isEmpty()) {
      ++sinDGN;
      continue;
    }
    const QString clave = vfs::exists(destino->second.toStdString()) ? destino->second : destino->second.toCaseFolded();
    auto indice = indices.find(clave);
    if (indice == indices.end()) {
      indice = indices.emplace(clave, ficheros.size()).first;
      ficheros.push_back({destino->second.toStdString(), {}});
    }
    ficheros[indice->second].errores.push_back(LeerError(filas));
  }
  QStringList fallos;
  for (const FicheroDeTareas& fichero : ficheros) {
    CFicheroTareas tareas;
    if (!tareas.Abre(fichero.ruta)) {
      fallos << "No se pudo crear el fichero de tareas " + QString::fromStdString(fichero.ruta);
      continue;
    }
    for (const Error& error : fichero.errores) tareas.GotoPointEnUnaLinea(error.item, error.punto);
    if (!tareas.Cierra()) fallos << "No se pudo escribir el fichero " + QString::fromStdString(fichero.ruta);
  }
  QString mensaje = "Trabajo terminado";
  if (sinDGN > 0) mensaje += "\n\nFilas sin DGN, no escritas: " + QString::number(sinDGN);
  if (!fallos.isEmpty()) mensaje += "\n\n" + fallos.join('\n');
  Dialogos::Mensaje(mensaje, Dialogos::Icono::Informacion);
}
