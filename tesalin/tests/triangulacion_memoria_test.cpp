// Terrain-model generation and memory: the nodes are released before the
// model's sets are made, and the boundary lines once generation's copy of
// the rings is, so that what generation builds takes room already freed.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>

#include "ayuda_mdt.h"
#include "ayuda_memoria.h"
#include "test_support.h"

namespace {

// Bytes a build of the model takes at its highest and keeps when done.
struct Huella {
  std::int64_t pico, queda;
};

Huella Construye(const std::vector<prueba::Pt>& puntos, bool conLimites) {
  prueba::Modelo m;
  m.mdt.Data().ConLimites = conLimites ? 1 : 0;
  Nodera::CDibujo<int> d(&m.semilla);
  prueba::AnadePuntos(d, puntos);
  const std::int64_t antes = prueba::BytesVivos();
  prueba::ReiniciaPico();
  EXPECT_EQ(m.mdt.Run(d, true, nullptr, 0.1, 0), 1);
  return {prueba::PicoDeBytes() - antes, prueba::BytesVivos() - antes};
}

}  // namespace

// Points along a convex curve are all on the boundary, so the boundary lines
// grow with every node. They are made once generation's copy of the rings
// is gone, in its room: they add little to the peak.
TEST(TriangulacionMemoria, BoundaryLinesFitInTheRoomGenerationFreed) {
  std::vector<prueba::Pt> curva;
  for (int i = 0; i < 3000; ++i) curva.push_back({i * 10, i * i / 50, i % 7});
  // A first build grows the scratch the library keeps from call to call, so
  // that what the tests run before left behind does not change the figures.
  Construye(curva, true);
  const Huella sin = Construye(curva, false);
  const Huella con = Construye(curva, true);
  const std::int64_t limites = con.queda - sin.queda;  // the boundary lines kept
  ASSERT_GT(limites, 30000);
  // The line is made at its size (20 bytes a point), the hull's sides (8
  // bytes each, gathered while the triangles are made) freed first.
  EXPECT_LT(con.pico - sin.pico, limites * 2 / 3) << "peak " << sin.pico << " without boundary lines, " << con.pico
                                              << " with " << limites << " bytes of them";
}

// A model loaded and linked, its generation still to come; without boundary
// lines, whose drawing has its own failure handling.
struct Enlazado : prueba::ModeloAbierto {
  explicit Enlazado(const std::vector<prueba::Pt>& puntos) {
    Data().ConLimites = 0;
    Nodera::CDibujo<int> d(&semilla);
    prueba::AnadePuntos(d, puntos);
    listo = Rellena(d, nullptr, true) == 1 && EnlazaLista(nullptr, 0, 0.1) == 1;
  }
  using Nodera::CTriangulacion::GenerarMDT;
  using Nodera::CTriangulacion::LiberaDivisiones;
  bool listo = false;
};

// Generation never holds the nodes and the model's sets at once: its peak
// stays below what the build held before it (the nodes and their rings)
// plus what it holds once the nodes are gone (the model). Holding the nodes
// until the end of generation passes that sum by about the nodes' room.
TEST(TriangulacionMemoria, NodesAreReleasedBeforeTheModelsSetsAreMade) {
  std::vector<prueba::Pt> puntos;
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 60; ++j) puntos.push_back({i * 100 + (j * 37) % 11, j * 100 + (i * 53) % 13, (i + j) % 17});
  // A first build grows the scratch the library keeps from call to call, so
  // that what the tests run before left behind does not change the figures.
  for (int vez = 0; vez < 2; ++vez) {
    Enlazado m(puntos);
    ASSERT_TRUE(m.listo);
    const std::int64_t antes = prueba::BytesVivos();
    prueba::ReiniciaPico();
    ASSERT_EQ(m.GenerarMDT(), 1);
    const std::int64_t pico = prueba::PicoDeBytes();
    m.LiberaDivisiones();  // whatever generation kept of the nodes
    const std::int64_t despues = prueba::BytesVivos();
    if (vez == 1) {
      EXPECT_LT(pico, antes + despues) << "before " << antes << ", peak " << pico << ", after " << despues;
    }
  }
}

// An allocation failing at any point of generation leaves nothing behind
// once the model goes: until generation has copied what it reads of the
// nodes, the bands own them.
TEST(TriangulacionMemoria, AFailedGenerationLeavesNothingBehind) {
  std::vector<prueba::Pt> puntos;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) puntos.push_back({i * 100 + j * 7, j * 100 + i * 3, (i * j) % 5});
  // Generation of a fresh model with its k-th allocation failing (0: none):
  // the allocations it made, and whether it failed.
  auto genera = [&](std::int64_t k, bool& fallo) {
    Enlazado m(puntos);
    EXPECT_TRUE(m.listo);
    const std::int64_t desde = prueba::Reservas();
    prueba::FallaReserva(k);
    fallo = false;
    try {
      EXPECT_EQ(m.GenerarMDT(), 1);
    } catch (const std::bad_alloc&) {
      fallo = true;
    }
    prueba::FallaReserva(0);
    return prueba::Reservas() - desde;
  };
  bool fallo = false;
  const std::int64_t reservas = genera(0, fallo);
  ASSERT_GT(reservas, 0);
  for (std::int64_t k = 1; k <= reservas; ++k) {
    const std::int64_t antes = prueba::BytesVivos();
    genera(k, fallo);
    EXPECT_TRUE(fallo) << "allocation " << k;
    ASSERT_EQ(prueba::BytesVivos(), antes) << "allocation " << k << " of " << reservas;
  }
}

// The same for a model large enough to be generated by several threads: an
// allocation failing on one of them, or here while their stretches are
// taken, ends the generation with the failure once every thread has ended,
// and nothing is left behind; one the generation can do without (a thread
// it makes its stretches itself for) leaves the same model. In a child: a
// thread left waiting would hang the test.
TEST(TriangulacionMemoria, AFailedGenerationOnSeveralThreadsLeavesNothingBehind) {
  const int r = testsupport::run_in_child(
      [] {
        std::vector<prueba::Pt> puntos;
        for (int i = 0; i < 300; ++i)
          for (int j = 0; j < 240; ++j) puntos.push_back({i * 100 + (j * 37) % 11, j * 100 + (i * 53) % 13, (i + j) % 17});
        // Generation with its k-th allocation failing (0: none): the
        // allocations it made; its triangles, or -1 when it failed.
        auto genera = [&](std::int64_t k, std::int64_t& triangulos) {
          Enlazado m(puntos);
          if (!m.listo) return std::int64_t{-1};
          const std::int64_t desde = prueba::Reservas();
          prueba::FallaReserva(k);
          triangulos = -1;
          try {
            if (m.GenerarMDT() == 1) triangulos = m.CantidadTriangulos();
          } catch (const std::bad_alloc&) {
          }
          prueba::FallaReserva(0);
          return prueba::Reservas() - desde;
        };
        std::int64_t todos = 0;
        const std::int64_t reservas = genera(0, todos);
        if (reservas <= 0 || todos <= 0) return 1;
        int fallidas = 0;
        for (int paso = 1; paso <= 24; ++paso) {
          const std::int64_t k = std::max<std::int64_t>(1, reservas * paso / 25);
          const std::int64_t antes = prueba::BytesVivos();
          std::int64_t triangulos = 0;
          genera(k, triangulos);
          if (prueba::BytesVivos() != antes) return 2;
          if (triangulos >= 0 && triangulos != todos) return 3;
          fallidas += triangulos < 0 ? 1 : 0;
        }
        // Most allocations are the generation's own; which ones the threads
        // make first varies from run to run (19-22 of the 24 failed here).
        return fallidas >= 12 ? 0 : 4;
      },
      false, 300);
  EXPECT_EQ(r, 0);
}
