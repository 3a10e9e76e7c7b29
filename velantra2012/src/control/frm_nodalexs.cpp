/*
 * Runs the topological control map by map and gathers the results in one report. Command1_Click
 * opens the report and reads the units and offset, then BucleDeMapas::Recorrer calls ControlarMapa
 * with each map's index. ControlarMapa writes one control file for the map and passes it to both
 * exports, first ControlTopologico and then ControlDeBordes. File names carry the map index, so
 * the maps of a run do not overwrite each other's results.
 */
#include "control/frm_nodalexs.h"

#include <QHBoxLayout>

#include "cambiar/bucle_de_mapas.h"
#include "comando.h"
#include "control/resultados_control.h"
#include "frm_main.h"
#include "module1.h"
#include "modulo_de_mapas.h"
#include "modulo_de_modelo.h"
#include "puntos_de_entrada.h"
#include "vb.h"
#include "vfs/text_writer.h"

namespace {

// The sheet-edge class "Punto fuera de zona cartografiada" (2 to the 17th).
constexpr int32_t kPuntoFueraDeZona = 131072;

void Linea(vfs::CrlfWriter& informe, const QString& texto) { informe.write_line(texto.toStdString()); }

// Topology, control file and both controls of map i, written to the report.
void ControlarMapa(int16_t i, const QString& dir, int32_t unidades, int32_t desplazamiento,
                   vfs::CrlfWriter& informe) {
  // The index must be a valid position in ListaMapas; it is also the number in the names of the
  // map's files.
  const QString mapa = ModuloDeMapas::ListaMapas[i].FicheroVexo;
  const QString numero = QString::number(i);
  const QString tareas = dir + "Topologia-" + numero + ".task.xml";
  Module1::RegistrarFicheroTemporal(tareas);
  const QString control = dir + "Topologia-" + numero + ".txt";
  Module1::RegistrarFicheroTemporal(control);
  Module1::MostrarEstado(mapa);
  Linea(informe, "FICHERO VEXO:  " + mapa);
  // A drawing that cannot be checked is named as such, and nothing runs on
  // it: no topology, no control.
  if (ResultadosControl::AnotarProblemaDelDibujo(informe, mapa)) return;
  vfs::CrlfWriter tren;
  if (!tren.open(control.toStdString())) {
    // Without its control file the map cannot be checked; the next one can.
    Linea(informe, "No se pudo crear el fichero " + control);
    return;
  }
  // The map line goes first and the topology step gets the same writer after it. The file is
  // closed before the controls run, as they read it by its path.
  tren.write_line(ModuloDeModelo::LineaMapaDeControl(i, mapa).toStdString());
  ModuloDeModelo::TopologiaDeRecintos(i, informe, tren);
  if (!tren.close()) Linea(informe, "No se pudo escribir el fichero " + control);

  int32_t errores = 0;
  Module1::MostrarEstado("Control topológico: " + mapa);
  int32_t ret = SinCongelar([&] { return Dll::ControlTopologico(control, tareas, errores, unidades, desplazamiento); });
  Linea(informe, "Fichero errores del Control Topológico " + tareas + " nº de errores = " +
                     QString::number(errores) + "  ret=" + QString::number(ret) + " (" + ResultadosControl::Topologico(ret) +
                     ")");

  const QString fuera = dir + "PuntosFueraZonaCartografiada-" + numero + ".task.xml";
  Module1::RegistrarFicheroTemporal(fuera);
  // The mask holds just the one class bit, and both tolerances are zero.
  int32_t mascara = kPuntoFueraDeZona, toleranciaXY = 0, toleranciaZ = 0;
  // Reset so that the count of the topological control cannot show up in the line of the second
  // control.
  errores = 0;
  const QString modelo = ModuloDeMapas::LeerBaseDatosModelo();
  Module1::MostrarEstado("Puntos fuera de zona cartografiada: " + mapa);
  // Runs whatever status the first control returned, so the report has a result line for both.
  ret = SinCongelar([&] {
    return Dll::ControlDeBordes(control, QString(), fuera, errores, unidades, desplazamiento, mascara, toleranciaXY,
                                toleranciaZ, modelo);
  });
  Linea(informe, "FICHERO DE ERRORES de puntos fuera de zona cartografiada: " + fuera);
  Linea(informe, ResultadosControl::LineaDeBordes(ret, errores));
}

}  // namespace

FrmNodalexs::FrmNodalexs(QWidget* parent) : QWidget(parent) {
  setObjectName("frmNodalexs");
  setWindowTitle("Control topológico");
  Module1::BotonesDelMarco(this, Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
  auto* layout = new QHBoxLayout(this);
  // The buttons are made by the shared helper, which calls back with the Index that Command1_Click
  // passes on to Recorrer.
  BucleDeMapas::BotonesDeMapas(this, layout, [this](int Index) { Command1_Click(Index); });
  resize(Vb::TwipsAPixeles(3945), Vb::TwipsAPixeles(1995));
}

void FrmNodalexs::Command1_Click(int Index) {
  // The report lies beside the active drawing file.
  Module1::ExigirFicheroVexoActivo();
  // Read once before the loop, so that all maps of the run are checked with the same units and
  // offset.
  const int32_t unidades = ModuloDeMapas::LeerUnidadesVexo();
  const int32_t desplazamiento = ModuloDeMapas::LeerDesplazamientoDGN();
  Ocupado ocupado{QString()};
  const QString dir = Module1::DirectorioDeFichero(Module1::FicheroVexoActivo);
  const QString ruta = dir + "ControlDeTopologia.txt";
  vfs::CrlfWriter informe;
  // Without a report the command stops here, before any map has been worked on.
  if (!informe.open(ruta.toStdString())) throw ComandoDetenido("No se pudo crear el fichero " + ruta);
  Module1::RegistrarFicheroTemporal(ruta);

  BucleDeMapas::Recorrer(Index, [&](std::size_t i) {
    // The index is narrowed to 16 bits, so the map list must not go past index 32767.
    ControlarMapa(static_cast<int16_t>(i), dir, unidades, desplazamiento, informe);
  });
  Module1::MostrarEstado("");
  // Closed first, so that the document opened next is complete on disk.
  informe.close();
  if (Module1::FormPrincipal) Module1::FormPrincipal->AbrirDocumento(ruta);
}
