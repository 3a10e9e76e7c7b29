#include "lista_puntos.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "geored/paginas_grandes.h"
#include "orden_por_clave.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NODERA_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define NODERA_ASAN 1
#endif
#ifdef NODERA_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace Nodera {

// ---- room for nodes ------------------------------------------------------------

namespace {

// Room not holding a node is closed to the address sanitizer: a read
// through a stale link or past the nodes made is reported there.
void Cierra([[maybe_unused]] const void* p, [[maybe_unused]] std::size_t bytes) {
#ifdef NODERA_ASAN
  ASAN_POISON_MEMORY_REGION(p, bytes);
#endif
}

}  // namespace

void CReservaNodos::Abre([[maybe_unused]] CPuntoMdt* n) {
#ifdef NODERA_ASAN
  ASAN_UNPOISON_MEMORY_REGION(n, sizeof(CPuntoMdt));
#endif
}

void CReservaNodos::Prepara(std::size_t n) { preparados_ = std::max(preparados_, n); }

std::span<const std::byte> CReservaNodos::SitioLibre() {
  if (libres_ == 0) Bloque();
  return {reinterpret_cast<const std::byte*>(siguiente_), libres_ * sizeof(CPuntoMdt)};
}

void CReservaNodos::Bloque() {
  // Blocks grow with the nodes made: a few of them hold any build.
  const std::size_t cantidad = std::max<std::size_t>({preparados_, hechos_ / 2, 64});
  // A large block is filled from one end: on huge pages of its own it takes
  // a fraction of the page faults.
  CPuntoMdt* bloque = geored::AsignadorPaginasGrandes<CPuntoMdt>().allocate(cantidad);
  bloques_.emplace_back(bloque, cantidad);
  Cierra(bloque, cantidad * sizeof(CPuntoMdt));
  siguiente_ = bloque;
  libres_ = cantidad;
  hechos_ += cantidad;
  preparados_ = 0;
}

void CReservaNodos::Destruye(CPuntoMdt* n) {
  n->~CPuntoMdt();
  Cierra(n, sizeof(CPuntoMdt));
}

void CReservaNodos::Libera() {
  for (const auto& [bloque, cantidad] : bloques_) {
#ifdef NODERA_ASAN
    ASAN_UNPOISON_MEMORY_REGION(bloque, cantidad * sizeof(CPuntoMdt));
#endif
    geored::AsignadorPaginasGrandes<CPuntoMdt>().deallocate(bloque, cantidad);
  }
  bloques_.clear();
  siguiente_ = nullptr;
  libres_ = preparados_ = hechos_ = 0;
}

// ---- tree -------------------------------------------------------------------

CArbolBinario::CArbolBinario(const CArbolBinario& otro) : nodos_(otro.nodos_) {}

CArbolBinario& CArbolBinario::operator=(const CArbolBinario& otro) {
  nodos_ = otro.nodos_;
  hayDedo_ = false;
  return *this;
}

CArbolBinario::Iterador CArbolBinario::Desde(const Clave& clave) const {
  // Nodes mostly come in key order: one past the last is found without a descent.
  if (nodos_.empty() || std::prev(nodos_.end())->first < clave) return nodos_.end();
  // Nodes of a line come close to each other: first a few steps from the
  // entry found last, then a descent. Some entry is not before the key.
  if (hayDedo_) {
    constexpr int kPasos = 4;
    Iterador d = dedo_;
    if (!(d->first < clave)) {
      for (int k = 0; k < kPasos; ++k) {
        if (d == nodos_.begin()) return dedo_ = d;
        const Iterador antes = std::prev(d);
        if (antes->first < clave) return dedo_ = d;
        d = antes;
      }
    } else {
      for (int k = 0; k < kPasos; ++k) {
        ++d;
        if (!(d->first < clave)) return dedo_ = d;
      }
    }
  }
  hayDedo_ = true;
  return dedo_ = nodos_.lower_bound(clave);
}

bool CArbolBinario::Rellena(CPuntoMdt* n, bool zkey) {
  // One descent: where the search stops is where n goes, no key being equal.
  const auto it = Desde(Clave{n->x, n->y, zkey ? n->z : INT_MIN});
  if (it != nodos_.end() && it->second->x == n->x && it->second->y == n->y && (!zkey || it->second->z == n->z))
    return false;
  dedo_ = nodos_.emplace_hint(it, ClaveDe(*n), n);
  hayDedo_ = true;
  return true;
}

CPuntoMdt* CArbolBinario::Busca(const CCoor3D<int>& p, bool zkey) const {
  CPuntoMdt* n = Posicion(p, zkey);
  if (n == nullptr || n->x != p.x || n->y != p.y || (zkey && n->z != p.z)) return nullptr;
  return n;
}

CPuntoMdt* CArbolBinario::Posicion(const CCoor3D<int>& p, bool zkey) const {
  const auto it = Desde(Clave{p.x, p.y, zkey ? p.z : INT_MIN});
  return it == nodos_.end() ? nullptr : it->second;
}

CPuntoMdt* CArbolBinario::PuntoMenor() {
  if (nodos_.empty()) return nullptr;
  CPuntoMdt* n = nodos_.begin()->second;
  nodos_.erase(nodos_.begin());
  hayDedo_ = false;
  return n;
}

bool CArbolBinario::Elimina(CPuntoMdt* n) {
  auto [desde, hasta] = nodos_.equal_range(ClaveDe(*n));
  for (auto it = desde; it != hasta; ++it)
    if (it->second == n) {
      nodos_.erase(it);
      hayDedo_ = false;
      return true;
    }
  return false;
}

void CArbolBinario::Flush() {
  for (auto& [clave, n] : nodos_) n->Flush();
}

// ---- band -------------------------------------------------------------------

namespace {

// The address bits of a slot of a batch's table.
constexpr std::uint64_t kDireccion = (std::uint64_t{1} << 48) - 1;

}  // namespace

CListaPuntosX::~CListaPuntosX() { Clear(); }

bool CListaPuntosX::InsertaX(const CPunto<int>& p, CPuntoMdt*& n, bool zkey) {
  if (enLote_ && !zkey) {
    if (CPuntoMdt* e = EnLote(p)) {
      n = e;
      return false;
    }
    if (CPuntoMdt* e = PrimerNodo == nullptr ? nullptr : EnPlano(p, true)) {
      n = e;
      return false;
    }
    // Room first: a failed allocation leaves the band as it was.
    if (lote_.size() == lote_.capacity()) lote_.reserve(std::max<std::size_t>(64, 2 * lote_.size()));
    if (2 * (lote_.size() + 1) > loteLugar_.size()) RepartaLote(std::max<std::size_t>(16, lote_.size() + 1));
    n = reserva_->Nuevo(p);
    lote_.push_back({{p.x, p.y, n->Num()}, n});
    PonEnLote(n, p.x, p.y);
    Nuevo(p);
    ++TotalNodos;
    return true;
  }
  if (enLote_) CierraLote();
  CPuntoMdt* nuevo;
  if (PrimerNodo == nullptr) {
    nuevo = reserva_->Nuevo(p);
    PrimerNodo = UltimoNodo = nuevo;
  } else {
    CPuntoMdt* pos = PrimeroDesde(p, zkey);
    if (pos != nullptr && pos->x == p.x && pos->y == p.y && (!zkey || pos->z == p.z)) {
      n = pos;
      return false;
    }
    if (NodoMenor(p, *PrimerNodo)) {
      nuevo = reserva_->Nuevo(p, PrimerNodo);
      PrimerNodo = nuevo;
    } else if (pos == nullptr || NodoMenor(*UltimoNodo, p)) {
      nuevo = reserva_->Nuevo(UltimoNodo, p);
      UltimoNodo = nuevo;
    } else {
      nuevo = reserva_->Nuevo(p, pos);
      if (pos == PrimerNodo) PrimerNodo = nuevo;
    }
  }
  Nuevo(p);
  ++TotalNodos;
  if (cadenaValida_ && cadenaOrdenada_ && TotalNodos > 1)
    EntraEnNuevos(nuevo);
  else
    EntraEnCadena(nuevo);
  n = nuevo;
  return true;
}

CPuntoMdt* CListaPuntosX::Inserta(const CPunto<int>& p) {
  CierraLote();
  CPuntoMdt* nuevo = reserva_->Nuevo(UltimoNodo, p);
  if (PrimerNodo == nullptr) PrimerNodo = nuevo;
  UltimoNodo = nuevo;
  if (nuevo->Num() == 0) nuevo->Num(TotalNodos + 1);
  Nuevo(p);
  ++TotalNodos;
  EntraEnCadena(nuevo);
  return nuevo;
}

namespace {

// Entries in plan order (x, then y), their places all different. A large
// array is sorted by counting on each place's offset from the least, in as
// many passes as the places' spread needs.
template <class T, class A>
void OrdenaPorLugar(std::vector<T, A>& v) {
  auto antes = [](const T& a, const T& b) { return a.e.x != b.e.x ? a.e.x < b.e.x : a.e.y < b.e.y; };
  constexpr std::size_t kPocos = std::size_t{1} << 14;
  if (v.size() < kPocos) {
    std::sort(v.begin(), v.end(), antes);
    return;
  }
  long long minX = LLONG_MAX, maxX = LLONG_MIN, minY = LLONG_MAX, maxY = LLONG_MIN;
  for (const T& t : v) {
    minX = std::min<long long>(minX, t.e.x);
    maxX = std::max<long long>(maxX, t.e.x);
    minY = std::min<long long>(minY, t.e.y);
    maxY = std::max<long long>(maxY, t.e.y);
  }
  // Below 2^32 each: the offsets of x and y fit one 64-bit key, x above.
  const int bitsY = std::bit_width(static_cast<std::uint64_t>(maxY - minY));
  const int bits = std::bit_width(static_cast<std::uint64_t>(maxX - minX)) + bitsY;
  OrdenaPorClave(v, bits, [&](const T& t) {
    return (static_cast<std::uint64_t>(t.e.x - minX) << bitsY) | static_cast<std::uint64_t>(t.e.y - minY);
  });
}

}  // namespace

void CListaPuntosX::Reparte(std::size_t tamano) {
  casillas_.assign(tamano, 0);
  for (std::size_t k = 0; k < apilados_.size(); ++k) {
    std::size_t i = CasillaDe(apilados_[k].x, apilados_[k].y, tamano);
    while (casillas_[i] != 0) i = (i + 1) & (tamano - 1);
    casillas_[i] = static_cast<std::uint32_t>(k + 1);
  }
}

void CListaPuntosX::PreparaApilados(std::size_t n) {
  enCadena_.reserve(n);
  nodos_.reserve(n);
}

void CListaPuntosX::Desordena() {
  apilados_.reserve(std::max<std::size_t>(64, 2 * nodos_.size()));
  for (std::size_t k = 0; k < nodos_.size(); ++k) {
    nodos_[k]->Anterior = nodos_[k]->Siguiente = nullptr;
    apilados_.push_back({enCadena_[k].x, enCadena_[k].y, nodos_[k]});
  }
  enCadena_.clear();
  nodos_.clear();
  PrimerNodo = UltimoNodo = nullptr;
  apiladosEnOrden_ = false;
  casillas_.clear();
}

bool CListaPuntosX::Apila(const CPunto<int>& p, CPuntoMdt*& n) {
  if (enLote_) CierraLote();
  if (apiladosEnOrden_ && !nodos_.empty()) {
    const CEnCadena& u = enCadena_.back();
    if (u.x == p.x && u.y == p.y) {
      n = nodos_.back();
      return false;
    }
    if (p.x < u.x || (p.x == u.x && p.y < u.y)) Desordena();
  }
  // The node is made only once the arrays have room for it: a failed
  // allocation leaves the band as it was.
  auto sitio = [](auto& v) {
    if (v.size() == v.capacity()) v.reserve(std::max<std::size_t>(64, 2 * v.size()));
  };
  if (apiladosEnOrden_) {
    sitio(enCadena_);
    sitio(nodos_);
    n = reserva_->Nuevo(UltimoNodo, p);
    if (PrimerNodo == nullptr) PrimerNodo = n;
    UltimoNodo = n;
    enCadena_.push_back({p.x, p.y, n->Num()});
    nodos_.push_back(n);
  } else {
    if (2 * (apilados_.size() + 1) > casillas_.size())
      Reparte(std::max<std::size_t>(64, std::bit_ceil(4 * (apilados_.size() + 1))));
    const std::size_t mascara = casillas_.size() - 1;
    std::size_t i = CasillaDe(p.x, p.y, casillas_.size());
    for (; casillas_[i] != 0; i = (i + 1) & mascara) {
      const CApilado& e = apilados_[casillas_[i] - 1];
      if (e.x == p.x && e.y == p.y) {
        n = e.n;
        return false;
      }
    }
    sitio(apilados_);
    n = reserva_->Nuevo(p);
    apilados_.push_back({p.x, p.y, n});
    casillas_[i] = static_cast<std::uint32_t>(apilados_.size());
  }
  apilando_ = true;
  Nuevo(p);
  ++TotalNodos;
  return true;
}

void CListaPuntosX::Encadena() {
  if (!apilando_) return;
  apilando_ = false;
  if (!apiladosEnOrden_) {
    std::vector<std::uint32_t>().swap(casillas_);
    std::sort(apilados_.begin(), apilados_.end(),
              [](const CApilado& a, const CApilado& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    // The arrays come with the chain, without a walk along its links later.
    enCadena_.clear();
    nodos_.clear();
    enCadena_.reserve(apilados_.size());
    nodos_.reserve(apilados_.size());
    CPuntoMdt* anterior = nullptr;
    for (const CApilado& a : apilados_) {
      a.n->Anterior = anterior;
      if (anterior != nullptr) anterior->Siguiente = a.n;
      anterior = a.n;
      enCadena_.push_back({a.x, a.y, a.n->Num()});
      nodos_.push_back(a.n);
    }
    PrimerNodo = apilados_.front().n;
    UltimoNodo = apilados_.back().n;
    // Released (assigning {} would keep the room).
    std::vector<CApilado>().swap(apilados_);
    apiladosEnOrden_ = true;
  }
  cadenaValida_ = cadenaOrdenada_ = true;
}

void CListaPuntosX::AbreLote() {
  if (enLote_ || apilando_) return;
  Actualiza();
  enLote_ = cadenaOrdenada_;
}

void CListaPuntosX::PreparaLote(std::size_t n) {
  if (!enLote_) return;
  lote_.reserve(n);
  if (2 * n > loteLugar_.size()) RepartaLote(n);
}

CPuntoMdt* CListaPuntosX::EnLote(const CCoor3D<int>& p) const {
  if (loteLugar_.empty()) return nullptr;
  const std::size_t mascara = loteLugar_.size() - 1;
  const std::uint64_t marca = MarcaEnLote(p.x, p.y);
  for (std::size_t i = CasillaEnLote(p.x, p.y); loteLugar_[i] != 0; i = (i + 1) & mascara) {
    const std::uint64_t c = loteLugar_[i];
    if ((c & ~kDireccion) != marca) continue;
    CPuntoMdt* n = reinterpret_cast<CPuntoMdt*>(static_cast<std::uintptr_t>(c & kDireccion));
    if (n->x == p.x && n->y == p.y) return n;
  }
  return nullptr;
}

void CListaPuntosX::PonEnLote(CPuntoMdt* n, int x, int y) {
  const auto direccion = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(n));
  // An address beyond 48 bits would not fit its slot.
  if ((direccion & ~kDireccion) != 0) throw std::bad_alloc();
  std::size_t i = CasillaEnLote(x, y);
  while (loteLugar_[i] != 0) i = (i + 1) & (loteLugar_.size() - 1);
  loteLugar_[i] = MarcaEnLote(x, y) | direccion;
}

void CListaPuntosX::RepartaLote(std::size_t n) {
  // Half full at most: the slots carry a mark of their place, so a probe
  // past a slot of another place seldom reads its node. A table kept a
  // quarter full at most took as much room as the nodes themselves.
  loteLugar_.assign(std::bit_ceil(2 * std::max(n, lote_.size())), 0);
  for (const CEnLote& e : lote_) PonEnLote(e.n, e.e.x, e.e.y);
}

void CListaPuntosX::CierraLote() {
  if (!enLote_) return;
  enLote_ = false;
  std::vector<std::uint64_t>().swap(loteLugar_);
  if (lote_.empty()) return;
  // One node at a plan place: the places alone give the order, read from
  // the entries (not from the nodes' own room).
  auto antes = [](const CEnCadena& a, const CEnCadena& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
  OrdenaPorLugar(lote_);
  // From the back, as Mezcla merges; the chain before the first node of
  // the batch stays linked as it is.
  const auto primero = static_cast<std::size_t>(
      std::partition_point(enCadena_.begin(), enCadena_.end(), [&](const CEnCadena& e) { return antes(e, lote_.front().e); }) -
      enCadena_.begin());
  std::size_t j = enCadena_.size(), i = lote_.size(), k = j + i;
  // Grown once to the size merged, on huge pages where large: a batch of a
  // million nodes filled them by small page faults.
  if (enCadena_.capacity() < k) geored::reserva_en_paginas_grandes(enCadena_, k);
  if (nodos_.capacity() < k) geored::reserva_en_paginas_grandes(nodos_, k);
  enCadena_.resize(k);
  nodos_.resize(k);
  while (i > 0) {
    --k;
    if (j > 0 && antes(lote_[i - 1].e, enCadena_[j - 1])) {
      --j;
      enCadena_[k] = enCadena_[j];
      nodos_[k] = nodos_[j];
    } else {
      --i;
      enCadena_[k] = lote_[i].e;
      nodos_[k] = lote_[i].n;
    }
  }
  decltype(lote_)().swap(lote_);
  for (std::size_t e = primero; e < nodos_.size(); ++e) {
    nodos_[e]->Anterior = e == 0 ? nullptr : nodos_[e - 1];
    nodos_[e]->Siguiente = e + 1 == nodos_.size() ? nullptr : nodos_[e + 1];
  }
  if (primero > 0) nodos_[primero - 1]->Siguiente = nodos_[primero];
  PrimerNodo = nodos_.front();
  UltimoNodo = nodos_.back();
}

void CListaPuntosX::Elimina(CPuntoMdt* n) {
  CierraLote();
  if (n->Anterior) n->Anterior->Siguiente = n->Siguiente;
  if (n->Siguiente) n->Siguiente->Anterior = n->Anterior;
  if (PrimerNodo == n) PrimerNodo = n->Siguiente;
  if (UltimoNodo == n) UltimoNodo = n->Anterior;
  reserva_->Destruye(n);
  --TotalNodos;
  cadenaValida_ = false;
}

CPuntoMdt* CListaPuntosX::Busca(const CCoor3D<int>& p, bool zkey) const {
  if (enLote_ && zkey) const_cast<CListaPuntosX*>(this)->CierraLote();
  const bool deLote = enLote_;
  if (deLote)
    if (CPuntoMdt* e = EnLote(p)) return e;
  if (PrimerNodo == nullptr) return nullptr;
  if (!zkey) return EnPlano(p, deLote);
  CPuntoMdt* n = PrimeroDesde(p, zkey, deLote);
  if (n == nullptr || n->x != p.x || n->y != p.y || n->z != p.z) return nullptr;
  return n;
}

CPuntoMdt* CListaPuntosX::EnPlano(const CCoor3D<int>& p, bool deLote) const {
  CListaPuntosX& banda = const_cast<CListaPuntosX&>(*this);
  if (banda.enLote_ && !deLote) banda.CierraLote();
  if (!banda.cadenaValida_) banda.Actualiza();
  if (!banda.cadenaOrdenada_) {
    CPuntoMdt* n = PrimeroDesde(p, false, deLote);
    return n != nullptr && n->x == p.x && n->y == p.y ? n : nullptr;
  }
  // The first entry not before p's place, when at that place.
  auto en = [&](const std::vector<CEnCadena>& e) -> std::ptrdiff_t {
    std::size_t desde = 0, hasta = e.size();
    while (desde < hasta) {
      const std::size_t medio = desde + (hasta - desde) / 2;
      if (e[medio].x != p.x ? e[medio].x < p.x : e[medio].y < p.y)
        desde = medio + 1;
      else
        hasta = medio;
    }
    return desde < e.size() && e[desde].x == p.x && e[desde].y == p.y ? static_cast<std::ptrdiff_t>(desde) : -1;
  };
  const std::ptrdiff_t i = en(enCadena_);
  const std::ptrdiff_t j = nuevos_.empty() ? -1 : en(nuevosEn_);
  CPuntoMdt* n = i < 0 ? nullptr : nodos_[static_cast<std::size_t>(i)];
  CPuntoMdt* m = j < 0 ? nullptr : nuevos_[static_cast<std::size_t>(j)];
  return n == nullptr || (m != nullptr && NodoMenor(*m, *n)) ? m : n;
}

CPuntoMdt* CListaPuntosX::Posicion(const CCoor3D<int>& p, bool zkey) const {
  if (enLote_) const_cast<CListaPuntosX*>(this)->CierraLote();
  if (PrimerNodo == nullptr) return nullptr;
  CPuntoMdt* n = PrimeroDesde(p, zkey);
  return n != nullptr ? n : UltimoNodo;
}

CPuntoMdt* CListaPuntosX::PrimeroDesde(const CCoor3D<int>& p, bool zkey, bool deLote) const {
  // The arrays only mirror the chain: bringing them up to date changes no
  // node. The nodes waiting to be merged are searched apart.
  CListaPuntosX& banda = const_cast<CListaPuntosX&>(*this);
  if (banda.enLote_ && !deLote) banda.CierraLote();
  if (!banda.cadenaValida_) banda.Actualiza();
  auto primero = [&](const std::vector<CEnCadena>& e, const std::vector<CPuntoMdt*>& nodos) -> CPuntoMdt* {
    auto antes = [&](std::size_t i) {
      if (e[i].x != p.x) return e[i].x < p.x;
      if (e[i].y != p.y) return e[i].y < p.y;
      return zkey && nodos[i]->z < p.z;
    };
    std::size_t desde = 0, hasta = e.size();
    while (desde < hasta) {
      const std::size_t medio = desde + (hasta - desde) / 2;
      if (antes(medio))
        desde = medio + 1;
      else
        hasta = medio;
    }
    return desde < e.size() ? nodos[desde] : nullptr;
  };
  const std::vector<CEnCadena>& e = banda.enCadena_;
  const std::vector<CPuntoMdt*>& nodos = banda.nodos_;
  if (banda.cadenaOrdenada_) {
    CPuntoMdt* n = primero(e, nodos);
    CPuntoMdt* m = banda.nuevos_.empty() ? nullptr : primero(banda.nuevosEn_, banda.nuevos_);
    return n == nullptr || (m != nullptr && NodoMenor(*m, *n)) ? m : n;
  }
  auto antes = [&](std::size_t i) {
    if (e[i].x != p.x) return e[i].x < p.x;
    if (e[i].y != p.y) return e[i].y < p.y;
    return zkey && nodos[i]->z < p.z;
  };
  CPuntoMdt* mejor = nullptr;
  for (std::size_t i = 0; i < e.size(); ++i)
    if (!antes(i) && (mejor == nullptr || NodoMenor(*nodos[i], *mejor))) mejor = nodos[i];
  return mejor;
}

CPuntoMdt* CListaPuntosX::PuntoCercano(const CCoor3D<int>& p, int& dist, bool saltaMarcados,
                                       bool zkey) const {
  CPuntoMdt* inicio = Posicion(p, zkey);
  if (inicio == nullptr) return nullptr;
  CPuntoMdt* mejor = nullptr;
  CPuntoMdt* adelante = inicio->Siguiente;
  CPuntoMdt* atras = inicio;
  auto prueba = [&](CPuntoMdt* n) {
    if (n->Num() == p.Num() || (saltaMarcados && n->z == -999999)) return;
    const double dx = static_cast<double>(n->x) - p.x, dy = static_cast<double>(n->y) - p.y;
    const double d = std::trunc(std::sqrt(dx * dx + dy * dy));
    if (d < dist) {
      dist = static_cast<int>(d);
      mejor = n;
    }
  };
  while (adelante != nullptr || atras != nullptr) {
    if (adelante != nullptr) {
      if (static_cast<double>(adelante->x) - p.x > dist) {
        adelante = nullptr;
      } else {
        prueba(adelante);
        adelante = adelante->Siguiente;
      }
    }
    if (atras != nullptr) {
      if (static_cast<double>(p.x) - atras->x > dist) {
        atras = nullptr;
      } else {
        prueba(atras);
        atras = atras->Anterior;
      }
    }
  }
  return mejor;
}

void CListaPuntosX::SetConLista(bool on) {
  CierraLote();
  for (CPuntoMdt* n = PrimerNodo; n != nullptr; n = n->Siguiente) n->ConLista(on);
}

void CListaPuntosX::Clear() {
  CierraLote();
  if (cadenaValida_ && nodos_.size() + nuevos_.size() + apilados_.size() == static_cast<std::size_t>(TotalNodos)) {
    // The arrays hold the chain (the nodes waiting to be merged beside
    // them): each node is asked for some ahead, so that the reads overlap,
    // where along the links each read waits for the one before.
    for (const std::vector<CPuntoMdt*>* v : {&nodos_, &nuevos_}) {
      constexpr std::size_t kAdelanto = 8;
      for (std::size_t k = 0; k < v->size(); ++k) {
        if (k + kAdelanto < v->size()) __builtin_prefetch((*v)[k + kAdelanto]);
        reserva_->Destruye((*v)[k]);
      }
    }
  } else {
    for (CPuntoMdt* n = PrimerNodo; n != nullptr;) {
      CPuntoMdt* sig = n->Siguiente;
      reserva_->Destruye(n);
      n = sig;
    }
  }
  for (const CApilado& a : apilados_) reserva_->Destruye(a.n);
  // A band's own room goes with its nodes; a shared one, with its owner.
  if (reserva_ == &propia_) propia_.Libera();
  apilados_.clear();
  casillas_.clear();
  apilando_ = false;
  apiladosEnOrden_ = true;
  PrimerNodo = UltimoNodo = nullptr;
  TotalNodos = 0;
  enCadena_.clear();
  nodos_.clear();
  nuevosEn_.clear();
  nuevos_.clear();
  cadenaValida_ = false;
}

CListaPuntosX& CListaPuntosX::Reconstruye() {
  enCadena_.clear();
  nodos_.clear();
  enCadena_.reserve(static_cast<std::size_t>(TotalNodos));
  nodos_.reserve(static_cast<std::size_t>(TotalNodos));
  cadenaOrdenada_ = true;
  for (CPuntoMdt* n = PrimerNodo; n != nullptr; n = n->Siguiente) {
    if (n->Anterior != nullptr && NodoMenor(*n, *n->Anterior)) cadenaOrdenada_ = false;
    enCadena_.push_back({n->x, n->y, n->Num()});
    nodos_.push_back(n);
  }
  cadenaValida_ = true;
  return *this;
}

void CListaPuntosX::EntraEnCadena(CPuntoMdt* n) {
  if (!nuevos_.empty()) Mezcla();
  if (n->Anterior == nullptr && n->Siguiente == nullptr) {
    // The only node: whatever the arrays held is gone.
    enCadena_.clear();
    nodos_.clear();
    cadenaValida_ = cadenaOrdenada_ = true;
  }
  if (!cadenaValida_) return;
  // Where the chain has it: in front of its next node, or last, behind the
  // node the arrays have there.
  const int i = n->Siguiente == nullptr ? static_cast<int>(nodos_.size()) : IndiceDe(n->Siguiente);
  if (i < 0 || (i == 0 ? n->Anterior != nullptr : nodos_[static_cast<std::size_t>(i) - 1] != n->Anterior)) {
    cadenaValida_ = false;
    return;
  }
  enCadena_.insert(enCadena_.begin() + i, {n->x, n->y, n->Num()});
  nodos_.insert(nodos_.begin() + i, n);
  if ((n->Anterior != nullptr && NodoMenor(*n, *n->Anterior)) ||
      (n->Siguiente != nullptr && NodoMenor(*n->Siguiente, *n)))
    cadenaOrdenada_ = false;
}

void CListaPuntosX::EntraEnNuevos(CPuntoMdt* n) {
  // In node order, read from the entries (a node's own room only for a tie
  // of places, which then z decides).
  const CEnCadena e{n->x, n->y, n->Num()};
  std::size_t k = 0;
  for (std::size_t hasta = nuevosEn_.size(); k < hasta;) {
    const std::size_t medio = k + (hasta - k) / 2;
    const CEnCadena& u = nuevosEn_[medio];
    const bool antes = u.x != e.x ? u.x < e.x : u.y != e.y ? u.y < e.y : nuevos_[medio]->z < n->z;
    if (antes)
      k = medio + 1;
    else
      hasta = medio;
  }
  nuevosEn_.insert(nuevosEn_.begin() + static_cast<std::ptrdiff_t>(k), e);
  nuevos_.insert(nuevos_.begin() + static_cast<std::ptrdiff_t>(k), n);
  constexpr std::size_t kPocos = 32;
  const std::size_t m = nuevos_.size();
  if (m > kPocos && m * m > enCadena_.size()) Mezcla();
}

void CListaPuntosX::Mezcla() {
  // Arrays no longer valid are rebuilt from the chain, which holds the
  // waiting nodes too.
  if (cadenaValida_) {
    // From the back, each array's entries in node order (one place can
    // hold nodes at several heights: then z decides).
    auto menor = [&](std::size_t i, std::size_t j) {
      const CEnCadena &u = nuevosEn_[i], &v = enCadena_[j];
      if (u.x != v.x) return u.x < v.x;
      if (u.y != v.y) return u.y < v.y;
      return nuevos_[i]->z < nodos_[j]->z;
    };
    std::size_t j = enCadena_.size(), i = nuevos_.size(), k = j + i;
    enCadena_.resize(k);
    nodos_.resize(k);
    while (i > 0) {
      --k;
      if (j > 0 && menor(i - 1, j - 1)) {
        --j;
        enCadena_[k] = enCadena_[j];
        nodos_[k] = nodos_[j];
      } else {
        --i;
        enCadena_[k] = nuevosEn_[i];
        nodos_[k] = nuevos_[i];
      }
    }
  }
  nuevosEn_.clear();
  nuevos_.clear();
}

int CListaPuntosX::IndiceDe(const CPuntoMdt* n) {
  Actualiza();
  const int total = static_cast<int>(nodos_.size());
  if (ultimoIndice_ < total && nodos_[ultimoIndice_] == n) return ultimoIndice_;
  int i = 0;
  if (cadenaOrdenada_) {
    // Nodes at one plan position lie together in node order.
    const auto it = std::lower_bound(enCadena_.begin(), enCadena_.end(), *n, [](const CEnCadena& e, const CPuntoMdt& p) {
      return e.x != p.x ? e.x < p.x : e.y < p.y;
    });
    i = static_cast<int>(it - enCadena_.begin());
  }
  for (; i < total; ++i)
    if (nodos_[i] == n) return ultimoIndice_ = i;
  return -1;
}

}  // namespace Nodera
