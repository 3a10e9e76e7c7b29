#include "traducir/frm_bin_bta.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "cambiar/bucle_de_mapas.h"
#include "comando.h"
#include "diredazivu/informe_bta.h"
#include "dialogos.h"
#include "herramientas/ejecucion.h"
#include "module1.h"
#include "modulo_de_mapas.h"
#include "modulo_de_modelo.h"
#include "puntos_de_entrada.h"
#include "traducir/traduccion.h"
#include "vb.h"

FrmBINBTA::FrmBINBTA(QWidget* parent) : QWidget(parent) {
  setObjectName("frmBINBTA");
  setWindowTitle("Traducir de BIN a BTA");
  Module1::BotonesDelMarco(this, Qt::WindowMaximizeButtonHint);
  auto* layout = new QVBoxLayout(this);
  const char* textos[] = {"puntos", "lineas", "recintos", "textos"};
  for (int Index = 0; Index < 4; ++Index) {
    chk_[Index] = new QCheckBox(textos[Index], this);
    chk_[Index]->setObjectName(QString("chk_%1").arg(Index));
    chk_[Index]->setChecked(true);
    layout->addWidget(chk_[Index]);
  }
  auto* botones = new QHBoxLayout;
  Herramientas::BotonesMapas(this, botones, "cmdTraducir", [this](int Index) { cmdTraducir_Click(Index); });
  layout->addLayout(botones);
  resize(Vb::TwipsAPixeles(4020), Vb::TwipsAPixeles(2910));
  move(Vb::TwipsAPixeles(2000), Vb::TwipsAPixeles(1000));
}

void FrmBINBTA::cmdTraducir_Click(int Index) {
  Ocupado ocupado("Traduciendo a BTA");
  Herramientas::Informe informe("BinBTA.txt");
  // "Todos los Mapas" translates every map in one run, so that maps sharing
  // a folder fill one set per table instead of replacing each other's.
  QStringList trenes;
  QStringList fallidos;
  BucleDeMapas::Recorrer(Index, [&](std::size_t i) {
    const QString mapa = ModuloDeMapas::ListaMapas[i].FicheroVexo;
    if (!Herramientas::Existe(mapa)) {
      Dialogos::Mensaje("No Existe " + mapa);
      return;
    }
    const bool recintos = chk_[2]->isChecked();
    const QString tren = Traduccion::EscribirTren(mapa, informe, static_cast<int16_t>(i), recintos, [&](vfs::CrlfWriter& fichero) {
      ModuloDeModelo::CabeceraTrenBTA(fichero, mapa, chk_[0]->isChecked(), chk_[1]->isChecked(), recintos,
                                      chk_[3]->isChecked());
    });
    if (Index == 1) {
      trenes.push_back(tren);
      return;
    }
    Module1::MostrarEstado("Traduciendo a BTA " + mapa);
    informe.Linea(Traduccion::LineaResultado(mapa, SinCongelar([&] { return Dll::runBINBTA(tren); }), Dll::kEstadosRunBINBTA));
  });
  if (!trenes.isEmpty()) {
    // The library reports on its own thread; the lines are written here.
    // A map that did not translate is worded as the active map's result is.
    struct Recibido {
      QStringList lineas;
      QStringList fallidos;  // the lines of the maps that did not translate
      bool algunMapa = false;
    } recibido;
    InformeBTA receptor{&recibido,
                        [](void* contexto, const char* texto) {
                          static_cast<Recibido*>(contexto)->lineas.push_back(QString::fromUtf8(texto));
                        },
                        [](void* contexto, const char* dibujo, int32_t resultado) {
                          auto* r = static_cast<Recibido*>(contexto);
                          r->lineas.push_back(Traduccion::LineaResultado(QString::fromUtf8(dibujo), resultado,
                                                                         Dll::kEstadosRunBINBTA));
                          r->fallidos.push_back(r->lineas.back());
                          r->algunMapa = true;
                        }};
    Module1::MostrarEstado("Traduciendo a BTA");
    const int32_t resultado = SinCongelar([&] { return Dll::runBINBTAMapas(trenes, &receptor); });
    // A run that failed with no map to blame says so too.
    if (resultado != 0 && !recibido.algunMapa) {
      recibido.lineas.push_back(Traduccion::LineaResultado("Todos los Mapas", resultado, Dll::kEstadosRunBINBTA));
      recibido.fallidos.push_back(recibido.lineas.back());
    }
    for (const QString& linea : recibido.lineas) informe.Linea(linea);
    fallidos = recibido.fallidos;
  }
  Module1::MostrarEstado("");
  informe.Mostrar();
  // The failed maps are named where the user sees them, not only among the
  // report's lines.
  if (!fallidos.isEmpty()) {
    Dialogos::Mensaje(QString("La traducción a BTA no se completó en %1 de %2 mapas:\n\n").arg(fallidos.size()).arg(trenes.size()) +
                          fallidos.join("\n"),
                      Dialogos::Icono::Exclamacion);
  }
}
