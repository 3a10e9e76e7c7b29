// Search, duplicates and free ends of a drawing; keeping duplicated lines
// and dropping dangling ones.
#include <algorithm>
#include <vector>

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
  // What the pair loop reads of every entity, side by side, so that most
  // pairs are passed over without reading the entities. Statuses change only
  // in the loop and are kept here as they change; the rest does not change.
  struct Resumen {
    T minX, maxX, x0, y0, x1, y1;  // extents in x, first and last point
    unsigned int n;
    bool viva, texto, grafico;
  };
  std::vector<Resumen> r(total_);
  for (unsigned int k = 0; k < total_; ++k) {
    const CEntidadVexo<T>* e = entidades_[k];
    Resumen& s = r[k];
    s = {e->Min.x, e->Max.x, T(), T(), T(), T(), e->NPuntos(), e->GetEstado() == '=', e->EsTexto(), e->EsGrafico()};
    if (!s.texto && s.n > 0) {
      const auto& l = static_cast<const CLinea<T>&>(*e).Puntos();
      s.x0 = l.front().x, s.y0 = l.front().y, s.x1 = l.back().x, s.y1 = l.back().y;
    }
  }
  auto anula = [&](unsigned int k) {
    entidades_[k]->SetEstado(' ');
    r[k].viva = false;
  };
  for (unsigned int i = 0; i + 1 < total_; ++i) {
    const Resumen& a = r[i];
    if (!a.viva) continue;
    if (a.grafico && a.n == 0) continue;
    CEntidadVexo<T>* p = entidades_[i];
    for (unsigned int j = i + 1; j < total_; ++j) {
      const Resumen& b = r[j];
      if (!b.viva || b.texto != a.texto) continue;
      CEntidadVexo<T>* q = entidades_[j];
      if (a.texto) {
        const auto* tp = static_cast<const CTexto<T>*>(p);
        const auto* tq = static_cast<const CTexto<T>*>(q);
        if (CLinea<T>::IgualesXYZ(tp->Punto(0), tq->Punto(0)) && tp->Texto() == tq->Texto()) {
          anula(j);
          if (ambas) {
            anula(i);
            break;
          }
        }
        continue;
      }
      if (orden_ == 1 && a.maxX < b.minX) break;
      const unsigned int n = a.n;
      if (b.n != n || n == 0) continue;
      // Neither way can the lines be equal when the first point is not an end.
      if (!(a.x0 == b.x0 && a.y0 == b.y0) && !(a.x0 == b.x1 && a.y0 == b.y1)) continue;
      if (!CoincideCodigo(q->GetCodigo(), p->GetCodigo())) continue;
      const auto& lp = static_cast<const CLinea<T>&>(*p).Puntos();
      const auto& lq = static_cast<const CLinea<T>&>(*q).Puntos();
      if (std::equal(lp.begin(), lp.end(), lq.begin(), MismoPlano<T>)) {
        anula(j);
        if (ambas) {
          anula(i);
          break;
        }
        continue;
      }
      if (std::equal(lp.begin(), lp.end(), lq.rbegin(), MismoPlano<T>)) {
        anula(j);
        if (ambas) anula(i);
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
