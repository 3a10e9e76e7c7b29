#include "junta_lineas.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <unordered_map>

#include "fichero_red.h"
#include "redtopo/escritor_entidad.h"

namespace segmaru {

namespace {

constexpr std::size_t kMaxPuntosCadena = 75000;

bool enlace_menor(const vexo::Link& a, const vexo::Link& b) {
  if (a.table != b.table) return a.table < b.table;
  if (a.mslink != b.mslink) return a.mslink < b.mslink;
  return std::memcmp(a.code, b.code, sizeof a.code) < 0;
}

// A joint: the end point shared by the lines that end there. `primera` is the
// record index of the first line (-1 once the point is blocked), `segunda`
// that of the second (-1 while there is none).
struct Nodo {
  int32_t x = 0;
  int32_t y = 0;
  int64_t primera = -1;
  int64_t segunda = -1;
  int64_t siguiente_igual = -1;  // the next joint created at the same point
};

uint64_t clave_punto(int32_t x, int32_t y) {
  return (uint64_t{static_cast<uint32_t>(x)} << 32) | static_cast<uint32_t>(y);
}

class Juntas {
 public:
  Juntas(const std::vector<vexo::Record>& registros, bool seguir_otros_codigos)
      : registros_(registros), seguir_(seguir_otros_codigos), enlaces_(registros.size()) {}

  // Enters one end of the line registros[idx]. The joints at one point are
  // visited in the order they were made, as a walk down a search tree on x
  // meets them.
  void inserta(const vexo::Point& p, std::size_t idx) {
    if (enlaces_[idx].size() != registros_[idx].links.size()) {
      enlaces_[idx] = registros_[idx].links;
      std::sort(enlaces_[idx].begin(), enlaces_[idx].end(), enlace_menor);
    }
    const uint64_t clave = clave_punto(p.x, p.y);
    auto it = primero_.find(clave);
    int64_t ultimo = -1;
    for (int64_t n = it == primero_.end() ? -1 : it->second; n != -1; ultimo = n, n = nodos_[n].siguiente_igual) {
      Nodo& nodo = nodos_[static_cast<std::size_t>(n)];
      if (nodo.primera == -1) return;
      const auto primera = static_cast<std::size_t>(nodo.primera);
      if (primera == idx) {  // a closed line
        nodo.primera = -1;
        return;
      }
      if (vexo::code_text(registros_[idx].header) == vexo::code_text(registros_[primera].header) &&
          mismos_enlaces(idx, primera)) {
        if (nodo.segunda == -1) {
          nodo.segunda = static_cast<int64_t>(idx);
        } else {
          nodo.primera = -1;  // a third line
        }
        return;
      }
      if (!seguir_) {
        nodo.primera = -1;
        return;
      }
    }
    const int64_t nuevo = static_cast<int64_t>(nodos_.size());
    nodos_.push_back({p.x, p.y, static_cast<int64_t>(idx), -1, -1});
    if (ultimo == -1) {
      primero_.emplace(clave, nuevo);
    } else {
      nodos_[static_cast<std::size_t>(ultimo)].siguiente_igual = nuevo;
    }
  }

  // The pairs of the joints that hold two lines and are not blocked, in the
  // post-order (left, right, node) of the search tree on x that the joints
  // would form if inserted one by one, equal x going left. That tree is the
  // Cartesian tree of the joints ordered by (x, latest first) with the order
  // of creation as priority; it is built with a stack and walked without
  // recursion.
  std::vector<std::pair<std::size_t, std::size_t>> pares() const {
    const std::size_t n = nodos_.size();
    std::vector<std::size_t> orden(n);
    for (std::size_t i = 0; i < n; ++i) orden[i] = i;
    std::sort(orden.begin(), orden.end(), [&](std::size_t a, std::size_t b) {
      if (nodos_[a].x != nodos_[b].x) return nodos_[a].x < nodos_[b].x;
      return a > b;
    });
    constexpr std::size_t kNada = static_cast<std::size_t>(-1);
    std::vector<std::size_t> izq(n, kNada), der(n, kNada), pila;
    for (std::size_t v : orden) {
      std::size_t ultimo = kNada;
      while (!pila.empty() && pila.back() > v) {
        ultimo = pila.back();
        pila.pop_back();
      }
      izq[v] = ultimo;
      if (!pila.empty()) der[pila.back()] = v;
      pila.push_back(v);
    }
    std::vector<std::pair<std::size_t, std::size_t>> salida;
    if (pila.empty()) return salida;
    std::vector<std::size_t> camino;
    std::size_t actual = pila.front();
    std::size_t visto = kNada;
    while (!camino.empty() || actual != kNada) {
      if (actual != kNada) {
        camino.push_back(actual);
        actual = izq[actual];
        continue;
      }
      const std::size_t cima = camino.back();
      if (der[cima] != kNada && visto != der[cima]) {
        actual = der[cima];
        continue;
      }
      const Nodo& nodo = nodos_[cima];
      if (nodo.primera != -1 && nodo.segunda != -1) {
        salida.emplace_back(static_cast<std::size_t>(nodo.primera), static_cast<std::size_t>(nodo.segunda));
      }
      visto = cima;
      camino.pop_back();
    }
    return salida;
  }

 private:
  bool mismos_enlaces(std::size_t a, std::size_t b) const {
    const auto& ea = enlaces_[a];
    const auto& eb = enlaces_[b];
    return ea.size() == eb.size() && std::equal(ea.begin(), ea.end(), eb.begin());
  }

  const std::vector<vexo::Record>& registros_;
  const bool seguir_;
  std::vector<std::vector<vexo::Link>> enlaces_;  // sorted, filled on first use
  std::vector<Nodo> nodos_;
  std::unordered_map<uint64_t, int64_t> primero_;
};

bool mismo_punto(const vexo::Point& a, const vexo::Point& b) { return a.x == b.x && a.y == b.y; }

Union une(std::deque<vexo::Point>& cadena, std::span<const vexo::Point> u) {
  if (cadena.empty() || u.empty()) return Union::kNinguna;
  if (mismo_punto(cadena.front(), u.front())) {
    for (std::size_t i = 1; i < u.size(); ++i) cadena.push_front(u[i]);
    return Union::kInvertida;
  }
  if (mismo_punto(cadena.front(), u.back())) {
    for (std::size_t i = u.size() - 1; i-- > 0;) cadena.push_front(u[i]);
    return Union::kDirecta;
  }
  if (mismo_punto(cadena.back(), u.front())) {
    cadena.pop_back();
    cadena.insert(cadena.end(), u.begin(), u.end());
    return Union::kDirecta;
  }
  if (mismo_punto(cadena.back(), u.back())) {
    cadena.pop_back();
    cadena.insert(cadena.end(), u.rbegin(), u.rend());
    return Union::kInvertida;
  }
  return Union::kNinguna;
}

}  // namespace

bool enlaces_iguales(std::span<const vexo::Link> a, std::span<const vexo::Link> b) {
  if (a.size() != b.size()) return false;
  std::vector<vexo::Link> sa(a.begin(), a.end());
  std::vector<vexo::Link> sb(b.begin(), b.end());
  std::sort(sa.begin(), sa.end(), enlace_menor);
  std::sort(sb.begin(), sb.end(), enlace_menor);
  return sa == sb;
}

Union une_a_cadena(std::vector<vexo::Point>& cadena, std::span<const vexo::Point> u) {
  std::deque<vexo::Point> d(cadena.begin(), cadena.end());
  const Union r = une(d, u);
  cadena.assign(d.begin(), d.end());
  return r;
}

std::vector<std::pair<std::size_t, std::size_t>> pares_union(const std::vector<vexo::Record>& registros,
                                                             const std::vector<std::size_t>& lineas,
                                                             bool seguir_otros_codigos) {
  Juntas juntas(registros, seguir_otros_codigos);
  for (std::size_t i : lineas) {
    juntas.inserta(registros[i].points.front(), i);
    juntas.inserta(registros[i].points.back(), i);
  }
  return juntas.pares();
}

int32_t junta_lineas(Contexto& ctx) {
  FicheroRed fichero;
  if (!abre_dibujo(fichero, ctx)) return kDibujoNoAbierto;
  std::vector<vexo::Record>& registros = fichero.registros();

  std::vector<std::size_t> lineas;
  for (std::size_t i = 0; i < registros.size(); ++i) {
    if (es_linea_viva(registros[i]) && ctx.coincide(registros[i])) lineas.push_back(i);
  }
  const std::vector<std::pair<std::size_t, std::size_t>> pares = pares_union(registros, lineas, ctx.union_lineas > 0);

  // The pairs of each line (a line ends at two joints, so at most two).
  std::vector<std::vector<std::size_t>> pares_de(registros.size());
  for (std::size_t k = 0; k < pares.size(); ++k) {
    pares_de[pares[k].first].push_back(k);
    pares_de[pares[k].second].push_back(k);
  }
  std::vector<char> tomado(pares.size(), 0);
  // Lines joined into a chain: written with it and deleted after it.
  std::vector<char> usado(registros.size(), 0);
  auto primer_par_libre = [&](std::size_t b, std::size_t c) {
    std::size_t mejor = pares.size();
    for (std::size_t extremo : {b, c}) {
      for (std::size_t k : pares_de[extremo]) {
        if (!tomado[k] && k < mejor) mejor = k;
      }
    }
    return mejor;
  };

  std::deque<vexo::Point> cadena;
  std::vector<std::size_t> partes;
  for (std::size_t siguiente = 0; siguiente < pares.size(); ++siguiente) {
    if (tomado[siguiente]) continue;
    tomado[siguiente] = 1;
    const std::size_t b = pares[siguiente].first;
    const std::size_t c = pares[siguiente].second;
    // A pair whose line went into an earlier chain (one that stopped at the
    // point limit) would write that line's points a second time.
    if (usado[b] || usado[c]) continue;
    if (registros[b].points.size() + registros[c].points.size() > kMaxPuntosCadena) continue;
    cadena.assign(registros[b].points.begin(), registros[b].points.end());
    const Union primera = une(cadena, registros[c].points);
    if (primera == Union::kNinguna) continue;
    partes.assign({b, c});
    usado[b] = usado[c] = 1;
    std::size_t invertidas = primera == Union::kInvertida ? 1 : 0;

    std::size_t fin_b = b;
    std::size_t fin_c = c;
    for (;;) {
      const std::size_t k = primer_par_libre(fin_b, fin_c);
      if (k == pares.size()) break;
      tomado[k] = 1;
      const auto [p, q] = pares[k];
      const bool lado_b = p == fin_b || q == fin_b;
      const std::size_t en_par = lado_b ? fin_b : fin_c;
      const std::size_t u = p == en_par ? q : p;
      if (u == (lado_b ? fin_c : fin_b)) break;  // the chain has closed
      if (usado[u]) continue;
      (lado_b ? fin_b : fin_c) = u;
      if (cadena.size() + registros[u].points.size() > kMaxPuntosCadena) break;
      const Union r = une(cadena, registros[u].points);
      if (r == Union::kNinguna) break;
      usado[u] = 1;
      partes.push_back(u);
      if (r == Union::kInvertida) ++invertidas;
    }
    if (invertidas > partes.size() / 2) std::reverse(cadena.begin(), cadena.end());

    // The joined line first; its parts are deleted only once it is written.
    const std::vector<vexo::Point> puntos(cadena.begin(), cadena.end());
    if (redtopo::escribe_entidad(fichero.fd(), registros[b].header, puntos, registros[b].links) ==
        redtopo::ResultadoEscritura::kFallo) {
      return kEscrituraFallida;
    }
    for (std::size_t i : partes) fichero.borra(registros[i]);
  }
  return kCompletado;
}

}  // namespace segmaru
