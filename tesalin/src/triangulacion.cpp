/*
 * Keeps a triangulated terrain model's contents consistent while nodes are loaded and while the
 * model is copied, cleared or saved. Bands over the y range own the nodes, and Nodos lists them by
 * number; the bands must exist before a node is entered, and freeing them ends every node pointer.
 * Triangles point at vertices of their own model, so a copy has to rebuild them. Saving can take
 * two steps: a build puts the vertices in the file early, and Write later adds the rest and fills
 * in the header last.
 */
#include "triangulacion.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include <mdt/codec.h>

#include "a_la_par.h"
#include "geometria_interna.h"

namespace Nodera {

namespace {

// A band can hold a node at p's x and y only when p's y lies within the
// band's extents: every node entered widens them.
bool EnFranja(const CListaPuntosX& banda, const CCoor3D<int>& p) { return banda.Min.y <= p.y && p.y <= banda.Max.y; }

}  // namespace

// ---- frame points -----------------------------------------------------------------

CTriangulacion::CFicticio::CFicticio()
    : Norte(CPunto<int>()), Sur(CPunto<int>()), Este(CPunto<int>()), Oeste(CPunto<int>()) {
  CPuntoMdt* f[4] = {&Norte, &Sur, &Este, &Oeste};
  const int numeros[4] = {-3, -1, -4, -2};
  for (int k = 0; k < 4; ++k) {
    f[k]->x = f[k]->y = f[k]->z = 0;
    f[k]->Num(numeros[k]);
    f[k]->Tipo(0x1000);
  }
}

CTriangulacion::CFicticio::CFicticio(const CFicticio& otro) : CFicticio() { *this = otro; }

CTriangulacion::CFicticio& CTriangulacion::CFicticio::operator=(const CFicticio& otro) {
  CPuntoMdt* a[4] = {&Norte, &Sur, &Este, &Oeste};
  const CPuntoMdt* b[4] = {&otro.Norte, &otro.Sur, &otro.Este, &otro.Oeste};
  for (int k = 0; k < 4; ++k) {
    a[k]->x = b[k]->x;
    a[k]->y = b[k]->y;
    a[k]->z = b[k]->z;
    a[k]->Num(b[k]->Num());
    a[k]->Tipo(b[k]->Tipo());
    a[k]->Vecinos = b[k]->Vecinos;
  }
  return *this;
}

CPuntoMdt* CTriangulacion::CFicticio::Punto(int numero) {
  switch (numero) {
    case -3: return &Norte;
    case -1: return &Sur;
    case -4: return &Este;
    case -2: return &Oeste;
    default: return nullptr;
  }
}

CPuntoMdt* CTriangulacion::CFicticio::Siguiente(const CPuntoMdt* f) {
  if (f == &Norte) return &Este;
  if (f == &Este) return &Sur;
  if (f == &Sur) return &Oeste;
  return &Norte;
}

namespace {

// The direction of a frame point from the point it stands around: straight
// north, east, south or west.
void Direccion(const CTriangulacion::CFicticio& f, const CPuntoMdt* p, long long& dx, long long& dy) {
  // Frame points are told by address: a pointer into another set of them gives (0, 0), and
  // ALaDerecha is then false for every r.
  dx = p == &f.Este ? 1 : p == &f.Oeste ? -1 : 0;
  dy = p == &f.Norte ? 1 : p == &f.Sur ? -1 : 0;
}

}  // namespace

bool CTriangulacion::CFicticio::ALaDerecha(const CPuntoMdt* f, const CCoor3D<int>& p, const CCoor3D<int>& r) {
  long long dx = 0, dy = 0;
  Direccion(*this, f, dx, dy);
  // The sign of a cross product: for Norte, direction (0, 1), it comes to -(r.x - p.x), negative
  // just when r lies east of p. The differences are taken in 64 bits, since two ints can lie
  // further apart than an int holds.
  return dx * (static_cast<long long>(r.y) - p.y) - dy * (static_cast<long long>(r.x) - p.x) < 0;
}

bool CTriangulacion::CFicticio::EnCuarto(const CPuntoMdt* f, const CCoor3D<int>& p, const CCoor3D<int>& r) {
  long long sx = 0, sy = 0;
  Direccion(*this, Siguiente(f), sx, sy);
  // For Norte the next direction is east, (1, 0): r needs x > p.x and y >= p.y, so due east counts
  // and due north does not. The four quarters together give each r away from p to exactly one
  // frame point.
  return ALaDerecha(f, p, r) && sx * (static_cast<long long>(r.y) - p.y) - sy * (static_cast<long long>(r.x) - p.x) >= 0;
}

CPuntoMdt* CTriangulacion::CFicticio::PrimerFicticio(const CCoor3D<int>& p, const CCoor3D<int>& q) {
  if (CPuntoMdt* f = Punto(q.Num()); f != nullptr) return Siguiente(f);
  const double dx = static_cast<double>(q.x) - p.x, dy = static_cast<double>(q.y) - p.y;
  // Clear of east, south and west (more than 1e-5 rad) the signs give the
  // quarter; close to them the azimuth rounded to float decides.
  constexpr double k = 1e-5;
  // An offset of (10, 5) starts at Este, and so does straight up, (0, 5), since 5 > 0. North needs
  // no tolerance: the sign of dx alone parts Este from Norte there.
  if (dx >= 0 && dy > k * dx) return &Este;
  if (dx > 0 && dy < 0 && -dy > k * dx && dx > -k * dy) return &Sur;
  if (dx < 0 && dy < 0 && -dx > -k * dy && -dy > -k * dx) return &Oeste;
  if (dx < 0 && dy > -k * dx) return &Norte;
  const double a = static_cast<float>(geo::Azimut(dx, dy));
  if (a < kPiMedios) return &Este;
  if (a < kPi) return &Sur;
  if (a < kTresPiMedios) return &Oeste;
  return &Norte;
}

// The numbers stay, because PrimerFicticio recognises a frame point by its number.
void CTriangulacion::CFicticio::Clear() {
  for (CPuntoMdt* f : {&Norte, &Sur, &Este, &Oeste}) f->x = f->y = 0;
}

// Mirrors p in four lines standing Radio outside the box, so that the midpoint between p and an
// unclamped frame point falls on its line. With Max.y = 100, Radio = 50 and p.y = 30, Norte gets y
// = 2 * 150 - 30 = 270. The points serve this p alone and must be placed again for another.
void CTriangulacion::HallarFicticios(const CCoor3D<int>& p) {
  const long long r = Radio;
  // Where the mirror image leaves the 32-bit range the frame point stands
  // at its end: still beyond every node, as the margin keeps room there.
  auto espejo = [](long long borde, int v) {
    return static_cast<int>(std::clamp<long long>(2 * borde - v, INT_MIN, INT_MAX));
  };
  Ficticios.Norte.x = p.x;
  Ficticios.Norte.y = espejo(Maximas.Max.y + r, p.y);
  Ficticios.Sur.x = p.x;
  Ficticios.Sur.y = espejo(Maximas.Min.y - r, p.y);
  Ficticios.Este.x = espejo(Maximas.Max.x + r, p.x);
  Ficticios.Este.y = p.y;
  Ficticios.Oeste.x = espejo(Maximas.Min.x - r, p.x);
  Ficticios.Oeste.y = p.y;
}

// ---- construction ---------------------------------------------------------------

CTriangulacion::CTriangulacion(const CDataSemilla* semilla, const CDataTriangulacion& data, bool)
    : CObjetoFichero(0), Rupturas(semilla), Semilla_(semilla), Data_(data), Limites_(semilla) {}

CTriangulacion::CTriangulacion(const CDataSemilla* semilla, bool)
    : CTriangulacion(semilla, CDataTriangulacion()) {}

CTriangulacion::CTriangulacion(const CTriangulacion& otra)
    : CObjetoFichero(otra), Rupturas(otra.Semilla_), Semilla_(otra.Semilla_), Limites_(otra.Semilla_) {
  Copia(otra);
}

CTriangulacion& CTriangulacion::operator=(const CTriangulacion& otra) {
  // Copia frees the grid and empties the triangles before it reads the other model's, so a model
  // copied onto itself would lose them.
  if (this != &otra) {
    Copia(otra);
    CObjetoFichero::operator=(otra);
  }
  return *this;
}

void CTriangulacion::Copia(const CTriangulacion& otra) {
  // A grid, tree and nodes of this model (a reopened one) are its own: they
  // go, or a search would walk this grid with the other model's counts.
  LiberaDivisiones();
  reabierto_ = false;
  Data_ = otra.Data_;
  Semilla_ = otra.Semilla_;
  Rupturas = otra.Rupturas;
  Limites_ = otra.Limites_;
  Maximas = otra.Maximas;
  AltoDivision = otra.AltoDivision;
  Radio = otra.Radio;
  CantidadNodos = otra.CantidadNodos;
  Nombre2 = otra.Nombre2;
  Puntos = otra.Puntos;
  Puntos.reserve(kVerticesLibres, 0, 0);
  MaxDistancia_ = otra.MaxDistancia_;
  TipoModelo = otra.TipoModelo;
  Generado_ = otra.Generado_;
  filtrosTomados_ = otra.filtrosTomados_;
  filtroRupturas_ = otra.filtroRupturas_;
  filtroExcluidas_ = otra.filtroExcluidas_;
  tablaProducida_ = otra.tablaProducida_;
  // The triangles point at this model's own vertices, found by number.
  Triangulos.clear();
  const CSetTriangulos& fuente = otra.Triangulos;
  for (unsigned int i = 0; i < fuente.size(); ++i) {
    CTriangulo t = *fuente.at(i);
    auto propio = [&](CCoor3D<int>* v) -> CCoor3D<int>* {
      if (v == nullptr) return nullptr;
      // Vertex numbers are index + 1 and may carry a minus sign: 7 and -7 both lead to index 6,
      // and 0 gives null. Puntos must already hold the copied vertices here.
      const int n = v->Num() < 0 ? -v->Num() : v->Num();
      return n >= 1 ? Puntos.at(static_cast<unsigned int>(n - 1)) : nullptr;
    };
    t.SetPuntos(propio(t.P1()), propio(t.P2()), propio(t.P3()), 0, 0, 0, false);
    const CTriangulo& o = *fuente.at(i);
    t.Ruptura1(o.Ruptura1());
    t.Ruptura2(o.Ruptura2());
    t.Ruptura3(o.Ruptura3());
    // Appended with the duplicate filter off, so that triangle i here answers to triangle i of the
    // source.
    Triangulos.push_back(t, true, false);
  }
}

// Inside a destructor the call runs this class's own Clear, which frees the raw pointers to the
// bands and the tree.
CTriangulacion::~CTriangulacion() { Clear(); }

bool CTriangulacion::operator==(const CTriangulacion& o) const {
  return CantidadPuntos() == o.CantidadPuntos() && CantidadTriangulos() == o.CantidadTriangulos() &&
         Maximas == o.Maximas;
}

void CTriangulacion::LiberaDivisiones() {
  // The bands own the nodes: the node list goes with them, and the room
  // they were made in after them.
  delete[] Divisiones;
  // Null tells Busca and Inserta that there is no grid, and lets this method run twice.
  // CantidadNodos stays as it was: Clear zeroes it and Copia takes the other model's.
  Divisiones = nullptr;
  ReservaNodos.Libera();
  indiceNodos_.Olvida();
  recientes_.Olvida();
  contorno_.Olvida();
  CantidadDivisiones = 0;
  Nodos.clear();
  delete Arbol;
  Arbol = nullptr;
}

void CTriangulacion::Clear() {
  LiberaDivisiones();
  AltoDivision = Radio = 0;
  CantidadNodos = 0;
  Generado_ = 0;
  Maximas.Borra();
  Puntos.clear();
  Triangulos.clear();
  Limites_.Clear();
  nombre_.clear();
  cargado_ = modificado_ = 0;
}

CMaximas<double> CTriangulacion::GetMaximasDouble() const {
  CMaximas<double> m(Maximas);
  if (!Maximas.EstanVacias()) m /= Precision();
  return m;
}

// ---- accessors ----------------------------------------------------------------------

void CTriangulacion::LiberaTriangulos() {
  Triangulos.clear();
  // A triangulation of n points in the plane has at most 2n - 5 triangles, so twice the vertices
  // is room enough.
  Triangulos.reserve(2 * Puntos.size(), Puntos.GetXMin(), Puntos.GetXMax());
}

void CTriangulacion::SetPuntosMdt(CSetPuntosMdt& puntos) {
  Puntos.swap(puntos);
  Puntos.reserve(kVerticesLibres, 0, 0);
  Triangulos.reserve(2 * Puntos.size(), Puntos.GetXMin(), Puntos.GetXMax());
}

void CTriangulacion::Inserta(const CTriangulo& t, bool alFinal, bool maximas, bool sinDuplicados) {
  Triangulos.push_back(t, alFinal, sinDuplicados);
  if (maximas) Maximas.Nuevo(t.GetMaximas());
}

CCoor3D<int> CTriangulacion::Punto(unsigned int i) const {
  const CCoor3D<int>* p = Puntos.at(i);
  // An index without a vertex falls back to the first one, and an empty model to a default point;
  // the caller cannot tell either from a real answer.
  if (p == nullptr) p = Puntos.at(0);
  return p != nullptr ? *p : CCoor3D<int>();
}

std::string CTriangulacion::CodLimites() const {
  return Limites_.CantidadTotal() == 0 ? std::string() : Limites_[0]->GetCodigo();
}

void CTriangulacion::SetZ(unsigned int i, double z) {
  if (CCoor3D<int>* p = Puntos.at(i)) p->z = Redondea(z * Precision());
}

void CTriangulacion::CodigoRupturaNuevo(const std::string& codigo) {
  const std::string c = codigo.empty() ? "nuevo" : codigo;
  if (Data_.CodigosRupturas.Busca(c, CTipoDat::Grafico) >= 0) return;
  CVexoTab& tabla = Data_.CodigosRupturas;
  tabla.Inserta(CElementoVexoTab(CTipoDat::Grafico, c, 70, 70, 70, 0, 0, "", 1), false);
}

CTipoDat CTriangulacion::GetCodigo(int i) const {
  const CVexoTab& tabla = Data_.CodigosRupturas;
  if (i < 0 || static_cast<unsigned int>(i) >= tabla.Cantidad())
    return CTipoDat(CTipoDat::Grafico, "nuevo");
  const CElementoVexoTab e = tabla[static_cast<unsigned int>(i)];
  return static_cast<const CTipoDat&>(e);
}

// ---- file ----------------------------------------------------------------------------

void CTriangulacion::EscribeCabecera(CFile* file) const {
  mdt::Header h;
  h.min_x = Maximas.Min.x;
  h.min_y = Maximas.Min.y;
  h.min_z = Maximas.Min.z;
  h.max_x = Maximas.Max.x;
  h.max_y = Maximas.Max.y;
  h.max_z = Maximas.Max.z;
  h.max_distancia = MaxDistancia_;
  h.kind = static_cast<signed char>(TipoModelo);
  h.new_points = Puntos.GetCantPuntosNuevos();
  mdt::set_code(h.code, Data_.Codigo);
  unsigned char buf[mdt::kHeaderSize];
  mdt::encode_header(h, buf);
  // The size is the same for every model, which lets Write put the header into the room
  // AdelantaVertices left for it.
  file->Write(buf, mdt::kHeaderSize);
}

void CTriangulacion::EscribeVertices(CFile* file) const {
  // Vertices in blocks, so that a large model is not written 12 bytes at a time.
  constexpr std::size_t kBloque = std::size_t{1} << 16;
  // A block is sent as soon as it reaches 65536 bytes, so at most 65535 are in use when a vertex
  // is added; the extra kVertexSize takes the part that runs over.
  std::vector<unsigned char> bloque(kBloque + mdt::kVertexSize);
  mdt::encode_count(Puntos.size(), bloque.data());
  std::size_t usado = mdt::kCountSize;
  for (const auto& zona : Puntos.Zonas())
    for (const CCoor3D<int>& p : zona.puntos) {
      mdt::encode_vertex(mdt::Vertex{p.x, p.y, p.z}, bloque.data() + usado);
      usado += mdt::kVertexSize;
      if (usado >= kBloque) {
        file->Write(bloque.data(), usado);
        usado = 0;
      }
    }
  file->Write(bloque.data(), usado);
}

CTriangulacion::CFinHilos::~CFinHilos() {
  if (!quedan) t.hilos_.reset();
}

void CTriangulacion::EscribeEn(CFile* file) {
  destino_ = file;
  adelantado_ = CAdelantado();
  hilos_.reset();
}

void CTriangulacion::AdelantaVertices() {
  if (destino_ == nullptr || Puntos.size() == 0) return;
  try {
    // The first build notes where the model begins; later ones return there and write over the
    // earlier model.
    if (adelantado_.inicio < 0)
      adelantado_.inicio = destino_->GetPosition();
    else
      destino_->Seek(adelantado_.inicio, CFile::begin);
    // The header is written once the model is whole: its room for now.
    const unsigned char hueco[mdt::kHeaderSize] = {};
    destino_->Write(hueco, sizeof hueco);
    EscribeVertices(destino_);
    destino_->Sync();
    adelantado_.fin = destino_->GetPosition();
  } catch (...) {
    adelantado_.error = std::current_exception();
  }
}

int CTriangulacion::Write(CFile* file) const {
  if (Puntos.size() == 0) return kMdtSinPuntos;
  // To the build's file: after the vertices it wrote, while they are still
  // the model's; else the whole model anew where it began.
  const bool enDestino = file == destino_ && adelantado_.inicio >= 0;
  if (enDestino && adelantado_.error) std::rethrow_exception(adelantado_.error);
  const bool adelantado = enDestino && adelantado_.fin >= 0 && Puntos.Sello() == adelantado_.sello;
  if (adelantado) {
    file->Seek(adelantado_.fin, CFile::begin);
  } else {
    if (enDestino) file->Seek(adelantado_.inicio, CFile::begin);
    EscribeCabecera(file);
    EscribeVertices(file);
  }
  const CVexoTab& codigos = Data_.CodigosRupturas;
  // The count and the fixed-size records go out in one piece: entry i starts at kCountSize + i *
  // kCodeRecordSize, and an empty table leaves just the count.
  std::vector<unsigned char> bloque(mdt::kCountSize + codigos.Cantidad() * mdt::kCodeRecordSize);
  mdt::encode_count(codigos.Cantidad(), bloque.data());
  for (unsigned int i = 0; i < codigos.Cantidad(); ++i) {
    const CElementoVexoTab e = codigos[i];
    mdt::CodeRecord c;
    c.kind = e.GetCaracterTipo();
    c.status = e.GetEstado();
    mdt::set_code(c.code, e.GetCodigo());
    mdt::encode_code_record(c, bloque.data() + mdt::kCountSize + i * mdt::kCodeRecordSize);
  }
  file->Write(bloque.data(), bloque.size());

  const int r = Triangulos.Write(file, hilos_.get());
  // Any other status goes straight to the caller, before the boundary lines and before the late
  // header: in a file begun by the build, the header's room then still holds zeros.
  if (r != 1) return r;
  for (unsigned int i = 0; i < Limites_.CantidadTotal(); ++i)
    Limites_[i]->Write(file, Limites_.Precision(), 0, static_cast<CTipoFichero>(0), 1, nullptr,
                       nullptr, nullptr, nullptr);
  if (adelantado) {
    // The end is kept so as to return to it after the header. SetLength below cuts at the current
    // position and would otherwise drop everything behind the header.
    const std::int64_t fin = file->GetPosition();
    file->Seek(adelantado_.inicio, CFile::begin);
    EscribeCabecera(file);
    file->Seek(fin, CFile::begin);
  }
  // Nothing of an earlier model written there is left beyond this one.
  if (enDestino) file->SetLength(file->GetPosition());
  return kMdtOk;
}

// ---- grid ------------------------------------------------------------------------------

bool CTriangulacion::Bandas(const CMaximas<int>& caja, long long bandas) {
  Maximas = caja;
  LiberaDivisiones();
  const long long alto = static_cast<long long>(caja.Max.y) - caja.Min.y;
  // The division rounds down: a box 103 units tall in 20 bands gives 5 each, and BuscaLista puts
  // the 3 units left over into the last band. A box with fewer units than bands gives 0 and no
  // grid, Divisiones being null by then.
  AltoDivision = static_cast<int>(alto / bandas);
  if (AltoDivision <= 0) return false;
  CantidadDivisiones = static_cast<unsigned int>(bandas);
  Divisiones = new CDivisiones[CantidadDivisiones];
  for (unsigned int i = 0; i < CantidadDivisiones; ++i) {
    Divisiones[i].UsaReserva(ReservaNodos);
    // Neighbouring bands share a border, which BuscaLista gives to the upper one: with borders at
    // 0, 5 and 10, y = 5 goes to band 1. The product is taken in 64 bits, as the offset is added
    // to a minimum that may be negative.
    Divisiones[i].Min.y = static_cast<int>(caja.Min.y + static_cast<long long>(i) * AltoDivision);
    Divisiones[i].Max.y = static_cast<int>(caja.Min.y + static_cast<long long>(i + 1) * AltoDivision);
  }
  return true;
}

bool CTriangulacion::EstableceDivisiones(unsigned int n, const CMaximas<int>& caja) {
  // Bands of about 5000 stored units, but no more bands than nodes: a few
  // points far apart make a few tall bands, not one per 5000 units between.
  const long long bandas = std::min<long long>((static_cast<long long>(caja.Max.y) - caja.Min.y) / 5000, n);
  // A box 1000000 units tall asks for 200 bands, but 50 nodes cut that to 50, each 20000 tall.
  // Below 5000 units the quotient is 0 and is raised to 1.
  if (!Bandas(caja, bandas > 0 ? bandas : 1)) return false;
  // Splits of break segments add nodes.
  if (Data_.ConRupturas) Nodos.reserve(2 * static_cast<std::size_t>(n));
  return true;
}

bool CTriangulacion::ExtensionCabe(const CMaximas<int>& caja) const {
  if (static_cast<long long>(caja.Max.x) - caja.Min.x <= INT_MAX &&
      static_cast<long long>(caja.Max.y) - caja.Min.y <= INT_MAX)
    return true;
  const double p = Precision();
  std::string texto = "Los puntos ocupan demasiada extensión para el MDT: de ";
  AnadeLugar(texto, caja.Min.x, caja.Min.y, p);
  texto += " a ";
  AnadeLugar(texto, caja.Max.x, caja.Max.y, p);
  texto += ", más de " + std::to_string(INT_MAX) + " unidades";
  Mensaje(texto);
  return false;
}

bool CTriangulacion::EstableceDivisiones(const CMaximas<int>& caja) { return Bandas(caja, 20); }

CPuntoMdt* CTriangulacion::Busca(const CCoor3D<int>& p) const {
  if (Divisiones == nullptr) return nullptr;
  const unsigned int b = BuscaLista(p);
  auto en = [&](unsigned int i) -> CPuntoMdt* {
    return Divisiones[i].Cantidad() > 0 && EnFranja(Divisiones[i], p) ? Divisiones[i].Busca(p, false) : nullptr;
  };
  if (CPuntoMdt* n = en(b)) return n;
  if (b > 0)
    if (CPuntoMdt* n = en(b - 1)) return n;
  if (b + 2 < CantidadDivisiones)
    if (CPuntoMdt* n = en(b + 1)) return n;
  return nullptr;
}

bool CTriangulacion::Inserta(CCoor3D<int>& c, CPuntoMdt*& n) {
  // Without a grid n is left as it was, so false alone does not prove that a node was found.
  if (Divisiones == nullptr) return false;
  const unsigned int b = BuscaLista(c);
  if (b > 0 && EnFranja(Divisiones[b - 1], c))
    if (CPuntoMdt* e = Divisiones[b - 1].Busca(c, false)) {
      n = e;
      return false;
    }
  if (b + 2 < CantidadDivisiones && EnFranja(Divisiones[b + 1], c))
    if (CPuntoMdt* e = Divisiones[b + 1].Busca(c, false)) {
      n = e;
      return false;
    }
  // Numbers follow the order of entry and equal the place in Nodos plus one, which Nodo relies on;
  // the push_back and the count below have to stay together.
  c.Num(static_cast<int>(CantidadNodos + 1));
  CPunto<int> p(c);
  p.Tipo(0x1000);
  if (!Divisiones[b].InsertaX(p, n, false)) return false;
  indiceNodos_.Entra(n);
  // The new node may be a better neighbour than an answer kept from an earlier search.
  recientes_.Olvida();
  contorno_.Entra(*n);
  Nodos.push_back(n);
  ++CantidadNodos;
  return true;
}

// Loading: a node at c's x and y can only be in c's band (a node's band
// follows from its y), where Apila finds it. The indexes of the nodes were
// forgotten before the loading began.
bool CTriangulacion::Carga(CCoor3D<int>& c, CPuntoMdt*& n) {
  CPunto<int> p(c);
  p.Num(static_cast<int>(CantidadNodos + 1));
  p.Tipo(0x1000);
  // The bands must exist already. When Apila refuses, c keeps its number, whereas Inserta
  // renumbers c before it tries c's own band.
  if (!Divisiones[BuscaLista(c)].Apila(p, n)) return false;
  c.Num(p.Num());
  Nodos.push_back(n);
  ++CantidadNodos;
  return true;
}

// Called in pairs, true before the nodes and false after them; with no bands it does nothing.
void CTriangulacion::LoteDeNodos(bool abre) {
  for (unsigned int i = 0; i < CantidadDivisiones; ++i)
    if (abre)
      Divisiones[i].AbreLote();
    else
      Divisiones[i].CierraLote();
}

void CTriangulacion::SetConLista(bool on) {
  for (unsigned int i = 0; i < CantidadDivisiones; ++i) Divisiones[i].SetConLista(on);
}

}  // namespace Nodera
