// An allocation failure while a point is appended loses the point and
// nothing else: the replaced operator new fails on request. It also counts
// the bytes held, for the tests that measure a peak (ayuda_memoria.h).
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "ayuda_memoria.h"
#include "linea.h"

namespace {
bool falla_reserva = false;
// How many allocations of 4 MB or more still fail (-1: none).
int falla_grande = -1;

std::int64_t vivos = 0;
std::int64_t pico = 0;
std::int64_t reservas = 0;
// Allocations still to pass before one fails (0: none fails).
std::int64_t falla_tras = 0;

void* Reserva(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p != nullptr) {
    vivos += static_cast<std::int64_t>(malloc_usable_size(p));
    pico = std::max(pico, vivos);
  }
  return p;
}

void Libera(void* p) {
  if (p == nullptr) return;
  vivos -= static_cast<std::int64_t>(malloc_usable_size(p));
  std::free(p);
}
}  // namespace

std::int64_t prueba::BytesVivos() { return vivos; }
std::int64_t prueba::PicoDeBytes() { return pico; }
void prueba::ReiniciaPico() { pico = vivos; }
std::int64_t prueba::Reservas() { return reservas; }
void prueba::FallaReserva(std::int64_t n) { falla_tras = n; }

// The replacements are exported (the build hides symbols by default), so the
// standard library's own calls reach them too and every delete matches its new.
#define REEMPLAZO __attribute__((visibility("default")))

REEMPLAZO void* operator new(std::size_t n) {
  ++reservas;
  if (falla_reserva) throw std::bad_alloc();
  if (falla_tras > 0 && --falla_tras == 0) throw std::bad_alloc();
  if (n >= (std::size_t{4} << 20) && falla_grande > 0) {
    --falla_grande;
    throw std::bad_alloc();
  }
  if (void* p = Reserva(n)) return p;
  throw std::bad_alloc();
}
REEMPLAZO void operator delete(void* p) noexcept { Libera(p); }
REEMPLAZO void operator delete(void* p, std::size_t) noexcept { Libera(p); }
// The nothrow forms (used by std::stable_sort's buffer) share the same heap,
// so every form of delete matches every form of new.
REEMPLAZO void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(n);
  } catch (...) {
    return nullptr;
  }
}
REEMPLAZO void operator delete(void* p, const std::nothrow_t&) noexcept { Libera(p); }

TEST(LineaMemoria, AFailedAppendLosesThePointSilently) {
  Nodera::CLinea<int> l("7");
  falla_reserva = true;
  EXPECT_NO_THROW(l << Nodera::CPunto<int>(5, 6, 7));
  falla_reserva = false;
  EXPECT_EQ(l.NPuntos(), 0u);
  EXPECT_EQ(l.Max.x, 5);  // the box had already grown
  l << Nodera::CPunto<int>(1, 1, 1);
  EXPECT_EQ(l.NPuntos(), 1u);
}

// ---- Junta's memory recovery: allocations from a size up fail on request.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dibujo.h"
#include "mensajes.h"

namespace {

std::vector<std::string> mensajes;
void Recoge(const std::string& t) { mensajes.push_back(t); }

Nodera::CDibujo<int> DosLargas() {
  Nodera::CDibujo<int> d;
  for (int l = 0; l < 2; ++l) {
    Nodera::CLinea<int> linea("L");
    for (int i = 0; i < 100000; ++i) linea << Nodera::CPunto<int>(l * 100000 + i, 0, 0);
    if (l == 1) linea.PunteroAPunto(0)->x = 99999;
    d.Inserta(linea);
  }
  return d;
}

}  // namespace

TEST(LineaMemoria, JuntaRetriesOnceAfterAFailedUnion) {
  Nodera::SetFuncionMensaje(Recoge);
  mensajes.clear();
  Nodera::CDibujo<int> d = DosLargas();
  falla_grande = 1;  // the first union fails, the repeated call succeeds
  EXPECT_EQ(d.Junta(0, 0, false, false, true, 0, 0), 1);
  falla_grande = -1;
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0], "std::bad_alloc. Uniendo 100000 + 100000");
  EXPECT_EQ(d.CantidadTotal(), 1u);
  EXPECT_EQ(d[0]->NPuntos(), 199999u);

  mensajes.clear();
  Nodera::CDibujo<int> e = DosLargas();
  falla_grande = 1000;  // every union fails: after one retry it propagates
  EXPECT_THROW(e.Junta(0, 0, false, false, true, 0, 0), std::bad_alloc);
  falla_grande = -1;
  EXPECT_EQ(mensajes.size(), 1u);
  Nodera::SetFuncionMensaje(nullptr);
}

// ---- Assignment of a drawing when copying the source's precision object fails.

TEST(LineaMemoria, AFailedAssignmentKeepsTheDrawingsOwnPrecisionObject) {
  const Nodera::CDibujo<int> fuente;  // each owns its precision object
  const Nodera::CDibujo<double> otroGemelo;
  struct Caso {
    const char* nombre;
    std::function<void(Nodera::CDibujo<int>&)> asigna;
    double precisionFuente;
  };
  const Caso casos[] = {
      {"same twin", [&](Nodera::CDibujo<int>& d) { d = fuente; }, fuente.Precision()},
      {"other twin", [&](Nodera::CDibujo<int>& d) { d = otroGemelo; }, otroGemelo.Precision()},
  };
  for (const Caso& c : casos) {
    Nodera::CDibujo<int> d;
    const double precision = d.Precision();
    bool fallo = false;
    falla_reserva = true;
    try {
      c.asigna(d);
    } catch (const std::bad_alloc&) {
      fallo = true;
    }
    falla_reserva = false;
    EXPECT_TRUE(fallo) << c.nombre;
    EXPECT_EQ(d.Precision(), precision) << c.nombre;
    // Assigned again, the drawing lets its own object go once (and its
    // destructor the copy).
    c.asigna(d);
    EXPECT_EQ(d.Precision(), c.precisionFuente) << c.nombre;
  }
}

// ---- A join that cannot allocate leaves both lines as they were, whichever
// end it joins and whether it copies the other's points or takes them.

TEST(LineaMemoria, AFailedJoinLeavesBothLines) {
  using Nodera::CLinea;
  using Nodera::CPunto;
  // Points along the x axis, each with its own code, so that a joint point
  // taken from the wrong line shows.
  auto linea = [](const char* codigo, std::initializer_list<int> xs) {
    CLinea<int> l(codigo);
    short k = 0;
    for (const int x : xs) {
      CPunto<int> p(x, 0, 0);
      p.SetCodigo(static_cast<short>(10 * (codigo[0] - 'A' + 1) + k++));
      l << p;
    }
    return CLinea<int>(l);  // a copy holds no spare room: the join must allocate
  };
  auto igual = [](const CLinea<int>& a, const CLinea<int>& b) {
    if (a.NPuntos() != b.NPuntos()) return false;
    for (unsigned int k = 0; k < a.NPuntos(); ++k)
      if (!CLinea<int>::IgualesXYZ(a.Punto(k), b.Punto(k)) || a.Punto(k).Tipo() != b.Punto(k).Tipo()) return false;
    return true;
  };
  const CLinea<int> esta = linea("A", {1, 2});
  struct Caso {
    const char* nombre;
    bool alFinal, toma;
  };
  const Caso casos[] = {{"in front", false, false}, {"at the end", true, false},
                        {"in front, taking", false, true}, {"at the end, taking", true, true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The other line is the longer, and shares the end it is joined at.
    const CLinea<int> suya = c.alFinal ? linea("B", {2, 3, 4}) : linea("B", {-1, 0, 1});
    CLinea<int> l(esta), otra(suya);
    falla_reserva = true;
    if (c.toma)
      EXPECT_THROW(l.Une(std::move(otra), c.alFinal), std::bad_alloc);
    else
      EXPECT_THROW(l.Une(otra, c.alFinal), std::bad_alloc);
    falla_reserva = false;
    EXPECT_TRUE(igual(l, esta));
    EXPECT_TRUE(igual(otra, suya));
  }
}
