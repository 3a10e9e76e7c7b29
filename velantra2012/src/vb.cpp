/*
 * Turns typed text into numbers, numbers into whole values or control-file text, and twips into
 * pixels and back. Parsing is lenient and falls back to 0, whereas CInt and CLng throw when a
 * value does not fit. The one-argument measure functions look up the screen's dpi and pass it to
 * the two-argument ones.
 */
#include "vb.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <limits>

#include "comando.h"
#include "vfs/numbers.h"

namespace Vb {

namespace {

// A carriage return is not skipped: it ends the number, as any other
// character that does not fit.
bool EsBlanco(QChar c) { return c == ' ' || c == '\t' || c == '\n'; }

// Rounds half to even; false when the result does not fit [minimo, maximo].
bool Redondear(double valor, double minimo, double maximo, double& resultado) {
  if (std::isnan(valor)) return false;
  // The limits are tested on the rounded value: for int16_t, 32767.4 becomes 32767 and fits, but
  // 32767.5 becomes 32768 and is refused.
  resultado = std::nearbyint(valor);  // the default rounding mode is to nearest, ties to even
  return resultado >= minimo && resultado <= maximo;
}

}  // namespace

double ValMetrico(const QString& texto) {
  // With several commas or a full stop present, Val stops at the first comma: "1,2,3" reads as 1.
  if (texto.count(',') != 1 || texto.contains('.')) return Val(texto);
  return Val(QString(texto).replace(',', '.'));
}

double Val(const QString& texto) {
  std::string s;
  for (QChar c : texto) {
    if (EsBlanco(c)) continue;
    // Characters beyond ASCII become a byte that matches nothing below, so they end the number.
    s += c.unicode() < 128 ? static_cast<char>(c.unicode()) : '\x01';
  }
  auto digito = [&](std::size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; };
  std::size_t i = 0;
  std::string numero;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) numero += s[i++];
  bool hay_digitos = false;
  for (; digito(i); ++i, hay_digitos = true) numero += s[i];
  if (i < s.size() && s[i] == '.') {
    numero += s[i++];
    for (; digito(i); ++i, hay_digitos = true) numero += s[i];
  }
  if (!hay_digitos) return 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    // A second index looks ahead, so an exponent without digits is dropped: "5E+" reads as 5. D is
    // rewritten as e for strtod, making "1.5D3" 1500.
    std::size_t j = i + 1;
    std::string exponente = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponente += s[j++];
    if (digito(j)) {
      for (; digito(j); ++j) exponente += s[j];
      numero += exponente;
    }
  }
  return vfs::c_strtod(numero.c_str());
}

int16_t CInt(double valor) {
  double r = 0;
  if (!Redondear(valor, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(), r))
    throw ComandoDetenido("Desbordamiento");
  return static_cast<int16_t>(r);
}

int32_t CLng(double valor) {
  double r = 0;
  if (!Redondear(valor, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), r))
    throw ComandoDetenido("Desbordamiento");
  return static_cast<int32_t>(r);
}

QString NumeroPrint(int32_t valor) {
  return (valor < 0 ? QString() : QString(" ")) + QString::number(valor) + " ";
}

QString NumeroPrint(double valor, int digitos) {
  // Formatting the absolute value keeps "0." at the front, where it can be trimmed; the sign is
  // added afterwards, so -0.25 gives "-.25 ".
  std::string texto = vfs::cformat("%.*G", digitos, std::fabs(valor));
  if (texto.rfind("0.", 0) == 0) texto.erase(0, 1);
  // Exponents as "1E+16" / "1E-05".
  return QString(valor < 0 ? "-" : " ") + QString::fromStdString(texto) + " ";
}

int TwipsAPixeles(double twips, double dpi) { return static_cast<int>(std::lround(twips * dpi / 1440.0)); }

double PixelesATwips(int pixeles, double dpi) { return pixeles * 1440.0 / dpi; }

namespace {
double PuntosPorPulgada() {
  const QScreen* pantalla = QGuiApplication::primaryScreen();
  // Without a screen, 96 dpi is assumed, which makes 15 twips one pixel.
  return pantalla ? pantalla->logicalDotsPerInchX() : 96.0;
}
}  // namespace

int TwipsAPixeles(double twips) { return TwipsAPixeles(twips, PuntosPorPulgada()); }

double PixelesATwips(int pixeles) { return PixelesATwips(pixeles, PuntosPorPulgada()); }

}  // namespace Vb
