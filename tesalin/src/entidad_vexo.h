// Abstract entity of a drawing: header plus attribute links, with the
// virtual interface a drawing uses for every entity kind.
#pragma once
#include <vector>

#include "atr_vexo.h"
#include "cab_vexo.h"
#include "punto.h"

namespace Nodera {

template <class T>
class TESALIN_API CEntidadVexo : public CCabVexo<T> {
 public:
  using Otro = GemeloDe<T>;

  CEntidadVexo();
  explicit CEntidadVexo(const CCabVexo<T>& cabecera);
  CEntidadVexo(const CEntidadVexo&) = default;
  CEntidadVexo(const CEntidadVexo<Otro>& otra);
  CEntidadVexo& operator=(const CEntidadVexo&) = default;

  // Virtual interface, in slot order.
  ~CEntidadVexo() override;
  virtual void Clear();
  virtual void CalculaMaximas() = 0;
  virtual const CPunto<T>& Punto(int indice) const = 0;
  virtual unsigned int NPuntos() const = 0;
  virtual void Write(CFile* file, double escala, int soloPlano, CTipoFichero tipo, int divide,
                     int* contador, const std::string* texto, const CCoor3D<double>* origen,
                     const double* factor) const = 0;
  virtual bool operator==(const CEntidadVexo& o) const;
  virtual CEntidadVexo* Asigna(const CEntidadVexo<int>* otra);
  virtual CEntidadVexo* Asigna(const CEntidadVexo<double>* otra);
  virtual bool operator<(const CEntidadVexo& o) const;
  virtual void swap(CEntidadVexo<double>& otra);
  virtual void swap(CEntidadVexo<int>& otra);

  bool InsertaAtr(const CAtrVexo& atr);
  // tabla -1 empties the list; clave -1 matches every key of the table; a
  // null texto matches every text. True when something was removed.
  bool BorraAtr(int tabla, int clave, const std::string* texto);
  bool TieneAtr(const CAtrVexo& atr) const;
  int DameRegistro(short tabla) const;
  void SetAtributos(const std::vector<CAtrVexo>& atributos);
  std::vector<CAtrVexo> Atributos() const { return atributos_; }
  unsigned int NAtr() const { return static_cast<unsigned int>(atributos_.size()); }
  // Stable sort by table and key.
  void SortAtr();
  // Sorts by table, key and text, then drops links equal to their neighbour.
  void BorraAtrDuplicados();

  // What an update from another entity takes over: its code unless it is a
  // pattern ('*' or '?'), its status ('=' or ' ') and its links.
  template <class U>
  void ActualizaCabecera(const CEntidadVexo<U>& otra) {
    this->SetCodigo(otra.GetCodigo());
    this->SetEstado(otra.GetEstado() == '=' ? '=' : ' ');
    atributos_ = otra.atributos_;
  }

 protected:
  std::vector<CAtrVexo> atributos_;

  template <class U>
  friend class CEntidadVexo;
};

extern template class CEntidadVexo<int>;
extern template class CEntidadVexo<double>;

}  // namespace Nodera
