#include "ajustes.h"

#include <algorithm>
#include <optional>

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
//
// Files of earlier versions hold Qt's own INI syntax instead: escapes
// outside quotes too (\\, \", \n, \x41) and a leading "@" doubled. A file
// written now starts with kCabecera; in a file without it, an unquoted value
// whose backslashes all open such escapes is read as that syntax.
constexpr char kCabecera[] = "; Velantra2012: valores en texto plano";

bool EntreComillas(const QString& valor) {
  return valor.size() >= 2 && valor.startsWith('"') && valor.endsWith('"');
}

bool EsHex(QChar c) { return c.isDigit() || (c.toLower() >= 'a' && c.toLower() <= 'f'); }

// The text of an escaped value (without its quotes). With exacto, the value
// must be as an earlier version wrote it unquoted: no bare quote, and every
// backslash opens one of the escapes it wrote; else there is no text.
std::optional<QString> Desescapar(const QString& valor, bool exacto) {
  QString texto;
  for (qsizetype i = 0; i < valor.size(); ++i) {
    QChar c = valor[i];
    if (c == '\\' && i + 1 < valor.size()) {
      c = valor[++i];
      if (c == 'x' && i + 1 < valor.size() && EsHex(valor[i + 1])) {
        qsizetype fin = i + 1;
        while (fin < valor.size() && EsHex(valor[fin])) ++fin;
        c = QChar(valor.mid(i + 1, fin - i - 1).toUShort(nullptr, 16));
        i = fin - 1;
      } else if (const qsizetype k = QString("0abfnrtv").indexOf(c); k >= 0) {
        c = QChar(u"\0\a\b\f\n\r\t\v"[k]);
      } else if (exacto && c != '\\' && c != '"') {
        return std::nullopt;
      }
    } else if (exacto && (c == '\\' || c == '"')) {
      return std::nullopt;
    }
    texto += c;
  }
  return texto;
}

QString Valor(const QString& linea, bool plano) {
  const QString valor = linea.trimmed();
  std::optional<QString> texto;
  if (EntreComillas(valor)) texto = Desescapar(valor.mid(1, valor.size() - 2), false);
  else if (!plano) texto = Desescapar(valor, true);
  if (!texto) return valor;
  return !plano && texto->startsWith("@@") ? texto->mid(1) : *texto;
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
  const QList<QByteArray> lineas = dispositivo.readAll().split('\n');
  const bool plano = lineas.first().trimmed() == kCabecera;
  for (const QByteArray& bytes : lineas) {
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
    mapa.insert(seccion.isEmpty() ? clave : seccion + '/' + clave, Valor(linea.mid(igual + 1), plano));
  }
  return true;
}

bool EscribirIni(QIODevice& dispositivo, const QSettings::SettingsMap& mapa) {
  QString texto = QString(kCabecera) + '\n';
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
