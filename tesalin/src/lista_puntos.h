// Search structures of a triangulation being built: the ordered tree of
// nodes and one band of the search grid (a chain of nodes in x order).
#pragma once
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "geored/paginas_grandes.h"
#include "maximas.h"
#include "punto_mdt.h"
#include "tabla_pares.h"

namespace Nodera {

// Nodes ordered by x, then y, then z. With zkey false two nodes at one x and
// y are the same key. Balanced; the key order is the node order.
class TESALIN_API CArbolBinario {
 public:
  CArbolBinario() = default;
  // A copy holds the same nodes; the place of the last search stays behind.
  CArbolBinario(const CArbolBinario& otro);
  CArbolBinario& operator=(const CArbolBinario& otro);

  // False, and nothing changed, when a node equal under the key is held.
  bool Rellena(CPuntoMdt* n, bool zkey);
  CPuntoMdt* Busca(const CCoor3D<int>& p, bool zkey) const;
  // The node equal to p under the key, else the first one after p; null when
  // every node comes before p.
  CPuntoMdt* Posicion(const CCoor3D<int>& p, bool zkey) const;
  // Removes and returns the first node; null when empty.
  CPuntoMdt* PuntoMenor();
  // Removes this node (by identity); false when it is not held.
  bool Elimina(CPuntoMdt* n);
  // Empties the ring and clears the mark of every node held.
  void Flush();
  void Destruye() {
    nodos_.clear();
    hayDedo_ = false;
  }
  bool Vacio() const { return nodos_.empty(); }
  std::size_t Cantidad() const { return nodos_.size(); }

 private:
  using Clave = std::tuple<int, int, int>;
  static Clave ClaveDe(const CCoor3D<int>& p) { return {p.x, p.y, p.z}; }
  using Iterador = std::multimap<Clave, CPuntoMdt*>::const_iterator;
  // The first entry not before the key.
  Iterador Desde(const Clave& clave) const;
  std::multimap<Clave, CPuntoMdt*> nodos_;
  // The entry the last search found or the last node entered, when held.
  mutable Iterador dedo_;
  mutable bool hayDedo_ = false;
};

// Room for nodes in blocks that never move, so that links between nodes stay
// valid while nodes are added, and that nodes made one after another lie
// side by side. A node's room is not given again once it is destroyed (a
// stale link stays a fault the address sanitizer reports); the blocks go at
// once, when every node made in them has been destroyed.
class TESALIN_API CReservaNodos {
 public:
  CReservaNodos() = default;
  CReservaNodos(const CReservaNodos&) = delete;
  CReservaNodos& operator=(const CReservaNodos&) = delete;
  ~CReservaNodos() { Libera(); }

  // The next block holds at least n nodes.
  void Prepara(std::size_t n);
  // The room the next nodes are made in, the block prepared made now if
  // none has room: for a thread to fault it in while the nodes are made.
  std::span<const std::byte> SitioLibre();
  template <class... Argumentos>
  CPuntoMdt* Nuevo(Argumentos&&... a) {
    if (libres_ == 0) Bloque();
    Abre(siguiente_);
    CPuntoMdt* n = new (siguiente_) CPuntoMdt(std::forward<Argumentos>(a)...);
    ++siguiente_;
    --libres_;
    return n;
  }
  void Destruye(CPuntoMdt* n);
  void Libera();

 private:
  // A new block, of the size prepared or of half the nodes made so far.
  void Bloque();
  // The room of one node made usable again (under the address sanitizer).
  static void Abre(CPuntoMdt* n);
  std::vector<std::pair<CPuntoMdt*, std::size_t>> bloques_;
  CPuntoMdt* siguiente_ = nullptr;
  std::size_t libres_ = 0;
  std::size_t preparados_ = 0;
  std::size_t hechos_ = 0;
};

// One band of the grid: owns its nodes, chained in node order, and finds
// them by position through the chain's arrays.
class TESALIN_API CListaPuntosX : public CMaximas<int> {
 public:
  // Plan position and number of a node, as the walks along the chain read them.
  struct CEnCadena {
    int x, y, num;
  };

  CListaPuntosX() = default;
  // The band makes its nodes in the given room (shared with other bands,
  // released by its owner once every band is cleared) instead of its own.
  // Only for a band that holds no node.
  void UsaReserva(CReservaNodos& reserva) { reserva_ = &reserva; }
  CListaPuntosX(const CListaPuntosX&) = delete;
  CListaPuntosX& operator=(const CListaPuntosX&) = delete;
  virtual ~CListaPuntosX();

  // Inserts p at its place in the chain; false with the node already there
  // (under the key) in n.
  virtual bool InsertaX(const CPunto<int>& p, CPuntoMdt*& n, bool zkey);
  // Appends p behind the last node, numbered count + 1 when unnumbered.
  virtual CPuntoMdt* Inserta(const CPunto<int>& p);
  // Loading many nodes at once, nodes at one x and y being one: Apila makes
  // p a node of the band (false, with the node already stacked at p's x and
  // y in n); Encadena then chains and files the stacked nodes in node order,
  // leaving the band as InsertaX one node at a time would have. Only for a
  // band that held no node before. PreparaApilados gives room for n nodes
  // to be stacked at once.
  void PreparaApilados(std::size_t n);
  bool Apila(const CPunto<int>& p, CPuntoMdt*& n);
  void Encadena();
  // Many nodes entered by InsertaX (plan places as keys) into a band in node
  // order, as the break lines' vertices are: after AbreLote the new nodes
  // wait unchained, found by their plan place through a table; CierraLote
  // sorts them and merges them into the chain and its arrays in one pass,
  // leaving the band as entering them one at a time would. Busca sees them
  // meanwhile; any other use of the band closes the batch first.
  void AbreLote();
  void CierraLote();
  // Room for n nodes in the open batch, made at once: a batch that grows
  // by doubling copies its table and entries and touches twice their memory.
  void PreparaLote(std::size_t n);
  // The slots of the open batch's table (none outside a batch): between
  // two and four for each node the batch holds or was prepared for.
  std::size_t HuecosDelLote() const { return loteLugar_.size(); }
  // Brings where InsertaX looks for p in the open batch towards the cache
  // (nothing outside a batch: its table is empty then).
  [[gnu::always_inline]] void AnticipaLote(const CCoor3D<int>& p) const {
    if (!loteLugar_.empty()) __builtin_prefetch(loteLugar_.data() + CasillaEnLote(p.x, p.y));
  }
  // Unchains and destroys n.
  void Elimina(CPuntoMdt* n);
  CPuntoMdt* Busca(const CCoor3D<int>& p, bool zkey) const;
  CPuntoMdt* Posicion(const CCoor3D<int>& p, bool zkey) const;
  // Nearest node closer than dist (truncated plan distance), skipping p's
  // number and, with saltaMarcados, nodes at z -999999.
  CPuntoMdt* PuntoCercano(const CCoor3D<int>& p, int& dist, bool saltaMarcados, bool zkey) const;
  void SetConLista(bool on);
  int Cantidad() const { return TotalNodos; }
  void Clear();
  // The chain as arrays, in chain order: the walks read them in place of
  // following the links. Rebuilt from the chain when it has changed.
  const std::vector<CEnCadena>& EnCadena() { return Actualiza().enCadena_; }
  const std::vector<CPuntoMdt*>& NodosEnCadena() { return Actualiza().nodos_; }
  // Position of a node of this band in the arrays; -1 when it is not there.
  int IndiceDe(const CPuntoMdt* n);
  // f(entry, node) for every node of the band with x in [desde, hasta], in
  // no set order: those of the arrays and those entered since they were last
  // merged. For a band in node order.
  template <class F>
  void EnFranjaX(double desde, double hasta, F&& f) {
    if (!cadenaValida_ || enLote_) Actualiza();
    auto recorre = [&](const std::vector<CEnCadena>& en, const std::vector<CPuntoMdt*>& nodos) {
      auto i = std::partition_point(en.begin(), en.end(), [&](const CEnCadena& e) { return e.x < desde; });
      for (; i != en.end() && i->x <= hasta; ++i) f(*i, nodos[static_cast<std::size_t>(i - en.begin())]);
    };
    recorre(enCadena_, nodos_);
    recorre(nuevosEn_, nuevos_);
  }

  int TotalNodos = 0;
  CPuntoMdt* PrimerNodo = nullptr;
  CPuntoMdt* UltimoNodo = nullptr;

 private:
  // The arrays, rebuilt from the chain when it has changed (the check is
  // inline: every band walk asks it).
  CListaPuntosX& Actualiza() {
    if (enLote_) CierraLote();
    if (!nuevos_.empty()) Mezcla();
    return cadenaValida_ ? *this : Reconstruye();
  }
  CListaPuntosX& Reconstruye();
  // Enters the new node n into the arrays at its place in the chain.
  void EntraEnCadena(CPuntoMdt* n);
  // Nodes entered one at a time into a band in node order (the split nodes
  // of break segments, many per band) wait in short arrays of their own, in
  // node order, searched beside the band's arrays: entering one moves a few
  // entries instead of the band's whole tail. They are merged into the
  // band's arrays once they are about the square root of those in number,
  // or when the arrays are read whole.
  void EntraEnNuevos(CPuntoMdt* n);
  void Mezcla();
  std::vector<CEnCadena> nuevosEn_;
  std::vector<CPuntoMdt*> nuevos_;
  // The searches by position read the arrays: the first node not before p
  // in node order (x, y, and z with zkey), null when every node comes before
  // p. A search in the arrays when they are in node order, else a pass.
  // The nodes of an open batch are not in the arrays: the batch is closed
  // first, unless deLote says the caller has looked among them.
  CPuntoMdt* PrimeroDesde(const CCoor3D<int>& p, bool zkey, bool deLote = false) const;
  // The node at p's plan place among the arrays (what PrimeroDesde without
  // zkey finds there), null when none. The places are compared in the
  // arrays: a node's own room is read only for a tie of places.
  CPuntoMdt* EnPlano(const CCoor3D<int>& p, bool deLote = false) const;

  // The batch: its nodes in the order made, and each one found by plan
  // place through a table of 8-byte slots (open addressing, at most a
  // quarter full): the node's address in the low 48 bits, where a
  // process's addresses lie, and 16 bits of its place's mix above
  // (MarcaEnLote), so that a probe of another place mostly reads no node;
  // 0 an empty slot. A band's table stays small enough for the cache while
  // a line goes through the band, and a node found is read once, by its
  // caller as well.
  bool enLote_ = false;
  struct CEnLote {
    CEnCadena e;
    CPuntoMdt* n;
  };
  geored::VectorGrande<CEnLote> lote_;
  std::vector<std::uint64_t> loteLugar_;
  std::size_t CasillaEnLote(int x, int y) const { return CasillaDe(x, y, loteLugar_.size()); }
  static std::uint64_t MarcaEnLote(int x, int y) { return ((Mezcla(x, y) >> 16) & 0xFFFFu) << 48; }
  CPuntoMdt* EnLote(const CCoor3D<int>& p) const;
  // Enters n (at a place not in the table) into the table.
  void PonEnLote(CPuntoMdt* n, int x, int y);
  // The table becomes room for n nodes of the batch, holding those in it.
  void RepartaLote(std::size_t n);

  // A multiplicative mix of a plan position; its slot in a table of 2^k
  // slots is its top k bits (coordinates on a regular step share their low
  // bits), the mark in a batch's slot its bits 16 to 31.
  static std::uint64_t Mezcla(int x, int y) {
    const std::uint64_t h = static_cast<std::uint32_t>(x) * 0x9E3779B97F4A7C15ull;
    return (h ^ static_cast<std::uint32_t>(y)) * 0xC2B2AE3D27D4EB4Full;
  }
  static std::size_t CasillaDe(int x, int y, std::size_t tamano) {
    return static_cast<std::size_t>(Mezcla(x, y) >> (64 - std::countr_zero(tamano)));
  }

  // The stacked nodes. While they come in node order they are chained and
  // in the chain's arrays as they come, and a node equal to the next one can
  // only be the last. After that they are unchained, in apilados_ in the
  // order stacked, and found through a table by plan position (open
  // addressing, at most half full, each slot 0 or a position in apilados_
  // plus one).
  struct CApilado {
    int x, y;
    CPuntoMdt* n;
  };
  std::vector<CApilado> apilados_;
  bool apilando_ = false;  // nodes stacked since the last Encadena
  bool apiladosEnOrden_ = true;
  // The nodes stacked in order leave the chain for apilados_.
  void Desordena();
  std::vector<std::uint32_t> casillas_;
  // The table becomes tamano slots (a power of two) holding every stacked node.
  void Reparte(std::size_t tamano);
  std::vector<CEnCadena> enCadena_;
  std::vector<CPuntoMdt*> nodos_;
  // Built with the chain by Encadena, or from it by the first walk; kept up to date after.
  bool cadenaValida_ = false;  // the arrays hold the chain
  bool cadenaOrdenada_ = true;  // and are in node order
  int ultimoIndice_ = 0;        // the last position IndiceDe gave
  CReservaNodos propia_;
  CReservaNodos* reserva_ = &propia_;
};

// Node order: x, y, then the sign of the z difference.
inline bool NodoMenor(const CCoor3D<int>& a, const CCoor3D<int>& b) {
  if (a.x != b.x) return a.x < b.x;
  if (a.y != b.y) return a.y < b.y;
  return a.z < b.z;
}

}  // namespace Nodera
