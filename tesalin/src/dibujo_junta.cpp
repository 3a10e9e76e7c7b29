// Joining the lines of a drawing that meet end to end.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "dibujo.h"
#include "geometria_interna.h"
#include "mensajes.h"

namespace Nodera {

namespace {

// One end of a line: its point in plan and its end number, +(i + 1) for the
// first point of entity i and -(i + 1) for its last point.
template <class T>
struct Extremo {
  T x, y;
  int num;
};

// An end taking part in the decision of a node.
struct Entrada {
  int num;      // end number
  int raiz;     // index of the line that carries the end now
  int signo;    // +1 when that line still runs as the original, -1 reversed
  int puntos;   // point count of the root line
  double dir;   // outgoing azimuth or slope
};

// A union that ran out of memory, with what the message reports.
struct UnionFallida {
  std::string texto;
  int superviviente, absorbida;
};

int SignoDe(int v) { return v > 0 ? 1 : -1; }

// Neither below -1e-7 nor above 1e-7 (a NaN difference counts as equal).
bool CasiCero(double d) { return !(d < -kEpsilon) && !(d > kEpsilon); }

// The working state of one call: the owner table and the joins.
template <class T>
class Juntador {
 public:
  Juntador(std::vector<CEntidadVexo<T>*>& entidades, bool recupera)
      : entidades_(entidades), dueno_(entidades.size()), recupera_(recupera) {
    for (std::size_t i = 0; i < dueno_.size(); ++i) dueno_[i] = static_cast<int>(i) + 1;
  }

  // The root line of an end and the end's orientation on it; the path is
  // shortened so that later look-ups are direct.
  std::pair<int, int> Resuelve(int num) {
    int i = std::abs(num) - 1;
    camino_.clear();
    while (dueno_[static_cast<std::size_t>(i)] != i + 1) {
      camino_.push_back(i);
      i = std::abs(dueno_[static_cast<std::size_t>(i)]) - 1;
    }
    const int raiz = i;
    int signo = 1;
    for (auto it = camino_.rbegin(); it != camino_.rend(); ++it) {
      int& e = dueno_[static_cast<std::size_t>(*it)];
      signo *= SignoDe(e);
      e = signo * (raiz + 1);
    }
    return {raiz, camino_.empty() ? 1 : SignoDe(dueno_[static_cast<std::size_t>(camino_.front())])};
  }

  CLinea<T>& Linea(int i) { return static_cast<CLinea<T>&>(*entidades_[static_cast<std::size_t>(i)]); }

  Entrada Prepara(int num, bool pendiente) {
    const auto [raiz, signo] = Resuelve(num);
    const CLinea<T>& l = Linea(raiz);
    const int n = static_cast<int>(l.NPuntos());
    Entrada e{num, raiz, signo, n, 0.0};
    const bool primero = num * signo > 0;
    const CPunto<T>& p = l.Punto(primero ? 0 : n - 1);
    const CPunto<T>& q = l.Punto(primero ? 1 : n - 2);
    if (pendiente)
      e.dir = p.Pendiente(q);
    else
      e.dir = geo::Azimut(static_cast<double>(q.x) - p.x, static_cast<double>(q.y) - p.y);
    return e;
  }

  bool Cerrada(int raiz) { return Linea(raiz).EsCerrada(); }

  // Joins the line of entry t into the line of entry s.
  void Une(const Entrada& s, const Entrada& t) {
    const auto [rs, ss] = Resuelve(s.num);
    const auto [rt, st] = Resuelve(t.num);
    if (rs == rt) return;
    CLinea<T>& S = Linea(rs);
    CLinea<T>& L = Linea(rt);
    if (!CoincideCodigo(L.GetCodigo(), S.GetCodigo()) ||
        S.GetCaracterTipo() != L.GetCaracterTipo())
      return;
    const int a = s.num * ss, b = t.num * st;
    bool invertida = false;
    try {
      if (a > 0) {
        if (b > 0) {
          L.Voltea();
          invertida = true;
        }
        S.Une(std::move(L), false);
      } else {
        if (b < 0) {
          L.Voltea();
          invertida = true;
        }
        S.Une(std::move(L), true);
      }
    } catch (const std::bad_alloc& e) {
      if (!recupera_) throw;
      throw UnionFallida{std::string(e.what()).substr(0, 256), static_cast<int>(S.NPuntos()),
                         static_cast<int>(L.NPuntos())};
    }
    for (const CAtrVexo& atr : L.Atributos()) S.InsertaAtr(atr);
    auto* hueco = new CLinea<T>("nuevo");
    hueco->SetEstado(' ');
    delete entidades_[static_cast<std::size_t>(rt)];
    entidades_[static_cast<std::size_t>(rt)] = hueco;
    dueno_[static_cast<std::size_t>(rt)] = (invertida ? -1 : 1) * (rs + 1);
    unido_ = true;
  }

  bool unido_ = false;

 private:
  std::vector<CEntidadVexo<T>*>& entidades_;
  std::vector<int> dueno_;
  std::vector<int> camino_;
  bool recupera_;
};

bool RaizRepetida(const std::vector<Entrada>& e) {
  for (std::size_t i = 0; i < e.size(); ++i)
    for (std::size_t k = i + 1; k < e.size(); ++k)
      if (e[i].raiz == e[k].raiz) return true;
  return false;
}

// Entries ordered by the point count of their lines, largest first.
void OrdenaPorPuntos(std::vector<Entrada>& e) {
  for (std::size_t i = 0; i + 1 < e.size(); ++i)
    for (std::size_t k = i + 1; k < e.size(); ++k)
      if (e[i].puntos < e[k].puntos) std::swap(e[i], e[k]);
}

template <class T>
void CuatroExtremos(Juntador<T>& j, std::vector<Entrada> e, int regla) {
  std::size_t par[2][2];
  if (regla == 3) {
    OrdenaPorPuntos(e);
    double mejor = 2147483647.0;
    std::size_t c = 0;
    for (std::size_t k = 1; k <= 3; ++k) {
      const double s = std::fabs(e[0].dir + e[k].dir);
      if (s < mejor || (CasiCero(s - mejor) && e[k].puntos > e[c].puntos)) {
        mejor = s;
        c = k;
      }
    }
    const std::size_t resto[4][2] = {{1, 2}, {2, 3}, {1, 3}, {1, 2}};
    par[0][0] = 0;
    par[0][1] = c;
    par[1][0] = resto[c][0];
    par[1][1] = resto[c][1];
  } else {
    double d[4] = {0, 0, 0, 0};
    for (std::size_t k = 1; k <= 3; ++k) {
      d[k] = e[k].dir - e[0].dir;
      if (d[k] < 0) d[k] += kDosPi;
    }
    std::size_t o[3];
    if (d[1] < d[2]) {
      if (d[1] > d[3]) {
        o[0] = 3, o[1] = 1, o[2] = 2;
      } else if (d[3] < d[2]) {
        o[0] = 1, o[1] = 3, o[2] = 2;
      } else {
        o[0] = 1, o[1] = 2, o[2] = 3;
      }
    } else if (d[2] < d[3]) {
      if (d[1] < d[3]) {
        o[0] = 2, o[1] = 1, o[2] = 3;
      } else {
        o[0] = 2, o[1] = 3, o[2] = 1;
      }
    } else {
      o[0] = 3, o[1] = 2, o[2] = 1;
    }
    std::vector<Entrada> n{e[0], e[o[0]], e[o[1]], e[o[2]]};
    double a[4] = {0, d[o[0]], d[o[1]], d[o[2]]};
    if (a[2] == a[3]) {
      std::swap(n[1], n[2]);
      std::swap(a[1], a[2]);
    }
    e = n;
    if (regla == 1) {
      par[0][0] = 0, par[0][1] = 2, par[1][0] = 1, par[1][1] = 3;
    } else if (a[1] < kDosPi - a[3]) {
      par[0][0] = 0, par[0][1] = 1, par[1][0] = 2, par[1][1] = 3;
    } else {
      par[0][0] = 0, par[0][1] = 3, par[1][0] = 2, par[1][1] = 1;
    }
  }
  if (RaizRepetida(e)) return;
  j.Une(e[par[0][0]], e[par[0][1]]);
  j.Une(e[par[1][0]], e[par[1][1]]);
}

template <class T>
void TresExtremos(Juntador<T>& j, std::vector<Entrada> e, int regla) {
  std::size_t s = 0, t = 1;
  if (regla == 2) {
    OrdenaPorPuntos(e);
    if (e[1].puntos == e[2].puntos) {
      if (CasiCero(e[1].dir - e[2].dir)) return;
      if (std::fabs(e[0].dir + e[2].dir) < std::fabs(e[0].dir + e[1].dir)) t = 2;
    }
  } else {
    double d1 = e[1].dir - e[0].dir, d2 = e[2].dir - e[0].dir;
    if (d1 < 0) d1 += kDosPi;
    if (d2 < 0) d2 += kDosPi;
    if (d2 < d1) {
      std::swap(e[1], e[2]);
      std::swap(d1, d2);
    }
    const double u = std::fabs(kPi - (d2 - d1)), v = std::fabs(kPi - d1), w = std::fabs(kPi - d2);
    if (v > u) {
      if (w > u)
        s = 1, t = 2;
      else
        t = 2;
    } else if (!(w > v)) {
      t = 2;
    }
  }
  if (RaizRepetida(e)) return;
  j.Une(e[s], e[t]);
}

}  // namespace

template <class T>
int CDibujo<T>::Junta(int, int, bool, bool ordena, bool comprime, int regla4, int regla3, CMensajes* mensajes) {
  return JuntaLineas(ordena, comprime, regla4, regla3, true, mensajes);
}

template <class T>
int CDibujo<T>::JuntaLineas(bool ordena, bool comprime, int regla4, int regla3, bool recupera, CMensajes* mensajes) {
  if (total_ < 2) return 1;
  try {
    Juntador<T> juntador(entidades_, recupera);
    std::vector<Extremo<T>> extremos;
    extremos.reserve(2 * static_cast<std::size_t>(lineas_));
    for (std::size_t i = 0; i < entidades_.size(); ++i) {
      const CEntidadVexo<T>* e = entidades_[i];
      if (e->NPuntos() < 2 || !e->EsGrafico() || e->GetEstado() != '=') continue;
      const auto& l = static_cast<const CLinea<T>&>(*e);
      if (l.EsCerrada()) continue;
      if (l.NPuntos() == 2 && l.Max.x == l.Min.x && l.Max.y == l.Min.y) continue;
      const int num = static_cast<int>(i) + 1;
      extremos.push_back({l.begin().x, l.begin().y, num});
      extremos.push_back({l.end().x, l.end().y, -num});
    }
    // Exact order by x, then y; ends at one point keep the drawing's order.
    std::stable_sort(extremos.begin(), extremos.end(), [](const Extremo<T>& a, const Extremo<T>& b) {
      if (a.x != b.x) return a.x < b.x;
      return a.y < b.y;
    });
    const bool pendiente4 = regla4 == 3;
    std::vector<Entrada> nodo;
    do {
      juntador.unido_ = false;
      for (std::size_t i = 0; i < extremos.size();) {
        std::size_t k = i + 1;
        while (k < extremos.size() && extremos[k].x == extremos[i].x && extremos[k].y == extremos[i].y) ++k;
        if (k - i >= 2) {
          nodo.clear();
          for (std::size_t r = i; r < k; ++r) {
            const auto [raiz, signo] = juntador.Resuelve(extremos[r].num);
            (void)signo;
            if (juntador.Cerrada(raiz)) continue;
            nodo.push_back({extremos[r].num, raiz, 0, 0, 0.0});
          }
          const std::size_t m = nodo.size();
          if (regla4 != 0 && m == 4) {
            for (Entrada& e : nodo) e = juntador.Prepara(e.num, pendiente4);
            CuatroExtremos(juntador, nodo, regla4);
          } else if (regla3 != 0 && m == 3) {
            for (Entrada& e : nodo) e = juntador.Prepara(e.num, regla3 == 2);
            TresExtremos(juntador, nodo, regla3);
          } else if (m == 2) {
            juntador.Une(nodo[0], nodo[1]);
          }
        }
        i = k;
      }
    } while (juntador.unido_);
  } catch (const UnionFallida& fallo) {
    // Joins made so far stay; the drawing is compressed and the whole
    // operation runs once more, this time letting a failure propagate.
    char texto[512];
    std::snprintf(texto, sizeof texto, "%s. Uniendo %d + %d", fallo.texto.c_str(),
                  fallo.superviviente, fallo.absorbida);
    Mensaje(mensajes, texto);
    Comprimir();
    return JuntaLineas(ordena, comprime, regla4, regla3, false, mensajes);
  }
  if (ordena) Sort(0, true);
  if (comprime) Comprimir();
  return 1;
}

template class CDibujo<int>;
template class CDibujo<double>;

}  // namespace Nodera
