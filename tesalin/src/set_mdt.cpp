/*
 * Keeps points, triangles and integer grids in lists cut into zones, each a vector of its own,
 * while callers address elements by one running index over the whole list. For points and
 * triangles a zone also stands for a band of x: an addition not sent to the end looks up its band,
 * and a full zone is split where its x values allow it. The position searches are binary within a
 * zone, so the set has to be sorted first. Point and triangle calls that change elements or hand
 * out writable pointers renew the set's stamp from one shared counter. Triangles marked as deleted
 * keep their place until they are compressed away, and the file writer skips them.
 */
#include "set_mdt.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <span>

#include <mdt/codec.h>

#include "a_la_par.h"
#include "mensajes.h"

namespace Nodera {

namespace {

// Compares by x, y, z when eje is 0 and by y, x, z for any other value. Points equal in all three
// give false both ways round, as the standard sorts and binary searches require.
bool MenorPunto(const CCoor3D<int>& a, const CCoor3D<int>& b, int eje) {
  if (eje == 0) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
  } else {
    if (a.y != b.y) return a.y < b.y;
    if (a.x != b.x) return a.x < b.x;
  }
  return a.z < b.z;
}

// Turns a running index into a zone and a position by taking off each zone's size in turn. With
// sizes 3, 0 and 4, index 5 becomes 2 after the first zone, stays 2 after the empty one, and ends
// as zone 2, position 2. Past the end it returns false and leaves both outputs unset, so callers
// must test the result before using them.
template <class Zona, class F>
bool LocalizaEn(const std::vector<Zona>& zonas, unsigned int i, unsigned int& zona,
                unsigned int& pos, F tamano) {
  for (unsigned int k = 0; k < zonas.size(); ++k) {
    const unsigned int n = tamano(zonas[k]);
    if (i < n) {
      zona = k;
      pos = i;
      return true;
    }
    i -= n;
  }
  return false;
}

}  // namespace

// The counter is shared by all sets and threads, so two calls do not get the same value. Relaxed
// order is enough: the number has to be unique but does not publish other data.
std::uint64_t SelloNuevo() {
  static std::atomic<std::uint64_t> siguiente{1};
  return siguiente.fetch_add(1, std::memory_order_relaxed);
}

// ---- integer grids -----------------------------------------------------------

void CIndices::Inicializa(int filas, int columnas, int valor) {
  Filas = filas;
  Columnas = columnas;
  Valor = valor;
  // The product is taken in 64 bits because two large int sizes can overflow 32. A product of zero
  // or less gives an empty grid, though Filas and Columnas keep the values passed.
  const long long n = static_cast<long long>(filas) * columnas;
  Datos.assign(n > 0 ? static_cast<std::size_t>(n) : 0, valor);
}

// Room for kZona grids is taken at once and the appending calls stop at that size, so a zone's
// grids do not move in memory while it fills.
void CSetIndices::ZonaNueva() {
  zonas_.emplace_back();
  zonas_.back().reserve(kZona);
}

void CSetIndices::push_back(const CIndices& i) {
  if (zonas_.empty() || zonas_.back().size() >= kZona) ZonaNueva();
  zonas_.back().push_back(i);
}

unsigned int CSetIndices::size() const {
  unsigned int n = 0;
  for (const auto& z : zonas_) n += static_cast<unsigned int>(z.size());
  return n;
}

CIndices* CSetIndices::at(unsigned int i) {
  unsigned int z, p;
  if (!LocalizaEn(zonas_, i, z, p, [](const std::vector<CIndices>& v) { return static_cast<unsigned int>(v.size()); }))
    return nullptr;
  return &zonas_[z][p];
}

void CSetIndices::Modifica(const CIndices& v, unsigned int i) {
  if (CIndices* e = at(i)) *e = v;
}

// Later grids move down one index. A zone left empty stays in the list, which the index search
// passes over.
void CSetIndices::erase(unsigned int i) {
  unsigned int z, p;
  if (LocalizaEn(zonas_, i, z, p, [](const std::vector<CIndices>& v) { return static_cast<unsigned int>(v.size()); }))
    zonas_[z].erase(zonas_[z].begin() + p);
}

// Grows with default-built grids; a smaller n leaves the list as it is.
void CSetIndices::resize(unsigned int n) {
  unsigned int actual = size();
  if (n <= actual) return;
  if (zonas_.empty()) ZonaNueva();
  while (actual < n) {
    if (zonas_.back().size() >= kZona) ZonaNueva();
    auto& z = zonas_.back();
    // The lesser of the room left and the number missing: with room for 10 and 25 missing, 10 go
    // here and the loop opens another zone for the other 15.
    const unsigned int cabe = std::min<unsigned int>(kZona - static_cast<unsigned int>(z.size()), n - actual);
    z.resize(z.size() + cabe);
    actual += cabe;
  }
}

void CSetIndices::reserve(unsigned int n) {
  if (zonas_.empty()) ZonaNueva();
  // Clamped so that a zone holding more than kZona counts as having no room, where a plain
  // unsigned difference would wrap to a huge number.
  const unsigned int libre = kZona - std::min<unsigned int>(kZona, static_cast<unsigned int>(zonas_.back().size()));
  if (n > libre)
    for (unsigned int k = 0; k < (n - libre) / kZona + 1; ++k) ZonaNueva();
}

// ---- vertices -----------------------------------------------------------------

bool CSetPuntosMdt::Localiza(unsigned int i, unsigned int& zona, unsigned int& pos) const {
  return LocalizaEn(zonas_, i, zona, pos,
                    [](const CZona& z) { return static_cast<unsigned int>(z.puntos.size()); });
}

// A band runs from inferior up to but not including superior: a point at x = 20 in the band 10 to
// 20 moves superior to 21. At INT_MAX the bound stays there, since adding one would overflow.
// Bands are widened here and not narrowed when points leave.
void CSetPuntosMdt::Ensancha(CZona& z, int x) {
  z.inferior = std::min(z.inferior, x);
  if (x >= z.superior) z.superior = x == INT_MAX ? INT_MAX : x + 1;
}

unsigned int CSetPuntosMdt::size() const {
  unsigned int n = 0;
  for (const CZona& z : zonas_) n += static_cast<unsigned int>(z.puntos.size());
  return n;
}

// Renews the stamp even if the caller goes on to read only, since the pointer allows writing. An x
// changed through it does not widen the zone's band; Modifica does that.
CCoor3D<int>* CSetPuntosMdt::at(unsigned int i) {
  sello_ = SelloNuevo();
  unsigned int z, p;
  return Localiza(i, z, p) ? &zonas_[z].puntos[p] : nullptr;
}

const CCoor3D<int>* CSetPuntosMdt::at(unsigned int i) const {
  unsigned int z, p;
  return Localiza(i, z, p) ? &zonas_[z].puntos[p] : nullptr;
}

// The zone gets room for at least kZona points whatever number is expected, so filling it up to
// that size does not move its points.
void CSetPuntosMdt::ZonaNueva(unsigned int esperados) {
  zonas_.emplace_back();
  zonas_.back().puntos = geored::reservado_para<CCoor3D<int>>(esperados);
  zonas_.back().puntos.reserve(kZona);
  geored::antes_de_llenar(zonas_.back().puntos, esperados);
}

void CSetPuntosMdt::push_back(const CCoor3D<int>& p, bool alFinal) {
  sello_ = SelloNuevo();
  if (zonas_.empty()) ZonaNueva(0);
  if (alFinal) {
    // A set that filled a zone one vertex at a time fills the next too.
    if (zonas_.back().puntos.size() >= kZona) ZonaNueva(kZona);
    zonas_.back().puntos.push_back(p);
    Ensancha(zonas_.back(), p.x);
  } else {
    // Stops at the first zone whose superior lies above x, or at the last zone. With bands 0-10,
    // 10-20 and 20-30, x = 10 passes the first, whose bound is exclusive, and stops at the second;
    // x = 50 stops at the third.
    unsigned int k = 0;
    while (k + 1 < zonas_.size() && zonas_[k].superior <= p.x) ++k;
    // Past full zones to the zones opened after them for the same x.
    while (zonas_[k].puntos.size() >= kZona && k + 1 < zonas_.size() && zonas_[k + 1].inferior <= p.x) ++k;
    if (zonas_[k].puntos.size() >= kZona) {
      // Split at the middle of the band: the upper half goes to a new zone.
      CZona& z = zonas_[k];
      // Worked out in 64 bits because the width of a band can exceed an int: from -2000000000 to
      // 2000000000 it is 4000000000, and half of it added to the lower bound gives 0.
      const int medio = static_cast<int>(z.inferior + (static_cast<long long>(z.superior) - z.inferior) / 2);
      // Uses the same strict test as the distribution further down, so when the split goes ahead
      // both halves get at least one point.
      const auto bajos = std::count_if(z.puntos.begin(), z.puntos.end(),
                                       [&](const CCoor3D<int>& v) { return v.x < medio; });
      CZona alta;
      alta.puntos.reserve(kZona);
      geored::antes_de_llenar(alta.puntos, kZona);
      if (bajos == 0 || bajos == static_cast<long>(z.puntos.size())) {
        // All on one side of the middle (all on one x): the band cannot
        // split, so the vertex opens a zone of its own, before this one when
        // it lies below the band, else after it.
        if (p.x >= z.inferior) ++k;
        // The new zone has not been given a band yet; the widening after the append sets it from
        // the point's own x.
        zonas_.insert(zonas_.begin() + k, std::move(alta));
      } else {
        decltype(z.puntos) baja;
        baja.reserve(kZona);
        geored::antes_de_llenar(baja, kZona);
        for (const CCoor3D<int>& v : z.puntos) (v.x < medio ? baja : alta.puntos).push_back(v);
        alta.inferior = medio;
        alta.superior = z.superior;
        // The old zone is finished before the insertion, which can move the zones in memory and
        // leave z dangling.
        z.puntos.swap(baja);
        z.superior = medio;
        zonas_.insert(zonas_.begin() + k + 1, std::move(alta));
        if (p.x >= medio) ++k;
      }
    }
    zonas_[k].puntos.push_back(p);
    Ensancha(zonas_[k], p.x);
  }
  // Counts the points added since the last sort or clear; ColocaIndiceAlto leaves that many out at
  // the end of the last zone.
  ++Nuevos;
  Modificado = true;
}

// The point keeps its index and its zone even when the new x lies outside the band, so the widened
// band may overlap its neighbours. An index past the end changes no point.
void CSetPuntosMdt::Modifica(const CCoor3D<int>& p, unsigned int i) {
  sello_ = SelloNuevo();
  unsigned int z, k;
  if (!Localiza(i, z, k)) return;
  zonas_[z].puntos[k] = p;
  Ensancha(zonas_[z], p.x);
}

// The pointers come in index order and are good until points are moved: sort, erase and insert
// shift points within a zone, and clear frees them.
std::vector<CCoor3D<int>*> CSetPuntosMdt::Punteros() {
  sello_ = SelloNuevo();
  std::vector<CCoor3D<int>*> v;
  v.reserve(size());
  for (CZona& z : zonas_)
    for (CCoor3D<int>& p : z.puntos) v.push_back(&p);
  return v;
}

// Index i must already exist, so an index equal to size() inserts nothing. The zone is chosen by
// index and not by x, and it is not split here, so it can grow past kZona.
void CSetPuntosMdt::insert(const CCoor3D<int>& p, unsigned int i) {
  sello_ = SelloNuevo();
  unsigned int z, k;
  if (!Localiza(i, z, k)) return;
  zonas_[z].puntos.insert(zonas_[z].puntos.begin() + k, p);
  Ensancha(zonas_[z], p.x);
}

void CSetPuntosMdt::erase(unsigned int i) {
  sello_ = SelloNuevo();
  unsigned int z, k;
  if (Localiza(i, z, k)) zonas_[z].puntos.erase(zonas_[z].puntos.begin() + k);
}

void CSetPuntosMdt::clear() {
  sello_ = SelloNuevo();
  zonas_.clear();
  Nuevos = 0;
  Modificado = true;
}

// Each zone is sorted by itself and no point changes zone. The whole set therefore comes out in
// order only for eje 0, ascending, with bands that are in order and do not overlap.
void CSetPuntosMdt::sort(int eje, bool ascendente) {
  sello_ = SelloNuevo();
  std::erase_if(zonas_, [](const CZona& z) { return z.puntos.empty(); });
  for (CZona& z : zonas_)
    std::stable_sort(z.puntos.begin(), z.puntos.end(), [&](const CCoor3D<int>& a, const CCoor3D<int>& b) {
      // Descending order swaps the arguments instead of negating the result; negation would make
      // equal points come before each other and break the ordering the sort needs.
      return ascendente ? MenorPunto(a, b, eje) : MenorPunto(b, a, eje);
    });
  Nuevos = 0;
  Modificado = true;
}

// Adds default-built points without touching the bands, which Modifica widens as real coordinates
// are put in. A smaller n removes nothing.
void CSetPuntosMdt::resize(unsigned int n) {
  sello_ = SelloNuevo();
  unsigned int actual = size();
  if (n <= actual) return;
  if (zonas_.empty()) ZonaNueva(std::min(n - actual, kZona));
  while (actual < n) {
    if (zonas_.back().puntos.size() >= kZona) ZonaNueva(std::min(n - actual, kZona));
    CZona& z = zonas_.back();
    const unsigned int cabe = std::min<unsigned int>(kZona - static_cast<unsigned int>(z.puntos.size()), n - actual);
    geored::antes_de_llenar(z.puntos, z.puntos.size() + cabe);
    z.puntos.resize(z.puntos.size() + cabe);
    actual += cabe;
  }
}

// Opens zones ahead of a bulk load. The x range is shared out only if the set has no points and
// xMin is below xMax; otherwise room is made and the bands stay as they were.
void CSetPuntosMdt::reserve(unsigned int n, int xMin, int xMax) {
  const bool vacio = size() == 0;
  const bool reparte = vacio && xMin < xMax;  // the zones share the x range
  const unsigned int libre =
      zonas_.empty() ? kZona : kZona - static_cast<unsigned int>(zonas_.back().puntos.size());
  const unsigned int mas = n > libre ? n / kZona + 1 : 0;
  // The number of zones there will be at the end. If a zone held 1000, an empty set asked for 2500
  // would have mas = 3 and 4 zones in all, each expected to hold 2500 / 4 + 1 = 626 when the range
  // is shared.
  const unsigned int zonas = std::max<unsigned int>(1, static_cast<unsigned int>(zonas_.size())) + mas;
  // A new zone is to hold its share of the range, or else what is left.
  const auto esperados = [&](unsigned int resto) { return reparte ? n / zonas + 1 : std::min(resto, kZona); };
  if (zonas_.empty()) ZonaNueva(esperados(n));
  zonas_.back().puntos.reserve(kZona);
  // k reaches n / kZona at most, so the unsigned difference does not fall below zero.
  for (unsigned int k = 0; k < mas; ++k) ZonaNueva(esperados(n - k * kZona));
  if (reparte) {
    // Both ends of the range count, hence the added one. The division drops the remainder, which
    // the last zone takes: x from 0 to 10 over 4 zones gives a width of 2 and bands starting at 0,
    // 2, 4 and 6, the last reaching up to 11.
    const long long ancho = (static_cast<long long>(xMax) - xMin + 1) / static_cast<long long>(zonas_.size());
    for (unsigned int k = 0; k < zonas_.size(); ++k) {
      // The zones share the x range, each to hold about as many vertices.
      geored::antes_de_llenar(zonas_[k].puntos, n / zonas_.size() + 1);
      zonas_[k].inferior = static_cast<int>(xMin + ancho * k);
      zonas_[k].superior = k + 1 == zonas_.size() ? (xMax == INT_MAX ? INT_MAX : xMax + 1)
                                                  : static_cast<int>(xMin + ancho * (k + 1));
    }
  }
}

// Returns the index of the first point not below p in x, y, z order, going on to the next zone
// when all those searched are lower. The zones must be sorted ascending with eje 0. If no such
// point is found the result is size(), unsorted tail included; either way it is kept in Ultimo.
unsigned int CSetPuntosMdt::ColocaIndiceAlto(const CCoor3D<int>& p) {
  unsigned int base = 0;
  for (unsigned int k = 0; k < zonas_.size(); ++k) {
    const auto& v = zonas_[k].puntos;
    std::size_t fin = v.size();
    // Points appended since the last sort would break the binary search, so the tail of the last
    // zone is left out: 10 points with 3 new ones leave 7 to search. The clamp covers a count
    // larger than the zone.
    if (k + 1 == zonas_.size()) fin -= std::min<std::size_t>(fin, static_cast<std::size_t>(Nuevos));
    auto it = std::lower_bound(v.begin(), v.begin() + static_cast<long>(fin), p,
                               [](const CCoor3D<int>& a, const CCoor3D<int>& b) { return MenorPunto(a, b, 0); });
    if (it != v.begin() + static_cast<long>(fin)) {
      Ultimo = static_cast<int>(base + (it - v.begin()));
      return static_cast<unsigned int>(Ultimo);
    }
    base += static_cast<unsigned int>(v.size());
  }
  Ultimo = static_cast<int>(base);
  return base;
}

// Drops the points whose number is negative, so the indices of those behind them change. Bands and
// emptied zones stay.
int CSetPuntosMdt::Comprimir(bool) {
  sello_ = SelloNuevo();
  for (CZona& z : zonas_) std::erase_if(z.puntos, [](const CCoor3D<int>& p) { return p.Num() < 0; });
  return 1;
}

int CSetPuntosMdt::GetXMin() const { return zonas_.empty() ? 0 : zonas_.front().inferior; }

// The exclusive upper bound of the last zone that holds points, not the largest x stored: a zone
// widened by a point at 20 answers at least 21. Erasing points does not lower it.
int CSetPuntosMdt::GetXMax() const {
  for (auto it = zonas_.rbegin(); it != zonas_.rend(); ++it)
    if (!it->puntos.empty()) return it->superior;
  return 0;
}

void CSetPuntosMdt::swap(CSetPuntosMdt& otro) {
  zonas_.swap(otro.zonas_);
  std::swap(sello_, otro.sello_);
  std::swap(Ultimo, otro.Ultimo);
  std::swap(Modificado, otro.Modificado);
}

// ---- triangles -----------------------------------------------------------------

int CSetTriangulos::MinimoX(const CTriangulo& t) { return t.EsValido() ? t.GetMinX() : 0; }

bool CSetTriangulos::Localiza(unsigned int i, unsigned int& zona, unsigned int& pos) const {
  return LocalizaEn(zonas_, i, zona, pos,
                    [](const CZona& z) { return static_cast<unsigned int>(z.triangulos.size()); });
}

unsigned int CSetTriangulos::size() const {
  unsigned int n = 0;
  for (const CZona& z : zonas_) n += static_cast<unsigned int>(z.triangulos.size());
  return n;
}

// A minimum x changed through this pointer does not reach the zone's bound; Modifica lowers it
// when needed.
CTriangulo* CSetTriangulos::at(unsigned int i) {
  sello_ = SelloNuevo();
  unsigned int z, p;
  return Localiza(i, z, p) ? &zonas_[z].triangulos[p] : nullptr;
}

const CTriangulo* CSetTriangulos::at(unsigned int i) const {
  unsigned int z, p;
  return Localiza(i, z, p) ? &zonas_[z].triangulos[p] : nullptr;
}

void CSetTriangulos::ZonaNueva(unsigned int esperados) {
  zonas_.emplace_back();
  zonas_.back().triangulos = geored::reservado_para<CTriangulo>(esperados);
  zonas_.back().triangulos.reserve(kZona);
  geored::antes_de_llenar(zonas_.back().triangulos, esperados);
}

// Splits zone k at the middle of its band and returns true, with the upper half then at k + 1. An
// empty zone, or one whose triangles share a single minimum x, is left whole and gives false.
bool CSetTriangulos::Divide(unsigned int k) {
  CZona& z = zonas_[k];
  const auto [menor, mayor] = std::minmax_element(
      z.triangulos.begin(), z.triangulos.end(),
      [](const CTriangulo& a, const CTriangulo& b) { return MinimoX(a) < MinimoX(b); });
  if (menor == z.triangulos.end()) return false;
  if (MinimoX(*menor) == MinimoX(*mayor)) {
    // Remembered so that further triangles with this x are added to the full zone without scanning
    // it again for a split that cannot be made.
    z.unaX = MinimoX(*menor);
    return false;
  }
  int tope;
  // The band ends where the next zone starts; the last zone has no such bound, so its largest
  // minimum x is used.
  if (k + 1 < zonas_.size()) {
    tope = zonas_[k + 1].minimo;
  } else {
    tope = INT_MIN;
    for (const CTriangulo& t : z.triangulos) tope = std::max(tope, MinimoX(t));
  }
  const int medio = static_cast<int>(z.minimo + (static_cast<long long>(tope) - z.minimo) / 2);
  // A zone found full is split: both halves are filled.
  CZona alta;
  alta.triangulos.reserve(kZona);
  geored::antes_de_llenar(alta.triangulos, kZona);
  decltype(z.triangulos) baja;
  baja.reserve(kZona);
  geored::antes_de_llenar(baja, kZona);
  for (const CTriangulo& t : z.triangulos) (MinimoX(t) < medio ? baja : alta.triangulos).push_back(t);
  // The lower half goes back before the insertion, after which z may dangle. The remembered single
  // x no longer describes the zone and is dropped.
  z.triangulos.swap(baja);
  z.unaX.reset();
  alta.minimo = medio;
  zonas_.insert(zonas_.begin() + k + 1, std::move(alta));
  return true;
}

// Finds the zone whose bound is at or below mx while the next one's is above it. With bounds 0, 10
// and 20, mx = 10 gives zone 1. Both mx = 25 and mx = -3 give -1, which callers must settle for
// themselves. Pass ordenadas as true only if the bounds do not descend, as the binary search
// relies on it; the linear search takes them in any order.
int CSetTriangulos::ZonaDe(int mx, bool ordenadas) const {
  if (ordenadas) {
    // The zone before the first that starts above mx, unless that is the
    // first zone or none does.
    const auto sobre = std::upper_bound(zonas_.begin(), zonas_.end(), mx,
                                        [](int x, const CZona& z) { return x < z.minimo; });
    return sobre == zonas_.begin() || sobre == zonas_.end() ? -1 : static_cast<int>(sobre - zonas_.begin()) - 1;
  }
  for (unsigned int i = 0; i + 1 < zonas_.size(); ++i)
    if (zonas_[i].minimo <= mx && zonas_[i + 1].minimo > mx) return static_cast<int>(i);
  return -1;
}

// Scans the zones once per push_back call; Coloca then keeps the answer current, so a bulk load
// does not scan them again for each triangle.
CSetTriangulos::CColocacion CSetTriangulos::Colocacion() const {
  return {std::all_of(zonas_.begin(), zonas_.end(), [](const CZona& z) { return z.triangulos.empty(); }),
          std::is_sorted(zonas_.begin(), zonas_.end(), [](const CZona& a, const CZona& b) { return a.minimo < b.minimo; })};
}

// Tracks the range of the triangles' minimum x, not of all their corners. The first triangle sets
// both ends, because clear leaves the former values in place.
void CSetTriangulos::Anota(int mx, bool vacio) {
  if (vacio) {
    XMaxima = XMinima = mx;
  } else {
    XMaxima = std::max(XMaxima, mx);
    XMinima = std::min(XMinima, mx);
  }
}

void CSetTriangulos::push_back(const CTriangulo& t, bool alFinal, bool sinDuplicados) {
  sello_ = SelloNuevo();
  CColocacion c = Colocacion();
  Coloca(t, alFinal, sinDuplicados, c);
}

void CSetTriangulos::push_back(const std::vector<CTriangulo>& triangulos, bool ordenados) {
  sello_ = SelloNuevo();
  CColocacion c = Colocacion();
  if (zonas_.empty()) ZonaNueva(0);
  // A run of triangles whose minimum x lies in one zone's band goes there
  // at once while the zone has room for it, as one at a time would put
  // them; the rest go one at a time.
  const std::size_t n = triangulos.size();
  for (std::size_t i = 0; i < n;) {
    const int mx = MinimoX(triangulos[i]);
    const int zona = c.ordenadas ? ZonaDe(mx, true) : -1;
    const auto k = static_cast<unsigned int>(zona >= 0 ? zona : static_cast<int>(zonas_.size()) - 1);
    // Looked up afresh on each turn, since Coloca may have opened or split zones and moved them. A
    // set whose bounds are out of order goes one triangle at a time through the branch below.
    CZona& z = zonas_[k];
    if (zona < 0 && !(c.ordenadas && mx >= z.minimo)) {
      Coloca(triangulos[i++], false, false, c);
      continue;
    }
    const bool ultima = k + 1 == zonas_.size();
    const int tope = ultima ? INT_MAX : zonas_[k + 1].minimo;
    int menor = mx, mayor = mx;
    std::size_t j = i + 1;
    // The run is cut to the zone's free room: at i = 40 with room for 25 it ends by 65. For a full
    // zone hasta equals i, so neither search extends the run and the size test further down hands
    // the triangle to Coloca, which can split.
    const std::size_t hasta = std::min(n, i + (kZona - std::min<std::size_t>(kZona, z.triangulos.size())));
    // The caller vouches with ordenados that minimum x does not descend through the list; the
    // binary search for the end of the run depends on it.
    if (ordenados && j < hasta && mx >= z.minimo) {
      // Those after the first are not below it: the run ends at the first
      // at the next zone's bound or above.
      j = static_cast<std::size_t>(
          std::partition_point(triangulos.begin() + static_cast<std::ptrdiff_t>(j),
                               triangulos.begin() + static_cast<std::ptrdiff_t>(hasta),
                               [&](const CTriangulo& t) { return MinimoX(t) < tope; }) -
          triangulos.begin());
      mayor = MinimoX(triangulos[j - 1]);
    } else {
      for (; j < hasta; ++j) {
        const int m = MinimoX(triangulos[j]);
        if (m < z.minimo || m >= tope) break;
        menor = std::min(menor, m);
        mayor = std::max(mayor, m);
      }
    }
    if (z.triangulos.size() + (j - i) > kZona) {
      Coloca(triangulos[i++], false, false, c);
      continue;
    }
    // The least goes first because on an empty set that call resets both ends; the second call
    // then widens them to the largest. The zone's bound needs no change, as no triangle of the run
    // lies below it.
    Anota(menor, c.vacio);
    Anota(mayor, false);
    c.vacio = false;
    z.triangulos.insert(z.triangulos.end(), triangulos.begin() + static_cast<std::ptrdiff_t>(i),
                        triangulos.begin() + static_cast<std::ptrdiff_t>(j));
    i = j;
  }
}

// Places one triangle and keeps c in step. With alFinal it goes to the last zone whatever its x;
// otherwise to the zone of its band, or to the last zone when ZonaDe finds none.
void CSetTriangulos::Coloca(const CTriangulo& t, bool alFinal, bool sinDuplicados, CColocacion& c) {
  const int mx = MinimoX(t);
  Anota(mx, c.vacio);
  c.vacio = false;
  if (zonas_.empty()) ZonaNueva(0);
  unsigned int k;
  if (alFinal) {
    // A set that filled a zone one triangle at a time fills the next too.
    if (zonas_.back().triangulos.size() >= kZona) ZonaNueva(kZona);
    k = static_cast<unsigned int>(zonas_.size() - 1);
  } else {
    const int zona = ZonaDe(mx, c.ordenadas);
    k = zona >= 0 ? static_cast<unsigned int>(zona) : static_cast<unsigned int>(zonas_.size() - 1);
    // Looks for a repeat in the chosen zone alone, comparing the three corners position by
    // position, so the same corners in another order count as a different triangle.
    if (sinDuplicados) {
      for (const CTriangulo& o : zonas_[k].triangulos)
        if (o.P1() == t.P1() && o.P2() == t.P2() && o.P3() == t.P3()) return;
    }
    // A zone of one least x stays over its size.
    if (zonas_[k].triangulos.size() >= kZona && zonas_[k].unaX != mx && Divide(k) && mx >= zonas_[k + 1].minimo)
      ++k;
  }
  zonas_[k].triangulos.push_back(t);
  if (mx < zonas_[k].minimo) {
    zonas_[k].minimo = mx;
    // Splitting a zone keeps the bounds in order; only a bound lowered
    // below the zone before breaks it.
    if (k > 0 && mx < zonas_[k - 1].minimo) c.ordenadas = false;
  }
}

// The bound is lowered but not raised, so it may lie below the zone's triangles until
// CalculaMaximas tightens it. The triangle stays in its zone whatever its new x.
void CSetTriangulos::Modifica(const CTriangulo& t, unsigned int i) {
  sello_ = SelloNuevo();
  unsigned int z, k;
  if (!Localiza(i, z, k)) return;
  zonas_[z].triangulos[k] = t;
  zonas_[z].minimo = std::min(zonas_[z].minimo, MinimoX(t));
}

void CSetTriangulos::insert(const CTriangulo& t, unsigned int i, bool) {
  sello_ = SelloNuevo();
  unsigned int z, k;
  if (!Localiza(i, z, k)) return;
  const int mx = MinimoX(t);
  Anota(mx, false);  // triangle i exists: the set is not empty
  // At the head of a later zone, below its band: to the zone of its band.
  if (k == 0 && z > 0 && mx < zonas_[z].minimo) {
    // Searched linearly because the order of the bounds has not been checked here. A triangle sent
    // to another zone goes to its end, so its index is then not i.
    const int otra = ZonaDe(mx, false);
    if (otra >= 0 && static_cast<unsigned int>(otra) != z) {
      z = static_cast<unsigned int>(otra);
      k = static_cast<unsigned int>(zonas_[z].triangulos.size());
    }
  }
  CZona& zona = zonas_[z];
  zona.triangulos.insert(zona.triangulos.begin() + k, t);
  zona.minimo = std::min(zona.minimo, mx);
  // Done last, because a split can move the zones and leave the reference zona dangling.
  if (zona.triangulos.size() >= kZona && zona.unaX != mx) Divide(z);
}

// Grows only, filling zones up to kZonaReserva here instead of kZona; a smaller n removes no
// triangles but resets an Ultimo above it.
int CSetTriangulos::resize(unsigned int n) {
  sello_ = SelloNuevo();
  // Empty triangles; each zone's bound is left for Modifica to set.
  unsigned int actual = size();
  if (n > actual && zonas_.empty()) ZonaNueva(std::min(n - actual, kZonaReserva));
  while (actual < n) {
    if (zonas_.back().triangulos.size() >= kZonaReserva) ZonaNueva(std::min(n - actual, kZonaReserva));
    CZona& z = zonas_.back();
    const unsigned int cabe =
        std::min<unsigned int>(kZonaReserva - static_cast<unsigned int>(z.triangulos.size()), n - actual);
    geored::antes_de_llenar(z.triangulos, z.triangulos.size() + cabe);
    z.triangulos.resize(z.triangulos.size() + cabe);
    actual += cabe;
  }
  if (Ultimo > 0 && static_cast<unsigned int>(Ultimo) > n) Ultimo = 0;
  return 1;
}

void CSetTriangulos::erase(unsigned int i) {
  sello_ = SelloNuevo();
  unsigned int z, k;
  if (Localiza(i, z, k)) zonas_[z].triangulos.erase(zonas_[z].triangulos.begin() + k);
}

void CSetTriangulos::clear() {
  sello_ = SelloNuevo();
  zonas_.clear();
  Ultimo = 0;
}

void CSetTriangulos::reserve(unsigned int n, int xMin, int xMax, bool poblada) {
  if (xMin >= xMax) return;
  // The zones share the x range evenly.
  const unsigned int zonas = ZonasPara(n);
  std::vector<int> minimos(zonas);
  // A fractional width spreads the rounding over the zones: 0 to 10 in 4 zones is 2.5 each, giving
  // starts at 0, 2, 5 and 7.
  const double ancho = (static_cast<double>(xMax) - xMin) / zonas;
  for (unsigned int k = 0; k < zonas; ++k) minimos[k] = static_cast<int>(xMin + ancho * k);
  reserve(n, minimos, poblada);
}

// On an empty set the zones are replaced by one for each start in minimos, which should ascend for
// the binary zone search to be usable. On a set with triangles the new zones are added behind and
// the starts themselves are not applied. An n below the present size does nothing.
void CSetTriangulos::reserve(unsigned int n, std::span<const int> minimos, bool poblada) {
  if (minimos.empty() || n < size()) return;
  const bool vacio = size() == 0;
  const auto zonas = static_cast<unsigned int>(minimos.size());
  if (vacio) zonas_.clear();
  for (unsigned int k = 0; k < zonas; ++k) {
    ZonaNueva(n / zonas + 1);
    if (poblada) geored::puebla(zonas_.back().triangulos, n / zonas + 1);
  }
  if (vacio) {
    for (unsigned int k = 0; k < zonas; ++k) zonas_[k].minimo = minimos[k];
    XMinima = zonas_.front().minimo;
  }
}

// Returns the running index of the first triangle in the zone of t's band that is not below t, or
// that zone's end. With 100 triangles in the zones before and offset 7 in this one, that is 107.
// The zone must be sorted in the order of operator<. A set without zones gives -1, and a t below
// XMinima gives 0.
int CSetTriangulos::ColocaIndiceAlto(const CTriangulo& t) {
  if (zonas_.empty()) return -1;
  const int mx = MinimoX(t);
  if (mx < XMinima) {
    Ultimo = 0;
    return 0;
  }
  const int zona = ZonaDe(mx, false);
  const unsigned int k = zona >= 0 ? static_cast<unsigned int>(zona) : static_cast<unsigned int>(zonas_.size() - 1);
  unsigned int base = 0;
  for (unsigned int i = 0; i < k; ++i) base += static_cast<unsigned int>(zonas_[i].triangulos.size());
  const auto& v = zonas_[k].triangulos;
  const auto it = std::lower_bound(v.begin(), v.end(), t);
  Ultimo = static_cast<int>(base + (it - v.begin()));
  return Ultimo;
}

void CSetTriangulos::RehaceBandas() {
  // Bands in order: no zone's bound below a minimum x of an earlier zone.
  int mayor = INT_MIN, menor = INT_MAX;
  bool desordenadas = false;
  for (const CZona& z : zonas_) {
    // Tested before this zone's own triangles are added to mayor, so a zone is compared with
    // earlier ones alone. An empty zone adds nothing to mayor.
    if (z.minimo < mayor) desordenadas = true;
    menor = std::min(menor, z.minimo);
    for (const CTriangulo& t : z.triangulos) mayor = std::max(mayor, MinimoX(t));
  }
  // A set without zones leaves here too, so the division below has at least one zone to divide by.
  if (!desordenadas) return;
  const long long ancho = (static_cast<long long>(mayor) - menor) / static_cast<long long>(zonas_.size());
  for (std::size_t k = 0; k < zonas_.size(); ++k) zonas_[k].minimo = static_cast<int>(menor + ancho * static_cast<long long>(k));
  // Out of its zone's new band, a triangle is taken out and appended again.
  std::vector<CTriangulo> fuera;
  for (std::size_t k = 0; k < zonas_.size(); ++k) {
    const long long desde = zonas_[k].minimo;
    // The last band is open above; a 64-bit limit lets even a minimum x of INT_MAX stay in it.
    const long long hasta = k + 1 < zonas_.size() ? zonas_[k + 1].minimo : LLONG_MAX;
    std::erase_if(zonas_[k].triangulos, [&](const CTriangulo& t) {
      const int mx = MinimoX(t);
      if (mx >= desde && mx < hasta) return false;
      fuera.push_back(t);
      return true;
    });
  }
  // Put back after the sweep is over, since push_back may split zones and shift the positions the
  // loop above walks through.
  for (const CTriangulo& t : fuera) push_back(t, false, false);
}

// The bands are put in order first, so that sorting zone by zone by x can give an ordered whole.
// On false, zones before the failing one are sorted and those after it are not.
bool CSetTriangulos::sort(int eje, bool ascendente, bool, CMensajes* mensajes) {
  sello_ = SelloNuevo();
  RehaceBandas();
  for (CZona& z : zonas_) {
    try {
      std::stable_sort(z.triangulos.begin(), z.triangulos.end(),
                       [&](const CTriangulo& a, const CTriangulo& b) { return a.Ordena(b, eje, ascendente); });
    } catch (const std::bad_alloc& e) {
      Mensaje(mensajes, std::string(e.what()) + ". Error al ordenar");
      return false;
    }
  }
  return true;
}

int CSetTriangulos::Comprimir(bool) {
  sello_ = SelloNuevo();
  for (CZona& z : zonas_)
    std::erase_if(z.triangulos, [](const CTriangulo& t) { return t.Borrado() || !t.EsValido(); });
  // The triangles just dropped may have set the bounds, so they are worked out again from those
  // that remain.
  CalculaMaximas();
  return 1;
}

// Equal triangles are found as neighbours within one zone: without ordena they must already be
// adjacent, and equals lying in different zones are not compared.
void CSetTriangulos::BorraDuplicados(bool ordena, bool comprime) {
  sello_ = SelloNuevo();
  for (CZona& z : zonas_) {
    if (ordena)
      std::stable_sort(z.triangulos.begin(), z.triangulos.end(),
                       [](const CTriangulo& a, const CTriangulo& b) { return a.Ordena(b, 0, true); });
    for (std::size_t i = 1; i < z.triangulos.size(); ++i)
      if (z.triangulos[i] == z.triangulos[i - 1]) {
        // Both triangles of an equal pair are marked, not just the repeat: of A, A, B only B stays
        // unmarked. Without comprime the marked ones keep their place and the indices hold.
        z.triangulos[i].SetBorrado(true);
        z.triangulos[i - 1].SetBorrado(true);
      }
    if (comprime)
      std::erase_if(z.triangulos, [](const CTriangulo& t) { return t.Borrado() || !t.EsValido(); });
  }
}

void CSetTriangulos::CalculaMaximas() {
  for (CZona& z : zonas_) {
    // An empty zone ends at INT_MAX. With a lower bound behind it, Colocacion then reports the
    // zones as out of order and ZonaDe falls back to its linear search.
    z.minimo = INT_MAX;
    for (const CTriangulo& t : z.triangulos) z.minimo = std::min(z.minimo, MinimoX(t));
  }
  XMinima = GetXMin();
}

int CSetTriangulos::GetXMin() const { return zonas_.empty() ? 0 : zonas_.front().minimo; }

// The largest minimum x, not the largest corner x, of the last zone with triangles. Earlier zones
// are not looked at, so the answer holds for the whole set while the bands are in order.
int CSetTriangulos::GetXMax() const {
  for (auto it = zonas_.rbegin(); it != zonas_.rend(); ++it) {
    if (it->triangulos.empty()) continue;
    int m = INT_MIN;
    for (const CTriangulo& t : it->triangulos) m = std::max(m, MinimoX(t));
    return m;
  }
  return 0;
}

void CSetTriangulos::swap(CSetTriangulos& otro) {
  zonas_.swap(otro.zonas_);
  std::swap(sello_, otro.sello_);
  std::swap(Ultimo, otro.Ultimo);
  std::swap(XMaxima, otro.XMaxima);
  std::swap(XMinima, otro.XMinima);
}

int CSetTriangulos::Write(CFile* file, CHilos* hilos) const {
  const std::int64_t inicio = file->GetPosition();
  // How many triangles will be kept is known only after encoding, so zeros hold the place of the
  // count until it is written over at the end.
  unsigned char cuenta[mdt::kCountSize] = {};
  file->Write(cuenta, sizeof cuenta);
  // The triangles in pieces within one zone, written a piece at a time so
  // that a large model is not written 24 bytes at a time. The pieces are
  // encoded in rounds, one a thread beside this one, while this thread
  // writes the round before; the threads are started once for the section.
  constexpr std::size_t kPorPieza = std::size_t{1} << 15;
  // The pieces point straight into the zones, so the set must not change until the writing is
  // done.
  std::vector<std::span<const CTriangulo>> piezas;
  for (const CZona& z : zonas_)
    for (std::size_t i = 0; i < z.triangulos.size(); i += kPorPieza)
      piezas.emplace_back(z.triangulos.data() + i, std::min(kPorPieza, z.triangulos.size() - i));
  const unsigned partes = HilosPara(size());
  std::unique_ptr<CHilos> propios;
  // The caller's threads are used if there are enough of them; otherwise a group made here serves
  // and lives until the function returns.
  if (partes > 1 && (hilos == nullptr || hilos->Cantidad() < partes)) {
    propios = std::make_unique<CHilos>(partes);
    hilos = propios.get();
  }
  // One part writes and the others encode: 4 parts encode 3 pieces a round.
  const std::size_t porRonda = partes > 1 ? partes - 1 : 1;
  // A piece's records: room for the largest piece it has held, written
  // over by each, never cleared, and the bytes in use.
  struct Registros {
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t cabe = 0, usado = 0;
  };
  // Two sets of buffers swap roles each round, so one can be written out while the other is being
  // filled.
  std::vector<Registros> rondas[2] = {std::vector<Registros>(porRonda), std::vector<Registros>(porRonda)};
  // The triangles kept (none deleted or without a vertex) of piece k, or
  // nothing past the last piece.
  auto codifica = [&](std::size_t k, Registros& r) {
    // Reset before the range check, so that a buffer with no piece in a short last round writes
    // nothing from an earlier one.
    r.usado = 0;
    if (k >= piezas.size()) return;
    if (const std::size_t hace = piezas[k].size() * mdt::kTriangleSize; r.cabe < hace) {
      r.bytes = std::make_unique_for_overwrite<unsigned char[]>(hace);
      r.cabe = hace;
    }
    for (const CTriangulo& t : piezas[k]) {
      if (t.Borrado() || !t.EsValido()) continue;
      t.Codifica(r.bytes.get() + r.usado);
      r.usado += mdt::kTriangleSize;
    }
  };
  std::uint32_t n = 0;
  // Writes a round in piece order, so the file follows the set's order whichever thread finished
  // first. The count n is touched by the writing part alone and needs no lock.
  auto escribe = [&](const std::vector<Registros>& ronda) {
    for (const Registros& r : ronda) {
      file->Write(r.bytes.get(), r.usado);
      n += static_cast<std::uint32_t>(r.usado / mdt::kTriangleSize);
    }
  };
  // Rounded up: 7 pieces at 3 a round make 3 rounds, the last holding one piece.
  const std::size_t cuantas = (piezas.size() + porRonda - 1) / porRonda;
  for (std::size_t r = 0; r < cuantas; ++r) {
    std::vector<Registros>& nueva = rondas[r % 2];
    const std::vector<Registros>& previa = rondas[(r + 1) % 2];
    if (partes == 1) {
      codifica(r, nueva[0]);
      escribe(nueva);
      continue;
    }
    EnPartes(hilos, partes, partes, [&](unsigned h, std::size_t, std::size_t) {
      if (h == 0) {
        if (r > 0) escribe(previa);
      } else {
        // Part h takes piece r * porRonda + h - 1: in round 1 with 3 a round, parts 1 to 3 take
        // pieces 3, 4 and 5.
        codifica(r * porRonda + h - 1, nueva[h - 1]);
      }
    });
  }
  // Each round is written during the one after it, so the last is still waiting in its buffers
  // here. With a single part it has already been written.
  if (partes > 1 && cuantas > 0) escribe(rondas[(cuantas - 1) % 2]);
  // Back to where the section ends, which need not be the file's end.
  const std::int64_t fin = file->GetPosition();
  file->Seek(inicio, CFile::begin);
  mdt::encode_count(n, cuenta);
  file->Write(cuenta, sizeof cuenta);
  file->Seek(fin, CFile::begin);
  return 1;
}

}  // namespace Nodera
