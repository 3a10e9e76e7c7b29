// Break codes of a generated model (set on a side, removed from the table,
// renamed), and the reopening of a model into nodes joined by break links so
// that it can be linked and generated again.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "triangulacion.h"

namespace Nodera {

namespace {

// Codes beginning with this mark are kept when a side is given a new code.
constexpr char kCodigoProtegido[] = "$%&#";

bool Distintos(const CTriangulo& t) { return t.EsValido(); }

}  // namespace

// ---- break codes ------------------------------------------------------------------

bool CTriangulacion::ModificaLineaRuptura(unsigned int a, unsigned int b, int codigo) {
  const unsigned int n = Puntos.size();
  if (a == 0 || b == 0 || a > n || b > n) return false;
  const CVexoTab& tabla = Data_.CodigosRupturas;
  // Any code the side's field holds, or none (-1): codes beyond the table are
  // those generation names "Ruptura_%d" and the readers take as "nuevo".
  if (codigo < -1 || codigo > static_cast<int>(kMaxRupturas)) return false;
  unsigned int t[2] = {0, 0}, lado[2] = {0, 0};
  const unsigned int hallados = DameTriangulosDelLado(a, b, t[0], t[1], lado[0], lado[1]);
  if (hallados == 0) return false;
  for (unsigned int k = 0; k < hallados; ++k) {
    CTriangulo& tri = *Triangulos.at(t[k]);
    if (!Distintos(tri)) return false;
    const int l = static_cast<int>(lado[k]) - 1;
    const int actual = tri.Ruptura(l);
    // A field beyond the table names no code: it is replaced like an empty one.
    const bool protegido = actual >= 0 && static_cast<unsigned int>(actual) < tabla.Cantidad() &&
                           tabla[static_cast<unsigned int>(actual)].GetCodigo().rfind(kCodigoProtegido, 0) == 0;
    if (!protegido) tri.SetRuptura(l, codigo);
  }
  return true;
}

int CTriangulacion::BorraCodigoRuptura(const CVexoTab& codigos) {
  CVexoTab& tabla = Data_.CodigosRupturas;
  // New index of every entry, -1 for a removed one.
  std::vector<int> nuevo(tabla.Cantidad(), -1);
  CVexoTab quedan;
  int siguiente = 0;
  for (unsigned int i = 0; i < tabla.Cantidad(); ++i) {
    const CElementoVexoTab e = tabla[i];
    bool borra = false;
    for (unsigned int j = 0; j < codigos.Cantidad() && !borra; ++j) {
      const CElementoVexoTab p = codigos[j];
      borra = p.GetCaracterTipo() == e.GetCaracterTipo() && CoincideCodigo(p.GetCodigo(), e.GetCodigo());
    }
    if (borra) continue;
    if (quedan.Inserta(e, false)) {
      nuevo[i] = siguiente++;
      continue;
    }
    // A repeated code: its sides take the entry already kept.
    for (unsigned int j = 0; j < quedan.Cantidad(); ++j)
      if (quedan[j].GetCodigo() == e.GetCodigo() && quedan[j].GetCaracterTipo() == e.GetCaracterTipo())
        nuevo[i] = static_cast<int>(j);
  }
  if (tabla.Cantidad() > 0) {
    auto renumera = [&](int r) {
      // A field beyond the table names no code: it goes like a removed one.
      if (r < 0 || static_cast<std::size_t>(r) >= nuevo.size()) return -1;
      return nuevo[static_cast<std::size_t>(r)];
    };
    for (unsigned int k = 0; k < Triangulos.size(); ++k) {
      CTriangulo& t = *Triangulos.at(k);
      for (int l = 0; l < 3; ++l)
        if (t.Ruptura(l) >= 0) t.SetRuptura(l, renumera(t.Ruptura(l)));
    }
  }
  tabla.swap(quedan);
  return kMdtOk;
}

int CTriangulacion::BorraCodigoRuptura(const std::string& codigo) {
  CVexoTab uno;
  uno.Inserta(CElementoVexoTab(CTipoDat::Grafico, codigo.empty() ? "nuevo" : codigo, 70, 70, 70, 0, 0, "", 1),
              false);
  return BorraCodigoRuptura(uno);
}

int CTriangulacion::CambiaCodigoRuptura(const std::string& patron, const std::string& nuevo) {
  CVexoTab& tabla = Data_.CodigosRupturas;
  const bool comodin = nuevo.find_first_of("*?") != std::string::npos;
  int cuenta = 0;
  for (unsigned int i = 0; i < tabla.Cantidad(); ++i) {
    if (!CoincideCodigo(patron, tabla[i].GetCodigo())) continue;
    ++cuenta;
    if (!comodin) tabla[i].SetCodigo(nuevo);
  }
  return cuenta > 0 ? kMdtOk : kMdtSinCodigo;
}

// ---- reopening ------------------------------------------------------------------------

int CTriangulacion::GenerarVueltasHorizonte(bool& hayRupturas, bool) {
  AltoDivision = Radio = 0;
  CantidadNodos = 0;
  // The nodes belong to the bands: a grid built before goes with them.
  LiberaDivisiones();
  if (Maximas.EstanVacias() || !EstableceDivisiones(Puntos.size(), Maximas)) return kMdtSinRejilla;
  Generado_ = 0;
  const unsigned int n = Triangulos.size();
  for (unsigned int k = 0; k < n; ++k) {
    const CTriangulo& t = *Triangulos.at(k);
    if (t.Borrado() || !Distintos(t)) continue;
    CPuntoMdt* nodo[3] = {nullptr, nullptr, nullptr};
    const CCoor3D<int>* v[3] = {t.P1(), t.P2(), t.P3()};
    for (int j = 0; j < 3; ++j) {
      CCoor3D<int> c(v[j]->x, v[j]->y, v[j]->z);
      Inserta(c, nodo[j]);
    }
    for (int l = 0; l < 3; ++l) {
      const int r = t.Ruptura(l);
      if (r < 0) continue;
      hayRupturas = true;
      CPuntoMdt* p = nodo[l];
      CPuntoMdt* q = nodo[(l + 1) % 3];
      if (p == nullptr || q == nullptr) continue;
      p->InsertaRuptura(q->Num(), r);
      q->InsertaRuptura(p->Num(), r);
    }
  }
  Triangulos.clear();
  Puntos.clear();
  reabierto_ = true;
  return CantidadNodos > 0 ? kMdtOk : kMdtSinPuntos;
}

void CTriangulacion::SacaRupturasVueltasHorizonte(CDibujo<int>& dibujo) const {
  if (Divisiones == nullptr) return;
  for (unsigned int b = 0; b < CantidadDivisiones; ++b)
    for (const CPuntoMdt* n = Divisiones[b].PrimerNodo; n != nullptr; n = n->Siguiente)
      for (unsigned int k = 0; k < n->CantidadRuptura(); ++k) {
        const CPuntoMdt* otro = Nodo(n->PuntoRuptura(k));
        if (otro == nullptr) continue;
        CLinea<int> l(GetCodigo(n->CodigoRuptura(k)));
        l << CPunto<int>(n->x, n->y, n->z) << CPunto<int>(otro->x, otro->y, otro->z);
        dibujo.Inserta(l);
      }
}

int CTriangulacion::Inserta(const CPunto<int>& p) {
  if (Divisiones == nullptr) return kMdtSinRejilla;
  const CFinHilos finHilos{*this, false};
  CCoor3D<int> c(p.x, p.y, p.z);
  CPuntoMdt* n = nullptr;
  Inserta(c, n);
  if (n == nullptr) return kMdtSinRejilla;
  // The frame points stand outside the extents, which must hold the point.
  Maximas.Nuevo(c);
  // One break-line pass for the linking and the flips, its bound from the
  // nodes with this one.
  const CConPasada pasada(*this);
  // A reopened model has no ring yet: it is linked as a whole. So is one
  // with break links: the flips made edges that the linking of a
  // neighbourhood does not give again, and a node left out of it would keep
  // such an edge to nodes whose new rings lack it.
  bool entero = false;
  for (const CPuntoMdt* e : Nodos) entero = entero || (e != n && !e->ConLista()) || e->HayRuptura();
  int r = kMdtOk;
  if (entero) {
    r = EnlazaLista(nullptr, static_cast<int>(CantidadNodos), 0.1);
  } else {
    const int cuenta = static_cast<int>(CantidadNodos);
    CPuntoMdt* inicio = nullptr;
    const int desligados = BorraListaDePuntosVecinos(n, &inicio, {});
    r = EnlazaLista(inicio, cuenta - desligados, 0.1);
  }
  // Break segments the splits left are made edges by flips, as in a build.
  if (r == kMdtOk) ConservaPorVolteo();
  // A model that is no sound triangulation is a failure, never a success.
  if (r == kMdtOk) {
    const std::string defecto = DefectoDeLosAnillos();
    if (!defecto.empty()) {
      Mensaje("Modelo no válido tras insertar un punto: " + defecto);
      r = kMdtSinTriangulacion;
    }
  }
  return r;
}

// ---- diagnostics --------------------------------------------------------------------------

bool CTriangulacion::ImprimeError(const CPuntoMdt& n, const std::string& texto) const {
  const std::filesystem::path ruta = std::filesystem::temp_directory_path() / "triangul.err";
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(ruta.c_str(), "w"), &std::fclose);
  if (!f) return false;
  const int d = Semilla_->Decimales() > 0 ? Semilla_->Decimales() : 0;
  const double s = Precision();
  bool ok = std::fputs(texto.c_str(), f.get()) >= 0;
  ok = ok && std::fprintf(f.get(), "\nPunto tratado : %d  %.*lf  %.*lf\n", n.Num(), d, n.x / s, d, n.y / s) > 0;
  for (const CPuntoMdt* v : n.Vecinos)
    if (v != nullptr)
      ok = ok && std::fprintf(f.get(), "%d  %.*lf  %.*lf\n", v->Num(), d, v->x / s, d, v->y / s) > 0;
  return std::fclose(f.release()) == 0 && ok;
}

}  // namespace Nodera
