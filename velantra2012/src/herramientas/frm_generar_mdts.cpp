/*
 * Rebuilds the terrain model of the maps that BucleDeMapas::Recorrer hands over for the button
 * pressed; every rebuild writes into one shared report, which is shown once after the last map.
 */
#include "herramientas/frm_generar_mdts.h"

#include <QHBoxLayout>

#include "cambiar/bucle_de_mapas.h"
#include "comando.h"
#include "herramientas/ejecucion.h"
#include "module1.h"
#include "modulo_de_mapas.h"
#include "modulo_de_modelo.h"
#include "vb.h"

FrmGenerarMDTs::FrmGenerarMDTs(QWidget* parent) : QWidget(parent) {
  setObjectName("frmGenerarMDTs");
  setWindowTitle("Generar MDT");
  Herramientas::VentanaFija(this);
  auto* layout = new QHBoxLayout(this);
  Herramientas::BotonesMapas(this, layout, "cmdGenerarMdt", [this](int Index) { cmdGenerarMdt_Click(Index); });
  resize(Vb::TwipsAPixeles(3930), Vb::TwipsAPixeles(1950));
}

void FrmGenerarMDTs::cmdGenerarMdt_Click(int Index) {
  // The braces matter: with parentheses this line would declare a function instead of an object
  // that lives until the method returns.
  Ocupado ocupado{QString()};
  Herramientas::Informe informe("GenerarMDTs.txt");
  BucleDeMapas::Recorrer(Index, [&](std::size_t i) {
    const ModuloDeMapas::RegistroMapa mapa = ModuloDeMapas::ListaMapas[i];
    QString corona = mapa.Corona;
    ModuloDeModelo::ConstruirMDT(mapa.FicheroVexo, corona, informe.Escritor());
  });
  Module1::MostrarEstado("");
  informe.Mostrar();
}
