#include "punto_mdt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "ayuda_memoria.h"

namespace {

using Nodera::CPunto;
using Nodera::CPuntoMdt;
using Nodera::CRuptura;
using Nodera::CRupturasNodo;

CPunto<int> punto(int num, int palabra = 0x1000) {
  CPunto<int> p(10 * num, 20 * num, 30, num);
  p.Tipo(palabra);
  return p;
}

TEST(PuntoMdt, NaceSinMarcaDeAnilloYConservaLaPalabra) {
  const CPuntoMdt n(punto(4, 0x00351001));
  EXPECT_EQ(n.Tipo(), 0x00351000);
  EXPECT_FALSE(n.ConLista());
  EXPECT_EQ(n.Num(), 4);
  EXPECT_EQ(n.x, 40);
  EXPECT_EQ(n.AntPunto(), nullptr);
  EXPECT_EQ(n.SigPunto(), nullptr);
  CPuntoMdt m(punto(5, 0xFFF));  // every bit of the field set reads as -1
  EXPECT_FALSE(m.ConLista());
  m.ConLista(true);
  EXPECT_TRUE(m.ConLista());
  EXPECT_EQ(m.Tipo() & ~0xFFF, 0);
  m.VecinoNuevo(&m, CPuntoMdt::Ultimo);
  m.Flush();
  EXPECT_FALSE(m.ConLista());
  EXPECT_EQ(m.Cantidad(), 0u);
}

TEST(PuntoMdt, EnlaceDelanteYDetrasDeUnNodoYaEnlazado) {
  CPuntoMdt m(punto(1));
  CPuntoMdt n(&m, punto(2));  // m, n
  CPuntoMdt k(&n, punto(3));  // m, n, k
  const CPuntoMdt delante(punto(4), &n);  // m, delante, n, k
  const CPuntoMdt detras(&n, punto(5));   // m, delante, n, detras, k
  const std::vector<const CPuntoMdt*> esperado = {&m, &delante, &n, &detras, &k};
  std::vector<const CPuntoMdt*> adelante;
  for (const CPuntoMdt* p = &m; p != nullptr; p = p->SigPunto()) adelante.push_back(p);
  EXPECT_EQ(adelante, esperado);
  std::vector<const CPuntoMdt*> atras;
  for (const CPuntoMdt* p = &k; p != nullptr; p = p->AntPunto()) atras.insert(atras.begin(), p);
  EXPECT_EQ(atras, esperado);
}

// Rings given by entry numbers; negative numbers are frame points.
class Anillo : public ::testing::Test {
 protected:
  CPuntoMdt& nodo(int num) { return nodos_.emplace_back(punto(num)); }
  void llena(CPuntoMdt& centro, std::initializer_list<int> numeros) {
    centro.Flush();
    for (int n : numeros) centro.VecinoNuevo(&nodo(n), CPuntoMdt::Ultimo);
  }
  static int num(const CPuntoMdt* p) { return p == nullptr ? 0 : p->Num(); }

  std::deque<CPuntoMdt> nodos_;
};

TEST_F(Anillo, PuntosAlrededorSaltanLosFicticios) {
  CPuntoMdt centro(punto(100));
  struct Caso {
    std::initializer_list<int> anillo;
    int buscado;
    bool hallado;
    int antes, despues;
  };
  const Caso casos[] = {
      {{3, -1, 5, 8}, 5, true, 3, 8},
      {{3, -1, 5, 8}, 3, true, 8, 5},
      {{3, -1, 5, 8}, 8, true, 5, 3},
      {{3, -1, 5, 8}, 7, false, 0, 0},
      {{7, -1, -2}, 7, true, 7, 7},
      {{-3, 6, -4, 9, -1}, 9, true, 6, 6},
  };
  for (const Caso& c : casos) {
    llena(centro, c.anillo);
    CPuntoMdt* antes = &centro;
    CPuntoMdt* despues = &centro;
    EXPECT_EQ(centro.DamePuntosAlrededor(c.buscado, antes, despues), c.hallado) << c.buscado;
    EXPECT_EQ(num(antes), c.antes) << c.buscado;
    EXPECT_EQ(num(despues), c.despues) << c.buscado;
  }
  centro.Flush();
  CPuntoMdt* intacto = &centro;
  EXPECT_FALSE(centro.DamePuntosAlrededor(3, intacto, intacto));
  EXPECT_EQ(intacto, &centro);
}

TEST_F(Anillo, ExtremosCerraduraYAislamiento) {
  CPuntoMdt centro(punto(100));
  EXPECT_EQ(centro.PrimerVec(), nullptr);
  EXPECT_EQ(centro.UltimoVec(), nullptr);
  centro.BorraVecino(CPuntoMdt::Primero);  // nothing on an empty ring
  CPuntoMdt& a = nodo(1);
  CPuntoMdt& b = nodo(-2);
  CPuntoMdt& c = nodo(3);
  centro.VecinoNuevo(&a, CPuntoMdt::Ultimo);
  EXPECT_FALSE(centro.EstaCerrada());
  EXPECT_TRUE(centro.EstaAislado());
  centro.VecinoNuevo(&b, CPuntoMdt::Primero);  // -2, 1
  EXPECT_TRUE(centro.EstaAislado());
  centro.VecinoNuevo(&c, CPuntoMdt::Ultimo);  // -2, 1, 3
  EXPECT_FALSE(centro.EstaAislado());
  EXPECT_EQ(centro.PrimerVec(), &b);
  EXPECT_EQ(centro.UltimoVec(), &c);
  EXPECT_TRUE(centro.CompruebaRuptura(3));
  EXPECT_FALSE(centro.CompruebaRuptura(4));
  centro.VecinoNuevo(&b, CPuntoMdt::Ultimo);  // -2, 1, 3, -2
  EXPECT_TRUE(centro.EstaCerrada());
  centro.SetVecino(&a, 9);  // out of range: nothing
  centro.SetVecino(&a, 3);  // -2, 1, 3, 1
  EXPECT_FALSE(centro.EstaCerrada());
  centro.BorraVecino(1u);  // -2, 3, 1
  centro.BorraVecino(7u);
  centro.BorraVecino(CPuntoMdt::Ultimo);  // -2, 3
  ASSERT_EQ(centro.Cantidad(), 2u);
  EXPECT_EQ(centro.Vecino(0), &b);
  EXPECT_EQ(centro.Vecino(1), &c);
  EXPECT_EQ(centro.Vecino(2), nullptr);
}

TEST(PuntoMdt, SegmentosDeRuptura) {
  CPuntoMdt n(punto(1));
  EXPECT_EQ(n.CodigoRuptura(0), -1);
  EXPECT_EQ(n.PuntoRuptura(0), 0);
  EXPECT_EQ(n.CantidadRuptura(), 0u);
  EXPECT_FALSE(n.BorraRuptura(4));
  EXPECT_FALSE(n.CambiaRuptura(4, 9));
  EXPECT_FALSE(n.HayRuptura());

  EXPECT_TRUE(n.InsertaRuptura(4, 120));
  EXPECT_FALSE(n.InsertaRuptura(4, 120));
  EXPECT_TRUE(n.InsertaRuptura(9, 120));
  EXPECT_TRUE(n.InsertaRuptura(4, 7));
  EXPECT_TRUE(n.EsPuntoRuptura(4));
  std::vector<int> codigos = {55};
  n.DameRupturas(4, codigos);
  EXPECT_EQ(codigos, (std::vector<int>{55, 120, 7}));

  // (4,120) (9,120) (4,7) -> (9,120) (9,120) (9,7) -> (9,120) (9,7)
  EXPECT_TRUE(n.CambiaRuptura(4, 9));
  ASSERT_EQ(n.CantidadRuptura(), 2u);
  EXPECT_EQ(n.PuntoRuptura(0), 9);
  EXPECT_EQ(n.CodigoRuptura(0), 120);
  EXPECT_EQ(n.CodigoRuptura(1), 7);
  EXPECT_FALSE(n.EsPuntoRuptura(4));
  EXPECT_FALSE(n.CambiaRuptura(4, 5));

  const CPuntoMdt copia(n);  // the copy holds its own list
  EXPECT_TRUE(n.BorraRuptura(9));
  EXPECT_FALSE(n.HayRuptura());
  EXPECT_EQ(copia.CantidadRuptura(), 2u);
  n.InsertaRuptura(3, 1);
  n.BorraRupturas();
  EXPECT_EQ(n.CantidadRuptura(), 0u);
}

// The segments of a node, read through its answers.
std::vector<CRuptura> Segmentos(const CPuntoMdt& n) {
  std::vector<CRuptura> s;
  for (unsigned int i = 0; i < n.CantidadRuptura(); ++i) s.emplace_back(n.PuntoRuptura(i), n.CodigoRuptura(i));
  EXPECT_EQ(n.HayRuptura(), !s.empty());
  return s;
}

// A node's break list answers as a plain list through any run of changes:
// segments entered past its room, removed, renamed (repeats dropped),
// copied and assigned between nodes with more room, less or none, and onto
// themselves; nothing is left held after. An allocation that fails, growing
// the list or assigning a longer one, leaves it as it was.
TEST(PuntoMdt, TheBreakListAnswersAsAPlainListThroughAnyChanges) {
  const std::int64_t antes = prueba::BytesVivos();
  {
    std::mt19937 azar(7261);
    std::vector<CPuntoMdt> nodos(4, CPuntoMdt(punto(1)));
    std::vector<std::vector<CRuptura>> listas(4);
    for (int paso = 0; paso < 4000; ++paso) {
      const std::size_t k = azar() % 4, j = azar() % 4;
      CPuntoMdt& n = nodos[k];
      std::vector<CRuptura>& l = listas[k];
      const int p = static_cast<int>(azar() % 12), c = static_cast<int>(azar() % 3);
      auto de = [](int q) { return [q](const CRuptura& r) { return r.PuntoOpuesto == q; }; };
      switch (azar() % 7) {
        case 0:
        case 1: {
          const bool nueva = std::find(l.begin(), l.end(), CRuptura(p, c)) == l.end();
          EXPECT_EQ(n.InsertaRuptura(p, c), nueva);
          if (nueva) l.emplace_back(p, c);
          break;
        }
        case 2:
          EXPECT_EQ(n.BorraRuptura(p), std::erase_if(l, de(p)) > 0);
          break;
        case 3: {
          const int q = static_cast<int>(azar() % 12);
          const bool hay = std::any_of(l.begin(), l.end(), de(p));
          for (CRuptura& r : l)
            if (r.PuntoOpuesto == p) r.PuntoOpuesto = q;
          std::vector<CRuptura> unicas;
          for (const CRuptura& r : l)
            if (std::find(unicas.begin(), unicas.end(), r) == unicas.end()) unicas.push_back(r);
          l = unicas;
          EXPECT_EQ(n.CambiaRuptura(p, q), hay);
          break;
        }
        case 4:
          n = nodos[j];
          l = listas[j];
          break;
        case 5: {
          const CPuntoMdt copia(n);
          EXPECT_EQ(Segmentos(copia), l);
          break;
        }
        default:
          if (azar() % 4 == 0) {
            n.BorraRupturas();
            l.clear();
          }
      }
      ASSERT_EQ(Segmentos(n), l) << "step " << paso;
    }

    CPuntoMdt corta(punto(2)), larga(punto(3));
    for (int i = 0; i < 2; ++i) corta.InsertaRuptura(i, 1);
    for (int i = 0; i < 9; ++i) larga.InsertaRuptura(i, 2);
    const std::vector<CRuptura> era = Segmentos(corta);
    prueba::FallaReserva(1);
    EXPECT_THROW(corta.InsertaRuptura(5, 5), std::bad_alloc);
    EXPECT_EQ(Segmentos(corta), era);
    prueba::FallaReserva(1);
    EXPECT_THROW(corta = larga, std::bad_alloc);
    prueba::FallaReserva(0);
    EXPECT_EQ(Segmentos(corta), era);
  }
  EXPECT_EQ(prueba::BytesVivos(), antes);
  // The list costs its two segments and a 4-byte count, aligned as they are:
  // with the point's 20 bytes it fills the node's first 40.
  EXPECT_EQ(sizeof(CRupturasNodo), 2 * sizeof(CRuptura) + 4);
  EXPECT_EQ(alignof(CRupturasNodo), alignof(CRuptura));
}

namespace ring {

using Anillo = CPuntoMdt::CAnillo;

std::vector<CPuntoMdt*> Items(const Anillo& a) { return {a.begin(), a.end()}; }

// n distinct addresses from `desde` (never read).
Anillo Lleno(std::vector<CPuntoMdt>& nodos, std::size_t desde, std::size_t n) {
  Anillo a;
  for (std::size_t i = 0; i < n; ++i) a.push_back(&nodos[desde + i]);
  return a;
}

}  // namespace ring

// The ring answers as a plain list from every length around its room (8
// entries held in the node, as distances from it): copied, assigned and
// moved between rings that hold their entries in the node or on the heap,
// entries entered and taken at both ends and inside, past the room and
// back, in a node near its entries and in one far from them. Nothing is
// left held after, and a failed allocation leaves a ring as it was.
TEST(PuntoMdt, TheRingAnswersAsAPlainListAcrossItsRoom) {
  using ring::Anillo;
  using ring::Items;
  using ring::Lleno;
  const std::int64_t antes = prueba::BytesVivos();
  {
    std::vector<CPuntoMdt> nodos(40, CPuntoMdt(punto(1)));
    const std::size_t largos[] = {0, 1, 7, 8, 9, 16, 17};
    for (std::size_t largo : largos)
      for (std::size_t otro : largos) {
        const std::string caso = "length " + std::to_string(largo) + ", other " + std::to_string(otro);
        const Anillo a = Lleno(nodos, 0, largo);
        const std::vector<CPuntoMdt*> esperado = Items(a);
        ASSERT_EQ(esperado.size(), largo) << caso;

        Anillo copia(a);
        EXPECT_EQ(Items(copia), esperado) << caso;
        copia.push_back(&nodos[39]);  // the copy holds entries of its own
        EXPECT_EQ(Items(a), esperado) << caso;

        Anillo asignado = Lleno(nodos, 20, otro);
        asignado = a;
        EXPECT_EQ(Items(asignado), esperado) << caso;
        asignado = asignado;
        EXPECT_EQ(Items(asignado), esperado) << caso;

        Anillo movido(std::move(asignado));
        EXPECT_EQ(Items(movido), esperado) << caso;
        EXPECT_TRUE(asignado.empty()) << caso;
        Anillo destino = Lleno(nodos, 20, otro);
        destino = std::move(movido);
        EXPECT_EQ(Items(destino), esperado) << caso;
        EXPECT_TRUE(movido.empty()) << caso;
        movido.push_back(&nodos[38]);  // a ring moved from is usable
        EXPECT_EQ(Items(movido), std::vector<CPuntoMdt*>{&nodos[38]}) << caso;

        // Entries entered at both ends and inside, then taken at both ends
        // and inside, as a node's ring takes them: in a node far from its
        // entries, and in one among them (then one entry from far away).
        CPuntoMdt lejano(punto(2));
        for (CPuntoMdt* n : {&lejano, &nodos[36]}) {
          const std::string donde = caso + (n == &lejano ? ", far ring" : ", near ring");
          n->Vecinos = a;
          ASSERT_EQ(Items(n->Vecinos), esperado) << donde;
          std::vector<CPuntoMdt*> modelo = esperado;
          n->VecinoNuevo(&nodos[30], CPuntoMdt::Primero);
          modelo.insert(modelo.begin(), &nodos[30]);
          n->VecinoNuevo(&nodos[31], CPuntoMdt::Ultimo);
          modelo.push_back(&nodos[31]);
          n->Vecinos.insert(n->Vecinos.begin() + modelo.size() / 2, &nodos[32]);
          modelo.insert(modelo.begin() + static_cast<std::ptrdiff_t>(modelo.size() / 2), &nodos[32]);
          ASSERT_EQ(Items(n->Vecinos), modelo) << donde;
          // A copy of the node elsewhere reads the same ring.
          const CPuntoMdt copia(*n);
          EXPECT_EQ(Items(copia.Vecinos), modelo) << donde;
          n->SetVecino(&lejano, static_cast<unsigned int>(modelo.size() / 3));
          modelo[modelo.size() / 3] = &lejano;
          ASSERT_EQ(Items(n->Vecinos), modelo) << donde;
          for (int paso = 0; !modelo.empty(); ++paso) {
            if (paso % 3 == 0) {
              n->BorraVecino(CPuntoMdt::Primero);
              modelo.erase(modelo.begin());
            } else if (paso % 3 == 1) {
              n->BorraVecino(CPuntoMdt::Ultimo);
              modelo.pop_back();
            } else {
              n->BorraVecino(static_cast<unsigned int>(modelo.size() / 2));
              modelo.erase(modelo.begin() + static_cast<std::ptrdiff_t>(modelo.size() / 2));
            }
            ASSERT_EQ(Items(n->Vecinos), modelo) << donde << ", step " << paso;
            EXPECT_EQ(n->PrimerVec(), modelo.empty() ? nullptr : modelo.front()) << donde;
            EXPECT_EQ(n->UltimoVec(), modelo.empty() ? nullptr : modelo.back()) << donde;
          }
          n->BorraVecino(CPuntoMdt::Ultimo);  // an empty ring stays empty
          EXPECT_EQ(n->Cantidad(), 0u) << donde;
          n->Flush();
        }
      }

    // Growing past the room, and taking a longer ring, fail as a whole.
    Anillo lleno = Lleno(nodos, 0, 8), largo = Lleno(nodos, 10, 12);
    const std::vector<CPuntoMdt*> era = Items(lleno);
    prueba::FallaReserva(1);
    EXPECT_THROW(lleno.push_back(&nodos[30]), std::bad_alloc);
    EXPECT_EQ(Items(lleno), era);
    prueba::FallaReserva(1);
    EXPECT_THROW(lleno.insert(lleno.begin(), &nodos[30]), std::bad_alloc);
    EXPECT_EQ(Items(lleno), era);
    prueba::FallaReserva(1);
    EXPECT_THROW(lleno = largo, std::bad_alloc);
    prueba::FallaReserva(0);
    EXPECT_EQ(Items(lleno), era);
  }
  EXPECT_EQ(prueba::BytesVivos(), antes);
  {
    // A ring of up to eight entries near its node, null ones among them,
    // takes no heap room; an entry from far away moves it to the heap.
    std::vector<CPuntoMdt> nodos(12, CPuntoMdt(punto(1)));
    CPuntoMdt& n = nodos[11];
    const std::int64_t vacio = prueba::BytesVivos();
    for (std::size_t i = 0; i < 8; ++i) n.VecinoNuevo(i == 3 ? nullptr : &nodos[i], CPuntoMdt::Ultimo);
    EXPECT_EQ(prueba::BytesVivos(), vacio);
    EXPECT_EQ(n.Vecino(3), nullptr);
    EXPECT_EQ(n.Vecino(7), &nodos[7]);
    CPuntoMdt lejano(punto(3));
    n.SetVecino(&lejano, 3);
    EXPECT_GT(prueba::BytesVivos(), vacio);
    EXPECT_EQ(n.Vecino(3), &lejano);
    EXPECT_EQ(n.Vecino(7), &nodos[7]);
    n.Flush();
    EXPECT_EQ(prueba::BytesVivos(), vacio);
  }
  // A node pays for its ring the room of eight 32-bit entries and one word.
  EXPECT_EQ(sizeof(CPuntoMdt::CAnillo), 8 * sizeof(std::int32_t) + 8);
}

}  // namespace
