// Joining around given lines: one line grown by its sole continuations, two
// lines joined at their nearest ends, and small gaps between line ends closed
// by connecting segments before the whole drawing is joined.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <tuple>

#include "dibujo.h"
#include "geometria_interna.h"

namespace Nodera {

namespace {

constexpr int kRechazada = 15065;

// An open, live polyline of at least `minimo` points.
template <class T>
const CLinea<T>* LineaAbierta(const CEntidadVexo<T>* e, unsigned int minimo) {
  if (!e->EsGrafico() || e->GetEstado() != '=' || e->NPuntos() < minimo) return nullptr;
  const auto* l = static_cast<const CLinea<T>*>(e);
  return l->EsCerrada() ? nullptr : l;
}

template <class T>
bool MismoPlano(const CPunto<T>& a, const CPunto<T>& b) {
  return a.x == b.x && a.y == b.y;
}

// End number e: +(i + 1) the first point of entity i, -(i + 1) its last.
template <class T>
const CPunto<T>& PuntoDeExtremo(const std::vector<CEntidadVexo<T>*>& entidades, int e) {
  const CEntidadVexo<T>* l = entidades[static_cast<std::size_t>(std::abs(e) - 1)];
  return e > 0 ? l->Punto(0) : l->Punto(static_cast<int>(l->NPuntos()) - 1);
}

}  // namespace

template <class T>
int CDibujo<T>::JuntaSoloLaLinea(unsigned int indice, bool todas) {
  if (indice >= entidades_.size()) return 1;
  const CEntidadVexo<T>* entidad = entidades_[indice];
  if (!entidad->EsGrafico() || entidad->GetEstado() != '=' || entidad->NPuntos() < 2) return 1;
  auto* linea = static_cast<CLinea<T>*>(entidades_[indice]);
  if (CLinea<T>::IgualesXY(linea->begin(), linea->end())) return 1;
  const std::string codigo = linea->GetCodigo();
  std::deque<int> cadena{static_cast<int>(indice) + 1};
  CPunto<T> inicio = linea->begin(), fin = linea->end();
  CMaximas<T> caja(*linea);
  bool inicioAbierto = true, finAbierto = true;
  unsigned int receptor = indice;
  const std::size_t desde = todas ? 0 : indice + 1;

  // Adds entity |e| - 1 to the chain: flagged, its box taken into account.
  auto anade = [&](int e) {
    const std::size_t d = static_cast<std::size_t>(std::abs(e) - 1);
    CEntidadVexo<T>* ent = entidades_[d];
    ent->SetEstado(' ');
    if (static_cast<const CMaximas<T>&>(*ent) < caja) receptor = static_cast<unsigned int>(d);
    caja.Nuevo(static_cast<const CMaximas<T>&>(*ent));
  };
  for (;;) {
    int halladoInicio = 0, halladoFin = 0;
    const CMaximas<T> barrido = caja;
    for (std::size_t d = desde; d < entidades_.size(); ++d) {
      if (d == indice) continue;
      const CEntidadVexo<T>* e = entidades_[d];
      if (e->Max.x < barrido.Min.x) continue;
      if (e->Min.x > barrido.Max.x) {
        if (orden_ == 1) break;
        continue;
      }
      const CLinea<T>* c = LineaAbierta(e, 2);
      if (c == nullptr || !CoincideCodigo(c->GetCodigo(), codigo)) continue;
      const int num = static_cast<int>(d) + 1;
      // A second continuation of one end stops that end for good.
      auto encuentra = [&](bool& abierto, int& hallado, int signo) {
        if (hallado != 0) {
          abierto = false;
          hallado = 0;
        } else {
          hallado = signo * num;
        }
      };
      if (inicioAbierto) {
        if (MismoPlano(c->begin(), inicio))
          encuentra(inicioAbierto, halladoInicio, -1);
        else if (MismoPlano(c->end(), inicio))
          encuentra(inicioAbierto, halladoInicio, 1);
      }
      if (finAbierto) {
        if (MismoPlano(c->begin(), fin))
          encuentra(finAbierto, halladoFin, 1);
        else if (MismoPlano(c->end(), fin))
          encuentra(finAbierto, halladoFin, -1);
      }
    }
    if (halladoInicio != 0) {
      cadena.push_front(halladoInicio);
      anade(halladoInicio);
      inicio = PuntoDeExtremo(entidades_, halladoInicio);
    }
    if (halladoFin != 0 && halladoFin != halladoInicio) {
      cadena.push_back(halladoFin);
      anade(halladoFin);
      fin = PuntoDeExtremo(entidades_, -halladoFin);
    }
    if (MismoPlano(inicio, fin) || (halladoInicio == 0 && halladoFin == 0)) break;
  }
  if (cadena.size() == 1) return 1;

  // The merged line; at every joint the later line's point is kept. Links:
  // the grown line's own first, then the others' in chain order.
  CLinea<T> unida;
  std::vector<CAtrVexo> atributos = linea->Atributos();
  for (std::size_t k = 0; k < cadena.size(); ++k) {
    const int e = cadena[k];
    auto* l = static_cast<CLinea<T>*>(entidades_[static_cast<std::size_t>(std::abs(e) - 1)]);
    const int n = static_cast<int>(l->NPuntos());
    if (e < 0)
      for (int i = n - 1; i >= 1; --i) unida << l->Punto(i);
    else
      for (int i = 0; i <= n - 2; ++i) unida << l->Punto(i);
    if (k + 1 == cadena.size()) unida << l->Punto(e < 0 ? 0 : n - 1);
    if (l != linea)
      for (const CAtrVexo& a : l->Atributos())
        if (std::find(atributos.begin(), atributos.end(), a) == atributos.end()) atributos.push_back(a);
    l->Clear();
  }
  CLinea<T>* destino = linea;
  if (orden_ == 1 && receptor != indice) {
    linea->SetEstado(' ');
    destino = static_cast<CLinea<T>*>(entidades_[receptor]);
  }
  destino->SetPuntos(unida.Puntos());
  destino->CalculaMaximas();
  destino->SetAtributos(atributos);
  destino->SetEstado('=');
  return 1;
}

template <class T>
int CDibujo<T>::JuntaEntidades(unsigned int a, unsigned int b) {
  if (a >= entidades_.size() || b >= entidades_.size() || a == b) return kRechazada;
  if (LineaAbierta(entidades_[a], 2) == nullptr || LineaAbierta(entidades_[b], 2) == nullptr)
    return kRechazada;
  auto& la = static_cast<CLinea<T>&>(*entidades_[a]);
  auto& lb = static_cast<CLinea<T>&>(*entidades_[b]);
  auto distancia = [](const CPunto<T>& p, const CPunto<T>& q) {
    const double dx = static_cast<double>(p.x) - q.x, dy = static_cast<double>(p.y) - q.y;
    return std::sqrt(dx * dx + dy * dy);
  };
  const double u = distancia(la.begin(), lb.begin()), f = distancia(la.begin(), lb.end());
  const double o = distancia(la.end(), lb.begin()), x = distancia(la.end(), lb.end());
  // On equal distances: last-first, last-last, first-last, first-first.
  if (u < f && u < o) {
    lb.Voltea();
    la.Une(lb, x <= u);
  } else if (u >= f && o > f) {
    if (f < x) {
      la.Une(lb, false);
    } else {
      lb.Voltea();
      la.Une(lb, true);
    }
  } else {
    if (o > x) lb.Voltea();
    la.Une(lb, true);
  }
  lb.SetEstado(' ');
  return 1;
}

template <class T>
void CDibujo<T>::JuntaProximas(T distancia) {
  // Distance keys: plan distance times 10000, truncated, in 64 bits.
  auto clave = [](double d) -> std::int64_t {
    const double k = d * 10000.0;
    if (k >= 9.0e18) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(k);
  };
  const double umbral = static_cast<double>(distancia) * 10000.0;
  const bool sinLimite = std::is_same_v<T, int> ? distancia == 0 : Signo(umbral) == 0;
  struct Par {
    std::int64_t clave;
    int e1, e2;
  };
  std::vector<Par> pares;
  auto prueba = [&](int e1, int e2) {
    const double d = geo::DistanciaPlano(PuntoDeExtremo(entidades_, e1), PuntoDeExtremo(entidades_, e2));
    const std::int64_t k = clave(d);
    if (sinLimite || static_cast<double>(k) <= umbral) pares.push_back({k, e1, e2});
  };
  std::vector<int> participan;
  for (std::size_t i = 0; i < entidades_.size(); ++i)
    if (LineaAbierta(entidades_[i], 1) != nullptr) participan.push_back(static_cast<int>(i));
  for (std::size_t a = 0; a < participan.size(); ++a) {
    const int i = participan[a] + 1;
    prueba(i, -i);
    const std::string codigo = entidades_[static_cast<std::size_t>(i - 1)]->GetCodigo();
    for (std::size_t b = a + 1; b < participan.size(); ++b) {
      const int j = participan[b] + 1;
      if (!CoincideCodigo(entidades_[static_cast<std::size_t>(j - 1)]->GetCodigo(), codigo)) continue;
      prueba(i, j);
      prueba(i, -j);
      prueba(-i, j);
      prueba(-i, -j);
    }
  }
  std::sort(pares.begin(), pares.end(), [](const Par& p, const Par& q) {
    return std::tie(p.clave, p.e1, p.e2) < std::tie(q.clave, q.e1, q.e2);
  });
  // Each end joins at most one connector, nearest pairs first.
  std::vector<bool> usado(2 * entidades_.size() + 2, false);
  auto ranura = [](int e) { return 2 * static_cast<std::size_t>(std::abs(e)) + (e < 0 ? 1 : 0); };
  std::vector<CLinea<T>> conectores;
  for (const Par& p : pares) {
    if (usado[ranura(p.e1)] || usado[ranura(p.e2)]) continue;
    usado[ranura(p.e1)] = usado[ranura(p.e2)] = true;
    const CPunto<T>& a = PuntoDeExtremo(entidades_, p.e1);
    const CPunto<T>& b = PuntoDeExtremo(entidades_, p.e2);
    if (CLinea<T>::IgualesXY(a, b)) continue;  // the ends meet already
    CLinea<T> c(entidades_[static_cast<std::size_t>(std::abs(p.e1) - 1)]->GetCodigo());
    c << a;
    c << b;
    conectores.push_back(std::move(c));
  }
  for (const CLinea<T>& c : conectores) Inserta(c);
  Junta(0, 0, true, true, true, 0, 0);
}

template class CDibujo<int>;
template class CDibujo<double>;

}  // namespace Nodera
