// A node of a triangulation being built: the point, its clockwise ring of
// neighbours, the break-line segments ending at it and its links in one band
// of the search grid.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "lista_cercana.h"
#include "lista_corta.h"
#include "punto.h"
#include "tesalin_api.h"

namespace Nodera {

// One break-line segment ending at a node.
class TESALIN_API CRuptura {
 public:
  CRuptura(int punto = 0, int codigo = 0) : PuntoOpuesto(punto), CodigoLinea(codigo) {}
  friend bool operator==(const CRuptura&, const CRuptura&) = default;

  int PuntoOpuesto;  // number of the node at the other end
  int CodigoLinea;   // numeric code of the break line
};

// The break-line segments ending at a node. Most nodes have none, a vertex
// inside a line two: up to two are held in the list itself.
using CRupturasNodo = CListaCorta<CRuptura, 2>;

class TESALIN_API CPuntoMdt : public CPunto<int> {
 public:
  // A ring in the node itself: most nodes have six neighbours, a border node
  // a few frame points besides; only a longer ring, or one holding a point
  // made apart from the nodes' blocks, takes heap room. Its entries are
  // 32-bit distances: a build holds millions of nodes.
  static constexpr std::uint32_t kAnilloDentro = 8;
  using CAnillo = CListaCercana<CPuntoMdt, kAnilloDentro>;
  // 0 the first end of the ring, anything else the last end.
  enum CExtremo : int { Primero = 0, Ultimo = 1 };

  // Linked in front of `siguiente` (between it and its previous node) when
  // given; bits 0-11 of the word cleared.
  CPuntoMdt(const CPunto<int>& p, CPuntoMdt* siguiente = nullptr);
  // Linked behind `anterior` (between it and its next node).
  CPuntoMdt(CPuntoMdt* anterior, const CPunto<int>& p);
  // Copies coordinates, number, word, links, ring and break list.
  CPuntoMdt(const CPuntoMdt& otro);
  CPuntoMdt& operator=(const CPuntoMdt& otro);
  ~CPuntoMdt();

  // ---- ring -----------------------------------------------------------
  unsigned int Cantidad() const { return static_cast<unsigned int>(Vecinos.size()); }
  CPuntoMdt* Vecino(unsigned int i) const { return i < Vecinos.size() ? Vecinos[i] : nullptr; }
  void SetVecino(CPuntoMdt* n, unsigned int i);
  CPuntoMdt* PrimerVec() const { return Vecinos.empty() ? nullptr : Vecinos.front(); }
  CPuntoMdt* UltimoVec() const { return Vecinos.empty() ? nullptr : Vecinos.back(); }
  bool VecinoNuevo(CPuntoMdt* n, CExtremo e);
  void BorraVecino(CExtremo e);
  void BorraVecino(unsigned int i);
  // Empties the ring and clears the complete-ring mark.
  void Flush() {
    Vecinos.clear();
    ConLista(false);
  }
  bool EstaCerrada() const;
  // At most one entry is a real node (number 0 or more).
  bool EstaAislado() const;
  bool CompruebaRuptura(int numero) const;
  // The nearest real entries before and after the entry numbered `numero`,
  // cyclically, frame points skipped; false when not both are found (outputs
  // untouched on an empty ring).
  bool DamePuntosAlrededor(int numero, CPuntoMdt*& antes, CPuntoMdt*& despues) const;
  // The complete-ring mark: bits 0-11 of the word equal to 1.
  bool ConLista() const {
    // Bits 0-11 read as a signed 12-bit field.
    const std::uint32_t campo = static_cast<std::uint32_t>(Tipo()) & kMascaraLista;
    const int valor = campo >= 0x800u ? static_cast<int>(campo) - 0x1000 : static_cast<int>(campo);
    return valor == 1;
  }
  void ConLista(bool on) {
    const std::uint32_t palabra = (static_cast<std::uint32_t>(Tipo()) & ~kMascaraLista) | (on ? 1u : 0u);
    Tipo(static_cast<int>(palabra));
  }

  CPuntoMdt* SigPunto() const { return Siguiente; }
  void SetSigPunto(CPuntoMdt* p) { Siguiente = p; }
  CPuntoMdt* AntPunto() const { return Anterior; }
  void SetAntPunto(CPuntoMdt* p) { Anterior = p; }

  // ---- break segments ---------------------------------------------------
  // The reads and the entry of a segment are inline: the walks along the
  // lines call them for every vertex.
  bool InsertaRuptura(int punto, int codigo) {
    const CRuptura nueva(punto, codigo);
    for (const CRuptura& r : ListaRupturas)
      if (r == nueva) return false;
    ListaRupturas.push_back(nueva);
    return true;
  }
  void BorraRupturas() { ListaRupturas.clear(); }
  bool BorraRuptura(int punto);
  // Renames the far end `punto` to `nuevo`, then drops later repeats.
  bool CambiaRuptura(int punto, int nuevo);
  bool EsPuntoRuptura(int punto) const {
    for (const CRuptura& r : ListaRupturas)
      if (r.PuntoOpuesto == punto) return true;
    return false;
  }
  void DameRupturas(int punto, std::vector<int>& codigos) const;
  bool HayRuptura() const { return !ListaRupturas.empty(); }
  unsigned int CantidadRuptura() const { return static_cast<unsigned int>(ListaRupturas.size()); }
  int PuntoRuptura(unsigned int i) const { return i < ListaRupturas.size() ? ListaRupturas[i].PuntoOpuesto : 0; }
  int CodigoRuptura(unsigned int i) const { return i < ListaRupturas.size() ? ListaRupturas[i].CodigoLinea : -1; }

  CRupturasNodo ListaRupturas;
  CPuntoMdt* Anterior = nullptr;
  CPuntoMdt* Siguiente = nullptr;
  CAnillo Vecinos;

 private:
  static constexpr std::uint32_t kMascaraLista = 0xFFFu;
};

}  // namespace Nodera
