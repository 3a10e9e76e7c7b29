/*
 * Carries points between their int and double twins, edits the fields of the packed word, scales
 * points and orders them. Conversions pass the coordinates through CCoor3D and move the word
 * whole, while the field setters clear their own bits before writing, so neighbouring fields
 * survive.
 */
#include "punto.h"

#include <type_traits>

namespace Nodera {

template <class T>
CPunto<T>::CPunto(const CCoor3D<Otro>& c) : CCoor3D<T>(c) {}

template <class T>
CPunto<T>::CPunto(const CPunto<Otro>& p)
    : CCoor3D<T>(static_cast<const CCoor3D<Otro>&>(p)), palabra_(static_cast<std::uint32_t>(p.Tipo())) {}

template <class T>
CPunto<T>& CPunto<T>::operator=(const CPunto<Otro>& p) {
  CCoor3D<T>::operator=(static_cast<const CCoor3D<Otro>&>(p));
  palabra_ = static_cast<std::uint32_t>(p.Tipo());
  return *this;
}

template <class T>
CPunto<T>& CPunto<T>::operator=(const CCoor3D<T>& c) {
  CCoor3D<T>::operator=(c);
  return *this;
}

template <class T>
CPunto<T>& CPunto<T>::operator=(const CCoor3D<Otro>& c) {
  CCoor3D<T>::operator=(c);
  return *this;
}

template <class T>
void CPunto<T>::SetBorrado(bool borrado) {
  // All four mark bits are cleared because EsBorrado takes a point as live when any one of them is
  // set.
  palabra_ &= ~0xF000u;
  if (!borrado) palabra_ |= 0x1000u;
}

template <class T>
void CPunto<T>::SetCodigo(short codigo) {
  palabra_ &= ~0xFFFu;
  // 4096 leaves the code 0, while -1 passes the test and is masked to 4095.
  if (codigo <= 4095) palabra_ |= static_cast<std::uint32_t>(codigo) & 0xFFFu;
}

template <class T>
void CPunto<T>::SetNombre(short nombre) {
  palabra_ &= ~0xFF000000u;
  if (nombre <= 255) palabra_ |= (static_cast<std::uint32_t>(nombre) & 0xFFu) << 24;
}

template <class T>
CPunto<T> CPunto<T>::operator*(double f) const {
  CPunto r(*this);
  // The int twin truncates here but rounds in the quotient, so the two are not interchangeable: 19
  // * 0.1 gives 1, 19 / 10 gives 2.
  if constexpr (std::is_same_v<T, int>) {
    r.x = Trunca(this->x * f);
    r.y = Trunca(this->y * f);
    r.z = Trunca(this->z * f);
  } else {
    r.x = this->x * f;
    r.y = this->y * f;
    r.z = this->z * f;
  }
  return r;
}

template <class T>
CPunto<T> CPunto<T>::operator/(double f) const {
  CPunto r(*this);
  r.x = AValor<T>(this->x / f);
  r.y = AValor<T>(this->y / f);
  r.z = AValor<T>(this->z / f);
  return r;
}

template <class T>
CPunto<T> CPunto<T>::operator*(const CPunto& p) const {
  return CPunto(CCoor3D<T>::operator*(static_cast<const CCoor3D<T>&>(p)));
}

// ---------------------------------------------------------------- COrdenaPunto

template <class T>
COrdenaPunto<T>::COrdenaPunto(unsigned int eje) : eje_(eje) {}

template <class T>
COrdenaPunto<T>::~COrdenaPunto() = default;

template <class T>
bool COrdenaPunto<T>::operator()(const CCoor3D<T>& a, const CCoor3D<T>& b) const {
  // The first axis of codes 2 and 3 is compared exactly in both twins.
  if (eje_ == 2 && a.y != b.y) return a.y < b.y;
  // A tie on the chosen axis falls through to the x, y, z order below.
  if (eje_ == 3 && a.z != b.z) return a.z < b.z;
  if constexpr (std::is_same_v<T, int>) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
  } else {
    // Nearness in x is not transitive: with equal y and z, 0 ties with 0.6e-7 and that with
    // 1.2e-7, yet 0 comes before 1.2e-7.
    const double d = a.x - b.x;
    if (d < -kEpsilon) return true;
    if (d > kEpsilon) return false;
    const int s = Signo(a.y - b.y);
    if (s != 0) return s < 0;
    return Signo(a.z - b.z) < 0;
  }
}

// The header declares these four extern, so the member bodies above are instantiated here for
// other sources to link against.
template class CPunto<int>;
template class CPunto<double>;
template class COrdenaPunto<int>;
template class COrdenaPunto<double>;

}  // namespace Nodera
