// Codes, links, text and line geometry of CEntidad.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "texto/texto_entrada.h"
#include "vexo/entidad.h"

namespace {

// A link in table 1 carries a secondary code, as AnadeCodigoSecundario stores it with mslink 0.
// One with a positive mslink counts here and in es_atributo as well.
bool es_secundario(const CEnlace& e) { return e.table == 1; }

bool es_atributo(const CEnlace& e) { return e.table > 0 && e.mslink > 0; }

// Code fields compared as unsigned characters up to the first difference or
// zero byte; equal prefixes are then told apart by all six bytes, so that the
// order is total on what MismosEnlaces compares.
int compara_campos_codigo(const char* a, const char* b) {
  for (std::size_t i = 0; i < vexo::kLinkCodeField; ++i) {
    auto ca = static_cast<unsigned char>(a[i]);
    auto cb = static_cast<unsigned char>(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) break;
  }
  return std::memcmp(a, b, vexo::kLinkCodeField);
}

// Table first, then mslink, then code: the same three fields that MismosEnlaces compares, so equal
// sets of links line up index by index once sorted.
bool enlace_menor(const CEnlace& a, const CEnlace& b) {
  if (a.table != b.table) return a.table < b.table;
  if (a.mslink != b.mslink) return a.mslink < b.mslink;
  return compara_campos_codigo(a.code, b.code) < 0;
}

// The rows that PonCodigos keeps, and whether they fit the format.
bool filas_caben(const std::vector<CFilaCodigo>& filas, std::size_t primera) {
  // The first row's code goes into the header, so that row needs a link only for a positive
  // mslink. Rows {12,1,0} and {15,1,0} need one link; with mslink 7 in the first they need two.
  std::size_t enlaces = filas[primera].mslink > 0 ? 1 : 0;
  for (std::size_t i = primera; i < filas.size(); ++i) {
    const CFilaCodigo& f = filas[i];
    if (f.tabla <= 0) continue;
    // PonCodigos narrows tabla to int16_t, so larger values have to be refused here, before it
    // changes the entity.
    if (f.codigo.size() > vexo::kMaxCodeLength || f.tabla > INT16_MAX) return false;
    if (i > primera) ++enlaces;
  }
  return enlaces <= static_cast<std::size_t>(vexo::kMaxLinks);
}

// Widened before taking the absolute value, because INT32_MIN has no positive int32_t counterpart.
int64_t valor_absoluto_codigo(int32_t codigo) { return std::llabs(static_cast<int64_t>(codigo)); }

}  // namespace

// ---- queries --------------------------------------------------------------------

bool CEntidad::MismoCodigo(const CEntidad& otra) const { return Codigo() == otra.Codigo(); }

// The sign of the argument is ignored: -25 finds code 25, in the header or in a table 1 link.
// Codes on links of other tables are not looked at.
bool CEntidad::TieneCodigo(int32_t codigo) const {
  const int64_t buscado = valor_absoluto_codigo(codigo);
  if (vexo::code_number(cabecera) == buscado) return true;
  for (const CEnlace& e : Enlaces()) {
    if (es_secundario(e) && vexo::code_number(e) == buscado) return true;
  }
  return false;
}

bool CEntidad::CumpleCodigo(const char* patron) const {
  if (!patron) return false;
  if (compara_codigo(Codigo().c_str(), patron)) return true;
  for (const CEnlace& e : Enlaces()) {
    if (es_secundario(e) && compara_codigo(vexo::code_text(e).c_str(), patron)) return true;
  }
  return false;
}

// Returns the position in the caller's list, whose order decides, not the entity's own: main code
// 5 and secondary 9 against {9, 5} give 0. The secondary numbers are extracted once, before the
// search.
int CEntidad::BuscaCodigoEnLista(const std::vector<int32_t>& codigos) const {
  const int32_t principal = vexo::code_number(cabecera);
  std::vector<int32_t> secundarios;
  for (const CEnlace& e : Enlaces()) {
    if (es_secundario(e)) secundarios.push_back(vexo::code_number(e));
  }
  for (std::size_t i = 0; i < codigos.size(); ++i) {
    const int64_t buscado = valor_absoluto_codigo(codigos[i]);
    if (principal == buscado) return static_cast<int>(i);
    for (int32_t s : secundarios) {
      if (s == buscado) return static_cast<int>(i);
    }
  }
  return -1;
}

bool CEntidad::TieneEnlace(int16_t tabla, int32_t mslink) const {
  for (const CEnlace& e : Enlaces()) {
    if (e.table == tabla && e.mslink == mslink) return true;
  }
  return false;
}

bool CEntidad::TieneTabla(int tabla) const {
  const auto t = static_cast<int16_t>(tabla);
  for (const CEnlace& e : Enlaces()) {
    if (e.table == t) return true;
  }
  return false;
}

std::optional<std::string> CEntidad::DameTexto() const {
  if (cabecera.kind != vexo::kKindText) return std::nullopt;
  return vexo::text_of(puntos);
}

// ---- link comparisons ------------------------------------------------------------

void CEntidad::OrdenaEnlaces() {
  // The count comes from Enlaces(), not from the vector, so elements outside that view keep their
  // place.
  const std::size_t n = Enlaces().size();
  std::sort(enlaces.begin(), enlaces.begin() + static_cast<std::ptrdiff_t>(n), enlace_menor);
}

// Sorting makes the pairwise comparison independent of stored order, at the price of reordering
// the links of both entities. Repeated links count: each needs its own partner.
bool CEntidad::MismosEnlaces(CEntidad& otra) {
  if (cabecera.link_count != otra.cabecera.link_count) return false;
  OrdenaEnlaces();
  otra.OrdenaEnlaces();
  auto a = Enlaces();
  auto b = otra.Enlaces();
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].table != b[i].table || a[i].mslink != b[i].mslink ||
        std::memcmp(a[i].code, b[i].code, vexo::kLinkCodeField) != 0) {
      return false;
    }
  }
  return true;
}

// Codes are ignored and links without a positive table and mslink are left out, so {(3,7), (1,0)}
// equals {(3,7)}. The lists inherit the sorted order, which is why both entities are reordered
// first.
bool CEntidad::MismosAtributos(CEntidad& otra) {
  OrdenaEnlaces();
  otra.OrdenaEnlaces();
  auto atributos = [](const CEntidad& e) {
    std::vector<std::pair<int16_t, int32_t>> lista;
    for (const CEnlace& l : e.Enlaces()) {
      if (es_atributo(l)) lista.emplace_back(l.table, l.mslink);
    }
    return lista;
  };
  return atributos(*this) == atributos(otra);
}

// Sorts extracted numbers, so neither entity changes. Links of every table take part if their code
// number is positive, and repeats count: {5, 5} differs from {5}.
bool CEntidad::MismosCodigosSecundarios(const CEntidad& otra) const {
  auto codigos = [](const CEntidad& e) {
    std::vector<int32_t> lista;
    for (const CEnlace& l : e.Enlaces()) {
      int32_t c = vexo::code_number(l);
      if (c > 0) lista.push_back(c);
    }
    std::sort(lista.begin(), lista.end());
    return lista;
  };
  return codigos(*this) == codigos(otra);
}

// ---- code and link changes ----------------------------------------------------------

bool CEntidad::AnadeEnlaceSiCabe(int16_t tabla, int32_t mslink, std::string_view codigo) {
  if (cabecera.link_count >= vexo::kMaxLinks) return false;
  CEnlace e;
  e.table = tabla;
  e.mslink = mslink;
  // The link is still a local here, so a refused code leaves the entity as it was.
  if (!vexo::set_code(e, codigo)) return false;
  // The vector is brought to exactly link_count elements, so that the new link lands at the index
  // the raised count will cover.
  enlaces.resize(cabecera.link_count);
  enlaces.push_back(e);
  ++cabecera.link_count;
  return true;
}

bool CEntidad::AnadeCodigoSecundario(int32_t codigo, vexo::CodeForm forma) {
  if (TieneCodigo(codigo)) return false;
  // The main code's text is handed over as the model for the form; an empty result means there is
  // no code to add.
  const std::string texto = vexo::code_in_form(codigo, forma, vexo::code_text(cabecera));
  return !texto.empty() && AnadeEnlaceSiCabe(1, 0, texto);
}

bool CEntidad::AnadeCodigoSecundario(std::string_view codigo) {
  const std::string patron(codigo);
  if (CumpleCodigo(patron.c_str())) return false;
  return AnadeEnlaceSiCabe(1, 0, codigo);
}

bool CEntidad::AnadeEnlace(int16_t tabla, int32_t mslink) {
  // The pair alone decides, so a link with the same table and mslink blocks the addition even if
  // it carries a code.
  if (TieneEnlace(tabla, mslink)) return false;
  return AnadeEnlaceSiCabe(tabla, mslink, {});
}

// The main code takes the first attribute link without a code as its own row; other links without
// a code give no row. Main code 12 with links (3,7,empty) and (1,0,15) gives {12,3,7} and
// {15,1,0}.
int CEntidad::DameCodigos(std::vector<CFilaCodigo>& filas) const {
  filas.clear();
  CFilaCodigo principal{Codigo(), 1, 0};
  for (const CEnlace& e : Enlaces()) {
    if (es_atributo(e) && vexo::link_code_empty(e)) {
      principal.tabla = e.table;
      principal.mslink = e.mslink;
      break;
    }
  }
  filas.push_back(principal);
  for (const CEnlace& e : Enlaces()) {
    if (!vexo::link_code_empty(e)) filas.push_back({vexo::code_text(e), e.table, e.mslink});
  }
  return static_cast<int>(filas.size());
}

// Rows with tabla of zero or less are dropped and the first one left supplies the main code. With
// none left the entity is only marked deleted, keeping its codes and links.
int CEntidad::PonCodigos(const std::vector<CFilaCodigo>& filas) {
  auto primera = std::find_if(filas.begin(), filas.end(),
                              [](const CFilaCodigo& f) { return f.tabla > 0; });
  if (primera == filas.end()) {
    cabecera.status = vexo::kStatusDeleted;
    return cabecera.link_count;
  }
  const std::size_t desde = static_cast<std::size_t>(primera - filas.begin());
  // Checked before anything is cleared, so -1 means an unchanged entity.
  if (!filas_caben(filas, desde)) return -1;
  offset = -1;
  enlaces.clear();
  vexo::set_code(cabecera, primera->codigo);
  auto anade = [this](const CFilaCodigo& f, std::string_view codigo) {
    CEnlace e;
    e.table = static_cast<int16_t>(f.tabla);
    e.mslink = f.mslink;
    vexo::set_code(e, codigo);
    enlaces.push_back(e);
  };
  // The link goes in without a code, which is how DameCodigos recognises it as belonging to the
  // main code.
  if (primera->mslink > 0) anade(*primera, {});
  for (auto f = primera + 1; f != filas.end(); ++f) {
    if (f->tabla > 0) anade(*f, f->codigo);
  }
  cabecera.link_count = static_cast<uint8_t>(enlaces.size());
  return cabecera.link_count;
}

bool CEntidad::PonTexto(std::string_view texto) {
  if (cabecera.kind != vexo::kKindText) return false;
  if (!vexo::put_text(puntos, texto)) return false;
  // The text is held in the points, so a new text can change their number and the header has to
  // follow.
  cabecera.point_count = static_cast<uint16_t>(puntos.size());
  return true;
}

// ---- line geometry ---------------------------------------------------------------

void CEntidad::Invierte() {
  // Limited to lines because a text keeps its characters in the points, and reversing them would
  // scramble it.
  if (cabecera.kind == vexo::kKindLine) std::reverse(puntos.begin(), puntos.end());
}

double CEntidad::Longitud() const {
  if (cabecera.kind != vexo::kKindLine || puntos.size() < 2) return 0.0;
  double total = 0.0;
  for (std::size_t i = 1; i < puntos.size(); ++i) {
    // Converted before subtracting, so the difference is taken in double. Points (0,0), (3,4),
    // (3,10) add 5 and 6 to give 11.
    const double dx = static_cast<double>(puntos[i].x) - puntos[i - 1].x;
    const double dy = static_cast<double>(puntos[i].y) - puntos[i - 1].y;
    total += std::sqrt(dx * dx + dy * dy);
  }
  return total;
}
