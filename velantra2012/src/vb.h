// Conversions that the program's dialogs and files rely on: reading a number
// typed in a text box, rounding it into a whole number, writing a number the
// way the library control files expect it, and window measures in twips.
#pragma once
#include <QString>

#include <cstdint>

namespace Vb {

// The leading number of a text: blanks, tabs and line feeds are skipped
// wherever they occur, a full stop is the only decimal separator, an
// exponent (E or D) is read; reading stops at the first character that does
// not fit. A text without a number reads as 0.
double Val(const QString& texto);
// The number of a box for a length or tolerance: a text with one comma and
// no full stop takes the comma as its decimal separator ("0,05" is 0.05);
// any other text reads as Val.
double ValMetrico(const QString& texto);

// Rounding to the nearest whole number, halves to the even neighbour.
// A value out of the type's range (or not a number) stops the command that
// asked for it with the message "Desbordamiento" (throws ComandoDetenido).
int16_t CInt(double valor);
int32_t CLng(double valor);

// A number as a control-file line holds it: a blank (or the minus sign)
// before it and a blank after it, e.g. " 5 ", "-2.5 ", " .25 ". Fractions
// lose their leading zero and carry up to `digitos` significant digits.
QString NumeroPrint(int32_t valor);
QString NumeroPrint(double valor, int digitos = 15);

// Window measures: pixels = twips x dpi / 1440, rounded.
int TwipsAPixeles(double twips, double dpi);
double PixelesATwips(int pixeles, double dpi);
// The same with the logical dots per inch of the primary screen.
int TwipsAPixeles(double twips);
double PixelesATwips(int pixeles);

}  // namespace Vb
