#include "ajustes.h"

#include <QSettings>

#include "module1.h"

namespace Ajustes {

namespace {
QSettings Almacen() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, Module1::kTituloAplicacion);
}
}  // namespace

QString Leer(const QString& seccion, const QString& clave, const QString& defecto) {
  QSettings ajustes = Almacen();
  ajustes.beginGroup(seccion);
  const QVariant valor = ajustes.value(clave);
  return valor.isValid() ? valor.toString() : defecto;
}

void Guardar(const QString& seccion, const QString& clave, const QString& valor) {
  QSettings ajustes = Almacen();
  ajustes.beginGroup(seccion);
  ajustes.setValue(clave, valor);
  ajustes.endGroup();
  ajustes.sync();
}

QString Fichero() { return Almacen().fileName(); }

}  // namespace Ajustes
