// Height estimation of nodes loaded without a height (point type 16), and
// the limit on the number of break codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

#include "ayuda_mdt.h"

using namespace Nodera;
using prueba::Pt;

namespace {

using Altura = std::function<int(int, int)>;

// Spot heights every 100 units over (0, 0) - (1000, 1000) from `z`, and
// points of type 16 at cell centres carrying the placeholder height 5.
const std::vector<std::pair<int, int>> kSinCota = {{150, 250}, {250, 250}, {550, 550},
                                                   {650, 550}, {550, 650}, {850, 150}};

std::map<std::pair<int, int>, int> Construye(const Altura& z, bool interpola) {
  CDataSemilla semilla(2);
  CDataTriangulacion data = prueba::DataTodo(false);
  data.InterpolaCotas = interpola ? 1 : 0;
  CTriangulacion mdt(&semilla, data);
  CDibujo<int> d(&semilla);
  for (int x = 0; x <= 1000; x += 100)
    for (int y = 0; y <= 1000; y += 100) prueba::AnadePuntos(d, {{x, y, z(x, y)}});
  for (const auto& [x, y] : kSinCota) {
    CLinea<int> l("SINZ");
    CPunto<int> p(x, y, 5);
    p.SetTipo(16);
    l << p;
    d.Inserta(l);
  }
  EXPECT_EQ(mdt.Run(d, true, nullptr, 0.1, 0), 1);
  std::map<std::pair<int, int>, int> alturas;
  for (unsigned int i = 0; i < mdt.CantidadPuntos(); ++i) {
    const CCoor3D<int> p = mdt.Punto(i);
    alturas[{p.x, p.y}] = p.z;
  }
  EXPECT_EQ(alturas.size(), 121u + kSinCota.size());
  return alturas;
}

TEST(InterpolaCotas, NodesWithoutHeightTakeTheGroundsAround) {
  // A plane whose heights are never a whole step (100) of the model, where
  // every triangle around gives the same answer; and flat ground. Adjacent
  // nodes without height are estimated one after the other.
  // On a plane whose grid heights are all whole steps, each estimate (50
  // off a step) lies 250 from two of its four neighbours, and the first of
  // them in the ring pulls it to 99 beyond itself: 151 from the plane.
  struct Caso {
    const char* nombre;
    Altura z;
    int desvio;  // |estimated - ground| of the nodes without height
  } casos[] = {
      {"plane", [](int x, int y) { return 1001 + 3 * x + 2 * y; }, 0},
      {"flat", [](int, int) { return 2000; }, 0},
      {"plane on whole steps", [](int x, int y) { return 1000 + 3 * x + 2 * y; }, 151},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const auto alturas = Construye(c.z, true);
    for (const auto& [xy, z] : alturas) {
      const int esperada = c.z(xy.first, xy.second);
      const bool estimada = std::find(kSinCota.begin(), kSinCota.end(), xy) != kSinCota.end();
      if (estimada && c.desvio > 0)
        EXPECT_EQ(std::abs(z - esperada), c.desvio) << xy.first << " " << xy.second;
      else
        EXPECT_LE(std::abs(z - esperada), 1) << xy.first << " " << xy.second;
    }
    // Off, the placeholder stays.
    const auto sin = Construye(c.z, false);
    for (const auto& xy : kSinCota) EXPECT_EQ(sin.at(xy), 5);
  }
}

TEST(Triangulacion, MoreBreakCodesThanASideCanIndexFail) {
  // Two-point lines, each with a code of its own.
  for (const unsigned int lineas : {65534u, 65535u}) {
    CDataSemilla semilla(2);
    CTriangulacion mdt(&semilla, prueba::DataTodo(true));
    CDibujo<int> d(&semilla);
    for (unsigned int i = 0; i < lineas; ++i) {
      const int x = static_cast<int>(i % 256) * 10, y = static_cast<int>(i / 256) * 10;
      prueba::AnadeLinea(d, {{x, y, 1000}, {x + 3, y + 4, 1000}}, std::to_string(i));
    }
    const int r = mdt.Run(d, true, nullptr, 0.1, 0);
    if (lineas > CTriangulacion::kMaxRupturas) {
      EXPECT_EQ(r, kMdtDemasiadasRupturas);
      EXPECT_EQ(mdt.CantidadTriangulos(), 0u);
    } else {
      ASSERT_EQ(r, 1);
      EXPECT_EQ(mdt.Data().CodigosRupturas.Cantidad(), lineas);
      EXPECT_EQ(mdt.GetCodigo(65533).GetCodigo(), "65533");
    }
  }
}

}  // namespace
