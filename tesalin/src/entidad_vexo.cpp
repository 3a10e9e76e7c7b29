/*
 * Handles what entities have in common, the header inherited from CCabVexo and the list of
 * attribute links, while points are left to the derived classes. Copies, assignments and exchanges
 * also work between the int and double twins: the header is converted, the links pass over
 * unchanged. Comparison for order looks only at the boxes, whereas equality looks at header
 * fields, point count and links. The link methods search the list linearly and depend on its
 * current order where they return the first match.
 */
#include "entidad_vexo.h"

#include <algorithm>
#include <tuple>

namespace Nodera {

template <class T>
CEntidadVexo<T>::CEntidadVexo() = default;

template <class T>
CEntidadVexo<T>::CEntidadVexo(const CCabVexo<T>& cabecera) : CCabVexo<T>(cabecera) {}

template <class T>
CEntidadVexo<T>::CEntidadVexo(const CEntidadVexo<Otro>& otra)
    : CCabVexo<T>(static_cast<const CCabVexo<Otro>&>(otra)), atributos_(otra.atributos_) {}

template <class T>
CEntidadVexo<T>::~CEntidadVexo() = default;

template <class T>
void CEntidadVexo<T>::Clear() {
  atributos_.clear();
  CMaximas<T>::Borra();
}

// Status and type count only as live or not and 'C' or not, so two different statuses other than
// '=' are equal here. The number of points is compared, their coordinates are not, and links must
// agree in order too.
template <class T>
bool CEntidadVexo<T>::operator==(const CEntidadVexo& o) const {
  if ((this->estado_ == '=') != (o.estado_ == '=')) return false;
  if ((this->tipo_ == 'C') != (o.tipo_ == 'C')) return false;
  if (this->codigo_ != o.codigo_) return false;
  if (NPuntos() != o.NPuntos()) return false;
  return atributos_ == o.atributos_;
}

// otra must not be null. The addresses are compared as void pointers because the two twins are
// unrelated types.
template <class T>
CEntidadVexo<T>* CEntidadVexo<T>::Asigna(const CEntidadVexo<int>* otra) {
  if (static_cast<const void*>(otra) == this) return this;
  CCabVexo<T>::operator=(static_cast<const CCabVexo<int>&>(*otra));
  atributos_ = otra->atributos_;
  return this;
}

template <class T>
CEntidadVexo<T>* CEntidadVexo<T>::Asigna(const CEntidadVexo<double>* otra) {
  if (static_cast<const void*>(otra) == this) return this;
  CCabVexo<T>::operator=(static_cast<const CCabVexo<double>&>(*otra));
  atributos_ = otra->atributos_;
  return this;
}

template <class T>
bool CEntidadVexo<T>::operator<(const CEntidadVexo& o) const {
  return static_cast<const CMaximas<T>&>(*this) < static_cast<const CMaximas<T>&>(o);
}

namespace {

// Exchanges the headers of two entities of any twins, converting each box to
// the twin that receives it.
template <class A, class B>
void IntercambiaCabeceras(CCabVexo<A>& a, CCabVexo<B>& b) {
  // The copy keeps a's header in its own twin until b, perhaps of the other twin, can take it.
  const CCabVexo<A> copia_a(a);
  a = b;
  b = copia_a;
}

}  // namespace

template <class T>
void CEntidadVexo<T>::swap(CEntidadVexo<double>& otra) {
  if (static_cast<void*>(&otra) == this) return;
  atributos_.swap(otra.atributos_);
  IntercambiaCabeceras<T, double>(*this, otra);
}

template <class T>
void CEntidadVexo<T>::swap(CEntidadVexo<int>& otra) {
  if (static_cast<void*>(&otra) == this) return;
  atributos_.swap(otra.atributos_);
  IntercambiaCabeceras<T, int>(*this, otra);
}

template <class T>
bool CEntidadVexo<T>::InsertaAtr(const CAtrVexo& atr) {
  atributos_.push_back(atr);
  return true;
}

// With clave -1 the text is not looked at: (5, -1, "x") removes every link of table 5.
template <class T>
bool CEntidadVexo<T>::BorraAtr(int tabla, int clave, const std::string* texto) {
  if (tabla == -1) {
    atributos_.clear();
    return true;
  }
  const std::size_t antes = atributos_.size();
  std::erase_if(atributos_, [&](const CAtrVexo& a) {
    if (static_cast<int>(a.tabla) != tabla) return false;
    if (clave == -1) return true;
    return a.registro == clave && (texto == nullptr || a.texto == *texto);
  });
  return atributos_.size() < antes;
}

template <class T>
bool CEntidadVexo<T>::TieneAtr(const CAtrVexo& atr) const {
  return std::find(atributos_.begin(), atributos_.end(), atr) != atributos_.end();
}

// Gives the key of the first link of the table in list order, so sorting the links can change the
// answer; -1 means there is none.
template <class T>
int CEntidadVexo<T>::DameRegistro(short tabla) const {
  for (const CAtrVexo& a : atributos_)
    if (a.tabla == tabla) return a.registro;
  return -1;
}

template <class T>
void CEntidadVexo<T>::SetAtributos(const std::vector<CAtrVexo>& atributos) {
  atributos_ = atributos;
}

template <class T>
void CEntidadVexo<T>::SortAtr() {
  std::stable_sort(atributos_.begin(), atributos_.end());
}

template <class T>
void CEntidadVexo<T>::BorraAtrDuplicados() {
  // The text must be part of the order because unique drops only neighbours: with keys alone, the
  // texts a, b, a under one table and key would stay apart and both a's would survive.
  std::stable_sort(atributos_.begin(), atributos_.end(), [](const CAtrVexo& a, const CAtrVexo& b) {
    return std::tie(a.tabla, a.registro, a.texto) < std::tie(b.tabla, b.registro, b.texto);
  });
  atributos_.erase(std::unique(atributos_.begin(), atributos_.end()), atributos_.end());
}

template class CEntidadVexo<int>;
template class CEntidadVexo<double>;

}  // namespace Nodera
