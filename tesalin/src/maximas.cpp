/*
 * Builds, combines and compares extents boxes for int and double coordinates from one set of
 * templates, branching at compile time where the two need different arithmetic. An empty box is
 * inverted, its minimum at the top of the int range and its maximum at the bottom, so the first
 * point entered replaces both corners without a special case. The ranges go through one helper
 * that answers 0 for that state, while the containment tests, intersection and scaling use the
 * corners as they stand.
 */
#include "maximas.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <type_traits>

namespace Nodera {

namespace {

template <class T>
constexpr bool kEsEntero = std::is_same_v<T, int>;

// Both limits are exact in a double, so the same two values mark emptiness in either twin.
constexpr double kMinVacio = 2147483647.0;   // minimum corner of the empty box
constexpr double kMaxVacio = -2147483648.0;  // maximum corner of the empty box

}  // namespace

template <class T>
CMaximas<T>::CMaximas() {
  Borra();
}

template <class T>
CMaximas<T>::CMaximas(const CMaximas<Otro>& o) : Max(o.Max), Min(o.Min) {}

template <class T>
void CMaximas<T>::Borra() {
  Max.x = Max.y = Max.z = static_cast<T>(kMaxVacio);
  Min.x = Min.y = Min.z = static_cast<T>(kMinVacio);
}

template <class T>
bool CMaximas<T>::EstanVacias() const {
  if constexpr (kEsEntero<T>) {
    return Min.x == INT_MAX && Min.y == INT_MAX && Min.z == INT_MAX && Max.x == INT_MIN &&
           Max.y == INT_MIN && Max.z == INT_MIN;
  } else {
    // Truncated toward zero to 32 bits before the comparison.
    auto t = [](double v) { return Trunca(v); };
    return t(Min.x) == INT_MAX && t(Min.y) == INT_MAX && t(Min.z) == INT_MAX &&
           t(Max.x) == INT_MIN && t(Max.y) == INT_MIN && t(Max.z) == INT_MIN;
  }
}

template <class T>
void CMaximas<T>::Nuevo(const CMaximas& b) {
  // An empty b changes nothing here while the coordinates lie in the int range: its inverted
  // corners win no comparison.
  if (b.Min.x < Min.x) Min.x = b.Min.x;
  if (b.Min.y < Min.y) Min.y = b.Min.y;
  if (b.Min.z < Min.z) Min.z = b.Min.z;
  if (b.Max.x > Max.x) Max.x = b.Max.x;
  if (b.Max.y > Max.y) Max.y = b.Max.y;
  if (b.Max.z > Max.z) Max.z = b.Max.z;
}

template <class T>
T CMaximas<T>::Rango(T max, T min) const {
  // Tested first because the inverted corners would otherwise give a negative range, -4294967295
  // before clamping.
  if (EstanVacias()) return 0;
  if constexpr (kEsEntero<T>) {
    // Taken in 64 bits since the difference may not fit an int: -2000000000 to 2000000000 spans
    // 4000000000, returned as 2147483647.
    const std::int64_t r = static_cast<std::int64_t>(max) - min;
    return static_cast<int>(std::clamp<std::int64_t>(r, INT_MIN, INT_MAX));
  } else {
    return max - min;
  }
}

template <class T>
T CMaximas<T>::RangoX() const {
  return Rango(Max.x, Min.x);
}

template <class T>
T CMaximas<T>::RangoY() const {
  return Rango(Max.y, Min.y);
}

template <class T>
T CMaximas<T>::RangoZ() const {
  return Rango(Max.z, Min.z);
}

template <class T>
T CMaximas<T>::Marco() const {
  return std::max(RangoX(), RangoY());
}

template <class T>
CCoor3D<T> CMaximas<T>::Incrementos() const {
  return CCoor3D<T>(RangoX(), RangoY(), RangoZ(), 0);
}

template <class T>
CCoor3D<T> CMaximas<T>::Centro() const {
  if constexpr (kEsEntero<T>) {
    auto medio = [](int a, int b) {
      const std::int64_t suma = static_cast<std::int64_t>(a) + b;
      // Halves go away from zero: corners 1 and 4 give 2.5, then 3, and -4 and -1 give -3.
      return Redondea(static_cast<double>(suma) / 2.0);
    };
    return CCoor3D<T>(medio(Min.x, Max.x), medio(Min.y, Max.y), medio(Min.z, Max.z), 0);
  } else {
    return CCoor3D<T>((Min.x + Max.x) * 0.5, (Min.y + Max.y) * 0.5, (Min.z + Max.z) * 0.5, 0);
  }
}

template <class T>
bool CMaximas<T>::Dentro(const CCoor3D<T>& p, bool conZ) const {
  if (p.x > Max.x || p.x < Min.x) return false;
  if (p.y > Max.y || p.y < Min.y) return false;
  if (conZ && (p.z > Max.z || p.z < Min.z)) return false;
  return true;
}

template <class T>
bool CMaximas<T>::Dentro(const CMaximas& b, bool conZ) const {
  // Two opposite corners are enough for an axis-aligned box; borders count as inside.
  return Dentro(b.Min, conZ) && Dentro(b.Max, conZ);
}

template <class T>
bool CMaximas<T>::InterMax(const CMaximas& b, bool conZ) const {
  // Strict comparisons, so boxes that merely touch do intersect.
  if (Min.x > b.Max.x || Max.x < b.Min.x) return false;
  if (Min.y > b.Max.y || Max.y < b.Min.y) return false;
  if (conZ && (Min.z > b.Max.z || Max.z < b.Min.z)) return false;
  return true;
}

template <class T>
bool CMaximas<T>::Interseccion(const CMaximas& a, const CMaximas& b) {
  // Only x and y decide the result, and on false this box keeps its corners. Heights 0 to 5
  // against 8 to 9 still return true, leaving Min.z 8 above Max.z 5.
  if (b.Max.x < a.Min.x || a.Max.x < b.Min.x || b.Max.y < a.Min.y || a.Max.y < b.Min.y)
    return false;
  // Each assignment reads just the component it writes, so a or b may be this same box.
  Min.x = std::max(a.Min.x, b.Min.x);
  Min.y = std::max(a.Min.y, b.Min.y);
  Min.z = std::max(a.Min.z, b.Min.z);
  Max.x = std::min(a.Max.x, b.Max.x);
  Max.y = std::min(a.Max.y, b.Max.y);
  Max.z = std::min(a.Max.z, b.Max.z);
  return true;
}

template <class T>
bool CMaximas<T>::operator<(const CMaximas& o) const {
  const T a[6] = {Min.x, Min.y, Min.z, Max.x, Max.y, Max.z};
  const T b[6] = {o.Min.x, o.Min.y, o.Min.z, o.Max.x, o.Max.y, o.Max.z};
  for (int i = 0; i < 6; ++i) {
    if (a[i] < b[i]) return true;
    if (b[i] < a[i]) return false;
  }
  return false;
}

template <class T>
bool CMaximas<T>::operator==(const CMaximas& o) const {
  const T a[6] = {Min.x, Min.y, Min.z, Max.x, Max.y, Max.z};
  const T b[6] = {o.Min.x, o.Min.y, o.Min.z, o.Max.x, o.Max.y, o.Max.z};
  for (int i = 0; i < 6; ++i) {
    if constexpr (kEsEntero<T>) {
      if (a[i] != b[i]) return false;
    } else {
      // Doubles match within 1e-7, unlike the exact operator<: minimums 0 and 0.00000005 are equal
      // here yet still ordered there.
      const double d = a[i] - b[i];
      if (d < -kEpsilon || d > kEpsilon) return false;
    }
  }
  return true;
}

template <class T>
CMaximas<T>& CMaximas<T>::operator*=(double f) {
  // In place: the int twin truncates each product (unlike operator*).
  for (CCoor3D<T>* c : {&Max, &Min}) {
    if constexpr (kEsEntero<T>) {
      c->x = Trunca(c->x * f);
      c->y = Trunca(c->y * f);
      c->z = Trunca(c->z * f);
    } else {
      c->x *= f;
      c->y *= f;
      c->z *= f;
    }
  }
  return *this;
}

template <class T>
CMaximas<T>& CMaximas<T>::operator/=(double f) {
  for (CCoor3D<T>* c : {&Max, &Min}) {
    // The int twin rounds here where operator*= truncates: 7 divided by 2 gives 4, but 7 times 0.5
    // gives 3.
    c->x = AValor<T>(c->x / f);
    c->y = AValor<T>(c->y / f);
    c->z = AValor<T>(c->z / f);
  }
  return *this;
}

template <class T>
CMaximas<T> CMaximas<T>::operator*(double f) const {
  CMaximas r;
  // Entering the scaled corners as points puts them back in order when f is negative: 1 to 3 times
  // -2 becomes -6 to -2.
  r.Nuevo(Max * f);
  r.Nuevo(Min * f);
  return r;
}

template <class T>
CMaximas<T> CMaximas<T>::operator/(double f) const {
  CMaximas r;
  r.Nuevo(Max / f);
  r.Nuevo(Min / f);
  return r;
}

template <class T>
void CMaximas<T>::Write(CFile* file, double escala, int soloPlano, CTipoFichero tipo) const {
  Min.Write(file, escala, soloPlano, tipo, 0);
  Max.Write(file, escala, soloPlano, tipo, 0);
}

// The member bodies are visible only in this file, so each coordinate type in use needs its
// instantiation here, matching the extern declarations in the header.
template class CMaximas<int>;
template class CMaximas<double>;

}  // namespace Nodera
