// Search, duplicates and free ends of a drawing; keeping duplicated lines
// and dropping dangling ones.
#include <algorithm>

#include "dibujo.h"

namespace Nodera {

namespace {

// Points i of a and j of b equal in x and y (exactly).
template <class T>
bool MismoPlano(const CPunto<T>& a, const CPunto<T>& b) {
  return a.x == b.x && a.y == b.y;
}

template <class T>
bool LineaViva(const CEntidadVexo<T>* e) {
  return e->EsGrafico() && e->GetEstado() == '=';
}

template <class T>
bool MismoXYZ(const CPunto<T>& a, const CPunto<T>& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The points of b from 1 on equal those of a, exactly in x, y and z.
template <class T>
bool RestoIgual(const CLinea<T>& a, const CLinea<T>& b) {
  for (unsigned int k = 1; k < a.NPuntos(); ++k)
    if (!MismoXYZ(a.Punto(static_cast<int>(k)), b.Punto(static_cast<int>(k)))) return false;
  return true;
}

// The end points of the live open lines (leaving out a two-point line whose
// box is a point), sorted exactly by x, y, z; solo receives, in that order,
// every end whose x and y no other end shares (exactly, as the sort orders
// them), with the index of its line.
template <class T, class F>
void ExtremosSolos(const std::vector<CEntidadVexo<T>*>& entidades, F solo) {
  struct Extremo {
    CPunto<T> p;
    std::size_t linea;
  };
  std::vector<Extremo> lista;
  for (std::size_t i = 0; i < entidades.size(); ++i) {
    const CEntidadVexo<T>* e = entidades[i];
    if (!LineaViva(e) || e->NPuntos() < 2) continue;
    const auto& l = static_cast<const CLinea<T>&>(*e);
    if (l.EsCerrada()) continue;
    if (l.NPuntos() == 2 && l.Max.x == l.Min.x && l.Max.y == l.Min.y) continue;
    lista.push_back({l.begin(), i});
    lista.push_back({l.end(), i});
  }
  std::stable_sort(lista.begin(), lista.end(), [](const Extremo& a, const Extremo& b) {
    if (a.p.x != b.p.x) return a.p.x < b.p.x;
    if (a.p.y != b.p.y) return a.p.y < b.p.y;
    return a.p.z < b.p.z;
  });
  for (std::size_t i = 0; i < lista.size();) {
    std::size_t j = i + 1;
    while (j < lista.size() && MismoPlano(lista[j].p, lista[i].p)) ++j;
    if (j == i + 1) solo(lista[i].p, lista[i].linea);
    i = j;
  }
}

}  // namespace

template <class T>
int CDibujo<T>::Busca(const CEntidadVexo<T>& e, bool ordena) {
  if (orden_ != 1 && ordena) Sort(0, true);
  // A line without points equals no stored entity.
  if (e.EsGrafico() && e.NPuntos() == 0) return -1;
  for (unsigned int i = 0; i < total_; ++i) {
    CEntidadVexo<T>* s = entidades_[i];
    if (orden_ == 1 && s->Min.x > e.Max.x) return -1;
    if (s->EsTexto() != e.EsTexto() || s->NPuntos() != e.NPuntos() ||
        !CoincideCodigo(s->GetCodigo(), e.GetCodigo()))
      continue;
    if (e.EsTexto()) {
      if (static_cast<const CTexto<T>*>(s)->Texto() == static_cast<const CTexto<T>&>(e).Texto())
        return static_cast<int>(i);
      continue;
    }
    auto& guardada = static_cast<CLinea<T>&>(*s);
    const auto& buscada = static_cast<const CLinea<T>&>(e);
    if (CLinea<T>::IgualesXYZ(buscada.begin(), guardada.begin())) {
      if (RestoIgual(buscada, guardada)) return static_cast<int>(i);
    } else if (CLinea<T>::IgualesXYZ(buscada.begin(), guardada.end())) {
      guardada.Voltea();
      if (RestoIgual(buscada, guardada)) return static_cast<int>(i);
      guardada.Voltea();  // not the one: it keeps its direction
    }
  }
  return -1;
}

template <class T>
int CDibujo<T>::BuscaDuplicadas(bool ambas) {
  if (total_ < 2) return 1;
  for (unsigned int i = 0; i + 1 < total_; ++i) {
    CEntidadVexo<T>* p = entidades_[i];
    if (p->GetEstado() != '=') continue;
    if (p->EsGrafico() && p->NPuntos() == 0) continue;
    for (unsigned int j = i + 1; j < total_; ++j) {
      CEntidadVexo<T>* q = entidades_[j];
      if (q->GetEstado() != '=' || q->EsTexto() != p->EsTexto()) continue;
      if (p->EsTexto()) {
        const auto* tp = static_cast<const CTexto<T>*>(p);
        const auto* tq = static_cast<const CTexto<T>*>(q);
        if (CLinea<T>::IgualesXYZ(tp->Punto(0), tq->Punto(0)) && tp->Texto() == tq->Texto()) {
          q->SetEstado(' ');
          if (ambas) {
            p->SetEstado(' ');
            break;
          }
        }
        continue;
      }
      if (orden_ == 1 && p->Max.x < q->Min.x) break;
      const unsigned int n = p->NPuntos();
      if (q->NPuntos() != n || n == 0 || !CoincideCodigo(q->GetCodigo(), p->GetCodigo())) continue;
      const auto& lp = static_cast<const CLinea<T>&>(*p).Puntos();
      const auto& lq = static_cast<const CLinea<T>&>(*q).Puntos();
      if (std::equal(lp.begin(), lp.end(), lq.begin(), MismoPlano<T>)) {
        q->SetEstado(' ');
        if (ambas) {
          p->SetEstado(' ');
          break;
        }
        continue;
      }
      if (std::equal(lp.begin(), lp.end(), lq.rbegin(), MismoPlano<T>)) {
        q->SetEstado(' ');
        if (ambas) p->SetEstado(' ');
      }
    }
  }
  Comprimir();
  return 1;
}

template <class T>
int CDibujo<T>::BorraDuplicadas(bool ordena, bool ambas) {
  if (orden_ != 1 && ordena) Sort(0, true);
  return BuscaDuplicadas(ambas);
}

template <class T>
void CDibujo<T>::DameExtremos(std::vector<CPunto<T>>& extremos) const {
  ExtremosSolos(entidades_, [&](const CPunto<T>& p, std::size_t) { extremos.push_back(p); });
}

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
      if (p->Max.x < q->Min.x) break;
      const auto& lq = static_cast<const CLinea<T>&>(*q).Puntos();
      if (lq.size() != lp.size() || !CoincideCodigo(q->GetCodigo(), p->GetCodigo())) continue;
      const bool igual = std::equal(lp.begin(), lp.end(), lq.begin(), MismoPlano<T>) ||
                         (!lp.empty() && std::equal(lp.begin(), lp.end(), lq.rbegin(), MismoPlano<T>));
      if (!igual) continue;
      temporal.Inserta(p);
      temporal.Inserta(q);
      q->SetEstado(' ');
      break;
    }
  }
  swap(temporal);
  return 1;
}

template <class T>
void CDibujo<T>::BorraLineasNoConexas() {
  for (bool marcado = true; marcado;) {
    marcado = false;
    ExtremosSolos(entidades_, [&](const CPunto<T>&, std::size_t linea) {
      entidades_[linea]->SetEstado(' ');
      marcado = true;
    });
  }
}

template class CDibujo<int>;
template class CDibujo<double>;

}  // namespace Nodera
