// The line searches of InsertarVertices and BuscarArcosColgantes under a
// memory cap: a vertex digitised far off the sheet costs no more than a
// short line, and memory that runs out has a status of its own. The
// replaced operator new refuses what would pass the cap while one is set.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "controles/controles.h"
#include "red/tramificador.h"
#include "red_prueba.h"

namespace {

int64_t vivos = 0;     // bytes allocated by operator new and not freed
int64_t limite = -1;   // -1: no cap

void* reserva(std::size_t n) {
  if (limite >= 0 && vivos + static_cast<int64_t>(n) > limite) return nullptr;
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p != nullptr) vivos += static_cast<int64_t>(malloc_usable_size(p));
  return p;
}

void libera(void* p) {
  if (p == nullptr) return;
  vivos -= static_cast<int64_t>(malloc_usable_size(p));
  std::free(p);
}

}  // namespace

// Exported (the build hides symbols by default), so the standard library's
// own calls reach them too and every delete matches its new.
#define REEMPLAZO __attribute__((visibility("default")))

REEMPLAZO void* operator new(std::size_t n) {
  if (void* p = reserva(n)) return p;
  throw std::bad_alloc();
}
REEMPLAZO void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return reserva(n); }
REEMPLAZO void operator delete(void* p) noexcept { libera(p); }
REEMPLAZO void operator delete(void* p, std::size_t) noexcept { libera(p); }
REEMPLAZO void operator delete(void* p, const std::nothrow_t&) noexcept { libera(p); }

namespace {

using red_prueba::Dibujo;
using red_prueba::linea;

constexpr int kLado = 100;  // pairs per row and rows

std::string punto(int x, int y) { return std::to_string(x) + " " + std::to_string(y) + " 0"; }

// 10,000 pairs 200 units apart: a horizontal line and a vertical one that
// starts on its middle and stops 5 units short of the next row's line.
// `lejana`: one more line, last, from below the sheet to a vertex a
// thousand million units away.
std::string hoja(bool lejana) {
  std::string t;
  for (int f = 0; f < kLado; ++f) {
    for (int c = 0; c < kLado; ++c) {
      const int x = 200 * c, y = 200 * f;
      t += linea("100", {punto(x, y), punto(x + 100, y)}) + linea("100", {punto(x + 50, y), punto(x + 50, y + 195)});
    }
  }
  return lejana ? t + linea("100", {punto(-5000, -5000), punto(-1000000000, -1000000000)}) : t;
}

// The call with at most `margen` more bytes allocated.
template <typename Llamada>
int32_t con_limite(int64_t margen, Llamada&& llamada) {
  limite = vivos + margen;
  const int32_t r = llamada();
  limite = -1;
  return r;
}

constexpr int64_t kMargen = int64_t{256} << 20;

TEST(LineasLejanas, InsertarVerticesSinRejillaDesbocada) {
  Dibujo d(hoja(true));
  ASSERT_EQ(con_limite(kMargen, [&] { return InsertarVertices(d.ruta.c_str()); }), 0);
  // Every horizontal line takes the start of its vertical one.
  std::string esperado;
  for (int k = 0; k < kLado * kLado; ++k) {
    const int x = 200 * (k % kLado), y = 200 * (k / kLado);
    esperado += linea("100", {punto(x, y), punto(x + 100, y)}, " ") +
                linea("100", {punto(x + 50, y), punto(x + 50, y + 195)});
  }
  esperado += linea("100", {punto(-5000, -5000), punto(-1000000000, -1000000000)});
  for (int k = 0; k < kLado * kLado; ++k) {
    const int x = 200 * (k % kLado), y = 200 * (k / kLado);
    esperado += linea("100", {punto(x, y), punto(x + 50, y), punto(x + 100, y)});
  }
  EXPECT_EQ(d.resumen(), red_prueba::resumen(esperado));
}

TEST(LineasLejanas, ArcosColgantesSinRejillaDesbocada) {
  Dibujo d(hoja(true));
  const std::string codigos = red_prueba::lista(d, {100});
  const double fleco = 0, busqueda = 10;
  int32_t cuenta = -1;
  const int32_t r = con_limite(kMargen, [&] {
    return BuscarArcosColgantes(d.ruta.c_str(), codigos.c_str(), "ext1", &fleco, &busqueda, &cuenta,
                                &red_prueba::kUnidades, nullptr);
  });
  ASSERT_EQ(r, 0);
  // Each vertical line but those of the last row stops 5 units short of a
  // line; the far line's ends are ends of the network.
  EXPECT_EQ(cuenta, kLado * (kLado - 1));
}

TEST(LineasLejanas, SinMemoriaSuEstado) {
  const std::string texto = linea("100", {"0 0 0", "100 0 0"}) + linea("100", {"50 0 0", "50 50 0"});
  Dibujo d(texto);
  const std::string codigos = red_prueba::lista(d, {100});
  EXPECT_EQ(con_limite(0, [&] { return InsertarVertices(d.ruta.c_str()); }), 3);
  const double fleco = 0, busqueda = 10;
  int32_t cuenta = -1;
  EXPECT_EQ(con_limite(0,
                       [&] {
                         return BuscarArcosColgantes(d.ruta.c_str(), codigos.c_str(), "ext1", &fleco, &busqueda,
                                                     &cuenta, &red_prueba::kUnidades, nullptr);
                       }),
            102);
  EXPECT_EQ(con_limite(0, [&] { return TRAMIFICAR(d.ruta.c_str(), codigos.c_str(), nullptr); }), 102);
  const double correccion = 0, error = 50;
  const int32_t equidistancia = 5000;
  EXPECT_EQ(con_limite(0,
                       [&] {
                         return ErroresZ2(d.ruta.c_str(), codigos.c_str(), "errZalti1", &correccion, &error, &cuenta,
                                          &red_prueba::kUnidades, nullptr, &equidistancia);
                       }),
            102);
  EXPECT_EQ(d.resumen(), red_prueba::resumen(texto));
}

}  // namespace
