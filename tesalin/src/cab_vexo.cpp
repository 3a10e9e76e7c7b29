/*
 * Builds, copies and writes entity headers with int or double extents, each kind convertible from
 * the other.
 */
#include "cab_vexo.h"

#include "prefijo_vexo.h"
#include "vexo/codec.h"

namespace Nodera {

template <class T>
CCabVexo<T>::CCabVexo() = default;

template <class T>
CCabVexo<T>::CCabVexo(CTipoDat::CTipoEntidad tipo, const std::string& codigo)
    : CTipoDat(tipo, codigo) {}

template <class T>
CCabVexo<T>::CCabVexo(const CCabVexo<Otro>& otra)
    : CTipoDat(otra), CMaximas<T>(static_cast<const CMaximas<Otro>&>(otra)) {}

template <class T>
CCabVexo<T>::~CCabVexo() = default;

template <class T>
CCabVexo<T>& CCabVexo<T>::operator=(const CCabVexo<Otro>& otra) {
  CTipoDat::operator=(otra);
  // The other type's box is converted into a temporary CMaximas<T> first, then assigned.
  CMaximas<T>::operator=(CMaximas<T>(static_cast<const CMaximas<Otro>&>(otra)));
  return *this;
}

template <class T>
void CCabVexo<T>::Write(CFile* file, double escala, unsigned int atributos, unsigned int puntos,
                        CTipoFichero tipo) const {
  const unsigned int max_puntos = tipo == BinarioEntero ? vexo::kMaxPoints : 65535;
  // Goes before the corners, so that a refused count leaves none of them written.
  EscribePrefijoVexo(file, tipo_, estado_, codigo_, atributos, puntos, max_puntos);
  CMaximas<T>::Write(file, escala, 0, tipo);
}

// The member bodies exist only here, so these instantiations supply what the header declares
// extern; another T would not link.
template class CCabVexo<int>;
template class CCabVexo<double>;

}  // namespace Nodera
