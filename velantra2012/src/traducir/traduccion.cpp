#include "traducir/traduccion.h"

#include "cambiar/bucle_de_mapas.h"
#include "comando.h"
#include "module1.h"
#include "modulo_de_modelo.h"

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

}  // namespace Traduccion
