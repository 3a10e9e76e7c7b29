#include "ajustes.h"

#include <algorithm>
#include <optional>

#include <QByteArray>
#include <QIODevice>
#include <QSettings>
#include <QUrl>

#include "module1.h"
#include "vfs/codepage.h"

namespace Ajustes {

namespace {

// The INI file is read and written as plain text: a value is the text after
// the "=" of its line, as a person typing it means it (commas, backslashes
// and quotes included). A line beginning with ";" or "#" is a comment, as in
// Qt's own reader; a line without "=", or with no key before it, that is no
// comment means nothing. Both
// are kept where they stand when the file is written again: each is held
// under a key of its own that sorts right after the key it follows (see
// kNota). A value holding a character Qt's INI syntax reads
// otherwise (\ , ; = "), a control character or blanks at its ends is written
// between quotes with the escapes \\, \" and \xHH, a form both this reader
// and Qt's own understand. A quoted value whose backslashes all open one of
// those escapes is read through them; any other quoted value is its text
// between the quotes, as typed. A line that is not valid UTF-8 is taken as
// Windows-1252.
//
// Files of earlier versions hold Qt's own INI syntax instead: escapes
// outside quotes too (\\, \", \n, \x41), a leading "@" doubled and names
// percent-encoded. A file written now starts with kCabecera; in a file
// without it, an unquoted value whose backslashes all open such escapes is
// read as that syntax.
constexpr char kCabecera[] = "; Velantra2012: valores en texto plano";

// The mark that opens the key of a kept line: a control character, so that
// no typed key holds it and the key sorts right after the one it follows
// ("BDMapas" < "BDMapas\x01 0001" < "BDMapasX").
constexpr QChar kNota = QChar(0x01);

// The key of the n-th kept line of the file, standing after key (empty at a
// section's start).
QString ClaveDeNota(const QString& clave, int n) {
  return clave + kNota + QString::number(n).rightJustified(6, '0');
}

bool EsNota(const QString& clave) { return clave.contains(kNota); }

bool EntreComillas(const QString& valor) {
  return valor.size() >= 2 && valor.startsWith('"') && valor.endsWith('"');
}

bool EsHex(QChar c) { return c.isDigit() || (c.toLower() >= 'a' && c.toLower() <= 'f'); }

// The text of a value in Qt's escaped syntax (without its quotes). With
// exacto, the value must be as an earlier version wrote it unquoted: no bare
// quote, and every backslash opens one of the escapes it wrote; else there
// is no text.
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

// The text of a quoted value as Escapar writes it (without its quotes), or
// no text when a backslash opens anything else.
std::optional<QString> DesescaparPropio(const QString& valor) {
  QString texto;
  for (qsizetype i = 0; i < valor.size(); ++i) {
    if (valor[i] != '\\') {
      texto += valor[i];
      continue;
    }
    if (++i == valor.size()) return std::nullopt;
    if (valor[i] == '\\' || valor[i] == '"') {
      texto += valor[i];
      continue;
    }
    qsizetype fin = i + 1;
    while (fin < valor.size() && EsHex(valor[fin])) ++fin;
    const qsizetype cifras = fin - i - 1;
    if (valor[i] != 'x' || cifras < 1 || cifras > 4) return std::nullopt;
    texto += QChar(valor.mid(i + 1, cifras).toUShort(nullptr, 16));
    i = fin - 1;
  }
  return texto;
}

QString Valor(const QString& linea, bool plano) {
  const QString valor = linea.trimmed();
  const bool comillas = EntreComillas(valor);
  if (plano) {
    if (!comillas) return valor;
    const QString dentro = valor.mid(1, valor.size() - 2);
    return DesescaparPropio(dentro).value_or(dentro);
  }
  const std::optional<QString> texto = Desescapar(comillas ? valor.mid(1, valor.size() - 2) : valor, !comillas);
  if (!texto) return valor;
  return texto->startsWith("@@") ? texto->mid(1) : *texto;
}

bool EsControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }

QString Escapar(const QString& valor) {
  const bool comillas =
      valor != valor.trimmed() || std::any_of(valor.begin(), valor.end(), [](QChar c) {
        return EsControl(c) || QStringView(u"\\,;=\"").contains(c);
      });
  if (!comillas) return valor;
  QString texto = "\"";
  // Qt's reader takes every hex digit after \x: one that follows an escape
  // is escaped itself.
  bool tras_hex = false;
  for (QChar c : valor) {
    if (EsControl(c) || (tras_hex && EsHex(c))) {
      texto += "\\x" + QString::number(c.unicode(), 16);
      tras_hex = true;
      continue;
    }
    if (c == '\\' || c == '"') texto += '\\';
    texto += c;
    tras_hex = false;
  }
  return texto + '"';
}

// Section and key names: older files hold them percent-encoded; in a file
// written now they are as typed.
QString Nombre(const QString& texto, bool plano) {
  return plano ? texto.trimmed() : QUrl::fromPercentEncoding(texto.trimmed().toUtf8());
}

bool LeerIni(QIODevice& dispositivo, QSettings::SettingsMap& mapa) {
  QString seccion;
  QString anterior;  // the key a kept line follows
  int notas = 0;
  QList<QByteArray> lineas = dispositivo.readAll().split('\n');
  const bool plano = lineas.first().trimmed() == kCabecera;
  if (plano) lineas.removeFirst();
  for (const QByteArray& bytes : lineas) {
    QString linea = QString::fromStdString(vfs::text_to_utf8(bytes.toStdString()));
    if (linea.endsWith('\r')) linea.chop(1);
    const QString limpia = linea.trimmed();
    if (limpia.isEmpty()) continue;
    if (limpia.startsWith('[') && limpia.endsWith(']')) {
      seccion = Nombre(limpia.mid(1, limpia.size() - 2), plano);
      if (seccion.compare("General", Qt::CaseInsensitive) == 0) seccion.clear();
      anterior = seccion.isEmpty() ? QString() : seccion + '/';
      continue;
    }
    const qsizetype igual = linea.indexOf('=');
    const QString clave = igual < 0 ? QString() : Nombre(linea.left(igual), plano);
    if (limpia.startsWith(';') || limpia.startsWith('#') || clave.isEmpty()) {
      mapa.insert(ClaveDeNota(anterior, ++notas), linea);
      continue;
    }
    anterior = seccion.isEmpty() ? clave : seccion + '/' + clave;
    mapa.insert(anterior, Valor(linea.mid(igual + 1), plano));
  }
  return true;
}

bool EscribirIni(QIODevice& dispositivo, const QSettings::SettingsMap& mapa) {
  QString texto = QString(kCabecera) + '\n';
  QString seccion;
  bool primera = true;
  for (auto it = mapa.cbegin(); it != mapa.cend(); ++it) {
    const qsizetype barra = it.key().indexOf('/');
    // Lines kept from before the first section stand before it.
    const bool cabeza = primera && barra < 0 && it.key().startsWith(kNota);
    const QString esta = barra < 0 ? QString("General") : it.key().left(barra);
    if (!cabeza && (primera || esta != seccion)) {
      if (!primera) texto += '\n';
      texto += '[' + esta + "]\n";
      seccion = esta;
      primera = false;
    }
    if (EsNota(it.key()))
      texto += it.value().toString() + '\n';
    else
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
