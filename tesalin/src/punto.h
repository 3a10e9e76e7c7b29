// A 3-D coordinate with a packed word: code (bits 0-11), live mark (12-15),
// type (16-23) and name (24-31); and the point comparator COrdenaPunto.
#pragma once
#include <cstdint>

#include "coor.h"

namespace Nodera {

template <class T>
class TESALIN_API CPunto : public CCoor3D<T> {
 public:
  using Otro = GemeloDe<T>;
  static constexpr std::uint32_t kPalabraInicial = 0x1000;  // code 0, live, type 0, name 0

  CPunto(T x_ = 0, T y_ = 0, T z_ = 0, int num = 0) : CCoor3D<T>(x_, y_, z_, num) {}
  CPunto(const CCoor3D<T>& c) : CCoor3D<T>(c) {}
  CPunto(const CCoor3D<Otro>& c);
  CPunto(const CPunto&) = default;
  CPunto(const CPunto<Otro>& p);
  ~CPunto() = default;
  CPunto& operator=(const CPunto&) = default;
  CPunto& operator=(const CPunto<Otro>& p);
  // From a coordinate: the packed word is kept.
  CPunto& operator=(const CCoor3D<T>& c);
  CPunto& operator=(const CCoor3D<Otro>& c);

  bool EsBorrado() const { return (palabra_ & 0xF000u) == 0; }
  void SetBorrado(bool borrado);
  short GetCodigo() const { return static_cast<short>(palabra_ & 0xFFFu); }
  // Values above the field's range leave it 0; a negative value stores its
  // low bits, never touching the neighbouring fields.
  void SetCodigo(short codigo);
  short GetTipo() const { return static_cast<short>((palabra_ >> 16) & 0xFFu); }
  void SetTipo(short tipo) {
    palabra_ &= ~0xFF0000u;
    if (tipo <= 255) palabra_ |= (static_cast<std::uint32_t>(tipo) & 0xFFu) << 16;
  }
  short GetNombre() const { return static_cast<short>((palabra_ >> 24) & 0xFFu); }
  void SetNombre(short nombre);
  int Tipo() const { return static_cast<int>(palabra_); }
  void Tipo(int palabra) { palabra_ = static_cast<std::uint32_t>(palabra); }

  // int twin: the product truncates, the quotient rounds. Number and word copied.
  CPunto operator*(double f) const;
  CPunto operator/(double f) const;
  // Cross product: point number 0, default word.
  CPunto operator*(const CPunto& p) const;

 private:
  std::uint32_t palabra_ = kPalabraInicial;
};

// Strict "comes before" on coordinates. Axis code 1 (or any other than 2, 3):
// x, y, z; 2: y first; 3: z first. The int twin is a strict weak order; the
// double twin compares with the 1e-7 tolerance and must not be given to a sort.
template <class T>
class TESALIN_API COrdenaPunto {
 public:
  explicit COrdenaPunto(unsigned int eje);
  COrdenaPunto(const COrdenaPunto&) = default;
  COrdenaPunto& operator=(const COrdenaPunto&) = default;
  virtual ~COrdenaPunto();
  bool operator()(const CCoor3D<T>& a, const CCoor3D<T>& b) const;

 private:
  unsigned int eje_;
};

extern template class CPunto<int>;
extern template class CPunto<double>;
extern template class COrdenaPunto<int>;
extern template class COrdenaPunto<double>;

}  // namespace Nodera
