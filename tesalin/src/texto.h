// Text entity: a string at an insertion point with a height, a slant and an
// orientation (hundredths of a degree). Its outline, built from an estimated
// text length, gives its extents box.
#pragma once
#include <string>

#include "linea.h"

namespace Nodera {

template <class T>
class TESALIN_API CTexto : public CEntidadVexo<T> {
 public:
  using Otro = GemeloDe<T>;

  // Where the given point of the placing constructor lies on the text.
  enum CAlineaHor { Principio = 0, Medio = 1, Fin = 2 };
  enum CAlineaVer { Base = 0, MitadAltura = 1, Arriba = 2 };

  // An empty code becomes "nuevo".
  explicit CTexto(const std::string& codigo = "nuevo");
  // The text placed so that the given point lies where the alignments say;
  // the int twin truncates each offset toward zero.
  CTexto(const CCoor3D<T>& punto, const std::string& texto, const std::string& codigo, T altura,
         T inclinacion, T orientacion, CAlineaHor horizontal, CAlineaVer vertical);
  CTexto(const CTexto&) = default;
  CTexto(const CTexto<Otro>& otro);
  ~CTexto() override;
  CTexto& operator=(const CTexto& otro);
  CTexto& operator=(const CTexto<Otro>& otro);

  std::string Texto() const { return texto_; }
  void SetTexto(const std::string& texto);
  bool ComparaTexto(const std::string& texto) const { return texto == texto_; }
  // The extents box is not recomputed.
  void SetPunto(const CPunto<T>& p) { insercion_ = p; }
  CPunto<T> PuntoPintar() const { return insercion_; }
  T GetAltura() const { return tamano_.x; }
  void SetAltura(T altura);
  T GetInclinacion() const { return tamano_.y; }
  T GetOrientacion() const { return tamano_.z; }
  // Reduced into [0, 36000).
  void SetOrientacion(T orientacion);

  // The outline parallelogram: base line, top edge shifted by the slant.
  CLinea<T> Limites(bool estrechas) const;
  // The given entity's box and the outline's box overlap in plan.
  bool DentroCursor(const CEntidadVexo<T>* entidad) const;
  // Turns the text by 180 degrees about its outline.
  void Voltea();

  // ---- virtual interface --------------------------------------------------
  void Clear() override;
  void CalculaMaximas() override;
  // The insertion point, whatever the index.
  const CPunto<T>& Punto(int) const override { return insercion_; }
  // The insertion point plus the point slots the text fills in a record.
  unsigned int NPuntos() const override;
  // A text writes nothing, in every flavour.
  void Write(CFile*, double, int, CTipoFichero, int, int*, const std::string*,
             const CCoor3D<double>*, const double*) const override {}

  bool operator==(const CTexto& o) const;
  using CEntidadVexo<T>::swap;
  void swap(CTexto<int>& otro);
  void swap(CTexto<double>& otro);
  void Actualiza(const CTexto<int>& otro, double factor);
  void Actualiza(const CTexto<double>& otro, double factor);

 protected:
  // Estimated length: two thirds of the height a character, one third for
  // the narrow ones when estrechas is set.
  T DameLong(bool estrechas) const;

 private:
  template <class U>
  void Intercambia(CTexto<U>& otro);
  template <class U>
  void ActualizaDe(const CTexto<U>& otro, double factor);

 protected:

  std::string texto_;
  CPunto<T> insercion_;
  CCoor3D<T> tamano_{1, 0, 0};  // height, slant, orientation

  template <class U>
  friend class CTexto;
};

extern template class CTexto<int>;
extern template class CTexto<double>;

}  // namespace Nodera
