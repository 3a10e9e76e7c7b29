// Terrain-model generation and memory: the nodes are released before the
// model's sets are made, and the boundary lines once generation's copy of
// the rings is, so that what generation builds takes room already freed.
#include <gtest/gtest.h>

#include "ayuda_mdt.h"
#include "ayuda_memoria.h"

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
// grow with every node. With the nodes held to the end they came on top of
// the peak; with the nodes released first, they fit in the freed room.
TEST(TriangulacionMemoria, NodesAreReleasedBeforeTheModelsSetsAreMade) {
  std::vector<prueba::Pt> curva;
  for (int i = 0; i < 3000; ++i) curva.push_back({i * 10, i * i / 50, i % 7});
  const Huella sin = Construye(curva, false);
  const Huella con = Construye(curva, true);
  const std::int64_t limites = con.queda - sin.queda;  // the boundary lines kept
  ASSERT_GT(limites, 30000);
  EXPECT_LT(con.pico - sin.pico, limites / 2) << "peak " << sin.pico << " without boundary lines, " << con.pico
                                              << " with " << limites << " bytes of them";
}
