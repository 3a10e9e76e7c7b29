#include "ajustes.h"

#include <algorithm>

#include <QByteArray>
#include <QIODevice>
#include <QSettings>
#include <QUrl>

#include "module1.h"

namespace Ajustes {

namespace {

// The INI file is read and written as plain text: a value is the text after
// the "=" of its line, as a person typing it means it (commas, backslashes
// and quotes included). Only a value that could not survive a line of its
// own (line breaks, blanks at its ends, or quotes around it) is written
// between quotes with backslash escapes, the form older files also hold.

bool EntreComillas(const QString& valor) {
  return valor.size() >= 2 && valor.startsWith('"') && valor.endsWith('"');
}

QString Desescapar(const QString& valor) {
  QString texto;
  for (qsizetype i = 1; i + 1 < valor.size(); ++i) {
    QChar c = valor[i];
    if (c == '\\' && i + 2 < valor.size()) {
      c = valor[++i];
      if (c == 'n') c = '\n';
      else if (c == 'r') c = '\r';
      else if (c == 't') c = '\t';
    }
    texto += c;
  }
  return texto;
}

QString Escapar(const QString& valor) {
  const bool comillas = EntreComillas(valor) || valor != valor.trimmed() ||
                        std::any_of(valor.begin(), valor.end(), [](QChar c) { return c.unicode() < 0x20; });
  if (!comillas) return valor;
  QString texto = "\"";
  for (QChar c : valor) {
    if (c == '\\' || c == '"') texto += '\\';
    if (c == '\n') texto += "\\n";
    else if (c == '\r') texto += "\\r";
    else if (c == '\t') texto += "\\t";
    else texto += c;
  }
  return texto + '"';
}

// Section and key names: older files hold them percent-encoded.
QString Nombre(const QString& texto) { return QUrl::fromPercentEncoding(texto.trimmed().toUtf8()); }

bool LeerIni(QIODevice& dispositivo, QSettings::SettingsMap& mapa) {
  QString seccion;
  for (const QByteArray& bytes : dispositivo.readAll().split('\n')) {
    QString linea = QString::fromUtf8(bytes);
    if (linea.endsWith('\r')) linea.chop(1);
    const QString limpia = linea.trimmed();
    if (limpia.isEmpty() || limpia.startsWith(';')) continue;
    if (limpia.startsWith('[') && limpia.endsWith(']')) {
      seccion = Nombre(limpia.mid(1, limpia.size() - 2));
      if (seccion.compare("General", Qt::CaseInsensitive) == 0) seccion.clear();
      continue;
    }
    const qsizetype igual = linea.indexOf('=');
    if (igual < 0) continue;
    const QString clave = Nombre(linea.left(igual));
    if (clave.isEmpty()) continue;
    const QString valor = linea.mid(igual + 1).trimmed();
    mapa.insert(seccion.isEmpty() ? clave : seccion + '/' + clave, EntreComillas(valor) ? Desescapar(valor) : valor);
  }
  return true;
}

bool EscribirIni(QIODevice& dispositivo, const QSettings::SettingsMap& mapa) {
  QString texto;
  QString seccion;
  bool primera = true;
  for (auto it = mapa.cbegin(); it != mapa.cend(); ++it) {
    const qsizetype barra = it.key().indexOf('/');
    const QString esta = barra < 0 ? QString("General") : it.key().left(barra);
    if (primera || esta != seccion) {
      if (!primera) texto += '\n';
      texto += '[' + esta + "]\n";
      seccion = esta;
      primera = false;
    }
    texto += it.key().mid(barra + 1) + '=' + Escapar(it.value().toString()) + '\n';
  }
  const QByteArray bytes = texto.toUtf8();
  return dispositivo.write(bytes) == bytes.size();
}

QSettings Almacen() {
  static const QSettings::Format formato = QSettings::registerFormat("ini", LeerIni, EscribirIni);
  return QSettings(formato, QSettings::UserScope, Module1::kTituloAplicacion);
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
