/*
 * Prepares maps for the CAD program and then runs it on them in the background, one at a time. The
 * click handler writes a control file and a batch file per map, and collects the same copies and
 * control file as a TrabajoCAD. The jobs go to a CadenaCAD, which belongs to the application
 * object rather than the window, so it goes on if the window is closed. The chain moves forward by
 * process signals: the end of one process calls Siguiente for the next map, and the chain deletes
 * itself after the last.
 */
#include "traducir/frm_bin_dgnv7.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "cambiar/bucle_de_mapas.h"
#include "comando.h"
#include "dialogos.h"
#include "herramientas/ejecucion.h"
#include "module1.h"
#include "modulo_de_mapas.h"
#include "modulo_de_modelo.h"
#include "puntos_de_entrada.h"
#include "traducir/traduccion.h"
#include "vb.h"
#include "vfs/text_writer.h"

namespace {

// One counter for the whole process: Empezar raises it and the end of Siguiente lowers it, once
// per chain.
int& Cadenas() {
  static int cadenas = 0;
  return cadenas;
}

QString Comillas(const QString& ruta) { return ModuloDeModelo::Entrecomillada(ruta); }

}  // namespace

// ---- The CAD program, map after map --------------------------------------------

CadenaCAD::CadenaCAD(const QString& programa, std::vector<TrabajoCAD> trabajos)
    : QObject(QCoreApplication::instance()), programa_(programa), trabajos_(std::move(trabajos)) {}

int CadenaCAD::EnCurso() { return Cadenas(); }

// Finds the chains as direct children of the application object, the parent their constructor
// gives them.
void CadenaCAD::DetenerTodas() {
  for (CadenaCAD* cadena : QCoreApplication::instance()->findChildren<CadenaCAD*>(Qt::FindDirectChildrenOnly)) {
    // Must precede the kill: waitForFinished emits finished, whose slot calls Siguiente. With the
    // index at the end, that call starts no further map and closes the chain instead. The slots
    // delete with deleteLater, so the pointers in both loops stay valid meanwhile.
    cadena->siguiente_ = cadena->trabajos_.size();
    for (QProcess* proceso : cadena->findChildren<QProcess*>()) {
      proceso->kill();
      proceso->waitForFinished();
    }
  }
}

void CadenaCAD::Empezar() {
  // Counted before Siguiente, which lowers the count at once if no job can be started, for example
  // with an empty list.
  ++Cadenas();
  Siguiente();
}

void CadenaCAD::Siguiente() {
  // Loops only past maps whose copies failed. Once a process is started the function returns, and
  // a signal calls it again.
  while (siguiente_ < trabajos_.size()) {
    // The index advances before anything can fail, so a map that fails is not tried again.
    const TrabajoCAD& trabajo = trabajos_[siguiente_++];
    bool copiado = false;
    EjecutarComando([&] {
      for (const auto& [origen, destino] : trabajo.copias) {
        if (!Traduccion::CopiarDiseno(origen, destino)) {
          throw ComandoDetenido("No se pudo copiar el fichero " + origen + " a " + destino);
        }
      }
      // Reached only when no copy has thrown; otherwise copiado stays false and the loop takes the
      // next map.
      copiado = true;
    });
    if (!copiado) continue;
    auto* proceso = new QProcess(this);
    connect(proceso, &QProcess::finished, this, [this, proceso] {
      proceso->deleteLater();
      Siguiente();
    });
    connect(proceso, &QProcess::errorOccurred, this, [this, proceso](QProcess::ProcessError error) {
      // A process that fails to start emits no finished, so the chain has to be moved on here. A
      // crash is followed by finished, and handling it here as well would advance the chain twice.
      if (error != QProcess::FailedToStart) return;
      Dialogos::Mensaje("No se pudo ejecutar " + programa_ + ": " + proceso->errorString(), Dialogos::Icono::Critico);
      proceso->deleteLater();
      Siguiente();
    });
    // The arguments go as a list without a shell, so the path needs no quotes, unlike the line in
    // the batch file.
    proceso->start(programa_, {"-waulmeda", trabajo.tren});
    return;
  }
  // No jobs are left. This may be running inside a signal of a child process, so the chain is
  // deleted later, from the event loop.
  --Cadenas();
  deleteLater();
}

// ---- The window ------------------------------------------------------------------

QString FrmBinDGNv7::ProgramaCAD(const QString& ruta) {
  if (ruta.isEmpty()) return {};
  const QFileInfo fichero(ruta);
  // A value with a slash is taken as a path and is not searched for in the PATH; a bare name such
  // as "ustation" is.
  if (ruta.contains('/')) return fichero.isFile() && fichero.isExecutable() ? fichero.absoluteFilePath() : QString();
  return QStandardPaths::findExecutable(ruta);
}

FrmBinDGNv7::FrmBinDGNv7(QWidget* parent) : QWidget(parent) {
  setObjectName("frmBinDGNv7");
  setWindowTitle("Traducir BIN a DGN v7");
  Module1::BotonesDelMarco(this, Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
  auto* layout = new QVBoxLayout(this);
  chkRelleno_ = new QCheckBox("Rellenar con pattern aera", this);
  chkRelleno_->setObjectName("chkRelleno");
  layout->addWidget(chkRelleno_);
  auto* botones = new QHBoxLayout;
  Herramientas::BotonesMapas(this, botones, "cmdTraducir", [this](int Index) { cmdTraducir_Click(Index); });
  layout->addLayout(botones);
  resize(Vb::TwipsAPixeles(4800), Vb::TwipsAPixeles(2835));
  move(Vb::TwipsAPixeles(2000), Vb::TwipsAPixeles(1000));
}

void FrmBinDGNv7::cmdTraducir_Click(int Index) {
  const QString dir = Module1::DirectorioDeFichero(Module1::FicheroVexoActivo);
  const QString maestro = dir + "DGNs.BAT";
  vfs::CrlfWriter dgns;
  BucleDeMapas::Crear(dgns, maestro);
  Module1::RegistrarFicheroTemporal(maestro);
  dgns.write_line("REM  BAT de Velantra");
  Herramientas::Informe informe("BINaDGNv7.txt");
  Ocupado ocupado{QString()};
  std::vector<TrabajoCAD> trabajos;
  BucleDeMapas::Recorrer(Index, [&](std::size_t i) {
    const QString mapa = ModuloDeMapas::ListaMapas[i].FicheroVexo;
    Module1::MostrarEstado("Traduciendo a DGN " + mapa);
    const QString tren = Traduccion::EscribirTren(mapa, informe, static_cast<int16_t>(i), true, [&](vfs::CrlfWriter& fichero) {
      ModuloDeModelo::CabeceraTrenDGN7(fichero, mapa, chkRelleno_->isChecked());
      ModuloDeModelo::EscribirTablaUlmeda(mapa);
      const QStringList avisos = ModuloDeModelo::EscribirTablaColores(mapa);
      informe.Linea("FICHERO VEXO:  " + mapa);
      for (const QString& aviso : avisos) informe.Linea(aviso);
    });

    QString celulas, semilla;
    // Skips this map only: it gets no batch file and no job, though its control file is already
    // written.
    if (!Traduccion::PrepararDGN(i, celulas, semilla, informe)) return;
    TrabajoCAD trabajo;
    trabajo.tren = tren;
    const QString base = Herramientas::SinExtension(mapa);
    // Six copies per map: the cell file, and the seed five times. For A1.BIN the seed becomes
    // A1.DGN, A1AMDT.DGN, A1BMDT.DGN, A1CMDT.DGN and A1DMDT.DGN.
    trabajo.copias = {{semilla, Herramientas::CambiaExtension(mapa, ".DGN")},
                      {celulas, Module1::DirectorioDeFichero(mapa) + "cel.cel"}};
    for (const char* sufijo : {"AMDT.DGN", "BMDT.DGN", "CMDT.DGN", "DMDT.DGN"}) {
      trabajo.copias.emplace_back(semilla, base + sufijo);
    }
    QStringList lineas;
    for (const auto& [origen, destino] : trabajo.copias) lineas << "Copy " + Comillas(origen) + " " + Comillas(destino);
    lineas << Comillas(Module1::RutaUstation) + " -waulmeda " + Comillas(tren);
    const QString bat = Herramientas::CambiaExtension(mapa, ".DGN.BAT");
    Herramientas::EscribirFichero(bat, lineas);
    // Without "call", the master batch would end with the first map's batch instead of returning
    // for the next.
    dgns.write_line(("call " + Comillas(bat)).toStdString());
    trabajos.push_back(std::move(trabajo));
  });
  Module1::MostrarEstado("");
  BucleDeMapas::Cerrar(dgns, maestro);
  informe.Mostrar();

  // Looked up after the batch files are closed, so they remain usable when the program is not
  // found.
  const QString programa = ProgramaCAD(Module1::RutaUstation);
  if (programa.isEmpty()) {
    Dialogos::Mensaje("El programa de CAD \"" + Module1::RutaUstation +
                          "\" no se encuentra o no es un ejecutable; elíjalo en Configuración, Programa Ustation v7",
                      Dialogos::Icono::Exclamacion);
    return;
  }
  (new CadenaCAD(programa, std::move(trabajos)))->Empezar();
}
