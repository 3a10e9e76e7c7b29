/*
 * Translates one map or several to BCN text in two passes that share the queue mapas. The first
 * pass writes a control file per map and queues it; the second hands the queued control files to
 * the library in a single call. Results come back map by map through the callback given to mapas,
 * which words the error and notes the log's name. The header file is checked before the report is
 * opened, and the logs are shown once the run is over.
 */
#include "traducir/frm_bin_bcn.h"

#include <QHBoxLayout>
#include <QPushButton>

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

namespace {

// The caller asks for a text only when ret is above 0, so success never reaches the default, which
// words any code without a case. A ret of 5 gives the BIN text followed by "  Error=5".
const char* TextoBinBCN(int32_t ret) {
  switch (ret) {
    case 1: return "No se pudo crear el fichero de superficies";
    case 2: return "No se pudo crear el fichero de puntos";
    case 3: return "No se pudo crear el fichero de textos";
    case 4: return "No se pudo crear el fichero de lineas";
    case 5: return "No se pudo Abrir el fichero BIN o está dañado (ver .BCN.err)";
    case 6: return "Error Interno :No se pudo abrir la BD de Atributos";
    case 7: return "No se pudo abrir el fichero CABECERA";
    case 8: return "Error Interno :No se pudo abrir el TREN de traducción";
    case 9: return "Error Interno en la traducción";
    case 10: return "Superficies con tramos que no están en el fichero de lineas (ver .err)";
    case 11: return "Un valor no cabe en su columna: conjunto no escrito (ver .err)";
    case 12: return "Falta o no se puede consultar una tabla que nombra mscatalog: conjunto no escrito (ver .BCN.err)";
    case 20: return "Traducido, pero una ejecución interrumpida dejó ficheros que no se tocan (ver .BCN.err)";
    case 901: return "Error en el nombre del fichero BIN: No empieza por E";
    case 902: return "Error en el nombre del fichero BIN: No tiene 1 o 5";
    case 903: return "Error en el nombre del fichero BIN: No tiene -";
    case 1001: return "Error Interno :No se pudo abrir el fichero de Tabla";
    default: return "Error en el fichero topológico";
  }
}

}  // namespace

FrmBinBCN::FrmBinBCN(QWidget* parent) : QWidget(parent) {
  setObjectName("frmBinBCN");
  setWindowTitle("Traducir de BIN a BCN");
  Module1::BotonesDelMarco(this, Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
  auto* layout = new QHBoxLayout(this);
  Herramientas::BotonesMapas(this, layout, "cmdTraducir", [this](int Index) { cmdTraducir_Click(Index); });
  resize(Vb::TwipsAPixeles(4800), Vb::TwipsAPixeles(2835));
  move(Vb::TwipsAPixeles(2000), Vb::TwipsAPixeles(1000));
}

void FrmBinBCN::cmdTraducir_Click(int Index) {
  const QString cabecera = ModuloDeMapas::LeerFicheroCabeceraBCN();
  if (!Herramientas::Existe(cabecera)) {
    Dialogos::Mensaje("No Existe el fichero CABECERA =" + cabecera);
    return;
  }
  Herramientas::Informe informe("BinBCN.txt");
  Ocupado ocupado{QString()};
  // The maps are prepared first and then translated in one run; each map's
  // lines go into the report as it ends, its log is shown at the run's end.
  QStringList logs;
  // Kept by mapas and called later, while parts are written, so informe and logs must outlive it.
  // A ret of 0 adds no line, but the log's name is still noted.
  Traduccion::Mapas mapas(informe, [&](const QString& mapa, int32_t ret) {
    if (ret > 0) informe.Linea(QString(TextoBinBCN(ret)) + "  Error=" + QString::number(ret));
    logs << Herramientas::CambiaExtension(mapa, ".BCN.err");
  });
  BucleDeMapas::Recorrer(Index, [&](std::size_t i) {
    // Opens this map's part of the report. It has to come before Traducir, which fills in the last
    // part opened.
    Herramientas::Informe& parte = mapas.Parte();
    const QString mapa = ModuloDeMapas::ListaMapas[i].FicheroVexo;
    parte.Linea("FICHERO VEXO:  " + mapa);
    ModuloDeModelo::EscribirTablaUlmeda(mapa);
    const QString tren = Traduccion::EscribirTren(mapa, parte, static_cast<int16_t>(i), true, [&](vfs::CrlfWriter& fichero) {
      ModuloDeModelo::CabeceraTrenBCN(fichero, mapa);
    });
    // Only queues the map; the translation itself starts in Ejecutar.
    mapas.Traducir(mapa, tren);
  });
  // Mapa(0) throws on an empty queue, so the run is skipped when no map was queued.
  if (mapas.Cuantos() > 0) {
    Module1::MostrarEstado("Traduciendo a BCN " + mapas.Mapa(0));
    SinCongelar([&] {
      return mapas.Ejecutar([](const QStringList& trenes, const QStringList&,
                               void* resultados) { return Dll::BinBCNMapas(trenes, resultados); },
                            [&](std::size_t k) {
                              // k is the map that has just ended, so the status names the next
                              // one. With 3 maps, k = 2 names none.
                              if (k + 1 < mapas.Cuantos()) Module1::MostrarEstado("Traduciendo a BCN " + mapas.Mapa(k + 1));
                            });
    });
  }
  // Writes the parts that Ejecutar has not already written, in the order of the maps.
  mapas.Informar();
  for (const QString& log : logs) {
    if (Herramientas::Existe(log)) Herramientas::MostrarDocumento(log);
  }
  Module1::MostrarEstado("");
  informe.Mostrar();
}
