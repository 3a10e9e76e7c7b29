// Entity kind, status and code (CTipoDat) and the code-pattern match.
#pragma once
#include <string>

#include "file.h"
#include "tesalin_api.h"

namespace Nodera {

// True when the two codes match; either may carry '*' (the rest) and '?'
// (one character). An empty first code never matches.
TESALIN_API bool CoincideCodigo(const std::string& primero, const std::string& segundo);

class TESALIN_API CTipoDat {
 public:
  enum CTipoEntidad : int { Grafico = 0, Texto = 1 };

  CTipoDat();
  // An empty code becomes "nuevo"; a kind other than Texto gives 'C'.
  CTipoDat(CTipoEntidad tipo, const std::string& codigo);
  CTipoDat(const CTipoDat&) = default;
  CTipoDat& operator=(const CTipoDat&) = default;
  virtual ~CTipoDat();

  bool EsGrafico() const { return tipo_ == 'C'; }
  bool EsTexto() const { return tipo_ == 'T'; }
  bool EsBorrado() const { return estado_ != '='; }
  void SetBorrado(bool borrado) { estado_ = borrado ? ' ' : '='; }
  CTipoEntidad GetTipo() const { return tipo_ == 'T' ? Texto : Grafico; }
  void SetTipo(CTipoEntidad tipo);
  std::string GetCodigo() const { return codigo_; }
  // Codes holding '*' or '?' are refused (nothing changes).
  void SetCodigo(const std::string& codigo);
  void SetCodigo(const CTipoDat& otro);

  // The raw kind and status characters of the record.
  char GetCaracterTipo() const { return tipo_; }
  char GetEstado() const { return estado_; }
  void SetEstado(char estado) { estado_ = estado; }

  bool ComparaCodigo(const std::string& patron) const;
  bool ComparaCodigo(const CTipoDat& otro) const;
  // Code (byte order), then kind character: a strict weak order.
  bool operator<(const CTipoDat& o) const;
  bool operator==(const CTipoDat& o) const;
  bool operator!=(const CTipoDat& o) const { return !(*this == o); }

  // The 12-byte record prefix: kind, status, code in 7 bytes, link count
  // (1 byte), point count (2 bytes). Counts beyond 255 links or 65535 points
  // throw std::length_error and nothing is written.
  void Write(CFile* file, unsigned int enlaces, unsigned int puntos) const;

 protected:
  char tipo_;
  char estado_;
  std::string codigo_;
};

}  // namespace Nodera
