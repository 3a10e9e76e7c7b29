// Neighbour linking: every node gets its ring of Delaunay neighbours in
// clockwise order, advancing from the leftmost node.
#include <algorithm>
#include <climits>

#include "a_la_par.h"
#include "geored/paginas_grandes.h"
#include "triangulacion.h"

namespace Nodera {

namespace {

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

// How many nodes ahead of its check a node of the sorted list is brought
// towards the cache; its break links' entries in the node list half as many.
constexpr std::size_t kAdelantoRevision = 16;

// The runs of nodes, and of long rings, that the threads reading the rings
// or the break links take in turn.
constexpr std::size_t kTandaAnillos = 4096;
constexpr std::size_t kTandaLargos = 256;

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

CPuntoMdt* CTriangulacion::SiguientePendiente(int& contador) {
  CPuntoMdt* h = nullptr;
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
  return h;
}

bool CTriangulacion::Triangula() {
  geored::VectorGrande<int> numeros;
  numeros.reserve(Nodos.size());
  // Room for the nodes split from break segments too, which enter later:
  // a build splits few, and the arrays need not move for them.
  const std::size_t partidos = Data_.ConRupturas ? Nodos.size() / 64 + 16 : 0;
  delaunay_.Reserva(static_cast<int>(Nodos.size() + partidos));
  // The build's work from here to the generation's end is shared out among
  // threads started once: as many as its parts, and one more, so that the
  // generation's stretches are made by as many while this one takes them.
  if (EnHilos(Nodos.size()) && hilos_ == nullptr) hilos_ = std::make_unique<CHilos>(HilosPara(Nodos.size()) + 1);
  // The nodes become the triangulation's vertices in parts side by side,
  // each part with the box of its own; a vertex numbered beyond the room
  // reserved is placed afterwards, the room grown for it.
  const unsigned partes = HilosPara(Nodos.size());
  struct Parte {
    int xMin = INT_MAX, yMin = INT_MAX, xMax = INT_MIN, yMax = INT_MIN;
    bool rupturas = false;
    std::vector<CPuntoMdt*> fuera;
  };
  std::vector<Parte> porParte(partes);
  numeros.resize(Nodos.size());
  EnPartes(hilos_.get(), Nodos.size(), partes, [&](unsigned parte, std::size_t desde, std::size_t hasta) {
    Parte& p = porParte[parte];
    for (std::size_t i = desde; i < hasta; ++i) {
      CPuntoMdt* n = Nodos[i];
      n->Flush();
      numeros[i] = n->Num();
      p.rupturas = p.rupturas || n->HayRuptura();
      if (!delaunay_.Cabe(n->Num())) {
        p.fuera.push_back(n);
        continue;
      }
      delaunay_.Coloca(n->Num(), n->x, n->y);
      p.xMin = std::min(p.xMin, n->x);
      p.yMin = std::min(p.yMin, n->y);
      p.xMax = std::max(p.xMax, n->x);
      p.yMax = std::max(p.yMax, n->y);
    }
  });
  bool conRupturas = false;
  for (const Parte& p : porParte) {
    if (p.xMin <= p.xMax) delaunay_.Abarca(p.xMin, p.yMin, p.xMax, p.yMax);
    for (CPuntoMdt* n : p.fuera) delaunay_.Vertice(n->Num(), n->x, n->y);
    conRupturas = conRupturas || p.rupturas;
  }
  const bool leeAnillos = pideAnillosEnDelaunay_ && Data_.InterpolaCotas == 0 && !conRupturas;
  // The triangulation's room is made while the order is drawn.
  geored::VectorGrande<int> orden;
  if (EnHilos(Nodos.size()))
    ALaPar([&] { delaunay_.ReservaTriangulos(); }, [&] { orden = delaunay_.OrdenDeEntrada(numeros, hilos_.get()); });
  else
    orden = delaunay_.OrdenDeEntrada(numeros);
  // The numbers go once ordered: the triangulation's peak need not hold them.
  geored::VectorGrande<int>().swap(numeros);
  bool hecha = false;
  // Without break segments nothing reads the nodes after this but the
  // generation, and its vertices need only the nodes: they are made
  // meanwhile, and the nodes go once copied; the vertices are final then,
  // and go to the model's file, if given, while the triangulation goes on,
  // on a thread of their own: the triangulation's zones take the build's.
  copiados_.reset();
  if (leeAnillos && EnHilos(Nodos.size()))
    ALaPar(
        [&] {
          PreparaVertices(true);
          AdelantaVertices();
        },
        [&] { hecha = delaunay_.Triangula(orden, hilos_.get()); });
  else
    hecha = delaunay_.Triangula(orden, hilos_.get());
  if (!hecha && copiados_ != nullptr) {
    // No model: the vertices made meanwhile go, and what was written of them.
    copiados_.reset();
    Puntos.clear();
    Triangulos.clear();
    adelantado_.fin = -1;
  }
  anillosEnDelaunay_ = hecha && leeAnillos;
  if (hecha && !anillosEnDelaunay_) RellenaAnillos();
  return hecha;
}

void CTriangulacion::RellenaAnillos() {
  const unsigned partes = HilosPara(Nodos.size());
  if (partes == 1) {
    for (CPuntoMdt* n : Nodos) RellenaAnillo(*n);
    return;
  }
  // The rings are read side by side, in runs of nodes taken in turn (rings
  // differ in cost: the long ones gather about the break lines), and those
  // that fit in their nodes put there. The longer ones get their heap room
  // here, in node order, so that it is taken as by one thread alone (taken
  // on the build's threads it would spread over their heaps), and are read
  // again side by side into it: kept meanwhile they would add to the
  // build's peak.
  struct Largo {
    std::uint32_t i, cuantos;  // node Nodos[i] and its ring's size (nodes are numbered in an int)
  };
  struct Lectura {
    std::vector<int> anillo;
    std::vector<CPuntoMdt*> vecinos;
  };
  std::vector<Lectura> lecturas(partes);
  std::vector<std::vector<Largo>> largosPorTanda((Nodos.size() + kTandaAnillos - 1) / kTandaAnillos);
  EnTandas(hilos_.get(), Nodos.size(), partes, kTandaAnillos,
           [&](unsigned parte, std::size_t tanda, std::size_t desde, std::size_t hasta) {
             Lectura& l = lecturas[parte];
             for (std::size_t i = desde; i < hasta; ++i) {
               CPuntoMdt& n = *Nodos[i];
               AnilloDe(n, l.anillo, l.vecinos);
               if (l.vecinos.size() <= CPuntoMdt::kAnilloDentro)
                 PonAnillo(n, l.vecinos);
               else
                 largosPorTanda[tanda].push_back(
                     {static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(l.vecinos.size())});
             }
           });
  std::vector<Largo> largos;
  for (const std::vector<Largo>& tanda : largosPorTanda) largos.insert(largos.end(), tanda.begin(), tanda.end());
  std::vector<std::vector<Largo>>().swap(largosPorTanda);
  for (const Largo& l : largos) {
    Nodos[l.i]->Vecinos.clear();
    Nodos[l.i]->Vecinos.resize(l.cuantos);
  }
  EnTandas(hilos_.get(), largos.size(), partes, kTandaLargos,
           [&](unsigned parte, std::size_t, std::size_t desde, std::size_t hasta) {
             Lectura& l = lecturas[parte];
             for (std::size_t k = desde; k < hasta; ++k) {
               // The same ring as read before, of the size its room was given.
               CPuntoMdt& n = *Nodos[largos[k].i];
               AnilloDe(n, l.anillo, l.vecinos);
               for (std::size_t v = 0; v < l.vecinos.size(); ++v) n.Vecinos.Pon(v, l.vecinos[v]);
               n.ConLista(true);
             }
           });
}

void CTriangulacion::RellenaAnillo(CPuntoMdt& n) {
  delaunay_.Anillo(n.Num(), anillo_);
  if (!anillo_.empty() && anillo_.back() == CDelaunay::kInfinito) {
    // A hull node's ring is closed by frame points (read again: few are).
    AnilloDe(n, anillo_, vecinos_);
    PonAnillo(n, vecinos_);
    return;
  }
  // A ring off the hull is its nodes alone: read into the node's room as is.
  n.Vecinos.clear();
  n.Vecinos.resize(anillo_.size());
  for (std::size_t i = 0; i < anillo_.size(); ++i) n.Vecinos.Pon(i, Nodo(anillo_[i]));
  n.ConLista(true);
}

void CTriangulacion::AnilloDe(const CPuntoMdt& n, std::vector<int>& anillo, std::vector<CPuntoMdt*>& vecinos) {
  delaunay_.Anillo(n.Num(), anillo);
  // A hull node's ring ends with the stretch of the hull's outside, between
  // its last border neighbour and its first (two at least): the frame points
  // whose directions lie within it, one at least.
  const bool enBorde = !anillo.empty() && anillo.back() == CDelaunay::kInfinito;
  const std::size_t reales = anillo.size() - (enBorde ? 1 : 0);
  vecinos.resize(reales);
  for (std::size_t i = 0; i < reales; ++i) vecinos[i] = Nodo(anillo[i]);
  if (!enBorde) return;
  const CPuntoMdt* antes = Nodo(anillo[anillo.size() - 2]);
  const CPuntoMdt* despues = Nodo(anillo.front());
  CPuntoMdt* f = Ficticios.PrimerFicticio(n, *antes);
  for (int k = 0; k < 4; ++k) {
    vecinos.push_back(f);
    if (Ficticios.EnCuarto(f, n, *despues)) break;
    f = Ficticios.Siguiente(f);
  }
}

void CTriangulacion::PonAnillo(CPuntoMdt& n, std::span<CPuntoMdt* const> vecinos) {
  // The ring's room is its size: a ring that fits the node's own room takes
  // no heap room.
  n.Vecinos.assign(vecinos.data(), vecinos.size());
  n.ConLista(true);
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
  // The splits of a linking called alone obey a pass of its own.
  const CConPasada pasada(*this);
  return Enlaza(inicio, contador, tolerancia);
}

long long CTriangulacion::RadioMaximo() const {
  const long long arriba = INT_MAX, abajo = INT_MIN;
  return std::min({arriba - Maximas.Max.x, arriba - Maximas.Max.y, Maximas.Min.x - abajo, Maximas.Min.y - abajo});
}

bool CTriangulacion::TodosEnTriangulos() const {
  for (const CPuntoMdt* n : Nodos) {
    const CPuntoMdt::CAnillo& anillo = n->Vecinos;
    const std::size_t k = anillo.size();
    bool esquina = false;
    for (std::size_t i = 0; i < k && !esquina; ++i) esquina = Real(anillo[i]) && Real(anillo[(i + 1) % k]);
    if (!esquina) return false;
  }
  return true;
}

int CTriangulacion::Enlaza(CPuntoMdt* inicio, int& contador, double tolerancia) {
  delete Arbol;
  Arbol = nullptr;
  recientes_.Olvida();
  Pasada().PartidosPorPar.clear();
  if (CantidadNodos == 0) return kMdtSinPuntos;
  Puntos.clear();
  Triangulos.clear();
  // Fewer than three nodes make no triangle; nor do nodes all on one line.
  if (CantidadNodos < 3) return kMdtSinTriangulacion;
  if (inicio == nullptr) return EnlazaTodos(contador, tolerancia);
  // Relinking around a node entered: the frame points must fit.
  if (RadioMaximo() < 1) return kMdtMarcoFueraDeRango;
  bool cerrada = true;
  CPuntoMdt* h = inicio;
  while (h != nullptr) {
    HallarFicticios(*h);
    if (h->Vecinos.empty()) {
      CPuntoMdt* primero = PuntoCercano(*h, false);
      if (primero == nullptr) {
        cerrada = false;
        break;
      }
      h->Vecinos.push_back(primero);
    }
    if (!CierraAnillo(h)) {
      cerrada = false;
      break;
    }
    if (h->HayRuptura() && Data_.ConRupturas)
      if (CPuntoMdt* n = ConservaRuptura(h, contador)) {
        h = n;
        continue;
      }
    if (Reales(h) <= 1) {
      cerrada = false;
      break;
    }
    h = SiguientePendiente(contador);
  }
  delete Arbol;
  Arbol = nullptr;
  Ficticios.Clear();
  // Every node must have been reached and closed; where the frame points
  // stood too near the data, all nodes are linked anew with a wider frame.
  for (CPuntoMdt* n : Nodos) cerrada = cerrada && n->ConLista();
  if (!cerrada || !TodosEnTriangulos()) return Enlaza(nullptr, contador, 2 * tolerancia);
  return kMdtOk;
}

int CTriangulacion::EnlazaTodos(int& contador, double tolerancia) {
  // The model keeps the spans of its extents in 32 bits (a reopened model's
  // extents come from its file).
  if (!ExtensionCabe(Maximas)) return kMdtMarcoFueraDeRango;
  // The frame margin of later relinking around nodes entered.
  const long long marco = std::max<long long>(static_cast<long long>(Maximas.Max.x) - Maximas.Min.x,
                                              static_cast<long long>(Maximas.Max.y) - Maximas.Min.y);
  Radio = static_cast<int>(std::clamp<double>(static_cast<double>(marco) * tolerancia, 1.0,
                                              std::max<double>(1.0, std::min<double>(INT_MAX / 4, RadioMaximo()))));
  if (!Triangula()) {
    delaunay_.Libera();
    return kMdtSinTriangulacion;
  }
  // Rings read from the triangulation: no node has break segments to check.
  if (Data_.ConRupturas && !anillosEnDelaunay_) {
    ListaARevisar();
    while (CPuntoMdt* n = SiguienteARevisar()) ConservaRuptura(n, contador);
    // Every place has passed.
    std::replace(enRevision_.begin(), enRevision_.end(), kSinNada, char{0});
    // A few rounds for segments left to the flips that others came to cross.
    for (int vuelta = 0; vuelta < 4 && RevisaRehusados(); ++vuelta)
      while (CPuntoMdt* n = SiguienteARevisar()) ConservaRuptura(n, contador);
    for (CPuntoMdt* n : anillosViejos_) AnilloAlDia(*n);
    std::vector<char>().swap(anilloViejo_);
    std::vector<CPuntoMdt*>().swap(anillosViejos_);
    std::vector<char>().swap(enRevision_);
    std::vector<PorRevisar>().swap(porRevisar_);
    std::vector<PorRevisar>().swap(revisarAlEmpezar_);
  }
  if (!anillosEnDelaunay_) delaunay_.Libera();
  Ficticios.Clear();
  return kMdtOk;
}

void CTriangulacion::EntranPartidos(const std::vector<CPuntoMdt*>& partidos, CPuntoMdt* a, CPuntoMdt* b) {
  std::vector<int>& tocados = tocados_;
  tocados.clear();
  for (CPuntoMdt* M : partidos)
    if (!delaunay_.Contiene(M->Num())) {
      delaunay_.Vertice(M->Num(), M->x, M->y);
      delaunay_.Inserta(M->Num(), a->Num(), tocados);
    }
  // The rings that changed are read again when next needed: a's now, its
  // other break segments being checked next, another node's when it is
  // checked, the rest once all are. Their nodes' break segments, and those
  // of the split segment's nodes, are checked again.
  for (int v : tocados) {
    CPuntoMdt* n = Nodo(v);
    AnilloCambiado(*n);
    ARevisar(n);
  }
  AnilloAlDia(*a);
  for (CPuntoMdt* M : partidos) ARevisar(M);
  ARevisar(a);
  ARevisar(b);
}

void CTriangulacion::ListaARevisar() {
  enRevision_.assign(Nodos.size() + 1, 0);
  algunoTomado_ = false;
  // Read side by side in runs of nodes taken in turn: nothing changes
  // while they are.
  const unsigned partes = HilosPara(Nodos.size());
  std::vector<std::vector<PorRevisar>> porTanda((Nodos.size() + kTandaAnillos - 1) / kTandaAnillos);
  EnTandas(hilos_.get(), Nodos.size(), partes, kTandaAnillos,
           [&](unsigned, std::size_t tanda, std::size_t desde, std::size_t hasta) {
             std::vector<PorRevisar>& lista = porTanda[tanda];
             for (std::size_t i = desde; i < hasta; ++i) {
               CPuntoMdt* n = Nodos[i];
               if (!n->HayRuptura()) continue;
               bool hecho = true;
               for (unsigned int k = 0; k < n->CantidadRuptura() && hecho; ++k) {
                 const CPuntoMdt* T = Nodo(n->PuntoRuptura(k));
                 hecho = T == nullptr || std::find(n->Vecinos.begin(), n->Vecinos.end(), T) != n->Vecinos.end() ||
                         (!Pasada().ParaVoltear.empty() && Pasada().ParaVoltear.count(ClavePar(n->Num(), T->Num())));
               }
               enRevision_[static_cast<std::size_t>(n->Num())] = hecho ? kSinNada : 1;
               if (!hecho) lista.push_back({n->x, n->y, n});
             }
           });
  std::size_t cuantos = 0;
  for (const std::vector<PorRevisar>& lista : porTanda) cuantos += lista.size();
  geored::reserva_poblada(revisarAlEmpezar_, cuantos);
  for (const std::vector<PorRevisar>& lista : porTanda) revisarAlEmpezar_.insert(revisarAlEmpezar_.end(), lista.begin(), lista.end());
  // Sorted leftmost last: read from the end (nodes stand at distinct places).
  std::sort(revisarAlEmpezar_.begin(), revisarAlEmpezar_.end());
  siguienteAlEmpezar_ = revisarAlEmpezar_.size();
}

void CTriangulacion::RupturasCambiadas(CPuntoMdt* n) {
  const auto k = static_cast<std::size_t>(n->Num());
  if (k >= 1 && k <= sinSostener_.size()) sinSostener_[k - 1] = 1;
  if (k >= enRevision_.size() || enRevision_[k] != kSinNada) return;
  enRevision_[k] = 0;
  if (!algunoTomado_ || !(masALaDerecha_ < PorRevisar{n->x, n->y, n})) ARevisar(n);
}

void CTriangulacion::ARevisar(CPuntoMdt* n) {
  if (!n->HayRuptura()) return;
  const auto k = static_cast<std::size_t>(n->Num());
  if (k >= enRevision_.size()) enRevision_.resize(std::max(k + 1, 2 * enRevision_.size()), 0);
  if (enRevision_[k] == 1) return;
  enRevision_[k] = 1;
  porRevisar_.push_back({n->x, n->y, n});
  std::push_heap(porRevisar_.begin(), porRevisar_.end());
}

CPuntoMdt* CTriangulacion::SiguienteARevisar() {
  const bool hayLista = siguienteAlEmpezar_ > 0, hayMonton = !porRevisar_.empty();
  CPuntoMdt* n = nullptr;
  if (hayLista && (!hayMonton || porRevisar_.front() < revisarAlEmpezar_[siguienteAlEmpezar_ - 1])) {
    n = revisarAlEmpezar_[--siguienteAlEmpezar_].n;
    // The list's nodes lie anywhere in memory: a later one is fetched
    // meanwhile, and the entries of the nodes its break links reach once
    // it has come.
    if (siguienteAlEmpezar_ >= kAdelantoRevision) {
      AnticipaNodoEntero(revisarAlEmpezar_[siguienteAlEmpezar_ - kAdelantoRevision].n);
    }
    if (siguienteAlEmpezar_ >= kAdelantoRevision / 2)
      AnticipaEnlaces(*revisarAlEmpezar_[siguienteAlEmpezar_ - kAdelantoRevision / 2].n);
  } else if (hayMonton) {
    std::pop_heap(porRevisar_.begin(), porRevisar_.end());
    n = porRevisar_.back().n;
    porRevisar_.pop_back();
  }
  if (n != nullptr) {
    const PorRevisar tomado{n->x, n->y, n};
    if (!algunoTomado_ || tomado < masALaDerecha_) masALaDerecha_ = tomado;
    algunoTomado_ = true;
    enRevision_[static_cast<std::size_t>(n->Num())] = 0;
    AnilloAlDia(*n);
  }
  return n;
}

void CTriangulacion::AnilloCambiado(CPuntoMdt& n) {
  const auto k = static_cast<std::size_t>(n.Num());
  if (k >= anilloViejo_.size()) anilloViejo_.resize(std::max(k + 1, 2 * anilloViejo_.size()), 0);
  if (anilloViejo_[k] != 0) return;
  anilloViejo_[k] = 1;
  anillosViejos_.push_back(&n);
}

void CTriangulacion::AnilloAlDia(CPuntoMdt& n) {
  const auto k = static_cast<std::size_t>(n.Num());
  if (k >= anilloViejo_.size() || anilloViejo_[k] == 0) return;
  anilloViejo_[k] = 0;
  RellenaAnillo(n);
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
