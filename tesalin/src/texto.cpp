/*
 * Estimates a text's length from its characters, builds a slanted, rotated outline from it and
 * takes the outline's box as the text's extents. The chain runs from DameLong through Limites to
 * CalculaMaximas and reads the string, the insertion point and the size triple, so these must be
 * set before it runs. Placing, turning over and the setters defined here end by running it again.
 * Assignments, swaps and scaled updates carry the same members between the int and double twins.
 */
#include "texto.h"

#include <cmath>
#include <type_traits>

namespace Nodera {

namespace {

constexpr const char* kEstrechas = "ijlt1.,-()";

// An offset added to a coordinate: the int twin truncates it toward zero.
template <class T>
T Desplazamiento(double v) {
  if constexpr (std::is_same_v<T, int>)
    return Trunca(v);
  else
    return v;
}

// Both twins bring a negative remainder up by one turn: -9000 becomes 27000.
template <class T>
T ReduceOrientacion(T v) {
  if constexpr (std::is_same_v<T, int>) {
    const long long r = static_cast<long long>(v) % 36000;
    return static_cast<int>(r < 0 ? r + 36000 : r);
  } else {
    double r = std::fmod(v, 36000.0);
    if (r < 0) r += 36000.0;
    // A tiny negative remainder plus 36000.0 can round to exactly 36000.0, which lies outside the
    // range, so it becomes 0.
    return r >= 36000.0 ? 0.0 : r;
  }
}

double Radianes(double centesimas) { return centesimas / 100.0 * kPi / 180.0; }

}  // namespace

template <class T>
CTexto<T>::CTexto(const std::string& codigo)
    : CEntidadVexo<T>(CCabVexo<T>(CTipoDat::Texto, codigo)) {}

template <class T>
CTexto<T>::CTexto(const CCoor3D<T>& punto, const std::string& texto, const std::string& codigo,
                  T altura, T inclinacion, T orientacion, CAlineaHor horizontal,
                  CAlineaVer vertical)
    : CEntidadVexo<T>(CCabVexo<T>(CTipoDat::Texto, codigo)), texto_(texto) {
  // Size and string come first because DameLong reads the height and the characters. The
  // orientation is reduced before its angle is used.
  tamano_.x = altura;
  tamano_.y = inclinacion;
  tamano_.z = ReduceOrientacion(orientacion);
  const double largo = DameLong(true);
  const double theta = Radianes(tamano_.z);
  const double h = altura;
  T x = punto.x, y = punto.y;
  int num = punto.Num();
  // The point given is the middle or end of the base line, so the insertion point lies back along
  // the text by half or all of its length. The point found this way is no longer the numbered one,
  // hence number 0.
  if (horizontal == Medio || horizontal == Fin) {
    const double d = horizontal == Medio ? largo / 2 : largo;
    x -= Desplazamiento<T>(d * std::cos(theta));
    y -= Desplazamiento<T>(d * std::sin(theta));
    num = 0;
  }
  // Up from the base line is (-sin, cos), so going down by d adds d sin to x and takes d cos from
  // y. At orientation 0 only y changes.
  if (vertical == MitadAltura || vertical == Arriba) {
    const double d = vertical == MitadAltura ? h / 2 : h;
    x += Desplazamiento<T>(d * std::sin(theta));
    y -= Desplazamiento<T>(d * std::cos(theta));
  }
  insercion_ = CPunto<T>(x, y, punto.z, num);
  CalculaMaximas();
}

template <class T>
CTexto<T>::CTexto(const CTexto<Otro>& otro)
    : CEntidadVexo<T>(otro),
      texto_(otro.texto_),
      insercion_(otro.insercion_),
      tamano_(otro.tamano_) {}

template <class T>
CTexto<T>::~CTexto() = default;

template <class T>
CTexto<T>& CTexto<T>::operator=(const CTexto& otro) {
  if (&otro == this) return *this;
  this->Asigna(static_cast<const CEntidadVexo<T>*>(&otro));
  texto_ = otro.texto_;
  insercion_ = otro.insercion_;
  tamano_ = otro.tamano_;
  return *this;
}

template <class T>
CTexto<T>& CTexto<T>::operator=(const CTexto<Otro>& otro) {
  this->Asigna(static_cast<const CEntidadVexo<Otro>*>(&otro));
  texto_ = otro.texto_;
  insercion_ = CPunto<T>(otro.insercion_);
  tamano_ = CCoor3D<T>(otro.tamano_);
  return *this;
}

template <class T>
void CTexto<T>::SetTexto(const std::string& texto) {
  texto_ = texto;
  CalculaMaximas();
}

template <class T>
void CTexto<T>::SetAltura(T altura) {
  tamano_.x = altura;
  CalculaMaximas();
}

template <class T>
void CTexto<T>::SetOrientacion(T orientacion) {
  tamano_.z = ReduceOrientacion(orientacion);
  CalculaMaximas();
}

template <class T>
T CTexto<T>::DameLong(bool estrechas) const {
  const double h = tamano_.x;
  const double n = static_cast<double>(texto_.size());
  double m = 0;
  if (estrechas)
    for (char c : texto_)
      if (std::string_view(kEstrechas).find(c) != std::string_view::npos) ++m;
  // Height 3 and four characters, one of them narrow, give (12 - 1.5) / 1.5 = 7: three of length 2
  // and one of length 1. The int twin drops any fraction. The count is in bytes, so a character
  // encoded in several bytes counts several times.
  const double largo = (h * n - 0.5 * h * m) / 1.5;
  return Desplazamiento<T>(largo);
}

template <class T>
CLinea<T> CTexto<T>::Limites(bool estrechas) const {
  const double largo = DameLong(estrechas);
  const double h = tamano_.x;
  const double theta = Radianes(tamano_.z);
  const double tg = std::tan(Radianes(tamano_.y));
  const double c = std::cos(theta), s = std::sin(theta);
  CLinea<T> contorno(this->codigo_);
  auto esquina = [&](const CPunto<T>& desde, double dx, double dy, int num) {
    return CPunto<T>(AValor<T>(desde.x + dx), AValor<T>(desde.y + dy), insercion_.z, num);
  };
  const CPunto<T> p0(insercion_.x, insercion_.y, insercion_.z, insercion_.Num());
  const CPunto<T> p1 = esquina(p0, largo * c, largo * s, 0);
  // The top edge is the base line moved by h upwards and h times the slant's tangent along the
  // text. With height 300, no slant or rotation and length 400 from (0, 0), the corners are (0,
  // 0), (400, 0), (400, 300) and (0, 300).
  const CPunto<T> p2 = esquina(p1, h * (tg * c - s), h * (c + tg * s), insercion_.Num());
  const CPunto<T> p3 = esquina(p2, -largo * c, -largo * s, 0);
  contorno << p0 << p1 << p2 << p3;
  // With height 0 the last corner falls back on the first, and the outline is closed already.
  if (!CLinea<T>::IgualesXY(p0, p3)) contorno << p0;
  return contorno;
}

template <class T>
bool CTexto<T>::DentroCursor(const CEntidadVexo<T>* entidad) const {
  const CLinea<T> contorno = Limites(true);
  return static_cast<const CMaximas<T>&>(*entidad).InterMax(contorno, false);
}

template <class T>
void CTexto<T>::Voltea() {
  // The outline has to be taken before the orientation changes: its corner opposite the insertion
  // point becomes the new insertion point, from which the turned text runs back over the same
  // area.
  const CLinea<int> contorno(Limites(true));
  tamano_.z = tamano_.z < 18000 ? tamano_.z + 18000 : tamano_.z - 18000;
  const CPunto<int>& p2 = contorno.Punto(2);
  insercion_ = CPunto<T>(p2.x, p2.y, p2.z, p2.Num());
  CalculaMaximas();
}

// Height, slant and orientation keep their values.
template <class T>
void CTexto<T>::Clear() {
  CEntidadVexo<T>::Clear();
  insercion_ = CPunto<T>();
  texto_.clear();
}

template <class T>
void CTexto<T>::CalculaMaximas() {
  const CLinea<T> contorno = Limites(true);
  this->Max = contorno.Max;
  this->Min = contorno.Min;
}

template <class T>
unsigned int CTexto<T>::NPuntos() const {
  // A text of 30 bytes gives 30 / 12 + 2 = 4 in the int twin and 30 / 24 + 2 = 3 in the double
  // one; an empty text still gives 2.
  const unsigned int ranura = std::is_same_v<T, int> ? 12 : 24;
  return static_cast<unsigned int>(texto_.size()) / ranura + 2;
}

// Coordinates and sizes must match exactly, without tolerance; the insertion points' numbers are
// not compared here.
template <class T>
bool CTexto<T>::operator==(const CTexto& o) const {
  if (!CEntidadVexo<T>::operator==(static_cast<const CEntidadVexo<T>&>(o))) return false;
  return texto_ == o.texto_ && insercion_.x == o.insercion_.x && insercion_.y == o.insercion_.y &&
         insercion_.z == o.insercion_.z && tamano_.x == o.tamano_.x &&
         tamano_.y == o.tamano_.y && tamano_.z == o.tamano_.z;
}

template <class T>
template <class U>
void CTexto<T>::Intercambia(CTexto<U>& otro) {
  if (static_cast<void*>(&otro) == this) return;
  CEntidadVexo<T>::swap(static_cast<CEntidadVexo<U>&>(otro));
  texto_.swap(otro.texto_);
  // Both values are converted to this twin before either side is overwritten. A swap between twins
  // therefore passes through the int type's precision on one side.
  const CPunto<T> insercion(otro.insercion_);
  const CCoor3D<T> tamano(otro.tamano_);
  otro.insercion_ = CPunto<U>(insercion_);
  otro.tamano_ = CCoor3D<U>(tamano_);
  insercion_ = insercion;
  tamano_ = tamano;
}

template <class T>
void CTexto<T>::swap(CTexto<int>& otro) {
  Intercambia(otro);
}

template <class T>
void CTexto<T>::swap(CTexto<double>& otro) {
  Intercambia(otro);
}

// From the same twin: a plain copy keeping the box; from the other twin: the
// point and height scaled (divided into double, multiplied into int).
template <class T>
template <class U>
void CTexto<T>::ActualizaDe(const CTexto<U>& otro, double factor) {
  this->ActualizaCabecera(otro);
  // Within one twin the factor plays no part. The box is copied last, over the one just computed,
  // so it matches the source's box even where that was not recomputed after SetPunto.
  if constexpr (std::is_same_v<T, U>) {
    if (&otro == this) return;
    texto_ = otro.texto_;
    insercion_ = otro.insercion_;
    tamano_ = otro.tamano_;
    CalculaMaximas();
    this->Max = otro.Max;
    this->Min = otro.Min;
  } else if constexpr (std::is_same_v<T, double>) {
    texto_ = otro.texto_;
    insercion_ = CPunto<double>(otro.insercion_) / factor;
    tamano_.x = otro.tamano_.x / factor;
    // Slant and orientation are angles, so only the point and height scale: with factor 1000, a
    // height of 2500 becomes 2.5.
    tamano_.y = otro.tamano_.y;
    tamano_.z = otro.tamano_.z;
    CalculaMaximas();
  } else {
    const CPunto<double> escalado = otro.insercion_ * factor;
    insercion_ = CPunto<int>(escalado);
    tamano_.x = Trunca(otro.tamano_.x * factor);
    tamano_.y = Trunca(otro.tamano_.y);
    tamano_.z = Trunca(otro.tamano_.z);
    texto_ = otro.texto_;
    CalculaMaximas();
  }
}

template <class T>
void CTexto<T>::Actualiza(const CTexto<int>& otro, double factor) {
  ActualizaDe(otro, factor);
}

template <class T>
void CTexto<T>::Actualiza(const CTexto<double>& otro, double factor) {
  ActualizaDe(otro, factor);
}

// The member templates are defined in this source alone, so these two instantiations supply what
// the header declares extern; another coordinate type would not link.
template class CTexto<int>;
template class CTexto<double>;

}  // namespace Nodera
