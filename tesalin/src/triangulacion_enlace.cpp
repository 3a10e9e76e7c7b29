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

// The first position from i whose x is not below x (the end when none),
// and the last position up to i whose x is not above x (-1 when none), in
// arrays in x order: a few steps first, then halving.
int PrimeroDesde(const std::vector<CListaPuntosX::CEnCadena>& en, int i, double x) {
  const int total = static_cast<int>(en.size());
  int paso = 1, hasta = i;
  while (hasta < total && en[static_cast<std::size_t>(hasta)].x < x) {
    i = hasta + 1;
    hasta += paso;
    paso *= 2;
  }
  const auto fin = en.begin() + std::min(hasta, total);
  return static_cast<int>(std::lower_bound(en.begin() + std::min(i, total), fin, x,
                                           [](const CListaPuntosX::CEnCadena& e, double v) { return e.x < v; }) -
                          en.begin());
}

int UltimoHasta(const std::vector<CListaPuntosX::CEnCadena>& en, int i, double x) {
  int paso = 1, desde = i;
  while (desde >= 0 && en[static_cast<std::size_t>(desde)].x > x) {
    i = desde - 1;
    desde -= paso;
    paso *= 2;
  }
  const auto inicio = en.begin() + std::max(desde, 0);
  return static_cast<int>(std::upper_bound(inicio, en.begin() + i + 1, x,
                                           [](double v, const CListaPuntosX::CEnCadena& e) { return v < e.x; }) -
                          en.begin()) - 1;
}

// Real entries of a ring.
int Reales(const CPuntoMdt* n) {
  int k = 0;
  for (const CPuntoMdt* v : n->Vecinos) k += Real(v) ? 1 : 0;
  return k;
}

}  // namespace

void CTriangulacion::NodoEnBanda(CDivisiones& banda, const CCoor3D<int>& P, const CCoor3D<int>& Q,
                                 CPuntoMdt*& cand, CCentro& circulo, bool saltaMarcados) {
  if (banda.NodoActual == nullptr) return;
  if (recorridoEnCadena_ || !banda.EnOrden()) {
    NodoEnCadena(banda, P, Q, cand, circulo, saltaMarcados);
    return;
  }
  // The chain walk over the band's arrays: the same nodes are taken in the
  // same order. Only nodes in the x range where the circle's right-hand part
  // crosses the band can take the candidate's place, and that range only
  // shrinks: a walker stops past it, and skips to it once the other walker
  // has stopped (while both walk, a step of one is a step of the other).
  // A band that range misses has nothing to take.
  CPruebaDentro dentro(P, Q, circulo);
  double lenteIzquierda = 0, lenteDerecha = 0;
  if (!dentro.Franja(banda.Min.y, banda.Max.y, lenteIzquierda, lenteDerecha)) return;
  const int actual = banda.IndiceDe(banda.NodoActual);
  if (actual < 0) {
    NodoEnCadena(banda, P, Q, cand, circulo, saltaMarcados);
    return;
  }
  const std::vector<CListaPuntosX::CEnCadena>& en = banda.EnCadena();
  const std::vector<CPuntoMdt*>& nodos = banda.NodosEnCadena();
  const int total = static_cast<int>(en.size());
  const int numP = P.Num(), numQ = Q.Num();
  int numCand = cand->Num();
  // The walkers' window: that range, within the circle's own.
  double izquierda = 0, derecha = 0;
  auto ventana = [&] {
    izquierda = std::max(lenteIzquierda, circulo.x - circulo.Alcance());
    derecha = std::min(lenteDerecha, circulo.x + circulo.Alcance());
  };
  ventana();
  // A node inside the circle: the full test, which may move the circle.
  auto toma = [&](int i, int signo) {
    if (circulo.EstaDentro(P, Q, *cand, *nodos[i], signo)) {
      banda.Actual(i);
      cand = nodos[i];
      numCand = cand->Num();
    }
    dentro.Circulo(circulo);
    double a = 0, b = 0;
    if (dentro.Franja(banda.Min.y, banda.Max.y, a, b)) {
      lenteIzquierda = std::max(lenteIzquierda, a);
      lenteDerecha = std::min(lenteDerecha, b);
    } else {
      lenteDerecha = lenteIzquierda - 1;
    }
    ventana();
  };
  auto prueba = [&](int i) {
    const CListaPuntosX::CEnCadena& n = en[static_cast<std::size_t>(i)];
    if (n.num == numP || n.num == numQ || n.num == numCand || (saltaMarcados && nodos[i]->z == -999999)) return;
    const int signo = dentro.Signo(n.x, n.y);
    if (signo >= 0) toma(i, signo);
  };
  int adelante = actual + 1, atras = actual;
  bool va = true, vuelve = true;
  while (va || vuelve) {
    if (va) {
      if (!vuelve && adelante < total && en[static_cast<std::size_t>(adelante)].x < izquierda)
        adelante = PrimeroDesde(en, adelante, izquierda);
      va = adelante < total && !(en[static_cast<std::size_t>(adelante)].x > derecha);
      if (va) {
        if (!(en[static_cast<std::size_t>(adelante)].x < izquierda)) prueba(adelante);
        ++adelante;
      }
    }
    if (vuelve) {
      if (!va && atras >= 0 && en[static_cast<std::size_t>(atras)].x > derecha) atras = UltimoHasta(en, atras, derecha);
      vuelve = atras >= 0 && !(en[static_cast<std::size_t>(atras)].x < izquierda);
      if (vuelve) {
        if (!(en[static_cast<std::size_t>(atras)].x > derecha)) prueba(atras);
        --atras;
      }
    }
  }
}

void CTriangulacion::NodoEnCadena(CDivisiones& banda, const CCoor3D<int>& P, const CCoor3D<int>& Q,
                                  CPuntoMdt*& cand, CCentro& circulo, bool saltaMarcados) {
  CPuntoMdt* adelante = banda.NodoActual->Siguiente;
  CPuntoMdt* atras = banda.NodoActual;
  // One node: false when the walker must stop.
  auto prueba = [&](CPuntoMdt* n, bool haciaAdelante) {
    if (n->Num() == P.Num() || n->Num() == Q.Num() || n->Num() == cand->Num() ||
        (saltaMarcados && n->z == -999999))
      return true;
    if (haciaAdelante ? n->x > circulo.x + circulo.Alcance() : n->x < circulo.x - circulo.Alcance())
      return false;
    if (circulo.EstaDentro(P, Q, *cand, *n)) {
      cand = n;
      banda.NodoActual = n;
    }
    return true;
  };
  while (adelante != nullptr || atras != nullptr) {
    if (adelante != nullptr) adelante = prueba(adelante, true) ? adelante->Siguiente : nullptr;
    if (atras != nullptr) atras = prueba(atras, false) ? atras->Anterior : nullptr;
  }
}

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

CPuntoMdt* CTriangulacion::HallarVecino(const CCoor3D<int>& P, const CCoor3D<int>& Q,
                                        bool saltaMarcados) {
  // The walks along the chains stay as they are, and marked nodes can change
  // with their heights: those searches are neither kept nor started early.
  if (saltaMarcados || recorridoEnCadena_) return BuscaVecino(P, Q, saltaMarcados, nullptr);
  const CVecinosRecientes::CPregunta pregunta{
      P.x, P.y, P.Num(), Q.x, Q.y, Q.Num(),
      {Ficticios.Norte.x, Ficticios.Norte.y, Ficticios.Sur.y, Ficticios.Este.x, Ficticios.Este.y, Ficticios.Oeste.x}};
  const CVecinosRecientes::CMovidos* guardados = nullptr;
  if (CPuntoMdt* vecino = recientes_.Busca(pregunta, guardados)) {
    for (std::size_t i = 0; i < guardados->cuantos; ++i) {
      const CVecinosRecientes::CMovidos::CActual& a = guardados->lista[i];
      CDivisiones& d = Divisiones[a.banda];
      if (a.indice >= 0 && static_cast<std::size_t>(a.indice) < d.NodosEnCadena().size() &&
          d.NodosEnCadena()[static_cast<std::size_t>(a.indice)] == a.nodo)
        d.Actual(a.indice);
      else
        d.NodoActual = a.nodo;
    }
    return vecino;
  }
  CVecinosRecientes::CMovidos movidos;
  CPuntoMdt* cand = BuscaVecino(P, Q, false, &movidos);
  recientes_.Guarda(pregunta, cand, movidos);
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

CPuntoMdt* CTriangulacion::BuscaVecino(const CCoor3D<int>& P, const CCoor3D<int>& Q, bool saltaMarcados,
                                       CVecinosRecientes::CMovidos* movidos) {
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
  CCentro circulo;
  CPuntoMdt* cand = CandidatoMarco(P, Q, circulo);
  const unsigned int b = BuscaLista(P);
  // One band's walk. A band that gives the candidate leaves its last one as
  // its current node, even when that was the current node already: a search
  // asked again sets it the same way.
  auto recorre = [&](unsigned int i) {
    CDivisiones& d = Divisiones[i];
    const CPuntoMdt* antes = cand;
    NodoEnBanda(d, P, Q, cand, circulo, saltaMarcados);
    if (movidos != nullptr && cand != antes) movidos->Anota(i, d.NodoActual, d.IndiceDe(d.NodoActual));
  };
  auto recorreBandas = [&] {
    recorre(b);
    bool sube = true, baja = true;
    for (unsigned int k = 1; sube || baja; ++k) {
      if (sube) {
        if (b + k >= CantidadDivisiones) {
          sube = false;
        } else {
          CDivisiones& d = Divisiones[b + k];
          if (d.Min.y > circulo.y + circulo.Alcance())
            sube = false;
          else if (!(d.Max.y < circulo.y - circulo.Alcance()))
            recorre(b + k);
        }
      }
      if (baja) {
        if (k > b) {
          baja = false;
        } else {
          CDivisiones& d = Divisiones[b - k];
          if (d.Max.y < circulo.y - circulo.Alcance())
            baja = false;
          else if (!(d.Min.y > circulo.y + circulo.Alcance()))
            recorre(b - k);
        }
      }
    }
  };
  recorreBandas();
  // No node lay in the frame point's circle: it is P's next neighbour only
  // when no node lies beyond P -> Q at all. Otherwise the search starts
  // again from such a node, whose circle holds the neighbour.
  if (cand->Num() < 0 && Q.Num() >= 0 && infinito()) {
    ContornoAlDia();
    if (CPuntoMdt* n = contorno_.ALaDerecha(P, Q); n != nullptr && circulo.Centro3P(P, Q, *n)) {
      cand = n;
      recorreBandas();
    }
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
