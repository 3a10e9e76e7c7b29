/*
 * Holds an entity's kind, status and code, and matches codes that may carry wildcards. The matcher
 * works on plain strings; both comparison methods hand it the pattern first and their own code
 * second, so an empty pattern finds nothing. Status counts in equality and in the written record,
 * but not in ordering or matching.
 */
#include "tipo_dat.h"

#include "prefijo_vexo.h"

namespace Nodera {

bool CoincideCodigo(const std::string& primero, const std::string& segundo) {
  if (primero.empty()) return false;
  const std::size_t n1 = primero.size(), n2 = segundo.size();
  std::size_t i = 0;
  for (; i < n1 && i < n2; ++i) {
    const char a = primero[i], b = segundo[i];
    if (a == '*' || b == '*') return true;
    if (a == '?' || b == '?') continue;
    if (a != b) return false;
  }
  // One code has run out here. A '*' left over may stand for nothing, so "AB*" matches "AB", while
  // "ABC" against "AB" does not.
  if (i == n2) return i == n1 || primero[i] == '*';
  return segundo[i] == '*';
}

CTipoDat::CTipoDat() : tipo_('C'), estado_('='), codigo_("nuevo") {}

CTipoDat::CTipoDat(CTipoEntidad tipo, const std::string& codigo)
    : tipo_(tipo == Texto ? 'T' : 'C'), estado_('='), codigo_(codigo.empty() ? "nuevo" : codigo) {}

CTipoDat::~CTipoDat() = default;

void CTipoDat::SetTipo(CTipoEntidad tipo) {
  if (tipo == Grafico)
    tipo_ = 'C';
  else if (tipo == Texto)
    tipo_ = 'T';
}

void CTipoDat::SetCodigo(const std::string& codigo) {
  if (codigo.find_first_of("*?") != std::string::npos) return;
  codigo_ = codigo;
}

void CTipoDat::SetCodigo(const CTipoDat& otro) { SetCodigo(otro.codigo_); }

bool CTipoDat::ComparaCodigo(const std::string& patron) const {
  return CoincideCodigo(patron, codigo_);
}

bool CTipoDat::ComparaCodigo(const CTipoDat& otro) const {
  return CoincideCodigo(otro.codigo_, codigo_) && tipo_ == otro.tipo_;
}

bool CTipoDat::operator<(const CTipoDat& o) const {
  const int c = codigo_.compare(o.codigo_);
  if (c != 0) return c < 0;
  // The cast fixes the order of the kind characters whether plain char is signed or not.
  return static_cast<signed char>(tipo_) < static_cast<signed char>(o.tipo_);
}

bool CTipoDat::operator==(const CTipoDat& o) const {
  return codigo_ == o.codigo_ && tipo_ == o.tipo_ && estado_ == o.estado_;
}

void CTipoDat::Write(CFile* file, unsigned int enlaces, unsigned int puntos) const {
  EscribePrefijoVexo(file, tipo_, estado_, codigo_, enlaces, puntos, 65535);
}

}  // namespace Nodera
