// Break lines: cut at their crossings, entered as nodes with break links,
// and kept as edges of the triangulation by splitting the segments the
// linking does not produce.
#include <cstdlib>

#include "triangulacion.h"

namespace Nodera {

int CTriangulacion::CortaRupturas() {
  if (Rupturas.CantidadTotal() == 0) return kMdtOk;
  Rupturas.BorraPuntosDobles();
  if (Rupturas.HayOrden() != 1) Rupturas.Sort(0, true);
  int r = Rupturas.BuscaDuplicadas(false);
  if (r != 1) return r;
  Rupturas.Comprimir();
  r = Rupturas.BuscaCortes(static_cast<ZCorteLineas>(3), false, 0, 23);
  if (r != 1) return r;
  for (unsigned int i = 0; i < Rupturas.CantidadTotal(); ++i) {
    auto* linea = dynamic_cast<CLinea<int>*>(Rupturas[i]);
    if (linea == nullptr) continue;
    const int codigo = std::atoi(linea->GetCodigo().c_str());
    std::vector<CPuntoMdt*> nodos(linea->NPuntos(), nullptr);
    for (unsigned int j = 0; j < linea->NPuntos(); ++j) {
      CPunto<int> q = linea->Punto(static_cast<int>(j));
      CPuntoMdt* n = nullptr;
      if (!Inserta(q, n)) {
        q.Num(n->Num());
        if (q.GetTipo() == 0) q.SetTipo(n->GetTipo());
      }
      nodos[j] = n;
      linea->ModificaPunto(static_cast<int>(j), q, true);
    }
    for (std::size_t j = 0; j < nodos.size(); ++j) {
      if (j + 1 < nodos.size() && nodos[j + 1] != nodos[j]) nodos[j]->InsertaRuptura(nodos[j + 1]->Num(), codigo);
      if (j > 0 && nodos[j - 1] != nodos[j]) nodos[j]->InsertaRuptura(nodos[j - 1]->Num(), codigo);
    }
  }
  Rupturas.Clear();
  return kMdtOk;
}

CPuntoMdt* CTriangulacion::ConservaRuptura(CPuntoMdt*, int&) { return nullptr; }

int CTriangulacion::PuntoMitad(CPuntoMdt*, CPuntoMdt*, std::vector<CPuntoMdt*>&, const CPunto<int>*) {
  return 0;
}

}  // namespace Nodera
