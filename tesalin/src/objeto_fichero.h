// Base of the objects a host holds as whole files (drawings, terrain models):
// a name, four host switches and the object type.
#pragma once
#include <string>

#include "maximas.h"
#include "tesalin_api.h"

namespace Nodera {

class TESALIN_API CObjetoFichero {
 public:
  // Object type: 2 for a drawing, 0 for a terrain model.
  explicit CObjetoFichero(char tipo);
  CObjetoFichero(const CObjetoFichero&) = default;
  virtual ~CObjetoFichero();
  virtual CObjetoFichero& operator=(const CObjetoFichero& otro);
  // Empties the name and clears modified and loaded; visible, selected and
  // the object type stay.
  virtual void Clear();
  virtual CMaximas<double> GetMaximasDouble() const = 0;

  // The switches are stored and returned unchanged (any non-zero is set).
  int EsVisible() const { return visible_; }
  void SetVisible(int v) { visible_ = v; }
  int EstaCargado() const { return cargado_; }
  int EsModificado() const { return modificado_; }
  void SetModificado(int v) { modificado_ = v; }
  int EsSeleccionado() const { return seleccionado_; }
  void Selecciona(int v) { seleccionado_ = v; }
  char TipoObjeto() const { return tipo_objeto_; }
  std::string GetNombre() const { return nombre_; }
  void SetNombre(const std::string& nombre) { nombre_ = nombre; }

 protected:
  std::string nombre_;
  int visible_ = 0;
  int cargado_ = 0;
  int modificado_ = 0;
  int seleccionado_ = 0;
  char tipo_objeto_;
};

}  // namespace Nodera
