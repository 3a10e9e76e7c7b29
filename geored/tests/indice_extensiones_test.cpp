// CIndiceExtensiones against a scan of every rectangle in order: random
// rectangles of every size, from a unit to far beyond the 32-bit plane,
// many of them spanning most of the sheet, some empty, and query points
// that often fall on their edges; each search visits exactly the
// rectangles that hold the point, in ascending order, and stops where the
// visitor asks.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "geored/indice_extensiones.h"

namespace {

using geored::Caja;

std::vector<int> por_escaneo(const std::vector<Caja>& cajas, int32_t x, int32_t y) {
  std::vector<int> salida;
  for (std::size_t i = 0; i < cajas.size(); ++i) {
    if (cajas[i].contiene(x, y)) salida.push_back(static_cast<int>(i));
  }
  return salida;
}

// A rectangle of the sheet (0..lado): small ones mostly, wide, tall and
// sheet-wide ones often, and some reaching past the 32-bit plane.
Caja rectangulo(std::mt19937_64& azar, int64_t lado) {
  std::uniform_int_distribution<int64_t> en(0, lado);
  std::uniform_int_distribution<int> tipo(0, 9);
  const int64_t x = en(azar), y = en(azar);
  int64_t w = std::uniform_int_distribution<int64_t>(0, lado / 50)(azar);
  int64_t h = std::uniform_int_distribution<int64_t>(0, lado / 50)(azar);
  switch (tipo(azar)) {
    case 0: w = en(azar); break;
    case 1: h = en(azar); break;
    case 2: w = en(azar), h = en(azar); break;
    case 3: return {x - (int64_t{1} << 40), y, x + w, y + h};
    case 4: return {x, y, x - 1, y + h};  // empty
    case 5: return {int64_t{INT32_MAX} + 1 + x, y, int64_t{INT32_MAX} + 2 + x + w, y + h};  // outside the plane
    default: break;
  }
  return {x, y, x + w, y + h};
}

TEST(IndiceExtensiones, VisitsWhatAScanFindsInOrder) {
  for (uint64_t semilla : {11u, 202u, 3003u, 40004u}) {
    std::mt19937_64 azar(semilla);
    const int64_t lado = semilla % 2 == 0 ? 1000 : 2000000000;
    const int n = std::uniform_int_distribution<int>(1, 3000)(azar);
    std::vector<Caja> cajas;
    for (int i = 0; i < n; ++i) cajas.push_back(rectangulo(azar, lado));
    geored::CIndiceExtensiones indice;
    indice.Construye(cajas);
    std::uniform_int_distribution<int64_t> en(-lado / 10, lado + lado / 10);
    for (int q = 0; q < 3000; ++q) {
      int64_t x = en(azar), y = en(azar);
      if (q % 2 == 0) {  // on an edge or a corner of a rectangle
        const Caja& c = cajas[static_cast<std::size_t>(q) % cajas.size()];
        x = std::clamp<int64_t>(q % 4 == 0 ? c.xmin : c.xmax, INT32_MIN, INT32_MAX);
        y = std::clamp<int64_t>(q % 3 == 0 ? c.ymin : c.ymax, INT32_MIN, INT32_MAX);
      }
      const auto px = static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX));
      const auto py = static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX));
      const std::vector<int> esperado = por_escaneo(cajas, px, py);
      std::vector<int> visitadas;
      EXPECT_EQ(indice.Busca(px, py, [&](int i) {
        visitadas.push_back(i);
        return false;
      }), -1);
      ASSERT_EQ(visitadas, esperado) << "seed " << semilla << " at " << px << "," << py;
      if (esperado.size() >= 2) {
        // The search stops at the one the visitor takes.
        const int tomada = esperado[esperado.size() / 2];
        int visitas = 0;
        EXPECT_EQ(indice.Busca(px, py, [&](int i) {
          ++visitas;
          return i == tomada;
        }), tomada);
        EXPECT_EQ(visitas, static_cast<int>(esperado.size() / 2) + 1);
      }
    }
  }
}

}  // namespace
