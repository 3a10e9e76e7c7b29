/*
 * Holds an ordered list of code patterns and finds the first that fits an entity. busca tries an
 * entry against the entity's own code and then the codes of the links that count, with
 * compara_codigo as the judge of one pair.
 */
#include "redtopo/patrones.h"

#include "redtopo/campos.h"

namespace redtopo {

int compara_codigo(std::string_view codigo, std::string_view patron) {
  if (!patron.empty() && patron[0] == '$') {
    return codigo.find(patron.substr(1)) != std::string_view::npos ? 1 : 0;
  }
  std::size_t i = 0;
  for (; i < codigo.size(); ++i) {
    if (i >= patron.size()) return 0;
    const char t = codigo[i];
    const char p = patron[i];
    // A star on either side ends the comparison as a match, but both texts must reach that
    // position: 12 against 12* runs out of code first and gives 0.
    if (t == '*' || p == '*') return 1;
    if (t != '?' && p != '?' && t != p) return 0;
  }
  return i == patron.size() ? 1 : 0;
}

int ListaPatrones::lee(std::string_view ruta) {
  entradas_.clear();
  const bool abierta = lee_lineas_con_campos(ruta, [this](const std::vector<std::string>& campos) {
    if (!campos.empty()) entradas_.push_back(campos[0]);
  });
  if (!abierta) entradas_.clear();
  return static_cast<int>(entradas_.size());
}

Coincidencia ListaPatrones::busca(const vexo::Header& cabecera, std::span<const vexo::Link> enlaces,
                                  EnlacesQueCuentan cuentan) const {
  const std::string codigo = vexo::code_text(cabecera);
  std::vector<std::string> codigos_enlace;
  for (const vexo::Link& enlace : enlaces) {
    const bool cuenta = cuentan == EnlacesQueCuentan::kTablaPositiva ? enlace.table > 0 : enlace.table == 1;
    if (cuenta) codigos_enlace.push_back(vexo::code_text(enlace));
  }
  Coincidencia c;
  for (std::size_t i = 0; i < entradas_.size(); ++i) {
    std::string_view patron = entradas_[i];
    // The mark is set before the comparison, so when nothing fits c keeps the mark of the last
    // entry.
    c.tilde = !patron.empty() && patron[0] == '~';
    if (c.tilde) patron.remove_prefix(1);
    bool coincide = compara_codigo(codigo, patron) == 1;
    for (std::size_t k = 0; !coincide && k < codigos_enlace.size(); ++k) {
      coincide = compara_codigo(codigos_enlace[k], patron) == 1;
    }
    if (coincide) {
      c.posicion = static_cast<int>(i + 1);
      return c;
    }
  }
  return c;
}

}  // namespace redtopo
