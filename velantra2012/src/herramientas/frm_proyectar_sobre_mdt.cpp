/*
 * Projects the chosen maps onto their terrain models. For each map the model file is built if it
 * is missing, the list of codes to project is written, and the library is called with drawing,
 * list and model. Steps and results go into one report that is shown after the last map.
 */
#include "herramientas/frm_proyectar_sobre_mdt.h"

#include <QHBoxLayout>

#include "cambiar/bucle_de_mapas.h"
#include "comando.h"
#include "herramientas/ejecucion.h"
#include "jet/connection.h"
#include "module1.h"
#include "modulo_de_mapas.h"
#include "modulo_de_modelo.h"
#include "puntos_de_entrada.h"
#include "util_bd.h"
#include "vb.h"

namespace {

// Relvo.tab of a map: the codes of type MDT, then those of type CALC drawn
// as lines, each group in the order the database gives.
void EscribirListaProyeccion(const QString& ruta) {
  const int32_t digitos = ModuloDeMapas::LeerNDigitos();
  jet::Connection modelo = UtilBD::AbrirBaseDatos(ModuloDeMapas::LeerBaseDatosModelo());
  QStringList codigos;
  // Two queries instead of one with OR keep the MDT codes ahead of the CALC ones, since a single
  // query without ORDER BY promises no such order.
  for (const char* consulta : {"Select MSLINK from Catalogo where [Tipo 3-D] = 'MDT'",
                               "Select MSLINK from Catalogo where [Tipo 3-D] = 'CALC' AND [Tipo grafico] = '4'"}) {
    jet::Recordset datos = UtilBD::Consultar(modelo, consulta);
    for (; !datos.eof(); datos.move_next()) codigos << ModuloDeModelo::CodigoDeCampo(datos.field(0), digitos);
  }
  Herramientas::EscribirFichero(ruta, codigos);
}

}  // namespace

FrmProyectarSobreMDT::FrmProyectarSobreMDT(QWidget* parent) : QWidget(parent) {
  setObjectName("frmProyectarSobreMDT");
  setWindowTitle("Proyactar sobre RELVO");
  Herramientas::VentanaFija(this);
  auto* layout = new QHBoxLayout(this);
  Herramientas::BotonesMapas(this, layout, "cmdProyectar", [this](int Index) { cmdProyectar_Click(Index); }, "Sólo  Mapa activo");
  resize(Vb::TwipsAPixeles(3495), Vb::TwipsAPixeles(1680));
}

void FrmProyectarSobreMDT::cmdProyectar_Click(int Index) {
  Ocupado ocupado{QString()};
  Herramientas::Informe informe("ProyectarSobreMDT.txt");
  BucleDeMapas::Recorrer(Index, [&](std::size_t i) {
    const QString mapa = ModuloDeMapas::ListaMapas[i].FicheroVexo;
    // The model takes the drawing's path with another extension, so plano.bin goes with plano.MDT.
    // An existing model is used as it stands.
    const QString mdt = Herramientas::CambiaExtension(mapa, ".MDT");
    if (!Herramientas::Existe(mdt)) {
      QString corona = ModuloDeMapas::ListaMapas[i].Corona;
      ModuloDeModelo::ConstruirMDT(mapa, corona, informe.Escritor());
    }
    // Written after the model, whose own list of 3DT codes has the same name.
    const QString lista = Module1::DirectorioDeFichero(mapa) + "Relvo.tab";
    EscribirListaProyeccion(lista);
    const QString estado = "Proyectando sobre el MDT: " + mdt;
    Module1::MostrarEstado(estado);
    informe.Linea(estado);
    const int32_t ret = SinCongelar([&] { return Dll::ProyectarSobreMDT(mapa, lista, mdt); });
    // The number is logged for every map, and results 2 and 3 also get words. A failed projection
    // does not stop the loop, so the remaining maps still run.
    informe.Linea("Proyectar terminó con ret=" + QString::number(ret));
    if (ret == 2) informe.Linea("No se pudo abrir el fichero BIN");
    if (ret == 3) informe.Linea("No se pudo abrir el fichero MDT " + mdt);
    Module1::MostrarEstado("");
  });
  Module1::MostrarEstado("");
  informe.Mostrar();
}
