// The build driver: loading the drawings into nodes and break lines, the
// search grid, linking and generation.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <span>
#include <system_error>
#include <thread>

#include "a_la_par.h"
#include "geored/paginas_grandes.h"
#include "triangulacion.h"

namespace Nodera {

namespace {

bool Coincide(const CVexoTab& tabla, const std::string& codigo) {
  return tabla.Busca(codigo, CTipoDat::Grafico) >= 0;
}

// Whether lines of a code give vertices and break lines, by the tables of a
// build. The lines of a drawing mostly share a few codes, which come in runs:
// the tables are searched again only when the code changes.
class CFiltroCodigos {
 public:
  CFiltroCodigos(const CVexoTab& vertices, const CVexoTab& excluidos, const CVexoTab& rupturas,
                 const CVexoTab& excluidasRupturas)
      : vertices_(vertices), excluidos_(excluidos), rupturas_(rupturas), excluidasRupturas_(excluidasRupturas) {}
  bool Vertices(const std::string& codigo) {
    Actualiza(codigo);
    return vertices_ok_;
  }
  bool Rupturas(const std::string& codigo) {
    Actualiza(codigo);
    if (!rupturasSabidas_) {
      rupturas_ok_ = Coincide(rupturas_, codigo) && !Coincide(excluidasRupturas_, codigo);
      rupturasSabidas_ = true;
    }
    return rupturas_ok_;
  }

 private:
  void Actualiza(const std::string& codigo) {
    if (sabido_ && codigo == codigo_) return;
    codigo_ = codigo;
    vertices_ok_ = Coincide(vertices_, codigo) && !Coincide(excluidos_, codigo);
    rupturasSabidas_ = false;
    sabido_ = true;
  }
  const CVexoTab& vertices_;
  const CVexoTab& excluidos_;
  const CVexoTab& rupturas_;
  const CVexoTab& excluidasRupturas_;
  std::string codigo_;
  bool sabido_ = false, vertices_ok_ = false, rupturasSabidas_ = false, rupturas_ok_ = false;
};

// Same entries (kind, status and code) in the same order.
bool MismasEntradas(const CVexoTab& a, const CVexoTab& b) {
  if (a.Cantidad() != b.Cantidad()) return false;
  for (unsigned int i = 0; i < a.Cantidad(); ++i)
    if (static_cast<const CTipoDat&>(a[i]) != static_cast<const CTipoDat&>(b[i])) return false;
  return true;
}

// A drawing's line as loading reads it.
class CVistaDibujo {
 public:
  explicit CVistaDibujo(CLinea<int>& linea) : linea_(linea) {}
  unsigned int NPuntos() const { return linea_.NPuntos(); }
  int ZMin() const { return linea_.Min.z; }
  int ZMax() const { return linea_.Max.z; }
  void AmpliaCaja(CMaximas<int>& caja) const { caja.Nuevo(static_cast<const CMaximas<int>&>(linea_)); }
  const CTipoDat& Tipo() const { return linea_; }
  int Y(unsigned int j) const { return linea_.Puntos()[j].y; }
  int Z(unsigned int j) const { return linea_.Puntos()[j].z; }
  CPunto<int> Punto(unsigned int j) const { return linea_.Punto(static_cast<int>(j)); }
  void ModificaPunto(unsigned int j, const CPunto<int>& q) { linea_.ModificaPunto(static_cast<int>(j), q, false); }

 private:
  CLinea<int>& linea_;
};

// A plain line as loading reads it, its points in the common array.
class CVistaPlana {
 public:
  CVistaPlana(const CLineasCarga::CLineaCarga& linea, const CLineasCarga& lineas)
      : linea_(linea), tipo_(lineas.tipos[linea.tipo]),
        puntos_(lineas.puntos.data() + linea.desde, linea.hasta - linea.desde) {}
  unsigned int NPuntos() const { return static_cast<unsigned int>(puntos_.size()); }
  int ZMin() const { return linea_.zMin; }
  int ZMax() const { return linea_.zMax; }
  // The box takes in its points (as CMaximas::Nuevo of each).
  void AmpliaCaja(CMaximas<int>& caja) const {
    for (const CLineasCarga::CPuntoCarga& q : puntos_) {
      caja.Min.x = std::min(caja.Min.x, q.x);
      caja.Min.y = std::min(caja.Min.y, q.y);
      caja.Min.z = std::min(caja.Min.z, q.z);
      caja.Max.x = std::max(caja.Max.x, q.x);
      caja.Max.y = std::max(caja.Max.y, q.y);
      caja.Max.z = std::max(caja.Max.z, q.z);
    }
  }
  const CTipoDat& Tipo() const { return tipo_; }
  int Y(unsigned int j) const { return puntos_[j].y; }
  int Z(unsigned int j) const { return puntos_[j].z; }
  CPunto<int> Punto(unsigned int j) const { return CPunto<int>(puntos_[j].x, puntos_[j].y, puntos_[j].z); }
  // The plain points keep no node numbers: nothing reads them again.
  void ModificaPunto(unsigned int, const CPunto<int>&) {}

 private:
  const CLineasCarga::CLineaCarga& linea_;
  const CTipoDat& tipo_;
  std::span<const CLineasCarga::CPuntoCarga> puntos_;
};

}  // namespace

// A build replaces tables 2 and 4 with the codes it found and an empty
// exclusion list. A table still as the last build left it holds no pattern of
// the caller's, so the patterns taken then still apply; any other table is the
// caller's and is taken.
void CTriangulacion::TomaFiltros() {
  if (!filtrosTomados_ || !MismasEntradas(Data_.CodigosRupturas, tablaProducida_))
    filtroRupturas_ = Data_.CodigosRupturas;
  if (!filtrosTomados_ || Data_.ExcluidosRupturas.Cantidad() > 0) filtroExcluidas_ = Data_.ExcluidosRupturas;
  filtrosTomados_ = true;
}

void CLineasCarga::Linea(const std::string& codigo, std::size_t desde, bool sueltos) {
  if (desde >= puntos.size()) return;
  // Lines mostly come in runs of one code: the table is searched when it changes.
  if (tipos.empty() || codigo != ultimo_) {
    const auto [hallado, nuevo] = tipoDe_.try_emplace(codigo, static_cast<std::uint32_t>(tipos.size()));
    if (nuevo) tipos.emplace_back(CTipoDat::Grafico, codigo);
    ultimo_ = codigo;
    ultimoTipo_ = hallado->second;
  }
  int zMin = puntos[desde].z, zMax = zMin;
  for (std::size_t k = desde; k < puntos.size(); ++k) {
    const CPuntoCarga& q = puntos[k];
    zMin = std::min(zMin, q.z);
    zMax = std::max(zMax, q.z);
    caja_.Min.x = std::min(caja_.Min.x, q.x);
    caja_.Min.y = std::min(caja_.Min.y, q.y);
    caja_.Max.x = std::max(caja_.Max.x, q.x);
    caja_.Max.y = std::max(caja_.Max.y, q.y);
  }
  caja_.Min.z = std::min(caja_.Min.z, zMin);
  caja_.Max.z = std::max(caja_.Max.z, zMax);
  const std::size_t n = puntos.size() - desde;
  puntosEnLineas_ += n;
  // Spot heights right behind another of their code join that one's run.
  if ((n == 1 || sueltos) && !lineas.empty()) {
    CLineaCarga& u = lineas.back();
    if (u.tipo == ultimoTipo_ && u.hasta == desde && (u.sueltos || u.hasta - u.desde == 1)) {
      u.sueltos = true;
      u.hasta = static_cast<std::uint32_t>(puntos.size());
      u.zMin = std::min(u.zMin, zMin);
      u.zMax = std::max(u.zMax, zMax);
      return;
    }
  }
  CLineaCarga& l = lineas.emplace_back();
  l.zMin = zMin;
  l.zMax = zMax;
  l.desde = static_cast<std::uint32_t>(desde);
  l.hasta = static_cast<std::uint32_t>(puntos.size());
  l.tipo = ultimoTipo_;
  l.sueltos = sueltos && n > 1;
}

int CTriangulacion::Run(CDibujo<int>& dibujo, bool vacia, std::vector<CDibujo<int>*>* otros,
                        double tolerancia, int) {
  return RunCon([&] { return Rellena(dibujo, otros, vacia); }, tolerancia);
}

int CTriangulacion::Run(CLineasCarga& lineas, double tolerancia) {
  return RunCon(
      [&] {
        const double p = Precision();
        const double zMin = Data_.CotaMinima * p, zMax = Data_.CotaMaxima * p;
        const int r = RellenaCon([&](CMaximas<int>& caja, CVexoTab& codigos, unsigned int& vertices, bool cuenta) {
          // Each code is filtered once: 1 vertices, 2 also break lines.
          CFiltroCodigos filtro(Data_.CodigosVertices, Data_.ExcluidosVertices, filtroRupturas_, filtroExcluidas_);
          std::vector<char> usos(lineas.tipos.size());
          bool todos = true;
          for (std::size_t t = 0; t < usos.size(); ++t) {
            const std::string codigo = lineas.tipos[t].GetCodigo();
            usos[t] = filtro.Vertices(codigo) ? (filtro.Rupturas(codigo) ? 2 : 1) : 0;
            todos = todos && usos[t] != 0;
          }
          // Every point taken: the first count is the lines' own.
          const CMaximas<int>& suya = lineas.Caja();
          if (cuenta && porBanda_.empty() && todos && zMin <= suya.Min.z && suya.Max.z <= zMax) {
            if (lineas.PuntosEnLineas() == 0) return kMdtOk;
            vertices += static_cast<unsigned int>(lineas.PuntosEnLineas());
            caja.Nuevo(suya);
            return kMdtOk;
          }
          for (const CLineasCarga::CLineaCarga& l : lineas.lineas) {
            if (l.hasta == l.desde || l.zMin > zMax || l.zMax < zMin || usos[l.tipo] == 0) continue;
            CVistaPlana vista(l, lineas);
            const bool rupturas =
                !cuenta && Data_.ConRupturas && !l.sueltos && vista.NPuntos() > 1 && usos[l.tipo] == 2;
            const int r = RellenaLinea(vista, rupturas, zMin, zMax, caja, codigos, vertices, cuenta);
            if (r != kMdtOk) return r;
          }
          return kMdtOk;
        });
        lineas = CLineasCarga();
        return r;
      },
      tolerancia);
}

int CTriangulacion::RunCon(const std::function<int()>& rellena, double tolerancia) {
  const CFinHilos finHilos{*this, destino_ != nullptr};
  // Nothing is written ahead for this build yet.
  adelantado_.fin = -1;
  adelantado_.error = nullptr;
  TomaFiltros();
  reabierto_ = false;
  CotasFijas.clear();
  RupturasSinLados = 0;
  tramosNoConservados_.clear();
  int r = kMdtOk;
  {
    // The break-line pass of this build, from the crossings to the naming
    // of the segments not held (its bound set once the crossings are
    // entered); its scratch goes before the generation.
    const CConPasada pasada(*this);
    r = rellena();
    bool conRupturas = false;
    if (r == kMdtOk && Rupturas.CantidadTotal() > 0) {
      conRupturas = true;
      r = CortaRupturas();
    }
    // One linking: it leaves every break segment an edge or to the flips (a
    // second one would only triangulate the same nodes again). Without break
    // segments the generation reads the rings from its triangulation.
    pideAnillosEnDelaunay_ = true;
    if (r == kMdtOk) r = EnlazaLista(nullptr, 0, tolerancia);
    pideAnillosEnDelaunay_ = false;
    if (r == kMdtOk && conRupturas) {
      ConservaPorVolteo();
      NombraFueraDelPasillo();
    }
  }
  if (r == kMdtOk) r = GenerarMDT(0, nullptr);
  if (r == kMdtOk && RupturasSinLados > 0) r = kMdtRupturaSinLados;
  // The vertices written ahead stand for the model's as they are now.
  adelantado_.sello = Puntos.Sello();
  // Every outcome releases the grid, the tree and the nodes not yet released.
  for (unsigned int i = 0; i < CantidadDivisiones && Divisiones != nullptr; ++i) Divisiones[i].Clear();
  LiberaDivisiones();
  delaunay_.Libera();
  anillosEnDelaunay_ = false;
  copiados_.reset();
  Rupturas.Clear();
  tablaProducida_ = Data_.CodigosRupturas;
  return r;
}

template <class Recorrido>
int CTriangulacion::RellenaCon(Recorrido&& pasada) {
  AltoDivision = 0;
  CantidadNodos = 0;
  Radio = 0;
  LiberaDivisiones();
  Rupturas.Clear();
  Puntos.clear();
  Triangulos.clear();
  CMaximas<int> caja;
  CVexoTab codigos;
  indiceRupturas_.clear();
  porBanda_.clear();
  unsigned int vertices = 0;
  int r = pasada(caja, codigos, vertices, true);
  if (r != kMdtOk) return r;
  if (vertices == 0) return kMdtSinPuntos;
  // A sheet the model cannot hold is refused before any node or band is made.
  if (!ExtensionCabe(caja)) return kMdtMarcoFueraDeRango;
  if (!EstableceDivisiones(vertices, caja)) return kMdtSinRejilla;
  // Every vertex counted may become a node: they are made side by side, and
  // the node list has room for all of them.
  ReservaNodos.Prepara(vertices);
  Nodos.reserve(vertices);
  geored::pide_paginas_grandes(Nodos.data(), Nodos.capacity() * sizeof(CPuntoMdt*));
  // Many nodes: their room is faulted in on a thread of its own while they
  // are counted by band and made (it ends, joined, with this call).
  std::jthread poblador;
  if (EnHilos(vertices)) {
    const std::span<const std::byte> sitio = ReservaNodos.SitioLibre();
    try {
      poblador = std::jthread([sitio] { geored::puebla_tramo_desde_el_final(sitio.data(), sitio.data() + sitio.size()); });
    } catch (const std::system_error&) {
      // No thread to be had: the room is faulted in as the nodes fill it.
    }
  }
  // A second count gives each band room for its vertices at once.
  porBanda_.assign(CantidadDivisiones, 0);
  {
    CMaximas<int> otraCaja;
    unsigned int otros = 0;
    r = pasada(otraCaja, codigos, otros, true);
  }
  for (unsigned int i = 0; i < CantidadDivisiones; ++i) Divisiones[i].PreparaApilados(porBanda_[i]);
  std::vector<std::uint32_t>().swap(porBanda_);
  if (r != kMdtOk) return r;
  // The grid was made anew: no index of the nodes stands to be forgotten
  // as they are loaded.
  indiceNodos_.Olvida();
  recientes_.Olvida();
  contorno_.Olvida();
  r = pasada(caja, codigos, vertices, false);
  // Loading stacked the nodes on their bands: now each band chains and files them.
  for (unsigned int i = 0; i < CantidadDivisiones; ++i) Divisiones[i].Encadena();
  if (r != kMdtOk) return r;
  if (codigos.Cantidad() > kMaxRupturas) return kMdtDemasiadasRupturas;
  Data_.CodigosRupturas = codigos;
  Data_.ExcluidosRupturas.clear();
  return CantidadNodos > 0 ? kMdtOk : kMdtSinPuntos;
}

int CTriangulacion::Rellena(CDibujo<int>& dibujo, std::vector<CDibujo<int>*>* otros, bool vacia) {
  return RellenaCon([&](CMaximas<int>& caja, CVexoTab& codigos, unsigned int& vertices, bool cuenta) {
    int r = Rellena(dibujo, caja, codigos, vertices, vacia, cuenta);
    if (otros != nullptr)
      for (CDibujo<int>* d : *otros) {
        if (r != kMdtOk) break;
        r = Rellena(*d, caja, codigos, vertices, vacia, cuenta);
      }
    return r;
  });
}

int CTriangulacion::Rellena(CDibujo<int>& dibujo, CMaximas<int>& caja, CVexoTab& codigos,
                            unsigned int& vertices, bool vacia, bool cuenta) {
  const double p = Precision();
  const double zMin = Data_.CotaMinima * p, zMax = Data_.CotaMaxima * p;
  CFiltroCodigos filtro(Data_.CodigosVertices, Data_.ExcluidosVertices, filtroRupturas_, filtroExcluidas_);
  for (unsigned int i = 0; i < dibujo.CantidadTotal(); ++i) {
    auto* linea = dynamic_cast<CLinea<int>*>(dibujo[i]);
    if (linea == nullptr || linea->GetCaracterTipo() != 'C' || linea->GetEstado() != '=') continue;
    if (linea->NPuntos() == 0 || linea->Min.z > zMax || linea->Max.z < zMin) continue;
    const std::string codigo = linea->GetCodigo();
    if (!filtro.Vertices(codigo)) continue;
    CVistaDibujo vista(*linea);
    const bool rupturas = !cuenta && Data_.ConRupturas && linea->NPuntos() > 1 && filtro.Rupturas(codigo);
    const int r = RellenaLinea(vista, rupturas, zMin, zMax, caja, codigos, vertices, cuenta);
    if (r != kMdtOk) return r;
    if (vacia && !cuenta) linea->Clear();
  }
  if (vacia && !cuenta) dibujo.Clear();
  return kMdtOk;
}

template <class Linea>
int CTriangulacion::RellenaLinea(Linea& linea, bool rupturas, double zMin, double zMax, CMaximas<int>& caja,
                                 CVexoTab& codigos, unsigned int& vertices, bool cuenta) {
  auto dentro = [&](int z) { return zMin <= z && z <= zMax; };
  if (cuenta) {
    if (!porBanda_.empty()) {
      for (unsigned int j = 0; j < linea.NPuntos(); ++j)
        if (dentro(linea.Z(j))) ++porBanda_[BuscaLista(linea.Y(j))];
      return kMdtOk;
    }
    if (dentro(linea.ZMin()) && dentro(linea.ZMax())) {
      vertices += linea.NPuntos();
      linea.AmpliaCaja(caja);
    } else {
      for (unsigned int j = 0; j < linea.NPuntos(); ++j)
        if (dentro(linea.Z(j))) {
          ++vertices;
          caja.Nuevo(linea.Punto(j));
        }
    }
    return kMdtOk;
  }
  // A break line's pieces are made as its points are loaded, split where
  // the heights leave the range.
  char texto[16] = "";
  std::unique_ptr<CLinea<int>> trozo;
  if (rupturas) {
    CElementoVexoTab e(linea.Tipo(), 70, 70, 70, 0, 0, "", 1);
    // The table is searched through its index by kind, mark and code.
    const std::string clave = std::string{e.GetCaracterTipo(), e.GetEstado()} + e.GetCodigo();
    const auto [hallado, nuevo] = indiceRupturas_.try_emplace(clave, static_cast<int>(codigos.Cantidad()));
    if (nuevo) codigos.Anade(e);
    std::snprintf(texto, sizeof texto, "%d", hallado->second);
    trozo = std::make_unique<CLinea<int>>(texto);
  }
  for (unsigned int j = 0; j < linea.NPuntos(); ++j) {
    CPunto<int> q = linea.Punto(j);
    if (!dentro(q.z)) {
      if (rupturas && trozo->NPuntos() > 0) {
        Rupturas.Inserta(std::move(trozo));
        trozo = std::make_unique<CLinea<int>>(texto);
      }
      continue;
    }
    CPuntoMdt* n = nullptr;
    if (!Carga(q, n)) {
      q.Num(n->Num());
      if (q.GetTipo() == 0) q.SetTipo(n->GetTipo());
    } else {
      n->SetTipo(q.GetTipo());  // a point without height (16) stays one as a node
    }
    linea.ModificaPunto(j, q);
    if (n->x < Maximas.Min.x || n->x > Maximas.Max.x || n->y < Maximas.Min.y || n->y > Maximas.Max.y)
      return kMdtSinRejilla;
    if (rupturas) *trozo << q;
  }
  if (rupturas && trozo->NPuntos() > 0) Rupturas.Inserta(std::move(trozo));
  return kMdtOk;
}

}  // namespace Nodera
