/*
 * Supplies the member bodies shared by the int and double coordinate classes, using small helpers
 * that pick the rule for each number type at compile time. Sums and differences of ints stay in
 * integers, while scaling, means and cross products are worked out in double and mostly brought
 * back to T by AValor. Both Write methods copy the coordinate into a small array and hand it to
 * EscribeValores, which holds the layout of each flavour. Read takes back only the binary
 * flavours, so a change to a binary layout has to be made in both places.
 */
#include "coor.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "bytes_le.h"
#include "geometria_interna.h"
#include "vexo/codec.h"
#include "vfs/numbers.h"

namespace Nodera {

namespace {

// True for exactly int; another integer type such as long long would take the floating-point
// branch of the helpers below.
template <class T>
constexpr bool kEsEntero = std::is_same_v<T, int>;

// A converted copy of a value of the other twin (rounded into int).
template <class T, class U>
T Convierte(U v) {
  // Only double to int needs rounding; a 32-bit int fits a double exactly, so widening loses
  // nothing.
  if constexpr (kEsEntero<T> && !kEsEntero<U>)
    return Redondea(v);
  else
    return static_cast<T>(v);
}

// Overflow of a plain int + is undefined behaviour in C++, so the int twin goes through
// SumaEnvuelta while doubles add directly.
template <class T>
T Suma(T a, T b) {
  if constexpr (kEsEntero<T>)
    return SumaEnvuelta(a, b);
  else
    return a + b;
}

template <class T>
T Resta(T a, T b) {
  if constexpr (kEsEntero<T>)
    return RestaEnvuelta(a, b);
  else
    return a - b;
}

// Ints must match exactly; doubles match when Signo calls their difference zero. Such a tolerance
// is not transitive: a may equal b and b equal c while a and c differ.
template <class T>
bool Iguales(T a, T b) {
  if constexpr (kEsEntero<T>)
    return a == b;
  else
    return Signo(a - b) == 0;
}

// First unequal key decides; returns -1, 0 or 1.
template <class T>
int ComparaClaves(const T* a, const T* b, int n) {
  for (int i = 0; i < n; ++i) {
    // A later key counts only when the earlier ones tie: (1, 9) against (2, 0) is settled by 1 and
    // 2, and the second keys are not compared.
    const int s = ComparaValores(a[i], b[i]);
    if (s != 0) return s;
  }
  return 0;
}

// The text flavours call WriteString on a CStdioFile, so a file of another type is refused with an
// exception before any part of the record is written.
CStdioFile* FicheroTexto(CFile* file) {
  auto* texto = dynamic_cast<CStdioFile*>(file);
  if (!texto) throw CFileException("text flavour written to a file not opened as text", file->GetFilePath());
  return texto;
}

// Writes 2 or 3 values (x, y[, z]) of a coordinate in the given flavour.
// conZEnCodigos: whether the group-code flavours write the third value.
template <class T>
void EscribeValores(CFile* file, double escala, CTipoFichero tipo, int base, const T* v, int n,
                    bool conZEnCodigos) {
  // Room for the largest binary record, three doubles of 8 bytes each.
  unsigned char buf[24];
  switch (tipo) {
    case BinarioEntero: {
      std::int32_t e[3];
      // The int twin stores its raw units and ignores the scale; the double twin stores hundredths
      // of the unscaled value. With escala 1000, 12340.0 becomes 12.34 and is stored as 1234.
      for (int i = 0; i < n; ++i) {
        if constexpr (kEsEntero<T>)
          e[i] = v[i];
        else
          e[i] = Redondea(v[i] / escala * 100.0);
      }
      if (n == 3) {
        // A 3-D coordinate in this flavour is a point of the drawing file.
        vexo::encode_point(vexo::Point{e[0], e[1], e[2]}, buf);
      } else {
        for (int i = 0; i < n; ++i) le::pon_i32(buf + 4 * i, e[i]);
      }
      file->Write(buf, 4 * n);
      break;
    }
    // Values go out as held, without scaling. The record takes 4 bytes a value for int and 8 for
    // double, so it has to be read back by the same twin.
    case BinarioNativo:
      for (int i = 0; i < n; ++i) {
        if constexpr (kEsEntero<T>)
          le::pon_i32(buf + 4 * i, v[i]);
        else
          le::pon_f64(buf + 8 * i, v[i]);
      }
      file->Write(buf, (kEsEntero<T> ? 4 : 8) * n);
      break;
    // Both twins write 8-byte doubles, but only the int twin divides by the scale: with escala 100
    // an int 29 is stored as 0.29, a double 29.0 as 29.0.
    case BinarioReal:
      for (int i = 0; i < n; ++i) {
        if constexpr (kEsEntero<T>)
          le::pon_f64(buf + 8 * i, v[i] / escala);
        else
          le::pon_f64(buf + 8 * i, v[i]);
      }
      file->Write(buf, 8 * n);
      break;
    case TextoCodigos:
    case TextoCodigosBis: {
      CStdioFile* texto = FicheroTexto(file);
      // Leaving z out shortens the loop, so neither its code nor its value appears. With base 0
      // the codes are 10, 20 and, when z is kept, 30.
      const int m = (n == 3 && !conZEnCodigos) ? 2 : n;
      std::string lineas;
      for (int i = 0; i < m; ++i) {
        lineas += vfs::cformat(" %d\n", base + 10 * (i + 1));
        lineas += vfs::cformat("%.3lf\n", v[i] / escala);
      }
      texto->WriteString(lineas);
      break;
    }
    case TextoColumnas: {
      CStdioFile* texto = FicheroTexto(file);
      // Widths are minimums, so a long number widens the line rather than being cut. conZEnCodigos
      // is not consulted here: z is written whenever there are three values.
      std::string linea = vfs::cformat("% 11.2lf\t", v[0] / escala);
      if (n == 3) {
        linea += vfs::cformat("% 12.2lf\t", v[1] / escala);
        linea += vfs::cformat("% 8.2lf\n", v[2] / escala);
      } else {
        linea += vfs::cformat("% 12.2lf\n", v[1] / escala);
      }
      texto->WriteString(linea);
      break;
    }
    // Any other flavour leaves the file untouched and raises no error.
    default:
      break;
  }
}

}  // namespace

// ---------------------------------------------------------------- CCoor2D

template <class T>
CCoor2D<T>::CCoor2D(const CCoor2D<Otro>& o)
    : x(Convierte<T>(o.x)), y(Convierte<T>(o.y)), num_(o.Num()) {}

template <class T>
CCoor2D<T>& CCoor2D<T>::operator=(const CCoor2D<Otro>& o) {
  x = Convierte<T>(o.x);
  y = Convierte<T>(o.y);
  num_ = o.Num();
  return *this;
}

template <class T>
bool CCoor2D<T>::operator==(const CCoor2D& o) const {
  return Iguales(x, o.x) && Iguales(y, o.y);
}

// Not the negation of ==. For double, x values 1.0 and 1.00000001 with equal y fall within the
// tolerance yet differ exactly, so both operators return true.
template <class T>
bool CCoor2D<T>::operator!=(const CCoor2D& o) const {
  return x != o.x || y != o.y;
}

template <class T>
bool CCoor2D<T>::operator<(const CCoor2D& o) const {
  const T a[2] = {x, y};
  const T b[2] = {o.x, o.y};
  return ComparaClaves(a, b, 2) < 0;
}

template <class T>
bool CCoor2D<T>::operator>(const CCoor2D& o) const {
  return !(*this < o);
}

// The axis only chooses which key leads; the other breaks ties. For (1, 5) against (2, 3) with eje
// 1 the keys are (5, 1) and (3, 2), so this one is not smaller and the result is !inverso. Equal
// coordinates also give !inverso.
template <class T>
bool CCoor2D<T>::Ordena(const CCoor2D& otro, int eje, bool inverso) const {
  const T a[2] = {eje == 0 ? x : y, eje == 0 ? y : x};
  const T b[2] = {eje == 0 ? otro.x : otro.y, eje == 0 ? otro.y : otro.x};
  return ComparaClaves(a, b, 2) < 0 ? inverso : !inverso;
}

template <class T>
CCoor2D<T>& CCoor2D<T>::operator+=(const CCoor2D& o) {
  x = Suma(x, o.x);
  y = Suma(y, o.y);
  return *this;
}

template <class T>
CCoor2D<T>& CCoor2D<T>::operator-=(const CCoor2D& o) {
  x = Resta(x, o.x);
  y = Resta(y, o.y);
  return *this;
}

// The product is formed in double and AValor turns it back into T, so the int twin rounds here,
// unlike the *= of CCoor3D, which truncates.
template <class T>
CCoor2D<T>& CCoor2D<T>::operator*=(double f) {
  x = AValor<T>(x * f);
  y = AValor<T>(y * f);
  return *this;
}

template <class T>
CCoor2D<T>& CCoor2D<T>::operator/=(double f) {
  x = AValor<T>(x / f);
  y = AValor<T>(y / f);
  return *this;
}

template <class T>
CCoor2D<T> CCoor2D<T>::operator+(const CCoor2D& o) const {
  return CCoor2D(Suma(x, o.x), Suma(y, o.y), 0);
}

template <class T>
CCoor2D<T> CCoor2D<T>::operator-(const CCoor2D& o) const {
  return CCoor2D(Resta(x, o.x), Resta(y, o.y), 0);
}

template <class T>
CCoor2D<T> CCoor2D<T>::operator*(double f) const {
  return CCoor2D(AValor<T>(x * f), AValor<T>(y * f), num_);
}

template <class T>
CCoor2D<T> CCoor2D<T>::operator/(double f) const {
  return CCoor2D(AValor<T>(x / f), AValor<T>(y / f), num_);
}

template <class T>
void CCoor2D<T>::Actualiza(double x_, double y_) {
  x = AValor<T>(x_);
  y = AValor<T>(y_);
}

template <class T>
void CCoor2D<T>::ActualizaX(double x_) {
  x = AValor<T>(x_);
}

template <class T>
void CCoor2D<T>::ActualizaY(double y_) {
  y = AValor<T>(y_);
}

template <class T>
double CCoor2D<T>::Modulo() const {
  // Widened before squaring: in int, 50000 * 50000 would already overflow.
  const double dx = x, dy = y;
  return std::sqrt(dx * dx + dy * dy);
}

// A zero vector is left as it is, which avoids dividing by zero. The point number survives because
// operator/ carries it. In the int twin each component is rounded, so (3, 4) with length 5 gives
// 0.6 and 0.8 and ends as (1, 1).
template <class T>
void CCoor2D<T>::Normaliza() {
  const double m = Modulo();
  if (m == 0.0) return;
  *this = *this / m;
}

// Each value is halved in double before the sum, so two large ints cannot overflow on the way. The
// point number is not touched.
template <class T>
void CCoor2D<T>::Media(const CCoor2D& a, const CCoor2D& b) {
  x = AValor<T>(a.x * 0.5 + b.x * 0.5);
  y = AValor<T>(a.y * 0.5 + b.y * 0.5);
}

template <class T>
void CCoor2D<T>::Write(CFile* file, double escala, CTipoFichero tipo, int base) const {
  const T v[2] = {x, y};
  // The last argument matters only for three values, so false drops nothing here.
  EscribeValores(file, escala, tipo, base, v, 2, false);
}

template <class T>
bool CCoor2D<T>::Read(CFile* file, double escala, CTipoFichero tipo) {
  unsigned char buf[16];
  if constexpr (kEsEntero<T>) {
    if (tipo == BinarioEntero || tipo == BinarioNativo) {
      // Bytes not read keep the values the coordinate had.
      le::pon_i32(buf, x);
      le::pon_i32(buf + 4, y);
      // A short read still assigns both coordinates, from the new bytes and the old ones that were
      // not overwritten, and returns false.
      const std::size_t n = file->Read(buf, 8);
      x = le::lee_i32(buf);
      y = le::lee_i32(buf + 4);
      return n == 8;
    }
    if (tipo == BinarioReal) {
      // Rounded, not truncated: the writer stores v / scale, and truncating
      // the product back loses one unit on many values (0.29 x 100 is
      // 28.999...), so what this twin writes would not read back.
      std::memset(buf, 0, sizeof buf);
      // The zeroed buffer gives missing bytes a defined value: if only 8 bytes are left, x is
      // read, y becomes 0 and the result is false.
      const std::size_t n = file->Read(buf, 16);
      x = Redondea(le::lee_f64(buf) * escala);
      y = Redondea(le::lee_f64(buf + 8) * escala);
      return n == 16;
    }
  } else {
    // For this twin both flavours hold the same bytes, since EscribeValores scales neither, so
    // escala is not applied.
    if (tipo == BinarioNativo || tipo == BinarioReal) {
      le::pon_f64(buf, x);
      le::pon_f64(buf + 8, y);
      const std::size_t n = file->Read(buf, 16);
      x = le::lee_f64(buf);
      y = le::lee_f64(buf + 8);
      return n == 16;
    }
    // Undoes the writer's hundredths: 1234 with escala 1000 gives 12.34 and then 12340. Anything
    // finer than a hundredth was lost on writing.
    if (tipo == BinarioEntero) {
      std::memset(buf, 0, sizeof buf);
      const std::size_t n = file->Read(buf, 8);
      x = le::lee_i32(buf) / 100.0 * escala;
      y = le::lee_i32(buf + 4) / 100.0 * escala;
      return n == 8;
    }
  }
  // A flavour this twin cannot read: nothing is read and the coordinate is
  // unchanged, and the caller is told so (false) rather than given a
  // success for a record that was never read.
  return false;
}

// The step matches a two-value BinarioNativo record. It does not fit records of the other width,
// such as the 8-byte BinarioEntero record of the double twin. CCoor3D inherits it unchanged, so z
// is not counted there.
template <class T>
int CCoor2D<T>::Seek(CFile* file) {
  const std::int64_t pos = file->Seek(kEsEntero<T> ? 8 : 16, CFile::current);
  return static_cast<int>(pos);
}

// ---------------------------------------------------------------- CCoor3D

template <class T>
CCoor3D<T>::CCoor3D(const CCoor3D<Otro>& o) : CCoor2D<T>(o), z(Convierte<T>(o.z)) {}

// Building from a plan coordinate starts z at 0, whereas assigning one to an existing point leaves
// its z alone.
template <class T>
CCoor3D<T>::CCoor3D(const CCoor2D<Otro>& plano) : CCoor2D<T>(plano), z(0) {}

template <class T>
CCoor3D<T>& CCoor3D<T>::operator=(const CCoor3D<Otro>& o) {
  CCoor2D<T>::operator=(static_cast<const CCoor2D<Otro>&>(o));
  z = Convierte<T>(o.z);
  return *this;
}

template <class T>
CCoor3D<T>& CCoor3D<T>::operator=(const CCoor2D<T>& plano) {
  CCoor2D<T>::operator=(plano);
  return *this;
}

template <class T>
CCoor3D<T>& CCoor3D<T>::operator=(const CCoor2D<Otro>& plano) {
  CCoor2D<T>::operator=(plano);
  return *this;
}

template <class T>
bool CCoor3D<T>::operator==(const CCoor3D& o) const {
  return Iguales(this->x, o.x) && Iguales(this->y, o.y) && Iguales(z, o.z);
}

template <class T>
bool CCoor3D<T>::operator!=(const CCoor3D& o) const {
  return this->x != o.x || this->y != o.y || z != o.z;
}

template <class T>
bool CCoor3D<T>::operator<(const CCoor3D& o) const {
  const T a[3] = {this->x, this->y, z};
  const T b[3] = {o.x, o.y, o.z};
  return ComparaClaves(a, b, 3) < 0;
}

template <class T>
bool CCoor3D<T>::operator>(const CCoor3D& o) const {
  return !(*this < o);
}

// Ties pass to the next key in the chosen order. With eje 2, (1, 9, 5) against (2, 0, 5) ties on
// z, then 1 < 2 on x makes this one smaller and the result is inverso.
template <class T>
bool CCoor3D<T>::Ordena(const CCoor3D& otro, int eje, bool inverso) const {
  auto claves = [eje](const CCoor3D& c, T* k) {
    if (eje == 0) {
      k[0] = c.x, k[1] = c.y, k[2] = c.z;
    } else if (eje == 1) {
      k[0] = c.y, k[1] = c.x, k[2] = c.z;
    } else {
      k[0] = c.z, k[1] = c.x, k[2] = c.y;
    }
  };
  T a[3], b[3];
  claves(*this, a);
  claves(otro, b);
  return ComparaClaves(a, b, 3) < 0 ? inverso : !inverso;
}

template <class T>
CCoor3D<T>& CCoor3D<T>::operator+=(const CCoor3D& o) {
  CCoor2D<T>::operator+=(o);
  z = Suma(z, o.z);
  return *this;
}

template <class T>
CCoor3D<T>& CCoor3D<T>::operator-=(const CCoor3D& o) {
  CCoor2D<T>::operator-=(o);
  z = Resta(z, o.z);
  return *this;
}

// The int twin drops the fraction where operator* rounds: 3 times 0.9 is 2.7, which gives 2 here
// and 3 there. Replacing one form by the other therefore changes results.
template <class T>
CCoor3D<T>& CCoor3D<T>::operator*=(double f) {
  if constexpr (kEsEntero<T>) {
    this->x = Trunca(this->x * f);
    this->y = Trunca(this->y * f);
    z = Trunca(z * f);
  } else {
    this->x *= f;
    this->y *= f;
    z *= f;
  }
  return *this;
}

template <class T>
CCoor3D<T>& CCoor3D<T>::operator/=(double f) {
  CCoor2D<T>::operator/=(f);
  z = AValor<T>(z / f);
  return *this;
}

template <class T>
CCoor3D<T> CCoor3D<T>::operator+(const CCoor3D& o) const {
  return CCoor3D(Suma(this->x, o.x), Suma(this->y, o.y), Suma(z, o.z), 0);
}

template <class T>
CCoor3D<T> CCoor3D<T>::operator-(const CCoor3D& o) const {
  return CCoor3D(Resta(this->x, o.x), Resta(this->y, o.y), Resta(z, o.z), 0);
}

template <class T>
CCoor3D<T> CCoor3D<T>::operator*(double f) const {
  return CCoor3D(AValor<T>(this->x * f), AValor<T>(this->y * f), AValor<T>(z * f), this->num_);
}

template <class T>
CCoor3D<T> CCoor3D<T>::operator/(double f) const {
  return CCoor3D(AValor<T>(this->x / f), AValor<T>(this->y / f), AValor<T>(z / f), this->num_);
}

// Components are widened first so that the int twin's products cannot overflow before AValor
// brings them back. Operand order sets the sign: (1, 0, 0) * (0, 1, 0) is (0, 0, 1), and swapping
// them gives (0, 0, -1).
template <class T>
CCoor3D<T> CCoor3D<T>::operator*(const CCoor3D& v) const {
  const double ax = this->x, ay = this->y, az = z;
  const double bx = v.x, by = v.y, bz = v.z;
  return CCoor3D(AValor<T>(ay * bz - az * by), AValor<T>(az * bx - ax * bz),
                 AValor<T>(ax * by - ay * bx), 0);
}

template <class T>
void CCoor3D<T>::Actualiza(double x_, double y_, double z_) {
  this->x = AValor<T>(x_);
  this->y = AValor<T>(y_);
  z = AValor<T>(z_);
}

template <class T>
void CCoor3D<T>::ActualizaXY(double x_, double y_) {
  this->x = AValor<T>(x_);
  this->y = AValor<T>(y_);
}

template <class T>
void CCoor3D<T>::ActualizaZ(double z_) {
  z = AValor<T>(z_);
}

template <class T>
double CCoor3D<T>::Modulo() const {
  const double dx = this->x, dy = this->y, dz = z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The length includes z, so x and y alone do not end up with unit length unless z is 0. A zero
// vector is again left unchanged.
template <class T>
void CCoor3D<T>::Normaliza() {
  const double m = Modulo();
  if (m == 0.0) return;
  *this = *this / m;
}

template <class T>
void CCoor3D<T>::Media(const CCoor3D& a, const CCoor3D& b) {
  CCoor2D<T>::Media(a, b);
  z = AValor<T>(a.z * 0.5 + b.z * 0.5);
}

// soloPlano reaches only the two group-code flavours; TextoColumnas and the binary flavours write
// z whatever its value.
template <class T>
void CCoor3D<T>::Write(CFile* file, double escala, int soloPlano, CTipoFichero tipo, int base) const {
  const T v[3] = {this->x, this->y, z};
  EscribeValores(file, escala, tipo, base, v, 3, soloPlano == 0);
}

}  // namespace Nodera

// The geometric families of the two classes, instantiated below with them.
#include "coor_circulos.inl"
#include "coor_geometria.inl"
#include "coor_interseccion.inl"

namespace Nodera {

// The header declares these four as extern templates, so other sources rely on the bodies
// generated here. An explicit instantiation covers only members already defined at this point,
// which is why the .inl files must be included above it.
template class CCoor2D<int>;
template class CCoor2D<double>;
template class CCoor3D<int>;
template class CCoor3D<double>;

}  // namespace Nodera
