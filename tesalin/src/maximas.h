// Axis-aligned 3-D extents box, stored as maximum corner then minimum corner.
#pragma once
#include "coor.h"

namespace Nodera {

template <class T>
class TESALIN_API CMaximas {
 public:
  using Otro = GemeloDe<T>;

  CCoor3D<T> Max;  // largest x, y, z
  CCoor3D<T> Min;  // smallest x, y, z

  CMaximas();  // the empty box
  CMaximas(const CMaximas&) = default;
  CMaximas(const CMaximas<Otro>& otra);
  CMaximas& operator=(const CMaximas&) = default;

  void Borra();
  bool EstanVacias() const;
  void Nuevo(const CCoor3D<T>& p) {
    if (p.x < Min.x) Min.x = p.x;
    if (p.y < Min.y) Min.y = p.y;
    if (p.z < Min.z) Min.z = p.z;
    if (p.x > Max.x) Max.x = p.x;
    if (p.y > Max.y) Max.y = p.y;
    if (p.z > Max.z) Max.z = p.z;
  }
  void Nuevo(const CMaximas& b);

  // Ranges: 0 for the empty box; the int twin saturates at the int range.
  T RangoX() const;
  T RangoY() const;
  T RangoZ() const;
  T Marco() const;
  CCoor3D<T> Incrementos() const;
  CCoor3D<T> Centro() const;

  bool Dentro(const CCoor3D<T>& p, bool conZ) const;
  bool Dentro(const CMaximas& b, bool conZ) const;
  bool InterMax(const CMaximas& b, bool conZ) const;
  bool Interseccion(const CMaximas& a, const CMaximas& b);

  // Lexicographic on min x, y, z, max x, y, z (exact): a strict weak order.
  bool operator<(const CMaximas& o) const;
  bool operator==(const CMaximas& o) const;

  CMaximas& operator*=(double f);  // int twin truncates; corners not swapped
  CMaximas& operator/=(double f);
  CMaximas operator*(double f) const;  // the box spanned by the scaled corners
  CMaximas operator/(double f) const;

  // Minimum corner, then maximum corner.
  void Write(CFile* file, double escala, int soloPlano, CTipoFichero tipo) const;

 private:
  T Rango(T max, T min) const;
};

extern template class CMaximas<int>;
extern template class CMaximas<double>;

}  // namespace Nodera
