/*
 * Keeps a model node's place in a doubly linked list, its ordered neighbours and the break
 * segments that leave it. The two inserting constructors splice the node into the list, and the
 * neighbour methods read Vecinos as a ring that may be open or closed. Entries with a negative
 * number are not real nodes, and the searches for real neighbours pass over them. Break segments
 * are kept apart from the neighbours, as records of the opposite point and a line code.
 */
#include "punto_mdt.h"

#include <algorithm>

namespace Nodera {

namespace {

bool real(const CPuntoMdt* p) { return p->Num() >= 0; }

}  // namespace

CPuntoMdt::CPuntoMdt(const CPunto<int>& p, CPuntoMdt* siguiente) : CPunto<int>(p) {
  ConLista(false);
  if (siguiente != nullptr) {
    // The old Anterior is read before it is overwritten: putting B before C in A, C gives B both
    // links first, then turns A and C towards B.
    Anterior = siguiente->Anterior;
    Siguiente = siguiente;
    if (Anterior != nullptr) Anterior->Siguiente = this;
    siguiente->Anterior = this;
  }
}

CPuntoMdt::CPuntoMdt(CPuntoMdt* anterior, const CPunto<int>& p) : CPunto<int>(p) {
  ConLista(false);
  if (anterior != nullptr) {
    Siguiente = anterior->Siguiente;
    Anterior = anterior;
    if (Siguiente != nullptr) Siguiente->Anterior = this;
    anterior->Siguiente = this;
  }
}

// The copy takes the same list links, but the nodes around still point to the original, so the
// copy is not itself in the list.
CPuntoMdt::CPuntoMdt(const CPuntoMdt& otro)
    : CPunto<int>(otro),
      ListaRupturas(otro.ListaRupturas),
      Anterior(otro.Anterior),
      Siguiente(otro.Siguiente),
      Vecinos(otro.Vecinos) {}

CPuntoMdt& CPuntoMdt::operator=(const CPuntoMdt& otro) {
  if (this == &otro) return *this;
  CPunto<int>::operator=(otro);
  ListaRupturas = otro.ListaRupturas;
  Anterior = otro.Anterior;
  Siguiente = otro.Siguiente;
  Vecinos = otro.Vecinos;
  return *this;
}

CPuntoMdt::~CPuntoMdt() = default;

void CPuntoMdt::SetVecino(CPuntoMdt* n, unsigned int i) {
  if (i < Vecinos.size()) Vecinos.Pon(i, n);
}

// Does not look for n among the present neighbours, so a closed ring can repeat its first one at
// the end.
bool CPuntoMdt::VecinoNuevo(CPuntoMdt* n, CExtremo e) {
  if (e == Primero)
    Vecinos.insert(Vecinos.begin(), n);
  else
    Vecinos.push_back(n);
  return true;
}

void CPuntoMdt::BorraVecino(CExtremo e) {
  if (Vecinos.empty()) return;
  if (e == Primero)
    Vecinos.erase(Vecinos.begin());
  else
    Vecinos.pop_back();
}

void CPuntoMdt::BorraVecino(unsigned int i) {
  if (i < Vecinos.size()) Vecinos.erase(Vecinos.begin() + i);
}

// A ring such as 4, 7, 9, 4 is closed; the size test keeps a lone neighbour, equal to itself, from
// counting as one.
bool CPuntoMdt::EstaCerrada() const { return Vecinos.size() >= 2 && Vecinos.front() == Vecinos.back(); }

bool CPuntoMdt::EstaAislado() const {
  return std::count_if(Vecinos.begin(), Vecinos.end(), real) <= 1;
}

// Searches the neighbours, not ListaRupturas: true means a node of that number is adjacent.
bool CPuntoMdt::CompruebaRuptura(int numero) const {
  return std::any_of(Vecinos.begin(), Vecinos.end(),
                     [numero](const CPuntoMdt* v) { return v->Num() == numero; });
}

bool CPuntoMdt::DamePuntosAlrededor(int numero, CPuntoMdt*& antes, CPuntoMdt*& despues) const {
  if (Vecinos.empty()) return false;
  antes = nullptr;
  despues = nullptr;
  bool pasado = false;
  CPuntoMdt* ultimo_real = nullptr;
  // The second round supplies what lies across the ends of an open list: for 4 in 4, 7, 9 the
  // first round finds 7 after it, the second finds 9 before it.
  for (int vuelta = 0; vuelta < 2; ++vuelta) {
    for (CPuntoMdt* v : Vecinos) {
      // Tested before the match below, so that the node just matched is not taken at once as its
      // own successor.
      if (pasado && despues == nullptr && real(v)) despues = v;
      if (v->Num() == numero) {
        if (ultimo_real != nullptr) antes = ultimo_real;
        pasado = true;
      }
      if (real(v)) ultimo_real = v;
      if (antes != nullptr && despues != nullptr) return true;
    }
  }
  return false;
}

bool CPuntoMdt::BorraRuptura(int punto) {
  // Drops the records to that point whatever their line code; the others keep their order.
  const auto fin = std::remove_if(ListaRupturas.begin(), ListaRupturas.end(),
                                  [punto](const CRuptura& r) { return r.PuntoOpuesto == punto; });
  const auto quedan = static_cast<std::size_t>(fin - ListaRupturas.begin());
  if (quedan == ListaRupturas.size()) return false;
  ListaRupturas.resize(quedan);
  return true;
}

bool CPuntoMdt::CambiaRuptura(int punto, int nuevo) {
  if (ListaRupturas.empty()) return false;
  bool cambiado = false;
  for (CRuptura& r : ListaRupturas) {
    if (r.PuntoOpuesto == punto) {
      r.PuntoOpuesto = nuevo;
      cambiado = true;
    }
  }
  // In place: each segment stays unless an earlier one equals it.
  CRuptura* unicas = ListaRupturas.begin();
  // The first n entries are the ones kept; n never passes i, so a write lands only on entries
  // already examined. This runs even when nothing was renamed, and the result reports renaming
  // alone.
  std::size_t n = 0;
  for (std::size_t i = 0; i < ListaRupturas.size(); ++i)
    if (std::find(unicas, unicas + n, unicas[i]) == unicas + n) unicas[n++] = unicas[i];
  ListaRupturas.resize(n);
  return cambiado;
}

void CPuntoMdt::DameRupturas(int punto, std::vector<int>& codigos) const {
  // Codes are appended without clearing codigos, one for each record to that point.
  for (const CRuptura& r : ListaRupturas)
    if (r.PuntoOpuesto == punto) codigos.push_back(r.CodigoLinea);
}

}  // namespace Nodera
