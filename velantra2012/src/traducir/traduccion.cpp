#include "traducir/traduccion.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <filesystem>

#include "cambiar/bucle_de_mapas.h"
#include "comando.h"
#include "dialogos.h"
#include "diredazivu/informe_bta.h"
#include "modulo_de_mapas.h"
#include "module1.h"
#include "modulo_de_modelo.h"
#include "vfs/paths.h"

namespace Traduccion {

QString EscribirTren(const QString& mapa, Herramientas::Informe& informe, int16_t i, bool recintos,
                     const std::function<void(vfs::CrlfWriter&)>& cabecera) {
  const QString ruta = Herramientas::CambiaExtension(mapa, ".TREN");
  vfs::CrlfWriter tren;
  BucleDeMapas::Crear(tren, ruta);
  Module1::RegistrarFicheroTemporal(ruta);
  cabecera(tren);
  if (recintos) ModuloDeModelo::TopologiaDeRecintos(i, informe.Escritor(), tren);
  BucleDeMapas::Cerrar(tren, ruta);
  return ruta;
}

QString LineaResultado(const QString& mapa, int32_t ret, std::span<const Dll::Significado> significados) {
  return mapa + ": " + Dll::Resultado(ret, significados);
}

bool PrepararDGN(std::size_t i, QString& celulas, QString& semilla, Herramientas::Informe& informe) {
  const QString mapa = ModuloDeMapas::ListaMapas[i].FicheroVexo;
  celulas = ModuloDeMapas::LeerFicheroCelulasDGN();
  semilla = ModuloDeMapas::LeerFicheroSemillaDGN();
  // A build that fails leaves no model, so a missing one is built again
  // rather than an old one taken for current.
  const QString mdt = Herramientas::CambiaExtension(mapa, ".MDT");
  // A build that fails is the map's report's, naming the sheet: a run of
  // all maps goes on to the next without waiting for anyone.
  if (!Herramientas::Existe(mdt)) {
    QString corona = ModuloDeMapas::ListaMapas[i].Corona;
    const int32_t resultado = ModuloDeModelo::ConstruirMDT(mapa, corona, informe.Escritor());
    if (ModuloDeModelo::MDTFallido(resultado)) {
      informe.Linea("Error al crear el RELVO de " + mapa + ": " + Dll::Resultado(resultado, Dll::kEstadosCrearMDT));
    }
  }
  if (!Herramientas::Existe(celulas)) {
    Dialogos::Mensaje("NO Existe el fichero de células <" + celulas + ">");
    return false;
  }
  if (!Herramientas::Existe(semilla)) {
    Dialogos::Mensaje("NO Existe el fichero semilla <" + semilla + ">");
    return false;
  }
  return true;
}

bool CopiarDiseno(const QString& origen, const QString& destino) {
  std::error_code error;
  return std::filesystem::copy_file(vfs::resolve(origen.toStdString()), vfs::resolve_for_create(destino.toStdString()),
                                    std::filesystem::copy_options::overwrite_existing, error);
}

namespace {

// Runs `f` on the window's thread, waiting for it.
void EnLaVentana(const std::function<void()>& f) {
  if (QThread::currentThread() == qApp->thread()) {
    f();
  } else {
    QMetaObject::invokeMethod(qApp, f, Qt::BlockingQueuedConnection);
  }
}

}  // namespace

Herramientas::Informe& Mapas::Parte() {
  mapas_.push_back({std::make_unique<Herramientas::Informe>(Herramientas::Informe::EnMemoria{})});
  return *mapas_.back().parte;
}

void Mapas::Traducir(const QString& mapa, const QString& tren, const QString& lista) {
  Mapa_& m = mapas_.back();
  m.mapa = mapa;
  m.tren = tren;
  m.lista = lista;
  m.traducir = true;
}

std::vector<Mapas::Mapa_*> Mapas::Traducidos() {
  std::vector<Mapa_*> r;
  for (Mapa_& m : mapas_) {
    if (m.traducir) r.push_back(&m);
  }
  return r;
}

std::size_t Mapas::Cuantos() const {
  return static_cast<std::size_t>(std::count_if(mapas_.begin(), mapas_.end(), [](const Mapa_& m) { return m.traducir; }));
}

const QString& Mapas::Mapa(std::size_t k) const { return const_cast<Mapas*>(this)->Traducidos().at(k)->mapa; }

int32_t Mapas::Ejecutar(const std::function<int32_t(const QStringList&, const QStringList&, void*)>& llamada,
                        const std::function<void(std::size_t)>& acabado) {
  struct Run {
    std::vector<Mapa_*> mapas;
    const std::function<void(std::size_t)>& acabado;
    std::function<void(Mapa_*)> escribir;
    std::size_t siguiente = 0;  // the first map not yet ended
  } run{Traducidos(), acabado, [this](Mapa_* m) { Escribir(static_cast<std::size_t>(m - mapas_.data())); }};
  QStringList trenes, listas;
  for (const Mapa_* m : run.mapas) {
    trenes << m->tren;
    listas << m->lista;
  }
  // The export hands each map's status over from the thread it runs on, in
  // the order given, naming the map by its control file.
  InformeBTA informe{&run, nullptr, [](void* contexto, const char* tren, int32_t resultado) {
                       auto& r = *static_cast<Run*>(contexto);
                       for (std::size_t k = r.siguiente; k < r.mapas.size(); ++k) {
                         if (r.mapas[k]->tren.toStdString() != tren) continue;
                         r.mapas[k]->resultado = resultado;
                         r.siguiente = k + 1;
                         EnLaVentana([&] {
                           r.escribir(r.mapas[k]);
                           r.acabado(k);
                         });
                         return;
                       }
                     }};
  const int32_t resultado = llamada(trenes, listas, &informe);
  // A call that failed before handing a map over failed that map.
  for (Mapa_* m : run.mapas) {
    if (!m->resultado) m->resultado = resultado;
  }
  return resultado;
}

void Mapas::Escribir(std::size_t hasta) {
  for (; escritos_ <= hasta && escritos_ < mapas_.size(); ++escritos_) {
    Mapa_& m = mapas_[escritos_];
    informe_.Escritor().write(m.parte->Cerrar());
    m.parte.reset();
    if (m.traducir) resultado_(m.mapa, m.resultado.value_or(0));
  }
  // Handed to the file now: a kill keeps every map ended so far.
  informe_.Escritor().flush();
}

void Mapas::Informar() {
  if (!mapas_.empty()) Escribir(mapas_.size() - 1);
}

}  // namespace Traduccion
