// The arrays on huge pages of their own: where they start, what they keep
// as they grow and shrink, and the sizes no room can hold.
#include "geored/paginas_grandes.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace {

bool EnPaginaGrande(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % geored::kPaginaGrande == 0; }

// A large array starts on a huge page of its own, keeps its items as it
// grows past its room and shrinks, and a small one lies in the heap.
TEST(PaginasGrandes, LargeArraysStartOnAHugePageAndKeepTheirItems) {
  geored::VectorGrande<std::uint32_t> v;
  v.reserve(geored::kMinimoEnPaginasGrandes / sizeof(std::uint32_t));
  EXPECT_TRUE(EnPaginaGrande(v.data()));
  for (std::uint32_t i = 0; i < 3 * geored::kPaginaGrande / sizeof(std::uint32_t) + 7; ++i) v.push_back(i);
  EXPECT_TRUE(EnPaginaGrande(v.data()));
  std::uint64_t suma = 0;
  for (std::size_t i = 0; i < v.size(); ++i) suma += v[i] == i ? 1 : 0;
  EXPECT_EQ(suma, v.size());
  v.resize(10);
  v.shrink_to_fit();
  EXPECT_EQ(v.back(), 9u);

  geored::VectorGrande<char> pequeno(1000, 'a');
  EXPECT_FALSE(EnPaginaGrande(pequeno.data()));
  EXPECT_EQ(std::accumulate(pequeno.begin(), pequeno.end(), 0), 1000 * 'a');
}

// Reserved room is the heap's for a vector that is to hold little, however
// much it reserves, and of its own for one that is to hold much. The choice
// travels with the room through swaps, moves and copies, so that each block
// goes back where it came from (a mapping given to free() aborts).
TEST(PaginasGrandes, ReservedRoomComesFromWhereItsFillNeedsAndGoesBackThere) {
  using Vector = geored::VectorReservado<std::uint64_t>;
  constexpr std::size_t kMucho = geored::kLlenoEnPaginasGrandes / sizeof(std::uint64_t);
  constexpr std::size_t kReserva = 4 * geored::kMinimoEnPaginasGrandes / sizeof(std::uint64_t);
  const auto llena = [](Vector& v, std::uint64_t desde) {
    for (std::uint64_t i = 0; i < 1000; ++i) v.push_back(desde + i);
  };
  Vector poco = geored::reservado_para<std::uint64_t>(100), mucho = geored::reservado_para<std::uint64_t>(kMucho);
  poco.reserve(kReserva);
  mucho.reserve(kReserva);
  EXPECT_FALSE(poco.get_allocator().Propia());
  EXPECT_FALSE(EnPaginaGrande(poco.data()));
  EXPECT_TRUE(mucho.get_allocator().Propia());
  EXPECT_TRUE(EnPaginaGrande(mucho.data()));
  llena(poco, 0);
  llena(mucho, 5000);

  poco.swap(mucho);
  EXPECT_TRUE(poco.get_allocator().Propia());
  EXPECT_EQ(poco.front(), 5000u);
  Vector movido = std::move(mucho);
  EXPECT_FALSE(movido.get_allocator().Propia());
  EXPECT_EQ(movido.back(), 999u);
  Vector copia = poco;
  EXPECT_TRUE(copia.get_allocator().Propia());
  copia = movido;
  EXPECT_FALSE(copia.get_allocator().Propia());
  EXPECT_EQ(copia, movido);
  movido = std::move(poco);
  EXPECT_TRUE(movido.get_allocator().Propia());
  EXPECT_EQ(movido.front(), 5000u);
}

// Pages of [p, p + bytes) the system holds in memory.
std::size_t Residentes(const void* p, std::size_t bytes) {
  const long pagina = ::sysconf(_SC_PAGESIZE);
  const auto desde = reinterpret_cast<std::uintptr_t>(p) / pagina * pagina;
  const std::size_t paginas = (reinterpret_cast<std::uintptr_t>(p) + bytes - desde + pagina - 1) / pagina;
  std::vector<unsigned char> en(paginas);
  if (::mincore(reinterpret_cast<void*>(desde), paginas * pagina, en.data()) != 0) return SIZE_MAX;
  std::size_t n = 0;
  for (unsigned char c : en) n += c & 1;
  return n;
}

// Room of its own is faulted in up to the item asked for, and no further;
// the items already there keep their values. The heap's room is left alone.
TEST(PaginasGrandes, PopulatedRoomIsInMemoryBeforeItIsFilled) {
  using Vector = geored::VectorReservado<std::uint64_t>;
  constexpr std::size_t kReserva = 4 * geored::kPaginaGrande / sizeof(std::uint64_t);
  Vector v = geored::reservado_para<std::uint64_t>(kReserva);
  v.reserve(kReserva);
  ASSERT_TRUE(v.get_allocator().Propia());
  for (std::uint64_t i = 0; i < 1000; ++i) v.push_back(i * 7);
  const std::size_t pedidos = kReserva / 2;
  const std::size_t antes = Residentes(v.data() + v.size(), (pedidos - v.size()) * sizeof(std::uint64_t));
  geored::puebla(v, pedidos);
  const std::size_t paginas = ((pedidos - v.size()) * sizeof(std::uint64_t) + 4095) / 4096;
  EXPECT_LT(antes, paginas / 2);
  EXPECT_EQ(Residentes(v.data() + v.size(), (pedidos - v.size()) * sizeof(std::uint64_t)), paginas);
  EXPECT_EQ(Residentes(v.data() + pedidos + 1024, (kReserva - pedidos - 1024) * sizeof(std::uint64_t)), 0u);
  ASSERT_EQ(v.size(), 1000u);
  for (std::uint64_t i = 0; i < 1000; ++i) ASSERT_EQ(v[i], i * 7);

  Vector poco = geored::reservado_para<std::uint64_t>(100);
  poco.reserve(kReserva);
  geored::puebla(poco, kReserva);  // the heap's: nothing to do, nothing broken
  EXPECT_TRUE(poco.empty());

  // A large array on huge pages: faulted in whole huge pages, up to the
  // one that holds the item asked for.
  geored::VectorGrande<std::uint64_t> grande;
  grande.reserve(kReserva);
  grande.push_back(3);
  geored::puebla(grande, kReserva / 2);
  EXPECT_EQ(Residentes(grande.data(), kReserva / 2 * sizeof(std::uint64_t)), kReserva / 2 * sizeof(std::uint64_t) / 4096);
  EXPECT_EQ(Residentes(grande.data() + kReserva / 2 + geored::kPaginaGrande / sizeof(std::uint64_t),
                       geored::kPaginaGrande),
            0u);
  EXPECT_EQ(grande.size(), 1u);
  EXPECT_EQ(grande[0], 3u);
}

// Faulted in from the end back a huge page at a time: every page of the
// stretch is in memory after it, none outside it, and what the stretch held
// stays. Stretches that start and end inside a huge page or across one.
TEST(PaginasGrandes, RoomPopulatedFromTheEndIsInMemoryWholeAndKeepsItsBytes) {
  struct Caso {
    std::size_t desde, largo;
  };
  constexpr std::size_t kHP = geored::kPaginaGrande;
  for (const Caso c : {Caso{100, 3 * kHP + 5000}, Caso{0, kHP}, Caso{kHP - 10, 20}, Caso{kHP + 4096, 2 * kHP - 8192},
                       Caso{5, 0}}) {
    SCOPED_TRACE(testing::Message() << "from " << c.desde << ", " << c.largo << " bytes");
    constexpr std::size_t kLargo = 6 * kHP;
    // On small pages, so that each 4 KiB page shows whether it was touched.
    auto* room = static_cast<unsigned char*>(geored::mapea_en_paginas_grandes(kLargo, false));
    room[c.desde] = 42;
    const std::size_t pagina = c.desde / 4096 * 4096;
    const std::size_t fin = c.largo == 0 ? pagina + 4096 : (c.desde + c.largo + 4095) / 4096 * 4096;
    geored::puebla_tramo_desde_el_final(room + c.desde, room + c.desde + c.largo);
    EXPECT_EQ(Residentes(room + pagina, fin - pagina), (fin - pagina) / 4096);
    if (pagina > 0) {
      EXPECT_EQ(Residentes(room, pagina), 0u);
    }
    EXPECT_EQ(Residentes(room + fin, kLargo - fin), 0u);
    EXPECT_EQ(room[c.desde], 42);
    geored::desmapea_en_paginas_grandes(room, kLargo);
  }
}

TEST(PaginasGrandes, AnImpossibleSizeThrows) {
  geored::AsignadorPaginasGrandes<std::uint64_t> a;
  EXPECT_THROW(static_cast<void>(a.allocate(SIZE_MAX / 4)), std::bad_array_new_length);
}

}  // namespace
