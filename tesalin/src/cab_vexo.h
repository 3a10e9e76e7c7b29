// Entity header: kind, status and code with the extents box, written as the
// opening bytes of an entity record.
#pragma once
#include "maximas.h"
#include "tipo_dat.h"

namespace Nodera {

template <class T>
class TESALIN_API CCabVexo : public CTipoDat, public CMaximas<T> {
 public:
  using Otro = GemeloDe<T>;

  CCabVexo();
  CCabVexo(CTipoDat::CTipoEntidad tipo, const std::string& codigo);
  CCabVexo(const CCabVexo&) = default;
  CCabVexo(const CCabVexo<Otro>& otra);
  ~CCabVexo() override;
  CCabVexo& operator=(const CCabVexo&) = default;
  CCabVexo& operator=(const CCabVexo<Otro>& otra);

  // The 12-byte prefix (binary in every flavour), then the minimum and the
  // maximum corner in the flavour. More than 255 links, or more points than
  // the record can count (65535; 15000 in flavour 0, the drawing-file
  // record), throw std::length_error before anything is written.
  void Write(CFile* file, double escala, unsigned int atributos, unsigned int puntos,
             CTipoFichero tipo) const;
};

extern template class CCabVexo<int>;
extern template class CCabVexo<double>;

}  // namespace Nodera
