// Neighbour linking: every node gets its ring of Delaunay neighbours in
// clockwise order, advancing from the leftmost node.
#include <algorithm>
#include <climits>

#include "triangulacion.h"

namespace Nodera {

namespace {

// Each restart doubles the frame margin; it stops at the 32-bit limit well
// before this.
constexpr int kMaxReinicios = 64;

bool Real(const CPuntoMdt* p) { return p != nullptr && p->Num() >= 0; }

// Where the frame points stand: all that placing them around a node changes.
class PosicionesMarco {
 public:
  explicit PosicionesMarco(const CTriangulacion::CFicticio& f)
      : x_{f.Norte.x, f.Sur.x, f.Este.x, f.Oeste.x}, y_{f.Norte.y, f.Sur.y, f.Este.y, f.Oeste.y} {}
  void Repone(CTriangulacion::CFicticio& f) const {
    CPuntoMdt* p[4] = {&f.Norte, &f.Sur, &f.Este, &f.Oeste};
    for (int k = 0; k < 4; ++k) {
      p[k]->x = x_[k];
      p[k]->y = y_[k];
    }
  }

 private:
  int x_[4], y_[4];
};

// Real entries of a ring.
int Reales(const CPuntoMdt* n) {
  int k = 0;
  for (const CPuntoMdt* v : n->Vecinos) k += Real(v) ? 1 : 0;
  return k;
}

}  // namespace

CPuntoMdt* CTriangulacion::CandidatoMarco(const CCoor3D<int>& P, const CCoor3D<int>& Q,
                                          CCentro& circulo) {
  CPuntoMdt* cand = Ficticios.PrimerFicticio(P, Q);
  circulo.Centro3P(P, Q, *cand);
  CPuntoMdt* F = Ficticios.Siguiente(cand);
  if (circulo.SignoDentro(P, Q, F->x, F->y) > 0) {
    cand = F;
    circulo.Centro3P(P, Q, *F);
  }
  return cand;
}

void CTriangulacion::ContornoAlDia() {
  if (contorno_.EstaAlDia()) return;
  std::vector<CListaPuntosX*> bandas;
  for (unsigned int i = 0; i < CantidadDivisiones; ++i) bandas.push_back(&Divisiones[i]);
  contorno_.AlDia(bandas, CantidadNodos);
}

CPuntoMdt* CTriangulacion::TrasMarco(const CCoor3D<int>& P, const CCoor3D<int>& F) {
  ContornoAlDia();
  CPuntoMdt* R = contorno_.Anterior(P);
  if (R == nullptr) return nullptr;
  CPuntoMdt* desde = Ficticios.Punto(F.Num());
  return Ficticios.EnCuarto(desde, P, *R) ? R : Ficticios.Siguiente(desde);
}

CPuntoMdt* CTriangulacion::HallarVecino(const CCoor3D<int>& P, const CCoor3D<int>& Q, bool saltaMarcados) {
  // Marked nodes can change with their heights: those searches are not kept.
  if (saltaMarcados) return BuscaVecino(P, Q, true);
  const CVecinosRecientes::CPregunta pregunta{
      P.x, P.y, P.Num(), Q.x, Q.y, Q.Num(),
      {Ficticios.Norte.x, Ficticios.Norte.y, Ficticios.Sur.y, Ficticios.Este.x, Ficticios.Este.y, Ficticios.Oeste.x}};
  if (CPuntoMdt* vecino = recientes_.Busca(pregunta)) return vecino;
  CPuntoMdt* vecino = BuscaVecino(P, Q, false);
  recientes_.Guarda(pregunta, vecino);
  return vecino;
}

CPuntoMdt* CTriangulacion::BuscaVecino(const CCoor3D<int>& P, const CCoor3D<int>& Q, bool saltaMarcados) {
  // The frame points stand for the point at infinity. After one of them
  // comes the next, or the border node that ends P's stretch of them. (The
  // hull is of every node: a search that passes over marked nodes, when
  // there are any, keeps the frame points' own circles.)
  auto infinito = [&] {
    return !saltaMarcados ||
           std::none_of(Nodos.begin(), Nodos.end(), [](const CPuntoMdt* n) { return n->z == -999999; });
  };
  if (Q.Num() < 0 && infinito())
    if (CPuntoMdt* n = TrasMarco(P, Q)) return n;
  if (!indiceNodos_.Construido()) indiceNodos_.Construye(Nodos);
  CCentro circulo;
  CPuntoMdt* cand = indiceNodos_.Vecino(P, Q, CandidatoMarco(P, Q, circulo), circulo, saltaMarcados);
  // No node lay in the frame point's circle: it is P's next neighbour only
  // when no node lies beyond P -> Q at all. Otherwise the search starts
  // again from such a node, whose circle holds the neighbour.
  if (cand->Num() < 0 && Q.Num() >= 0 && infinito()) {
    ContornoAlDia();
    if (CPuntoMdt* n = contorno_.ALaDerecha(P, Q); n != nullptr && circulo.Centro3P(P, Q, *n))
      cand = indiceNodos_.Vecino(P, Q, n, circulo, saltaMarcados);
  }
  return cand;
}

CPuntoMdt* CTriangulacion::PuntoCercano(const CCoor3D<int>& P, bool saltaMarcados) {
  const unsigned int b = BuscaLista(P);
  int dist = INT_MAX;
  CPuntoMdt* mejor = Divisiones[b].PuntoCercano(P, dist, saltaMarcados, false);
  bool baja = true, sube = true;
  for (unsigned int k = 1; baja || sube; ++k) {
    if (baja) {
      if (k > b) {
        baja = false;
      } else {
        const CDivisiones& d = Divisiones[b - k];
        if (static_cast<double>(P.y) - d.Max.y > dist)
          baja = false;
        else if (d.Cantidad() > 0)
          if (CPuntoMdt* n = d.PuntoCercano(P, dist, saltaMarcados, false)) mejor = n;
      }
    }
    if (sube) {
      if (b + k >= CantidadDivisiones) {
        sube = false;
      } else {
        const CDivisiones& d = Divisiones[b + k];
        if (static_cast<double>(d.Min.y) - P.y > dist)
          sube = false;
        else if (d.Cantidad() > 0)
          if (CPuntoMdt* n = d.PuntoCercano(P, dist, saltaMarcados, false)) mejor = n;
      }
    }
  }
  if (mejor == nullptr) return nullptr;
  // Walk P's neighbour cycle from the nearest node; the ring's leftmost member.
  std::vector<CPuntoMdt*> vistos;
  CPuntoMdt* cur = mejor;
  const std::size_t tope = static_cast<std::size_t>(CantidadNodos) + 8;
  while (vistos.size() <= tope) {
    CPuntoMdt* m = HallarVecino(P, *cur, saltaMarcados);
    auto it = std::find(vistos.begin(), vistos.end(), m);
    if (it != vistos.end()) {
      CPuntoMdt* izquierdo = *it;
      for (; it != vistos.end(); ++it)
        if ((*it)->x < izquierdo->x) izquierdo = *it;
      return izquierdo;
    }
    vistos.push_back(m);
    cur = m;
  }
  return nullptr;
}

bool CTriangulacion::Pendiente(CPuntoMdt* n) {
  if (Arbol == nullptr) Arbol = new CArbolBinario;
  return Arbol->Rellena(n, false);
}

bool CTriangulacion::RellenaTercerPunto(CPuntoMdt* h, CPuntoMdt* L, CPuntoMdt* m) {
  if (m->Num() < 0 || m->ConLista() || m->EstaCerrada()) return true;
  auto& anillo = m->Vecinos;
  if (anillo.empty()) {
    Pendiente(m);
    anillo.push_back(h);
    anillo.push_back(L);
  } else if (anillo.front() == L) {
    if (anillo.size() < 2 || anillo[1] != h) anillo.insert(anillo.begin(), h);
  } else if (anillo.back() == h) {
    if (anillo.size() < 2 || anillo[anillo.size() - 2] != L) anillo.push_back(L);
  } else {
    CPuntoMdt* t = HallarVecino(*h, *m, false);
    if (t == anillo.back()) {
      anillo.push_back(h);
      if (!m->EstaCerrada()) anillo.push_back(L);
    } else {
      // The search around m takes m's frame points; h's come back after.
      const PosicionesMarco deH(Ficticios);
      HallarFicticios(*m);
      CPuntoMdt* c = HallarVecino(*m, *L, false);
      if (c == anillo.front()) {
        anillo.insert(anillo.begin(), L);
        if (!m->EstaCerrada()) anillo.insert(anillo.begin(), h);
      }
      deH.Repone(Ficticios);
    }
  }
  return true;
}

bool CTriangulacion::CierraAnillo(CPuntoMdt* h) {
  // A ring holds each node once plus frame points; more steps mean the
  // pivot does not come round.
  const std::size_t tope = static_cast<std::size_t>(CantidadNodos) + 8;
  while (!h->ConLista()) {
    if (h->Vecinos.size() > tope) return false;
    CPuntoMdt* L = h->UltimoVec();
    if (L->Num() > 0 && L->Vecinos.empty()) {
      L->Vecinos.push_back(h);
      Pendiente(L);
    }
    CPuntoMdt* m = HallarVecino(*h, *L, false);
    if (m == h->PrimerVec())
      h->ConLista(true);
    else
      h->Vecinos.push_back(m);
    if (L->Num() > 0 && !L->ConLista()) {
      auto& anillo = L->Vecinos;
      if (L->EstaCerrada()) {
      } else if (anillo.empty()) {
        anillo.push_back(m);
        anillo.push_back(h);
      } else if (anillo.front() == h) {
        anillo.insert(anillo.begin(), m);
      }
    }
    RellenaTercerPunto(h, L, m);
  }
  return true;
}

int CTriangulacion::EnlazaLista(CPuntoMdt* inicio, int contador, double tolerancia) {
  return Enlaza(inicio, contador, tolerancia, 0);
}

long long CTriangulacion::RadioMaximo() const {
  const long long arriba = INT_MAX, abajo = INT_MIN;
  return std::min({arriba - Maximas.Max.x, arriba - Maximas.Max.y, Maximas.Min.x - abajo, Maximas.Min.y - abajo});
}

bool CTriangulacion::TodosEnTriangulos() const {
  for (const CPuntoMdt* n : Nodos) {
    const std::vector<CPuntoMdt*>& anillo = n->Vecinos;
    const std::size_t k = anillo.size();
    bool esquina = false;
    for (std::size_t i = 0; i < k && !esquina; ++i) esquina = Real(anillo[i]) && Real(anillo[(i + 1) % k]);
    if (!esquina) return false;
  }
  return true;
}

int CTriangulacion::Enlaza(CPuntoMdt* inicio, int& contador, double tolerancia, int reinicios) {
  delete Arbol;
  Arbol = nullptr;
  recientes_.Olvida();
  PartidosPorPar.clear();
  if (CantidadNodos == 0) return kMdtSinPuntos;
  Puntos.clear();
  Triangulos.clear();
  // Fewer than three nodes make no triangle; nor do nodes all on one line.
  if (CantidadNodos < 3) return kMdtSinTriangulacion;
  const long long radioMaximo = RadioMaximo();
  if (radioMaximo < 1) return kMdtMarcoFueraDeRango;
  if (inicio == nullptr) {
    const CPuntoMdt* a = Nodos[0];
    const CPuntoMdt* b = nullptr;
    for (const CPuntoMdt* n : Nodos)
      if (n->x != a->x || n->y != a->y) {
        b = n;
        break;
      }
    bool plana = true;
    for (const CPuntoMdt* n : Nodos) {
      if (b == nullptr) break;
      if (Giro(*a, *b, *n) != 0) {
        plana = false;
        break;
      }
    }
    if (plana) return kMdtSinTriangulacion;
  }
  // The frame points lay too near the data: start again farther out.
  bool marcoCercano = false;
  if (inicio == nullptr) {
    const long long marco = std::max<long long>(static_cast<long long>(Maximas.Max.x) - Maximas.Min.x,
                                                static_cast<long long>(Maximas.Max.y) - Maximas.Min.y);
    Radio = static_cast<int>(
        std::min<double>({static_cast<double>(marco) * tolerancia, INT_MAX / 4, static_cast<double>(radioMaximo)}));
    if (Radio == 0) Radio = 1;
    for (unsigned int i = 0; i < CantidadDivisiones; ++i) {
      CDivisiones& d = Divisiones[i];
      if (d.Cantidad() == 0) continue;
      d.NodoActual = d.PrimerNodo;
      for (CPuntoMdt* n = d.PrimerNodo; n != nullptr; n = n->Siguiente) n->Flush();
      if (inicio == nullptr || d.PrimerNodo->x < inicio->x) inicio = d.PrimerNodo;
    }
  }
  CPuntoMdt* h = inicio;
  while (h != nullptr) {
    HallarFicticios(*h);
    if (h->Vecinos.empty()) {
      CPuntoMdt* primero = PuntoCercano(*h, false);
      if (primero == nullptr) {
        marcoCercano = true;
        break;
      }
      h->Vecinos.push_back(primero);
    }
    if (!CierraAnillo(h)) {
      marcoCercano = true;
      break;
    }
    if (h->HayRuptura() && Data_.ConRupturas)
      if (CPuntoMdt* n = ConservaRuptura(h, contador)) {
        h = n;
        continue;
      }
    if (Reales(h) <= 1) {
      marcoCercano = true;
      break;
    }
    h = nullptr;
    while (h == nullptr && Arbol != nullptr && !Arbol->Vacio()) {
      CPuntoMdt* n = Arbol->PuntoMenor();
      if (!n->EstaCerrada()) {
        h = n;
      } else if (n->HayRuptura() && Data_.ConRupturas) {
        h = ConservaRuptura(n, contador);
        if (h == nullptr) {
          n->BorraVecino(CPuntoMdt::Primero);
          n->ConLista(true);
        }
      } else {
        n->BorraVecino(CPuntoMdt::Primero);
        n->ConLista(true);
      }
    }
  }
  delete Arbol;
  Arbol = nullptr;
  Ficticios.Clear();
  // Every node must have been reached and closed.
  for (CPuntoMdt* n : Nodos)
    if (!n->ConLista()) {
      marcoCercano = true;
      break;
    }
  if (!marcoCercano && !TodosEnTriangulos()) marcoCercano = true;
  if (marcoCercano) {
    if (Radio >= radioMaximo) return kMdtMarcoFueraDeRango;
    if (reinicios + 1 >= kMaxReinicios || Radio >= INT_MAX / 4) return kMdtSinTriangulacion;
    return Enlaza(nullptr, contador, 2 * tolerancia, reinicios + 1);
  }
  return kMdtOk;
}

bool CTriangulacion::EnlazaPunto(CPuntoMdt* n, bool saltaMarcados, CPuntoMdt* primero) {
  HallarFicticios(*n);
  n->Flush();
  if (primero == nullptr) primero = PuntoCercano(*n, saltaMarcados);
  if (primero == nullptr) return false;
  n->Vecinos.push_back(primero);
  const std::size_t tope = static_cast<std::size_t>(CantidadNodos) + 8;
  while (!n->ConLista()) {
    if (n->Vecinos.size() > tope) return false;
    CPuntoMdt* m = HallarVecino(*n, *n->UltimoVec(), saltaMarcados);
    if (m == n->PrimerVec())
      n->ConLista(true);
    else
      n->Vecinos.push_back(m);
  }
  return true;
}

int CTriangulacion::BorraListaDePuntosVecinos(CPuntoMdt* n, CPuntoMdt** izquierdo,
                                             std::vector<CPuntoMdt*> conserva) {
  if (*izquierdo == nullptr || n->x < (*izquierdo)->x) *izquierdo = n;
  EnlazaPunto(n, false, nullptr);
  int cuenta = 0;
  for (CPuntoMdt* e : n->Vecinos) {
    if (!Real(e) || e->Vecinos.empty()) continue;
    if (std::find(conserva.begin(), conserva.end(), e) != conserva.end()) continue;
    if (e->x < (*izquierdo)->x) *izquierdo = e;
    if (e->ConLista()) {
      ++cuenta;
    } else if (Arbol != nullptr) {
      Arbol->Elimina(e);
      if (Arbol->Vacio()) {
        delete Arbol;
        Arbol = nullptr;
      }
    }
    e->Flush();
  }
  n->Flush();
  return cuenta;
}

}  // namespace Nodera
