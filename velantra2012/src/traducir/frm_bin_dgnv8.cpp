/*
 * Translates maps to DGN v8 in one library call, with the outputs and enclosures chosen in the
 * window. PrepararMapa runs first for each map: it checks the input files, writes the resource
 * list and control file, and queues the map in mapas as its last step. A map that fails a check is
 * not queued, but its report part stays. Ejecutar then translates the queue away from the direct
 * flow of the click, so progress reaches the bar through PonerPosicion, which moves it on the
 * bar's own thread.
 */
#include "traducir/frm_bin_dgnv8.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>
#include <QThread>

#include "cambiar/bucle_de_mapas.h"
#include "comando.h"
#include "frm_document.h"
#include "dialogos.h"
#include "herramientas/ejecucion.h"
#include "jet/connection.h"
#include "module1.h"
#include "modulo_de_mapas.h"
#include "modulo_de_modelo.h"
#include "puntos_de_entrada.h"
#include "traducir/traduccion.h"
#include "util_bd.h"
#include "vb.h"
#include "vfs/paths.h"

namespace {

namespace R = Herramientas::Rejilla;

// The translation moves the bar through this, from the thread it runs on:
// the bar is moved on the window's thread, and the translation waits for it.
void PonerPosicion(void* contexto, int32_t posicion) {
  auto* barra = static_cast<QProgressBar*>(contexto);
  auto poner = [barra, posicion] {
    // The position comes from the library, so it is held to the bar's range: 130 shows as 100.
    barra->setValue(std::clamp(posicion, 0, 100));
    barra->repaint();
  };
  // A blocking queued call to the current thread would deadlock, so on the bar's own thread it is
  // moved directly.
  if (QThread::currentThread() == barra->thread()) {
    poner();
  } else {
    QMetaObject::invokeMethod(barra, poner, Qt::BlockingQueuedConnection);
  }
}

}  // namespace

bool FrmBinDGNv8::EsSemillaDGN3D(const QString& ruta) {
  QFile fichero(QString::fromStdString(vfs::resolve(ruta.toStdString())));
  char primero = 0;
  // Where char is signed, 0xC8 reads as -56 and would never match without the cast. A file that is
  // empty or cannot be opened gives false.
  return fichero.open(QIODevice::ReadOnly) && fichero.getChar(&primero) && static_cast<unsigned char>(primero) == 0xC8;
}

FrmBinDGNv8::FrmBinDGNv8(QWidget* parent) : QWidget(parent) {
  setObjectName("frmBinDGNv8");
  setWindowTitle("Traducir BIN a DGN v8");
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel("Selecciona los recintos para incluir en el IDX", this), 0, 0, 1, 2);
  // Seven widths for six headings: the extra one is the narrow first column, which puts Borde in
  // column 3, where PrepararMapa reads it.
  msflex_ = R::Crear(this, {"IDC_R", "Descripción", "Borde", "Centroide", "Recinto", "Orden"},
                     {200, 800, 3000, 700, 700, 700, 600});
  msflex_->setObjectName("msflex");
  layout->addWidget(msflex_, 1, 0, 6, 1);
  const char* textos[] = {"traducir MDT", "traducir IDX", "traducir BIN ", "traducir TOP", "multi codificación"};
  // The index of a box has a meaning later: PrepararMapa turns boxes 0 to 3 into bits and reads
  // box 4 separately. Reordering the texts changes what is translated.
  for (int Index = 0; Index < 5; ++Index) {
    chk_[Index] = new QCheckBox(textos[Index], this);
    chk_[Index]->setObjectName(QString("chk_%1").arg(Index));
    chk_[Index]->setChecked(true);
    layout->addWidget(chk_[Index], 1 + Index, 1);
  }
  auto* botones = new QHBoxLayout;
  Herramientas::BotonesMapas(this, botones, "cmdTraducir", [this](int Index) { cmdTraducir_Click(Index); });
  layout->addLayout(botones, 7, 0, 1, 2);
  ProgressBar1_ = new QProgressBar(this);
  ProgressBar1_->setObjectName("ProgressBar1");
  ProgressBar1_->setRange(0, 100);
  ProgressBar1_->setValue(0);
  layout->addWidget(ProgressBar1_, 8, 0, 1, 2);
  resize(Vb::TwipsAPixeles(9405), Vb::TwipsAPixeles(5040));
  move(Vb::TwipsAPixeles(2000), Vb::TwipsAPixeles(1000));
  EjecutarComando([this] { CargarRejilla(); });
}

void FrmBinDGNv8::CargarRejilla() {
  jet::Connection modelo = UtilBD::AbrirBaseDatos(ModuloDeMapas::LeerBaseDatosModelo());
  // The fields are selected in the same order as the grid's headings; a change to one needs the
  // same change in the other.
  jet::Recordset datos = UtilBD::Consultar(
      modelo, "Select [ID Recinto],[Descripcion Recinto],Borde,Centroide,Recinto,Orden FROM Recinto order by orden");
  R::Llenar(msflex_, datos, ModuloDeMapas::LeerNDigitos());
}

void FrmBinDGNv8::cmdTraducir_Click(int Index) {
  Ocupado ocupado("Traduciendo a DGN");
  Herramientas::Informe informe("BinDGNv8.txt");
  // The maps are prepared first and then translated in one run; each map's
  // lines go into the report as it ends.
  Traduccion::Mapas mapas(informe, [&](const QString& mapa, int32_t ret) {
    // Written for a map that succeeds as well as for one that fails.
    informe.Linea(Traduccion::LineaResultado(mapa, ret, Dll::kEstadosRunBINDGN8));
    // Entities left out: the report counts them too, as the map's log does.
    if (ret != 16) return;
    QString registro;
    LeerTextoPlano(Herramientas::SinExtension(mapa) + ".err", registro);
    for (const QString& linea : registro.split('\n')) {
      // trimmed also drops the carriage return that split('\n') leaves on a CRLF line; with it,
      // endsWith would not match.
      if (linea.trimmed().endsWith("entidades no se escriben en el fichero DGN")) informe.Linea(mapa + ": " + linea.trimmed());
    }
  });
  BucleDeMapas::Recorrer(Index, [&](std::size_t i) { PrepararMapa(static_cast<int16_t>(i), mapas); });
  if (mapas.Cuantos() > 0) {
    Module1::MostrarEstado("Traduciendo a DGN: " + mapas.Mapa(0));
    // Lives on the stack, which is enough because Ejecutar returns before the block ends. The bar
    // is moved both through this and as maps end: with 3 maps those steps are 33, 66 and 100.
    ProgresoDGN progreso{ProgressBar1_, &PonerPosicion};
    SinCongelar([&] {
      return mapas.Ejecutar(
          [&](const QStringList& trenes, const QStringList& listas, void* resultados) {
            return Dll::runBINDGN8Mapas(trenes, listas, &progreso, resultados);
          },
          [&](std::size_t k) {
            // The bar shows the run's progress over its maps.
            ProgressBar1_->setValue(static_cast<int>((k + 1) * 100 / mapas.Cuantos()));
            if (k + 1 < mapas.Cuantos()) Module1::MostrarEstado("Traduciendo a DGN: " + mapas.Mapa(k + 1));
          });
    });
    ProgressBar1_->setValue(0);
  }
  // Ejecutar writes parts only up to the last map that ended. If maps 1 and 2 ran and map 3 was
  // skipped, the lines of map 3 are written here.
  mapas.Informar();
  Module1::MostrarEstado("");
  informe.Mostrar();
}

void FrmBinDGNv8::PrepararMapa(int16_t i, Traduccion::Mapas& mapas) {
  // Opened before any check, so the lines of a skipped map still reach the report. Traducir marks
  // the last part opened, which must be this one.
  Herramientas::Informe& informe = mapas.Parte();
  const QString mapa = ModuloDeMapas::ListaMapas[i].FicheroVexo;
  QString celulas, semilla;
  if (!Traduccion::PrepararDGN(static_cast<std::size_t>(i), celulas, semilla, informe)) return;
  const QString carpeta = Module1::DirectorioDeFichero(mapa);
  // Has to follow PrepararDGN, which fills in semilla and has checked that the file exists.
  if (!EsSemillaDGN3D(semilla)) {
    Dialogos::Mensaje("El fichero semilla <" + semilla +
                      "> no es un fichero DGN de 3 dimensiones; la traducción a DGN v8 necesita una semilla DGN 3D");
    return;
  }
  if (!Herramientas::Existe(mapa)) {
    Dialogos::Mensaje("No Existe " + mapa);
    return;
  }

  const QString rscs = Herramientas::CambiaExtension(mapa, ".RSCs");
  {
    vfs::CrlfWriter lista;
    BucleDeMapas::Crear(lista, rscs);
    Module1::RegistrarFicheroTemporal(rscs);
    ModuloDeMapas::CargarFicherosRsc();
    for (const QString& rsc : ModuloDeMapas::ListaRsc) {
      // One missing resource file skips the whole map, before its control file is written.
      if (!Herramientas::Existe(rsc)) {
        Dialogos::Mensaje("NO Existe el fichero rsc <" + rsc + ">");
        return;
      }
      lista.write_line(ModuloDeModelo::Entrecomillada(rsc).toStdString());
    }
    BucleDeMapas::Cerrar(lista, rscs);
  }

  int32_t salidas = 0;
  // One bit per box from 0 to 3: MDT and TOP alone give 1 + 8 = 9, and all four give 15.
  for (int b = 0; b < 4; ++b) salidas += chk_[b]->isChecked() ? (1 << b) : 0;
  QStringList bordes;
  for (int fila = 0; fila < msflex_->rowCount(); ++fila) {
    // With no row chosen the list stays empty, and the map is still translated.
    if (RejillaDeSeleccion::Elegida(msflex_, fila)) bordes << R::Texto(msflex_, fila, 3);
  }
  // The enclosure topology is added to the control file only when IDX or TOP is asked for.
  const bool recintos = chk_[1]->isChecked() || chk_[3]->isChecked();
  const QString tren = Traduccion::EscribirTren(mapa, informe, static_cast<int16_t>(i), recintos, [&](vfs::CrlfWriter& fichero) {
    // The translation reads each DGN file from the seed when it reaches the
    // map: a map's previous files stay until its new ones are whole.
    ModuloDeModelo::CabeceraTrenDGN8(fichero, mapa, chk_[4]->isChecked(), salidas, bordes, semilla);
  });

  // The name is fixed, so maps in one folder share a single cel.cel and each copy replaces the one
  // before.
  if (!Traduccion::CopiarDiseno(celulas, carpeta + "cel.cel")) {
    Dialogos::Mensaje("No se pudo copiar el fichero " + celulas + " a " + carpeta + "cel.cel");
    return;
  }

  // Reached only when no step above has returned, so a queued map has its control file, list and
  // cell file.
  mapas.Traducir(mapa, tren, rscs);
}
