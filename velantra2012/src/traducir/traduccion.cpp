#include "traducir/traduccion.h"

#include <filesystem>

#include "cambiar/bucle_de_mapas.h"
#include "comando.h"
#include "dialogos.h"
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
  if (!Herramientas::Existe(mdt)) {
    QString corona = ModuloDeMapas::ListaMapas[i].Corona;
    ModuloDeModelo::ConstruirMDT(mapa, corona, nullptr);
    for (const QString& mensaje : ModuloDeModelo::AvisosDelMDT(mdt)) informe.Linea(mensaje);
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

}  // namespace Traduccion
