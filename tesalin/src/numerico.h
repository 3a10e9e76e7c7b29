// Numeric rules shared by every geometric class: the tolerance 1e-7, the sign
// functions and the conversion of floating-point results into int coordinates.
#pragma once
#include <climits>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace Nodera {

inline constexpr double kEpsilon = 1e-7;
inline constexpr double kPi = 3.141592653589793;
inline constexpr double kPiMedios = 1.5707963267948966;
inline constexpr double kTresPiMedios = 4.71238898038469;
inline constexpr double kDosPi = 6.283185307179586;

// -1 below -1e-7, +1 above 1e-7, 0 in between (and for a NaN).
inline int Signo(double x) {
  if (x < -kEpsilon) return -1;
  if (x > kEpsilon) return 1;
  return 0;
}

// The tolerance of a difference of squared distances r^2 - d^2 that an error
// of 1e-7 in a distance near r gives: 1e-14 + 2 r 1e-7.
inline double ToleranciaCuadrado(double r) { return kEpsilon * kEpsilon + 2.0 * r * kEpsilon; }
// Sign of a, 0 within the tolerance t.
inline int SignoConTolerancia(double a, double t) {
  if (a < -t) return -1;
  if (a > t) return 1;
  return 0;
}
// Sign of a difference of squared distances a = r^2 - d^2, with r's tolerance.
inline int SignoCuadrado(double a, double r) { return SignoConTolerancia(a, ToleranciaCuadrado(r)); }

inline int SignoEntero(int a) { return (a > 0) - (a < 0); }

// Sign of a - b for int coordinates without forming the difference (which
// could overflow).
inline int ComparaEnteros(int a, int b) { return (a > b) - (a < b); }

// A whole-valued double into int; NaN and values outside the int range give
// INT_MIN, so no conversion is ever undefined.
inline int EnteroSeguro(double entero) {
  if (!(entero >= -2147483648.0 && entero <= 2147483647.0)) return INT_MIN;
  return static_cast<int>(entero);
}

// The rounding rule of every conversion into int: v + 0.5 * Signo(v),
// truncated toward zero (half away from zero; |v| <= 1e-7 gives 0).
inline int Redondea(double v) { return EnteroSeguro(std::trunc(v + 0.5 * Signo(v))); }

// Truncation toward zero, for the few conversions that truncate.
inline int Trunca(double v) { return EnteroSeguro(std::trunc(v)); }

// int sums and differences wrap around instead of overflowing.
inline int SumaEnvuelta(int a, int b) {
  return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline int RestaEnvuelta(int a, int b) {
  return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// The twin of a coordinate type: double for int and int for double.
template <class T>
struct Gemelo;
template <>
struct Gemelo<int> {
  using tipo = double;
};
template <>
struct Gemelo<double> {
  using tipo = int;
};
template <class T>
using GemeloDe = typename Gemelo<T>::tipo;

// A floating-point result stored into a coordinate of type T.
template <class T>
inline T AValor(double v) {
  if constexpr (std::is_same_v<T, int>)
    return Redondea(v);
  else
    return v;
}

// Sign of a - b: exact for int, within the tolerance for double.
template <class T>
inline int ComparaValores(T a, T b) {
  if constexpr (std::is_same_v<T, int>)
    return ComparaEnteros(a, b);
  else
    return Signo(a - b);
}

}  // namespace Nodera
