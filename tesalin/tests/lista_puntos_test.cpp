#include "lista_puntos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include "ayuda_memoria.h"

using namespace Nodera;

namespace {

using Clave = std::tuple<int, int, int>;

// The node a search of the tree must give: the first held node not before
// the point, read from a sorted copy of the held nodes.
CPuntoMdt* Esperado(const std::vector<CPuntoMdt*>& held, const CCoor3D<int>& p, bool zkey) {
  const Clave clave{p.x, p.y, zkey ? p.z : INT_MIN};
  CPuntoMdt* mejor = nullptr;
  for (CPuntoMdt* n : held) {
    const Clave k{n->x, n->y, n->z};
    if (k < clave) continue;
    if (mejor == nullptr || k < Clave{mejor->x, mejor->y, mejor->z}) mejor = n;
  }
  return mejor;
}

// Points in the order a drawing may bring them: sorted, reversed, along a
// line that turns back, two lines taken in turns, scattered, points sharing
// x and y at different heights, many with repeats, and sorted with each
// point twice then points before the last.
std::vector<CPunto<int>> Orden(const std::string& nombre) {
  std::vector<CPunto<int>> v;
  if (nombre == "ascending" || nombre == "descending") {
    for (int i = 0; i < 40; ++i) v.emplace_back(100 * (i / 5), 10 * (i % 5), i);
    if (nombre == "descending") std::reverse(v.begin(), v.end());
  } else if (nombre == "line turning back") {
    for (int i = 0; i < 30; ++i) v.emplace_back(50 * i, 3 * i, 1);
    for (int i = 0; i < 30; ++i) v.emplace_back(50 * i + 25, 200 - 3 * i, 2);
  } else if (nombre == "two lines in turns") {
    for (int i = 0; i < 30; ++i) {
      v.emplace_back(40 * i, 7, 1);
      v.emplace_back(2000 - 40 * i - 13, 9, 2);
    }
  } else if (nombre == "scattered") {
    unsigned s = 12345;
    for (int i = 0; i < 60; ++i) {
      s = s * 1103515245u + 12345u;
      v.emplace_back(static_cast<int>((s >> 8) % 500), static_cast<int>((s >> 20) % 7), i);
    }
  } else if (nombre == "one place, several heights") {
    for (int i = 0; i < 12; ++i) v.emplace_back(10 * (i % 3), 5, 100 - i);
  } else if (nombre == "many, with repeats") {
    // Enough nodes for the stacking table to grow several times; a regular
    // step and points coming back.
    unsigned s = 777;
    for (int i = 0; i < 5000; ++i) {
      s = s * 1103515245u + 12345u;
      v.emplace_back(1000000 + 7400 * static_cast<int>((s >> 8) % 90),
                     4000000 + 9300 * static_cast<int>((s >> 20) % 60), i);
    }
  } else if (nombre == "very many, over the whole plane" || nombre == "very many, on a fine grid") {
    // More nodes than a batch sorts by comparison: the places over all of
    // 32 bits each way (with negative ones), or a few units apart, with repeats.
    const bool plano = nombre == "very many, over the whole plane";
    unsigned s = 4242;
    for (int i = 0; i < 40000; ++i) {
      s = s * 1103515245u + 12345u;
      const unsigned t = s * 2654435761u + 97u;
      if (plano)
        v.emplace_back(static_cast<int>(s ^ (t << 16)), static_cast<int>(t ^ (s >> 7)), i);
      else
        v.emplace_back(4301000 + 2 * static_cast<int>((s >> 8) % 300), 5807000 + 2 * static_cast<int>((t >> 12) % 120), i);
      if (i % 10 == 9) {
        const CPunto<int> repetido = v[static_cast<std::size_t>(i) / 2];
        v.push_back(repetido);
      }
    }
  } else if (nombre == "ascending, each twice, then some before") {
    // In node order a repeat can only be the last node; a point before it
    // (by y at the same x, or by x) ends the order.
    for (int i = 0; i < 20; ++i)
      for (int k = 0; k < 2; ++k) v.emplace_back(100 * (i / 4), 10 * (i % 4), k);
    v.emplace_back(400, 10, 5);
    v.emplace_back(400, 15, 0);
    v.emplace_back(150, 0, 0);
    v.emplace_back(100, 10, 5);
    v.emplace_back(150, 0, 1);
  }
  return v;
}

// The chain of `otra` holds the nodes of `uno`'s by number, in its order,
// each linked back to the one before it, the last one last.
void EsperaLaMismaCadena(const CListaPuntosX& uno, const CListaPuntosX& otra) {
  const CPuntoMdt* anterior = nullptr;
  for (const CPuntoMdt *a = uno.PrimerNodo, *b = otra.PrimerNodo; a != nullptr || b != nullptr;
       a = a->Siguiente, b = b->Siguiente) {
    ASSERT_TRUE(a != nullptr && b != nullptr);
    EXPECT_EQ(a->Num(), b->Num());
    EXPECT_EQ(b->Anterior, anterior);
    anterior = b;
  }
  EXPECT_EQ(otra.UltimoNodo, anterior);
}

// The arrays of both bands hold the same nodes by number, `otra`'s arrays
// agreeing with each other.
void EsperaLosMismosArrays(CListaPuntosX& uno, CListaPuntosX& otra) {
  const auto& ea = uno.EnCadena();
  const auto& eb = otra.EnCadena();
  ASSERT_EQ(ea.size(), eb.size());
  for (std::size_t i = 0; i < ea.size(); ++i) {
    EXPECT_EQ(ea[i].num, eb[i].num);
    EXPECT_EQ(eb[i].num, otra.NodosEnCadena()[i]->Num());
  }
}

}  // namespace

// The tree starts its search from the entry it found last; every search,
// whatever came before it, gives the first node not before the point, as a
// descent from the root does.
TEST(ArbolBinario, SearchFromTheLastEntryGivesTheFirstNodeNotBefore) {
  const std::string ordenes[] = {"ascending", "descending", "line turning back", "two lines in turns", "scattered",
                                 "one place, several heights"};
  for (const std::string& orden : ordenes)
    for (const bool zkey : {false, true}) {
      SCOPED_TRACE(orden + (zkey ? ", keyed by height" : ", plan key"));
      CArbolBinario arbol;
      std::vector<std::unique_ptr<CPuntoMdt>> nodos;
      std::vector<CPuntoMdt*> held;
      auto comprueba = [&](const CArbolBinario& a, const CCoor3D<int>& p) {
        EXPECT_EQ(a.Posicion(p, zkey), Esperado(held, p, zkey)) << p.x << " " << p.y << " " << p.z;
      };
      int paso = 0;
      for (const CPunto<int>& p : Orden(orden)) {
        nodos.push_back(std::make_unique<CPuntoMdt>(p));
        CPuntoMdt* n = nodos.back().get();
        const CPuntoMdt* igual = Esperado(held, p, zkey);
        const bool repetido = igual != nullptr && igual->x == p.x && igual->y == p.y && (!zkey || igual->z == p.z);
        EXPECT_EQ(arbol.Rellena(n, zkey), !repetido);
        if (!repetido) held.push_back(n);
        // Searches around the new point and far from it, in turns.
        for (const CCoor3D<int>& q : {CCoor3D<int>(p.x, p.y, p.z), CCoor3D<int>(p.x, p.y - 1, 0),
                                      CCoor3D<int>(p.x + 1, p.y, 0), CCoor3D<int>(p.x - 30, p.y, p.z - 1),
                                      CCoor3D<int>(-1, 0, 0), CCoor3D<int>(p.x, p.y, p.z + 1)})
          comprueba(arbol, q);
        // Now and then a node leaves: the first, or one by identity.
        if (++paso % 7 == 0) {
          CPuntoMdt* menor = arbol.PuntoMenor();
          held.erase(std::find(held.begin(), held.end(), menor));
          comprueba(arbol, p);
        } else if (paso % 5 == 0 && held.size() > 2) {
          CPuntoMdt* sale = held[held.size() / 2];
          EXPECT_TRUE(arbol.Elimina(sale));
          held.erase(std::find(held.begin(), held.end(), sale));
          comprueba(arbol, *sale);
        }
      }
      // A copy, made or assigned, searches only its own entries: neither
      // where the original's last search stopped nor a node entered into the
      // original after the copy is seen from it.
      ASSERT_FALSE(held.empty());
      const CPuntoMdt* ultimo = held.back();
      arbol.Posicion(*ultimo, zkey);
      CArbolBinario copia(arbol);
      CArbolBinario asignada;
      asignada = arbol;
      nodos.push_back(std::make_unique<CPuntoMdt>(CPunto<int>(ultimo->x, ultimo->y - 1, ultimo->z)));
      arbol.Rellena(nodos.back().get(), zkey);
      for (const CArbolBinario* c : {&copia, &asignada}) {
        comprueba(*c, *nodos.back());
        for (const CPuntoMdt* n : held) comprueba(*c, *n);
      }
    }
}

// A band loaded by stacking and then chaining ends as a band entered node by
// node: same answers to each point, same chain, extents, arrays and tree
// searches.
TEST(ListaPuntosX, StackingThenChainingLeavesTheBandOfNodeByNodeInsertion) {
  std::vector<std::string> ordenes = {"ascending", "descending", "line turning back", "two lines in turns",
                                      "scattered", "one place, several heights", "many, with repeats",
                                      "ascending, each twice, then some before"};
  for (const std::string& orden : ordenes) {
    SCOPED_TRACE(orden);
    std::vector<CPunto<int>> puntos = Orden(orden);
    for (std::size_t i = 0; i < puntos.size(); ++i) puntos[i].Num(static_cast<int>(i) + 1);
    CListaPuntosX uno, apilada;
    for (const CPunto<int>& p : puntos) {
      CPuntoMdt* a = nullptr;
      CPuntoMdt* b = nullptr;
      ASSERT_EQ(uno.InsertaX(p, a, false), apilada.Apila(p, b)) << p.Num();
      EXPECT_EQ(a->Num(), b->Num());
    }
    apilada.Encadena();
    EXPECT_EQ(uno.Cantidad(), apilada.Cantidad());
    EXPECT_EQ(static_cast<const CMaximas<int>&>(uno), static_cast<const CMaximas<int>&>(apilada));
    EXPECT_EQ(uno.PrimerNodo->Num(), apilada.PrimerNodo->Num());
    EXPECT_EQ(uno.UltimoNodo->Num(), apilada.UltimoNodo->Num());
    EsperaLaMismaCadena(uno, apilada);
    // The arrays, and again after nodes entered one by one into both.
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
      EsperaLosMismosArrays(uno, apilada);
      for (int k = 0; k < 5; ++k) {
        const CPunto<int> q(puntos[0].x + 3 * k - 6, puntos[0].y + 1, 0);
        CPuntoMdt* a = nullptr;
        CPuntoMdt* b = nullptr;
        ASSERT_EQ(uno.InsertaX(q, a, false), apilada.InsertaX(q, b, false));
      }
    }
    for (const CPunto<int>& p : puntos)
      for (const CCoor3D<int>& q : {CCoor3D<int>(p.x, p.y, p.z), CCoor3D<int>(p.x, p.y - 1, 0),
                                    CCoor3D<int>(p.x + 1, p.y, 0), CCoor3D<int>(-1, 0, 0)}) {
        const CPuntoMdt* a = uno.Posicion(q, false);
        const CPuntoMdt* b = apilada.Posicion(q, false);
        ASSERT_EQ(a == nullptr, b == nullptr);
        if (a != nullptr) {
          EXPECT_EQ(a->Num(), b->Num());
        }
      }
  }
}

// Nodes entered in a batch into an empty or a loaded band end as nodes
// entered one by one: the same answers and nodes found while the batch is
// open (those of the batch among them), then the same chain, extents and
// arrays once it is closed, explicitly or by a search by position.
TEST(ListaPuntosX, ABatchOfNodesLeavesTheBandOfNodeByNodeInsertion) {
  for (const std::string& orden : {"ascending", "descending", "line turning back", "two lines in turns", "scattered",
                                   "one place, several heights", "many, with repeats",
                                   "ascending, each twice, then some before", "very many, over the whole plane",
                                   "very many, on a fine grid"})
    for (const std::size_t cargados : {std::size_t{0}, std::size_t{7}})
      for (const bool cierraBuscando : {false, true}) {
        SCOPED_TRACE(std::string(orden) + (cierraBuscando ? ", closed by a search" : "") + ", loaded " +
                     std::to_string(cargados));
        std::vector<CPunto<int>> puntos = Orden(orden);
        for (std::size_t i = 0; i < puntos.size(); ++i) puntos[i].Num(static_cast<int>(i) + 1);
        CListaPuntosX uno, lote;
        auto entra = [&](const CPunto<int>& p) {
          CPuntoMdt* a = nullptr;
          CPuntoMdt* b = nullptr;
          ASSERT_EQ(uno.InsertaX(p, a, false), lote.InsertaX(p, b, false)) << p.Num();
          ASSERT_TRUE(a != nullptr && b != nullptr) << p.Num();
          EXPECT_EQ(a->Num(), b->Num());
        };
        for (std::size_t i = 0; i < std::min(cargados, puntos.size()); ++i) entra(puntos[i]);
        lote.AbreLote();
        for (std::size_t i = cargados; i < puntos.size(); ++i) {
          entra(puntos[i]);
          const CPunto<int>& q = puntos[(i * 7) % (i + 1)];
          for (const CCoor3D<int>& c : {CCoor3D<int>(q.x, q.y, q.z), CCoor3D<int>(q.x + 1, q.y, 0)}) {
            const CPuntoMdt* a = uno.Busca(c, false);
            const CPuntoMdt* b = lote.Busca(c, false);
            ASSERT_EQ(a == nullptr, b == nullptr);
            if (a != nullptr) EXPECT_EQ(a->Num(), b->Num());
          }
        }
        EXPECT_EQ(uno.Cantidad(), lote.Cantidad());
        if (cierraBuscando) {
          const CPuntoMdt* a = uno.Posicion(puntos[0], false);
          const CPuntoMdt* b = lote.Posicion(puntos[0], false);
          ASSERT_TRUE(a != nullptr && b != nullptr);
          EXPECT_EQ(a->Num(), b->Num());
        } else
          lote.CierraLote();
        EXPECT_EQ(static_cast<const CMaximas<int>&>(uno), static_cast<const CMaximas<int>&>(lote));
        EsperaLaMismaCadena(uno, lote);
        EsperaLosMismosArrays(uno, lote);
      }
}

// The table that finds a batch's nodes by place is at most half full and
// takes at most four slots a node, prepared for the count or grown as the
// nodes come. (Kept a quarter full at most, it took up to sixteen slots a
// node, as much room as the nodes themselves.)
TEST(ListaPuntosX, ABatchTableTakesTwoToFourSlotsANode) {
  for (const std::size_t n : {std::size_t{100}, std::size_t{1000}, std::size_t{3000}, std::size_t{5000}, std::size_t{40000}})
    for (const bool preparado : {false, true}) {
      SCOPED_TRACE(std::to_string(n) + (preparado ? ", prepared" : ", grown"));
      CListaPuntosX banda;
      banda.AbreLote();
      if (preparado) banda.PreparaLote(n);
      for (std::size_t i = 0; i < n; ++i) {
        // Distinct places over a plane, in no order.
        const int k = static_cast<int>((i * 7919) % n);
        CPunto<int> p(1000 + 37 * (k % 211), 5000 + 53 * (k / 211), 0);
        p.Num(static_cast<int>(i) + 1);
        CPuntoMdt* nodo = nullptr;
        ASSERT_TRUE(banda.InsertaX(p, nodo, false));
      }
      EXPECT_GE(banda.HuecosDelLote(), 2 * n);
      EXPECT_LE(banda.HuecosDelLote(), 4 * n);
      banda.CierraLote();
      EXPECT_EQ(banda.Cantidad(), static_cast<int>(n));
    }
}

// A band finds its nodes by position through its chain: entered one by one,
// stacked then chained, or appended out of node order, each search gives the
// first node not before the point (Posicion: else the last node; Busca: only
// a node at the point), with nodes entered between the searches.
TEST(ListaPuntosX, SearchesByPositionGiveTheFirstNodeNotBefore) {
  const std::string ordenes[] = {"ascending", "descending", "line turning back", "two lines in turns",
                                 "scattered", "one place, several heights", "many, with repeats"};
  for (const std::string& orden : ordenes)
    for (const std::string como : {"one by one", "stacked", "appended"}) {
      SCOPED_TRACE(orden + ", " + como);
      const bool zkey = como == "appended" && orden == "one place, several heights";
      CListaPuntosX banda;
      for (const CPunto<int>& p : Orden(orden)) {
        CPuntoMdt* n = nullptr;
        if (como == "one by one")
          banda.InsertaX(p, n, false);
        else if (como == "stacked")
          banda.Apila(p, n);
        else if (banda.Busca(p, zkey) == nullptr)
          banda.Inserta(p);
      }
      if (como == "stacked") banda.Encadena();
      std::vector<CPuntoMdt*> held;
      auto comprueba = [&](const CCoor3D<int>& q) {
        CPuntoMdt* e = Esperado(held, q, zkey);
        EXPECT_EQ(banda.Posicion(q, zkey), e != nullptr ? e : banda.UltimoNodo) << q.x << " " << q.y << " " << q.z;
        const bool en = e != nullptr && e->x == q.x && e->y == q.y && (!zkey || e->z == q.z);
        EXPECT_EQ(banda.Busca(q, zkey), en ? e : nullptr) << q.x << " " << q.y << " " << q.z;
      };
      for (int vuelta = 0; vuelta < 2; ++vuelta) {
        held.clear();
        for (CPuntoMdt* n = banda.PrimerNodo; n != nullptr; n = n->Siguiente) held.push_back(n);
        for (const CPuntoMdt* n : held)
          for (const CCoor3D<int>& q : {CCoor3D<int>(n->x, n->y, n->z), CCoor3D<int>(n->x, n->y - 1, 0),
                                        CCoor3D<int>(n->x + 1, n->y, 0), CCoor3D<int>(n->x, n->y, n->z + 1),
                                        CCoor3D<int>(-1, 0, 0), CCoor3D<int>(INT_MAX, INT_MAX, 0)})
            comprueba(q);
        // Nodes entered at places around the first ones, then searched again.
        if (como != "appended")
          for (int k = 0; k < 6; ++k) {
            CPuntoMdt* n = nullptr;
            banda.InsertaX(CPunto<int>(held[0]->x + 3 * k - 7, held[0]->y + 1, k), n, false);
          }
      }
    }
}

// A node that cannot be stacked, whichever allocation fails (the node or
// the stack's growth), leaves the band as it was: nothing kept, nothing
// filed, the point still new. In order and through the table.
TEST(ListaPuntosX, AFailedStackingLeavesTheBandAsItWas) {
  for (const bool enOrden : {true, false}) {
    SCOPED_TRACE(enOrden ? "in order" : "through the table");
    bool fallo = true;
    for (std::int64_t k = 1; fallo; ++k) {
      const std::int64_t antes = prueba::BytesVivos();
      {
        CListaPuntosX banda;
        CPuntoMdt* n = nullptr;
        ASSERT_TRUE(banda.Apila(CPunto<int>(10, 10, 0), n));
        if (!enOrden) {
          ASSERT_TRUE(banda.Apila(CPunto<int>(5, 5, 0), n));
        }
        const int cuantos = banda.Cantidad();
        fallo = false;
        prueba::FallaReserva(k);
        try {
          banda.Apila(CPunto<int>(20, 20, 0), n);
        } catch (const std::bad_alloc&) {
          fallo = true;
        }
        prueba::FallaReserva(0);
        if (fallo) {
          EXPECT_EQ(banda.Cantidad(), cuantos) << "allocation " << k;
          EXPECT_TRUE(banda.Apila(CPunto<int>(20, 20, 0), n)) << "allocation " << k;
        }
        EXPECT_FALSE(banda.Apila(CPunto<int>(20, 20, 0), n));
        EXPECT_EQ(banda.Cantidad(), cuantos + 1);
      }
      EXPECT_EQ(prueba::BytesVivos(), antes) << "allocation " << k;
    }
  }
}

// Nodes stacked and never chained go with the band.
TEST(ListaPuntosX, StackedNodesGoWithTheBand) {
  CListaPuntosX banda;
  CPuntoMdt* n = nullptr;
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(banda.Apila(CPunto<int>(i, 2 * i, 0), n));
  EXPECT_EQ(banda.Cantidad(), 100);
  banda.Clear();
  EXPECT_EQ(banda.Cantidad(), 0);
  EXPECT_TRUE(banda.Apila(CPunto<int>(1, 1, 1), n));
  banda.Encadena();
  EXPECT_EQ(banda.PrimerNodo, n);
  EXPECT_EQ(banda.UltimoNodo, n);
}

// Chaining a band stacked out of node order gives back the stacking table
// and list: the band then holds no more than one stacked in order.
TEST(ListaPuntosX, ChainingReleasesTheStackingTable) {
  constexpr int kNodos = 20000;
  auto pesa = [](bool enOrden) {
    const std::int64_t antes = prueba::BytesVivos();
    auto banda = std::make_unique<CListaPuntosX>();
    for (int i = 0; i < kNodos; ++i) {
      // Out of order: row by row, x restarting at each row.
      const int k = enOrden ? i : (i % 100) * (kNodos / 100) + i / 100;
      CPuntoMdt* n = nullptr;
      banda->Apila(CPunto<int>(k / 100, k % 100, 0), n);
    }
    banda->Encadena();
    const std::int64_t bytes = prueba::BytesVivos() - antes;
    banda.reset();
    return bytes;
  };
  const std::int64_t enOrden = pesa(true), desordenada = pesa(false);
  EXPECT_LT(desordenada - enOrden, kNodos * 8) << enOrden << " " << desordenada;
}

// Many nodes entered one by one into a loaded band (as the splits of break
// segments enter theirs), some at places already held, some removed: after
// each few, the searches by position give the first node not before the
// point, a window in x visits exactly the nodes inside it, once each, and
// the arrays read whole are the chain.
TEST(ListaPuntosX, NodesEnteredOneByOneAreFoundAndVisitedAmongTheLoadedOnes) {
  CListaPuntosX banda;
  CPuntoMdt* n = nullptr;
  int num = 0;
  for (int x = 0; x < 3000; x += 3)
    for (int y = 0; y < 3; ++y) banda.Apila(CPunto<int>(x, 10 * y, 0, ++num), n);
  banda.Encadena();
  auto cadena = [&] {
    std::vector<CPuntoMdt*> v;
    for (CPuntoMdt* m = banda.PrimerNodo; m != nullptr; m = m->Siguiente) v.push_back(m);
    return v;
  };
  unsigned s = 4242;
  auto azar = [&](unsigned tope) {
    s = s * 1103515245u + 12345u;
    return static_cast<int>((s >> 8) % tope);
  };
  for (int k = 0; k < 3000; ++k) {
    // Places on the loaded rows (held, so refused) and between them.
    const CPunto<int> p(azar(3100) - 50, azar(30), 0, num + 1);
    CPuntoMdt* e = nullptr;
    const CPuntoMdt* antes = banda.Busca(p, false);
    const bool nuevo = banda.InsertaX(p, e, false);
    ASSERT_EQ(nuevo, antes == nullptr);
    ASSERT_TRUE(e != nullptr && e->x == p.x && e->y == p.y);
    if (nuevo) ++num;
    if (k % 500 == 250)
      banda.Elimina(cadena()[static_cast<std::size_t>(azar(static_cast<unsigned>(banda.Cantidad())))]);
    if (k % 7 != 0) continue;
    const std::vector<CPuntoMdt*> held = cadena();
    ASSERT_EQ(held.size(), static_cast<std::size_t>(banda.Cantidad()));
    for (int j = 0; j < 5; ++j) {
      const CCoor3D<int> q(azar(3100) - 50, azar(30), 0);
      CPuntoMdt* esperado = Esperado(held, q, false);
      ASSERT_EQ(banda.Posicion(q, false), esperado != nullptr ? esperado : banda.UltimoNodo) << q.x << " " << q.y;
      const bool en = esperado != nullptr && esperado->x == q.x && esperado->y == q.y;
      ASSERT_EQ(banda.Busca(q, false), en ? esperado : nullptr) << q.x << " " << q.y;
    }
    const double desde = azar(3100) - 50.5, hasta = desde + azar(200);
    std::vector<CPuntoMdt*> dentro, vistos;
    for (CPuntoMdt* m : held)
      if (m->x >= desde && m->x <= hasta) dentro.push_back(m);
    banda.EnFranjaX(desde, hasta, [&](const CListaPuntosX::CEnCadena& en, CPuntoMdt* m) {
      EXPECT_TRUE(en.x == m->x && en.y == m->y && en.num == m->Num());
      vistos.push_back(m);
    });
    std::sort(dentro.begin(), dentro.end());
    std::sort(vistos.begin(), vistos.end());
    ASSERT_EQ(vistos, dentro) << desde << " " << hasta;
  }
  const std::vector<CPuntoMdt*> held = cadena();
  for (std::size_t i = 1; i < held.size(); ++i) ASSERT_TRUE(NodoMenor(*held[i - 1], *held[i]));
  ASSERT_EQ(banda.NodosEnCadena(), held);
  for (std::size_t i = 0; i < held.size(); ++i) {
    const CListaPuntosX::CEnCadena& en = banda.EnCadena()[i];
    ASSERT_TRUE(en.x == held[i]->x && en.y == held[i]->y && en.num == held[i]->Num());
    ASSERT_EQ(banda.IndiceDe(held[i]), static_cast<int>(i));
  }
}
