// Network clean-up: keeping duplicated lines, dropping dangling ones.
#include <algorithm>

#include "dibujo.h"

namespace Nodera {

namespace {

template <class T>
bool MismoPlano(const CPunto<T>& a, const CPunto<T>& b) {
  return a.x == b.x && a.y == b.y;
}

template <class T>
bool LineaViva(const CEntidadVexo<T>* e) {
  return e->EsGrafico() && e->GetEstado() == '=';
}

}  // namespace

// Keeps only pairs of live lines with matching codes and the same plan points. Both of a pair go
// to temporal, which replaces the contents at the end, so texts and dead lines drop out too.
template <class T>
int CDibujo<T>::BorraLineasNoDuplicadas() {
  CDibujo temporal(semilla_);
  if (orden_ != 1) Sort(0, true);
  if (total_ < 2) return 1;
  for (unsigned int i = 0; i + 1 < total_; ++i) {
    CEntidadVexo<T>* p = entidades_[i];
    if (!LineaViva(p)) continue;
    const auto& lp = static_cast<const CLinea<T>&>(*p).Puntos();
    for (unsigned int j = i + 1; j < total_; ++j) {
      CEntidadVexo<T>* q = entidades_[j];
      if (!LineaViva(q)) continue;
      // This exit counts on ascending Min.x: once q starts to the right of p's box, no later
      // entity can touch it either.
      if (p->Max.x < q->Min.x) break;
      const auto& lq = static_cast<const CLinea<T>&>(*q).Puntos();
      if (lq.size() != lp.size() || !CoincideCodigo(q->GetCodigo(), p->GetCodigo())) continue;
      // Direction does not matter: (0,0),(5,0) pairs with (5,0),(0,0). Heights are ignored.
      const bool igual = std::equal(lp.begin(), lp.end(), lq.begin(), MismoPlano<T>) ||
                         (!lp.empty() && std::equal(lp.begin(), lp.end(), lq.rbegin(), MismoPlano<T>));
      if (!igual) continue;
      temporal.Inserta(p);
      temporal.Inserta(q);
      // A dead q is skipped by both loops, so it cannot form a second pair.
      q->SetEstado(' ');
      break;
    }
  }
  swap(temporal);
  return 1;
}

// Repeats until a pass marks nothing, because dropping one line can leave its neighbour dangling.
// In an isolated chain 1-2, 2-3, 3-4 the first pass marks the outer lines and the second the
// middle one. Lines are only given status ' ', not removed.
template <class T>
void CDibujo<T>::BorraLineasNoConexas() {
  struct Extremo {
    CPunto<T> p;
    std::size_t linea;
  };
  std::vector<Extremo> lista;
  for (bool marcado = true; marcado;) {
    marcado = false;
    lista.clear();
    for (std::size_t i = 0; i < entidades_.size(); ++i) {
      const CEntidadVexo<T>* e = entidades_[i];
      if (!LineaViva(e) || e->NPuntos() < 2) continue;
      const auto& l = static_cast<const CLinea<T>&>(*e);
      if (l.EsCerrada()) continue;
      // Both ends of such a line share one plan position, so they would count as company for each
      // other and for another line's loose end.
      if (l.NPuntos() == 2 && l.Max.x == l.Min.x && l.Max.y == l.Min.y) continue;
      lista.push_back({l.begin(), i});
      lista.push_back({l.end(), i});
    }
    // Brings ends with equal x and y together, as the grouping below compares neighbours only.
    std::stable_sort(lista.begin(), lista.end(), [](const Extremo& a, const Extremo& b) {
      if (a.p.x != b.p.x) return a.p.x < b.p.x;
      if (a.p.y != b.p.y) return a.p.y < b.p.y;
      return a.p.z < b.p.z;
    });
    for (std::size_t i = 0; i < lista.size();) {
      std::size_t j = i + 1;
      while (j < lista.size() && MismoPlano(lista[j].p, lista[i].p)) ++j;
      // A group of one is an end that no other listed end meets.
      if (j == i + 1) {
        entidades_[lista[i].linea]->SetEstado(' ');
        marcado = true;
      }
      i = j;
    }
  }
}

template class CDibujo<int>;
template class CDibujo<double>;

}  // namespace Nodera
