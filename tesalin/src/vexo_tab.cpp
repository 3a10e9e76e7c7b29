/*
 * Keeps a table of drawing codes, each with a kind, a packed colour, a width, a style and a
 * visibility, and finds, changes, sorts and removes its entries. Searches walk the vector from the
 * front and return the first match, so sorting can change which of several matching entries
 * answers. A flag records whether the order is known to hold: sorting raises it, adding entries
 * lowers it, and erasing leaves it, since the remaining entries keep their relative order. Removal
 * is either immediate, by erasing, or deferred, by marking entries that compaction later drops.
 */
#include "vexo_tab.h"

#include <algorithm>
#include <utility>

#include "prefijo_vexo.h"

namespace Nodera {

namespace {

std::uint32_t EmpaquetaColor(int rojo, int verde, int azul) {
  // Red takes the low byte, green the next and blue the third: (10, 20, 30) gives 10 + 5120 +
  // 1966080 = 1971210. The masks wrap out-of-range values instead of letting them spill into a
  // neighbour, so 256 becomes 0 and -1 becomes 255.
  return (static_cast<std::uint32_t>(rojo) & 255u) + (static_cast<std::uint32_t>(verde) & 255u) * 256u +
         (static_cast<std::uint32_t>(azul) & 255u) * 65536u;
}

}  // namespace

// ---------------------------------------------------------------- CElementoVexoTab

CElementoVexoTab::CElementoVexoTab(CTipoDat::CTipoEntidad tipo, const std::string& codigo, int rojo,
                                   int verde, int azul, int grosor, int estilo,
                                   const std::string& nemotecnico, int visible)
    : CTipoDat(tipo, codigo),
      nemotecnico_(nemotecnico),
      color_(EmpaquetaColor(rojo, verde, azul)),
      grosor_(grosor),
      estilo_(estilo < 0 ? 0 : estilo),
      visible_(visible) {}

// Copies the whole CTipoDat base, not just its kind and code. A negative style is stored as 0.
CElementoVexoTab::CElementoVexoTab(const CTipoDat& dat, int rojo, int verde, int azul, int grosor,
                                   int estilo, const std::string& nemotecnico, int visible)
    : CTipoDat(dat),
      nemotecnico_(nemotecnico),
      color_(EmpaquetaColor(rojo, verde, azul)),
      grosor_(grosor),
      estilo_(estilo < 0 ? 0 : estilo),
      visible_(visible) {}

CElementoVexoTab::~CElementoVexoTab() = default;

void CElementoVexoTab::SetColor(int rojo, int verde, int azul) {
  color_ = EmpaquetaColor(rojo, verde, azul);
}

// The colour arrives already packed and is cut to 32 bits.
void CElementoVexoTab::Modifica(unsigned long color, int estilo, int grosor) {
  color_ = static_cast<std::uint32_t>(color);
  SetEstilo(estilo);
  grosor_ = grosor;
}

// Writes just the prefix, with kind, state and code; colour, width and style do not go into it.
void CElementoVexoTab::Write(CFile* file) const {
  EscribePrefijoVexo(file, tipo_, estado_, codigo_, 0, 0, 0);
}

// ---------------------------------------------------------------- CVexoTab

CVexoTab::~CVexoTab() = default;

CVexoTab& CVexoTab::operator=(const CVexoTab& otra) {
  if (this == &otra) return *this;
  elementos_ = otra.elementos_;
  ordenado_ = otra.ordenado_;
  return *this;
}

void CVexoTab::Ordena() {
  // Stable, so entries equal in code and kind keep their table order.
  std::stable_sort(elementos_.begin(), elementos_.end(),
                   [](const CElementoVexoTab& a, const CElementoVexoTab& b) { return a < b; });
  ordenado_ = true;
}

// Only an entry in state '=' with exactly the same code and kind blocks the insertion, so a new
// entry can sit beside a deleted one of the same code.
bool CVexoTab::Inserta(const CElementoVexoTab& elemento, bool ordenar) {
  CElementoVexoTab copia(elemento);
  copia.SetBorrado(false);
  // The whole table is searched: the ordered flag does not see entries
  // rewritten through operator[], so it cannot end the search early.
  for (const CElementoVexoTab& x : elementos_) {
    if (x.GetCodigo() == copia.GetCodigo() && x.GetCaracterTipo() == copia.GetCaracterTipo() &&
        x.GetEstado() == '=')
      return false;
  }
  elementos_.push_back(std::move(copia));
  ordenado_ = false;
  if (ordenar) Ordena();
  return true;
}

// Unlike Inserta, accepts duplicates and never sorts.
void CVexoTab::Anade(const CElementoVexoTab& elemento) {
  elementos_.push_back(elemento);
  elementos_.back().SetBorrado(false);
  ordenado_ = false;
}

// Code and kind stay the same, so the order flag is left alone and the sort request is ignored.
bool CVexoTab::ModificaElemento(unsigned int i, unsigned long color, int estilo, int grosor,
                                bool /*ordenar*/) {
  if (i >= Cantidad()) return false;
  elementos_[i].Modifica(color, estilo, grosor);
  return true;
}

bool CVexoTab::ModificaElemento(unsigned int i, const CElementoVexoTab& e, bool ordenar) {
  if (i >= Cantidad()) return false;
  const CElementoVexoTab& x = elementos_[i];
  if (!(CoincideCodigo(e.GetCodigo(), x.GetCodigo()) && e.GetCaracterTipo() == x.GetCaracterTipo()))
    ordenado_ = false;
  const bool otro_codigo = e.GetCodigo() != x.GetCodigo();
  const bool otro_tipo = (e.GetCaracterTipo() == 'T') != (x.GetCaracterTipo() == 'T');
  // The clash search runs only when the code or the text/non-text class changes; otherwise it
  // could find entry i itself and refuse a plain change of attributes.
  if ((otro_codigo || otro_tipo) && Busca(e) >= 0) return false;
  elementos_[i].Modifica(e);
  if (ordenar && !ordenado_) Ordena();
  return true;
}

// Kinds count as two classes, text and everything else. The state is not checked, so entries
// marked as deleted can be returned too.
int CVexoTab::Busca(const std::string& codigo, CTipoDat::CTipoEntidad tipo) const {
  const bool texto = tipo == CTipoDat::Texto;
  for (std::size_t i = 0; i < elementos_.size(); ++i) {
    const CElementoVexoTab& x = elementos_[i];
    if ((x.GetCaracterTipo() == 'T') == texto && CoincideCodigo(codigo, x.GetCodigo()))
      return static_cast<int>(i);
  }
  return -1;
}

// Stricter than the search by code: code, kind and state must all be equal.
int CVexoTab::Busca(const CElementoVexoTab& e) const {
  for (std::size_t i = 0; i < elementos_.size(); ++i) {
    const CElementoVexoTab& x = elementos_[i];
    if (x.GetCodigo() == e.GetCodigo() && x.GetCaracterTipo() == e.GetCaracterTipo() &&
        x.GetEstado() == e.GetEstado())
      return static_cast<int>(i);
  }
  return -1;
}

// On failure salida keeps its previous contents.
bool CVexoTab::GetElemento(const std::string& codigo, CTipoDat::CTipoEntidad tipo,
                           CElementoVexoTab& salida) const {
  const int i = Busca(codigo, tipo);
  if (i < 0) return false;
  salida = elementos_[static_cast<std::size_t>(i)];
  return true;
}

bool CVexoTab::GetElemento(const CTipoDat& dat, CElementoVexoTab& salida) const {
  return GetElemento(dat.GetCodigo(), dat.GetCaracterTipo() == 'T' ? CTipoDat::Texto : CTipoDat::Grafico,
                     salida);
}

// Both ends are included, and 0 as ultimo means a single entry: (2, 4) erases 2, 3 and 4, while
// (2, 0) erases just 2. A range that is reversed or runs past the end erases nothing.
bool CVexoTab::Borra(unsigned int primero, unsigned int ultimo) {
  const unsigned int n = Cantidad();
  if (primero >= n) return false;
  if (ultimo == 0 || ultimo == primero) {
    elementos_.erase(elementos_.begin() + primero);
    return true;
  }
  if (ultimo >= n || ultimo < primero) return false;
  elementos_.erase(elementos_.begin() + primero, elementos_.begin() + ultimo + 1);
  return true;
}

// Erases the first match only, whatever its kind.
bool CVexoTab::Borra(const std::string& codigo) {
  for (auto it = elementos_.begin(); it != elementos_.end(); ++it) {
    if (CoincideCodigo(codigo, it->GetCodigo())) {
      elementos_.erase(it);
      return true;
    }
  }
  return false;
}

void CVexoTab::swap(CVexoTab& otra) {
  elementos_.swap(otra.elementos_);
  std::swap(ordenado_, otra.ordenado_);
}

void CVexoTab::Comprimir() {
  // The live entries sorted (stably), keeping the first in table order of
  // each code and kind: what inserting them one by one into a new sorted
  // table gives.
  std::vector<CElementoVexoTab> vivos;
  vivos.reserve(elementos_.size());
  for (const CElementoVexoTab& x : elementos_)
    if (x.GetEstado() == '=') vivos.push_back(x);
  std::stable_sort(vivos.begin(), vivos.end(),
                   [](const CElementoVexoTab& a, const CElementoVexoTab& b) { return a < b; });
  auto mismo = [](const CElementoVexoTab& a, const CElementoVexoTab& b) {
    return a.GetCodigo() == b.GetCodigo() && a.GetCaracterTipo() == b.GetCaracterTipo();
  };
  // std::unique compares neighbours only, so it relies on the sort above having brought equal
  // codes and kinds together.
  vivos.erase(std::unique(vivos.begin(), vivos.end(), mismo), vivos.end());
  elementos_.swap(vivos);
  ordenado_ = true;
}

// Entries are marked rather than erased, so the indexes of the others do not shift.
void CVexoTab::BorraTextos() {
  for (CElementoVexoTab& x : elementos_)
    if (x.GetCaracterTipo() == 'T') x.SetBorrado(true);
}

void CVexoTab::BorraLineas() {
  for (CElementoVexoTab& x : elementos_)
    if (x.GetCaracterTipo() != 'T') x.SetBorrado(true);
}

void CVexoTab::Ordenar() {
  if (!ordenado_) Ordena();
}

}  // namespace Nodera
