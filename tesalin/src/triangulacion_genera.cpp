// Model generation: the neighbour rings become the vertex set, the triangle
// set (each triangle made at its lowest vertex, in node order) and the
// boundary lines.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "triangulacion.h"

namespace Nodera {

namespace {

bool Real(const CPuntoMdt* p) { return p != nullptr && p->Num() >= 0; }

bool IgualesXYZ(const CCoor3D<int>& a, const CCoor3D<int>& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Ring pruning: each triangle and hull edge stays only at its lowest node.
void Poda(CPuntoMdt* n) {
  auto& anillo = n->Vecinos;
  if (anillo.empty() || anillo.back() == nullptr) return;
  // In place: the pruned ring is never longer than what is left to read.
  std::size_t j = 0;
  for (std::size_t i = 0; i < anillo.size(); ++i) {
    CPuntoMdt* e = anillo[i];
    if (Real(e) && NodoMenor(*e, *n)) e = nullptr;
    if (e == nullptr && j > 0 && anillo[j - 1] == nullptr) continue;
    anillo[j++] = e;
  }
  anillo.resize(j);
  if (anillo.size() >= 2 && anillo.front() == nullptr && anillo.back() == nullptr) anillo.erase(anillo.begin());
}

// The nodes in node order. The sort reads copies of the keys, side by side,
// in place of following a pointer to each node for every comparison.
std::vector<CPuntoMdt*> EnOrden(const std::vector<CPuntoMdt*>& nodos) {
  // x and y in one unsigned word that orders as they do, then z: each
  // comparison answers as NodoMenor does, so the sort moves the same entries.
  struct Clave {
    std::uint64_t xy;
    int z;
    CPuntoMdt* n;
  };
  auto sinSigno = [](int v) { return static_cast<std::uint32_t>(v) ^ 0x80000000u; };
  std::vector<Clave> claves;
  claves.reserve(nodos.size());
  for (CPuntoMdt* n : nodos)
    claves.push_back({(static_cast<std::uint64_t>(sinSigno(n->x)) << 32) | sinSigno(n->y), n->z, n});
  std::sort(claves.begin(), claves.end(),
            [](const Clave& a, const Clave& b) { return a.xy != b.xy ? a.xy < b.xy : a.z < b.z; });
  std::vector<CPuntoMdt*> orden;
  orden.reserve(claves.size());
  for (const Clave& c : claves) orden.push_back(c.n);
  return orden;
}

}  // namespace

int CTriangulacion::GenerarMDT(int, const CDibujo<int>*) {
  for (unsigned int i = 0; i < CantidadDivisiones; ++i) Divisiones[i].DestruyeArbol();
  if (Data_.InterpolaCotas != 0) EstimaCotas();

  for (unsigned int i = 0; i < CantidadDivisiones; ++i) {
    CDivisiones& d = Divisiones[i];
    for (CPuntoMdt* n = d.PrimerNodo; n != nullptr; n = n->Siguiente) Poda(n);
    // The bands no longer own the nodes: generation releases them.
    d.PrimerNodo = d.UltimoNodo = d.NodoActual = nullptr;
  }
  std::vector<CPuntoMdt*> orden = EnOrden(Nodos);

  Puntos.clear();
  Triangulos.clear();
  Triangulos.reserve(2 * static_cast<unsigned int>(orden.size()), Maximas.Min.x, Maximas.Max.x);
  // Stored in place, so that the fresh model counts no added vertex.
  Puntos.resize(static_cast<unsigned int>(orden.size()));
  for (std::size_t i = 0; i < orden.size(); ++i) {
    CPuntoMdt* n = orden[i];
    n->Tipo(static_cast<int>(i));  // the node's vertex index from here on
    Puntos.Modifica(CCoor3D<int>(n->x, n->y, n->z, n->Num()), static_cast<unsigned int>(i));
  }
  Puntos.reserve(kVerticesLibres, 0, 0);
  // Vertex pointers by index; the zones never move once filled.
  std::vector<CCoor3D<int>*> vertices(orden.size());
  for (std::size_t i = 0; i < orden.size(); ++i) vertices[i] = Puntos.at(static_cast<unsigned int>(i));

  CDibujo<int> limites(Semilla_);
  MaxDistancia_ = 0;
  int zMax = INT_MIN, zMin = INT_MAX;
  int rupturaMayor = -1;
  const double lado = Data_.LadoMaximo * Precision();
  const double lado2 = lado * lado;
  const bool conLimites = Data_.ConLimites != 0;

  // Break code of the side a-b at node a: the first link to b, unless a
  // later one is an outer or inner limit.
  auto codigo = [&](const CPuntoMdt* a, const CPuntoMdt* b) {
    int elegido = -1;
    bool hay = false;
    for (unsigned int k = 0; k < a->CantidadRuptura(); ++k) {
      if (a->PuntoRuptura(k) != b->Num()) continue;
      const int c = a->CodigoRuptura(k);
      if (!hay) {
        elegido = c;
        hay = true;
        continue;
      }
      const std::string t = GetCodigo(c).GetCodigo();
      if (t == "LIMEXT" || t == "LIMINT") return c;
    }
    return elegido;
  };
  auto limite = [&](const CPuntoMdt* a, const CPuntoMdt* b) {
    CLinea<int> l("LIMITE");
    l << CPunto<int>(a->x, a->y, a->z) << CPunto<int>(b->x, b->y, b->z);
    limites.Inserta(l);
    limites.Junta(0, 0, true, true, true, 0, 0);
  };

  // A node goes once its triangles are in the set: the walk reads only the
  // node itself and higher ones, except through a ring left unpruned (one
  // ending in a gap), whose lower entries are kept to the end.
  std::vector<bool> retenido(orden.size(), false);
  for (const CPuntoMdt* N : orden)
    if (!N->Vecinos.empty() && N->Vecinos.back() == nullptr)
      for (const CPuntoMdt* e : N->Vecinos)
        if (Real(e)) retenido[static_cast<unsigned int>(e->Tipo())] = true;

  std::vector<CTriangulo> propios;
  for (CPuntoMdt*& N : orden) {
    propios.clear();
    const auto& anillo = N->Vecinos;
    CPuntoMdt* o = nullptr;
    bool trasMarco = false;
    if (!anillo.empty()) {
      if (Real(anillo.back())) o = anillo.back();
      trasMarco = anillo.back() != nullptr && anillo.back()->Num() < 0;
    }
    for (CPuntoMdt* e : anillo) {
      if (e == nullptr) {
        o = nullptr;
        trasMarco = false;
      } else if (e->Num() < 0) {
        if (o != nullptr && conLimites) limite(N, o);
        o = nullptr;
        trasMarco = true;
      } else {
        CPuntoMdt* b = e;
        if (trasMarco && conLimites) limite(N, b);
        trasMarco = false;
        if (o == nullptr) {
          o = b;
          continue;
        }
        const int r1 = codigo(N, o), r2 = codigo(o, b), r3 = codigo(b, N);
        rupturaMayor = std::max({rupturaMayor, r1, r2, r3});
        CTriangulo t(vertices[static_cast<unsigned int>(N->Tipo())],
                     vertices[static_cast<unsigned int>(o->Tipo())],
                     vertices[static_cast<unsigned int>(b->Tipo())]);
        t.SetRuptura(0, r1);
        t.SetRuptura(1, r2);
        t.SetRuptura(2, r3);
        if (IgualesXYZ(*N, *o) || IgualesXYZ(*o, *b) || IgualesXYZ(*b, *N)) {
          o = b;
          continue;
        }
        if (lado > 0 && (t.Distancia2_12(false) > lado2 || t.Distancia2_23(false) > lado2 ||
                         t.Distancia2_31(false) > lado2))
          continue;
        propios.push_back(t);
        MaxDistancia_ = std::max(MaxDistancia_, t.GetMaxX() - t.GetMinX());
        zMax = std::max(zMax, t.GetMaxZ());
        zMin = std::min(zMin, t.GetMinZ());
        o = b;
      }
    }
    std::sort(propios.begin(), propios.end());
    for (const CTriangulo& t : propios) Triangulos.push_back(t, false, false);
    if (!retenido[static_cast<unsigned int>(N->Tipo())]) {
      delete N;
      N = nullptr;
    }
  }
  for (CPuntoMdt*& n : orden) delete n;
  LiberaDivisiones();

  for (unsigned int k = 0; k < static_cast<unsigned int>(vertices.size()); ++k)
    vertices[k]->Num(static_cast<int>(k + 1));

  if (limites.CantidadTotal() > 0 && conLimites) {
    limites.Comprimir();
    Limites_.swap(limites);
    Limites_.Junta(0, 0, false, true, true, 2, 1);
    const CMaximas<int> caja = Limites_.GetMaximasInt();
    Maximas.Min.x = caja.Min.x;
    Maximas.Min.y = caja.Min.y;
    Maximas.Max.x = caja.Max.x;
    Maximas.Max.y = caja.Max.y;
  }
  Maximas.Max.z = zMax;
  Maximas.Min.z = zMin;
  Generado_ = 1;

  CVexoTab& tabla = Data_.CodigosRupturas;
  for (int k = static_cast<int>(tabla.Cantidad()), j = 1; k <= rupturaMayor; ++k, ++j) {
    char nombre[32];
    std::snprintf(nombre, sizeof nombre, "Ruptura_%d", j);
    tabla.Inserta(CElementoVexoTab(CTipoDat::Grafico, nombre, 70, 70, 70, 0, 0, "", 1), false);
  }
  return kMdtOk;
}

}  // namespace Nodera
