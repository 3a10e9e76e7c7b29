#include "dibujo.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "vfs/atomic_file.h"

namespace Nodera {

namespace {

template <class T>
constexpr bool kEsEntero = std::is_same_v<T, int>;

// The stored copy of a polyline or text of either twin for a drawing of
// twin T. The int drawing holds drawing units (real units times Precision),
// the double drawing real units; a same-twin copy is never scaled. With
// normaliza a status other than '=' becomes ' ' (as every insertion into the
// int drawing and every conversion stores it).
template <class T, template <class> class E, class U>
std::unique_ptr<E<T>> CopiaEntidad(const E<U>& origen, double precision, bool normaliza) {
  std::unique_ptr<E<T>> copia;
  if constexpr (std::is_same_v<T, U>) {
    copia = std::make_unique<E<T>>(origen);
    if (!(normaliza && kEsEntero<T>)) return copia;
  } else {
    copia = std::make_unique<E<T>>(origen.GetCodigo());
    copia->Actualiza(origen, precision);
  }
  if (copia->GetEstado() != '=') copia->SetEstado(' ');
  return copia;
}

}  // namespace

// ------------------------------------------------------------ construction

template <class T>
CDibujo<T>::CDibujo(const CDataSemilla* semilla) : CObjetoFichero(2) {
  if (semilla != nullptr)
    TomaSemilla(semilla, false);
  else
    TomaSemilla(new CDataSemilla(kEsEntero<T> ? 2 : 0), true);
}

template <class T>
void CDibujo<T>::TomaSemilla(const CDataSemilla* semilla, bool propia) {
  semilla_ = semilla;
  propia_ = propia;
}

template <class T>
template <class U>
void CDibujo<T>::CopiaDe(const CDibujo<U>& otro) {
  // A precision object that the other only shares with this drawing stays
  // as it is, owned or not; any other is copied when the other owns it and
  // shared when not.
  if (otro.semilla_ != semilla_) {
    // The copy is made before the old one goes: a failed allocation leaves
    // this drawing's own precision object in place.
    const CDataSemilla* nueva = otro.propia_ ? new CDataSemilla(*otro.semilla_) : otro.semilla_;
    if (propia_) delete semilla_;
    TomaSemilla(nueva, otro.propia_);
  }
  CObjetoFichero::operator=(otro);
  entidades_.reserve(otro.entidades_.size());
  for (const CEntidadVexo<U>* e : otro.entidades_) Inserta(e);
  orden_ = otro.orden_;
  texto2_ = otro.texto2_;
  tipo_puntos_ = otro.tipo_puntos_;
  if constexpr (std::is_same_v<T, U>) {
    origen_ = otro.origen_;
  } else {
    // Into the int drawing real units become drawing units, and back.
    const double p = Precision();
    const CCoor3D<double> o(otro.origen_);
    origen_ = kEsEntero<T> ? CCoor3D<T>(o * p) : CCoor3D<T>(o / p);
    origen_.Num(otro.origen_.Num());
  }
}

template <class T>
CDibujo<T>::CDibujo(const CDibujo& otro) : CObjetoFichero(otro) {
  CopiaAlConstruir(otro);
}

template <class T>
CDibujo<T>::CDibujo(const CDibujo<Otro>& otro) : CObjetoFichero(otro) {
  CopiaAlConstruir(otro);
}

template <class T>
template <class U>
void CDibujo<T>::CopiaAlConstruir(const CDibujo<U>& otro) {
  // A copy that fails half way is never destroyed: what it holds goes here.
  try {
    CopiaDe(otro);
  } catch (...) {
    Libera();
    throw;
  }
}

template <class T>
void CDibujo<T>::Libera() {
  Clear();
  if (propia_) delete semilla_;
}

template <class T>
CDibujo<T>::~CDibujo() {
  Libera();
}

template <class T>
CDibujo<T>& CDibujo<T>::operator=(const CDibujo& otro) {
  if (&otro == this) return *this;
  Clear();
  CopiaDe(otro);
  return *this;
}

template <class T>
CDibujo<T>& CDibujo<T>::operator=(const CDibujo<Otro>& otro) {
  Clear();
  CopiaDe(otro);
  return *this;
}

// ----------------------------------------------------------------- entities

template <class T>
void CDibujo<T>::Cuenta(const CEntidadVexo<T>& e, int signo) {
  unsigned int& cuenta = e.EsTexto() ? textos_ : (e.NPuntos() == 1 ? puntos_ : lineas_);
  cuenta += static_cast<unsigned int>(signo);
  if (e.GetEstado() != '=') borrados_ += static_cast<unsigned int>(signo);
}

template <class T>
void CDibujo<T>::InsertaPuntero(CEntidadVexo<T>*& entidad) {
  entidades_.push_back(entidad);
  CEntidadVexo<T>* const e = std::exchange(entidad, nullptr);
  if (e->GetEstado() == '=') {
    maximas_.Nuevo(e->Min);
    maximas_.Nuevo(e->Max);
  } else {
    ++borrados_;
  }
  ++total_;
  orden_ = 0;
}

// Stores an allocated copy: appended (inserta) or in place of entity i.
// When the list cannot grow the copy goes and the drawing stays as it was.
template <class T>
template <class E>
bool CDibujo<T>::Guarda(std::unique_ptr<E> copia, bool inserta, unsigned int i) {
  if (inserta) {
    CEntidadVexo<T>* e = copia.get();
    unsigned int& cuenta = e->EsTexto() ? textos_ : (e->NPuntos() == 1 ? puntos_ : lineas_);
    InsertaPuntero(e);
    copia.release();
    ++cuenta;
    tipo_puntos_ = 0;
    return true;
  }
  CEntidadVexo<T>* e = copia.release();
  Cuenta(*entidades_[i], -1);
  delete entidades_[i];
  entidades_[i] = e;
  // An entity without points has an empty box, which would fill the extents.
  if (!e->EstanVacias()) {
    maximas_.Nuevo(e->Min);
    maximas_.Nuevo(e->Max);
  }
  Cuenta(*e, 1);
  return true;
}

template <class T>
bool CDibujo<T>::Inserta(const CLinea<int>& linea) {
  if (linea.NPuntos() == 0) return false;
  return Guarda(CopiaEntidad<T>(linea, Precision(), true), true, 0);
}

template <class T>
bool CDibujo<T>::Inserta(std::unique_ptr<CLinea<T>> linea) {
  if (linea == nullptr || linea->NPuntos() == 0) return false;
  if (kEsEntero<T> && linea->GetEstado() != '=') linea->SetEstado(' ');
  return Guarda(std::move(linea), true, 0);
}

template <class T>
bool CDibujo<T>::Inserta(const CLinea<double>& linea) {
  if (linea.NPuntos() == 0) return false;
  return Guarda(CopiaEntidad<T>(linea, Precision(), true), true, 0);
}

template <class T>
bool CDibujo<T>::Inserta(const CTexto<int>& texto) {
  if (texto.Texto().empty()) return false;
  return Guarda(CopiaEntidad<T>(texto, Precision(), true), true, 0);
}

template <class T>
bool CDibujo<T>::Inserta(const CTexto<double>& texto) {
  if (texto.Texto().empty()) return false;
  return Guarda(CopiaEntidad<T>(texto, Precision(), true), true, 0);
}

namespace {

template <class D, class U>
bool InsertaEntidad(D& dibujo, const CEntidadVexo<U>* e) {
  if (e == nullptr) return false;
  if (e->EsGrafico()) return dibujo.Inserta(static_cast<const CLinea<U>&>(*e));
  if (e->EsTexto()) return dibujo.Inserta(static_cast<const CTexto<U>&>(*e));
  return false;
}

}  // namespace

template <class T>
bool CDibujo<T>::Inserta(const CEntidadVexo<int>* entidad) {
  return InsertaEntidad(*this, entidad);
}

template <class T>
bool CDibujo<T>::Inserta(const CEntidadVexo<double>* entidad) {
  return InsertaEntidad(*this, entidad);
}

template <class T>
bool CDibujo<T>::Modifica(unsigned int i, const CLinea<int>& linea) {
  return i < total_ && Guarda(CopiaEntidad<T>(linea, Precision(), false), false, i);
}

template <class T>
bool CDibujo<T>::Modifica(unsigned int i, const CLinea<double>& linea) {
  return i < total_ && Guarda(CopiaEntidad<T>(linea, Precision(), false), false, i);
}

template <class T>
bool CDibujo<T>::Modifica(unsigned int i, const CTexto<int>& texto) {
  return i < total_ && Guarda(CopiaEntidad<T>(texto, Precision(), false), false, i);
}

template <class T>
bool CDibujo<T>::Modifica(unsigned int i, const CTexto<double>& texto) {
  return i < total_ && Guarda(CopiaEntidad<T>(texto, Precision(), false), false, i);
}

template <class T>
bool CDibujo<T>::Borra(unsigned int i) {
  if (i >= total_) return false;
  Cuenta(*entidades_[i], -1);
  delete entidades_[i];
  entidades_.erase(entidades_.begin() + i);
  --total_;
  CalculaMaximas();
  return true;
}

// --------------------------------------------------------- counts, extents

template <class T>
unsigned int CDibujo<T>::CantidadTotalPuntosDeLineas() const {
  unsigned int n = 0;
  for (const CEntidadVexo<T>* e : entidades_)
    if (e->EsGrafico()) n += e->NPuntos();
  return n;
}

template <class T>
double CDibujo<T>::Precision() const {
  return semilla_->Precision();
}

template <class T>
void CDibujo<T>::SetSemilla(const CDataSemilla* semilla) {
  if (semilla == semilla_) return;
  if (propia_) delete semilla_;
  TomaSemilla(semilla, false);
}

template <class T>
void CDibujo<T>::SetOrigen(const CPunto<int>& p) {
  // Drawing units; the double drawing holds real units.
  if constexpr (kEsEntero<T>) {
    origen_ = CCoor3D<int>(p);
  } else {
    origen_ = CCoor3D<double>(CCoor3D<double>(p) / Precision());
    origen_.Num(p.Num());
  }
}

template <class T>
void CDibujo<T>::SetOrigen(const CPunto<double>& p) {
  // Real units; the int drawing holds drawing units.
  if constexpr (kEsEntero<T>) {
    const double f = Precision();
    origen_ = CCoor3D<int>(AValor<int>(p.x * f), AValor<int>(p.y * f), AValor<int>(p.z * f),
                           p.Num());
  } else {
    origen_ = CCoor3D<double>(p);
  }
}

template <class T>
CMaximas<int> CDibujo<T>::GetMaximasInt() const {
  if constexpr (kEsEntero<T>)
    return maximas_;
  else
    return maximas_.EstanVacias() ? CMaximas<int>() : CMaximas<int>(maximas_ * Precision());
}

template <class T>
CMaximas<double> CDibujo<T>::GetMaximasDouble() const {
  return GetMaximasDouble(false, nullptr);
}

template <class T>
CMaximas<double> CDibujo<T>::GetMaximasDouble(bool recalcula, const CVexoTab*) const {
  CMaximas<double> r;
  // The double drawing is already in real units.
  const double s = kEsEntero<T> ? Precision() : 1.0;
  auto crece = [&](const CMaximas<T>& caja) {
    r.Nuevo(CCoor3D<double>(CCoor3D<double>(caja.Min) / s));
    r.Nuevo(CCoor3D<double>(CCoor3D<double>(caja.Max) / s));
  };
  if (!recalcula) {
    crece(maximas_);
  } else {
    for (const CEntidadVexo<T>* e : entidades_)
      if (e->GetEstado() == '=') crece(*e);
  }
  return r;
}

template <class T>
void CDibujo<T>::CalculaMaximas() {
  maximas_.Borra();
  lineas_ = textos_ = puntos_ = borrados_ = 0;
  total_ = static_cast<unsigned int>(entidades_.size());
  for (const CEntidadVexo<T>* e : entidades_) {
    Cuenta(*e, 1);
    if (e->GetEstado() == '=') {
      maximas_.Nuevo(e->Min);
      maximas_.Nuevo(e->Max);
    }
  }
}

// ------------------------------------------------------------ whole drawing

template <class T>
bool CDibujo<T>::operator==(const CDibujo& o) const {
  return total_ == o.total_ && borrados_ == o.borrados_ && lineas_ == o.lineas_ &&
         textos_ == o.textos_ && puntos_ == o.puntos_ && maximas_ == o.maximas_;
}

template <class T>
void CDibujo<T>::swap(CDibujo& otro) {
  maximas_ = otro.maximas_;
  if (&otro == this) return;
  entidades_.swap(otro.entidades_);
  std::swap(total_, otro.total_);
  std::swap(lineas_, otro.lineas_);
  std::swap(textos_, otro.textos_);
  std::swap(puntos_, otro.puntos_);
  std::swap(borrados_, otro.borrados_);
  std::swap(orden_, otro.orden_);
}

template <class T>
void CDibujo<T>::Clear() {
  for (CEntidadVexo<T>* e : entidades_) delete e;
  entidades_.clear();
  CalculaMaximas();
  texto2_.clear();
  origen_ = CCoor3D<T>();
  CObjetoFichero::Clear();
}

template <class T>
unsigned int CDibujo<T>::Comprimir() {
  // The live entities with content move to a temporary drawing (the copies
  // the insertion would make are equal to them); the rest are deleted.
  CDibujo temporal(semilla_);
  temporal.entidades_.reserve(entidades_.size());
  unsigned int quitadas = 0;
  for (CEntidadVexo<T>*& e : entidades_) {
    if (e->GetEstado() != '=') {
      ++quitadas;
      continue;
    }
    const bool vacia = e->EsTexto() ? static_cast<const CTexto<T>&>(*e).Texto().empty()
                                   : e->NPuntos() == 0;
    if (vacia) continue;
    unsigned int& cuenta = e->EsTexto() ? temporal.textos_
                                       : (e->NPuntos() == 1 ? temporal.puntos_ : temporal.lineas_);
    ++cuenta;
    temporal.InsertaPuntero(e);
  }
  swap(temporal);
  return quitadas;
}

// --------------------------------------------------------------- file output

template <class T>
int CDibujo<T>::Write(CFile* file, int, CTipoFichero tipo, int divide, const std::string&, int,
                      int, int) const {
  if (tipo != BinarioEntero) return 1;
  // The int drawing writes its drawing units as they are. The double drawing
  // holds real units, which its records carry times Precision() (the double
  // writer divides by the scale and multiplies by 100), so that a converted
  // drawing writes the records of the drawing it came from.
  const double escala = kEsEntero<T> ? Precision() : 100.0 / Precision();
  for (const CEntidadVexo<T>* e : entidades_)
    e->Write(file, escala, 0, BinarioEntero, divide, nullptr, nullptr, nullptr, nullptr);
  return 1;
}

namespace {

constexpr int kNoAbre = 15059;

// Copies the template over the output path: replaced whole, or left as it
// was when the copy fails.
bool CopiaPlantilla(const std::string& plantilla, const std::string& ruta) {
  CFile origen;
  if (!origen.Open(plantilla, CFile::modeRead)) return false;
  std::string bytes;
  char buf[1 << 16];
  for (std::size_t n; (n = origen.Read(buf, sizeof buf)) > 0;) bytes.append(buf, n);
  vfs::AtomicFile destino(ruta);
  vfs::put_lines(destino.notices(), stdout);  // the tool's log is the console
  return destino.ok() && destino.write(bytes) && destino.commit();
}

// Writes through a file of type F: with keep the existing file grows at its
// end; otherwise a temporary file beside the target replaces it only once
// written whole, so a failed write leaves the old file as it was.
template <class F, class Escribe>
int EscribeEn(const std::string& ruta, bool conserva, Escribe escribe) {
  if (conserva) {
    F file;
    if (!file.Open(ruta, CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate))
      return kNoAbre;
    file.Seek(0, CFile::end);
    const int r = escribe(file);
    file.Close();
    return r;
  }
  vfs::AtomicFile destino(ruta);
  vfs::put_lines(destino.notices(), stdout);  // the tool's log is the console
  if (!destino.ok()) return kNoAbre;
  F file;
  if (!file.Open(destino.temp_path(), CFile::modeReadWrite | CFile::modeCreate)) return kNoAbre;
  const int r = escribe(file);
  file.Close();
  return destino.commit() ? r : kNoAbre;
}

}  // namespace

template <class T>
int CDibujo<T>::Write(const std::string& ruta, int a, CTipoFichero tipo, int divide,
                      const std::string& plantilla, const std::string& f, int g, int conserva,
                      int i) const {
  try {
    switch (tipo) {
      case TextoCodigos:
      case TextoCodigosBis:
      case TextoColumnas:
      case TextoPlano:
        return EscribeEn<CStdioFile>(ruta, conserva != 0, [&](CFile& file) {
          Write(&file, a, tipo, 1, std::string(), g, conserva, i);
          return 1;
        });
      case BinarioPlantilla: {
        if (!CopiaPlantilla(plantilla, ruta)) return kNoAbre;
        CFile file;
        if (!file.Open(ruta, CFile::modeReadWrite)) return kNoAbre;
        file.Close();
        return 1;
      }
      default:
        return EscribeEn<CFile>(ruta, conserva != 0, [&](CFile& file) {
          return Write(&file, a, tipo, divide, f, g, conserva, i);
        });
    }
  } catch (const CFileException&) {
    return kNoAbre;
  } catch (const std::length_error&) {
    // A line with more links than a record can count.
    return kNoAbre;
  }
}

// ----------------------------------------------------- selection, merging

template <class T>
unsigned int CDibujo<T>::CantidadCodigo(const CTipoDat& dat) const {
  unsigned int n = 0;
  for (const CEntidadVexo<T>* e : entidades_)
    if (CoincideCodigo(dat.GetCodigo(), e->GetCodigo()) && e->EsTexto() == dat.EsTexto()) ++n;
  return n;
}

namespace {

bool MismaClase(const CTipoDat& e, const CTipoDat& dat) {
  return e.GetCodigo() == dat.GetCodigo() && e.GetCaracterTipo() == dat.GetCaracterTipo() &&
         e.GetEstado() == dat.GetEstado();
}

}  // namespace

template <class T>
int CDibujo<T>::SeleccionaEntidades(const CTipoDat& dat, CDibujo& destino, bool quita) {
  CDibujo temporal(semilla_);
  const std::size_t n = entidades_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const CEntidadVexo<T>* e = entidades_[i];
    if (MismaClase(*e, dat))
      destino.Inserta(e);
    else if (quita)
      temporal.Inserta(e);
  }
  if (quita) swap(temporal);
  return 1;
}

template <class T>
void CDibujo<T>::BorraCodigo(const CTipoDat& dat, bool comprime) {
  for (CEntidadVexo<T>* e : entidades_)
    if (MismaClase(*e, dat)) e->SetEstado(' ');
  if (comprime) Comprimir();
}

template <class T>
void CDibujo<T>::MezclaTipoPuntos(short otro) {
  if (tipo_puntos_ != 0 && total_ > 0) {
    if (otro == 0)
      tipo_puntos_ = 0;
    else if (otro > tipo_puntos_)
      tipo_puntos_ = otro;
  } else {
    tipo_puntos_ = otro;
  }
}

template <class T>
int CDibujo<T>::Suma(const CDibujo& otro, bool ordena, int) {
  MezclaTipoPuntos(otro.tipo_puntos_);
  const std::size_t n = otro.entidades_.size();  // otro may be this drawing
  entidades_.reserve(entidades_.size() + n);
  for (std::size_t i = 0; i < n; ++i) Inserta(otro.entidades_[i]);
  if (ordena) Sort(0, true);
  return 1;
}

template <class T>
void CDibujo<T>::GetVexoTab(CVexoTab& tabla) const {
  tabla.clear();
  std::set<std::pair<std::string, char>> vistos;
  for (const CEntidadVexo<T>* e : entidades_) {
    // A second entry of the same code and kind would not be added.
    if (!vistos.emplace(e->GetCodigo(), e->GetCaracterTipo()).second) continue;
    tabla.Inserta(CElementoVexoTab(*e, 70, 70, 70, 0, 0, "", 1), true);
  }
}

template <class T>
void CDibujo<T>::BorraPuntosDobles() {
  for (CEntidadVexo<T>* e : entidades_)
    if (e->EsGrafico()) static_cast<CLinea<T>*>(e)->BorraPuntosDobles(true);
}

// ------------------------------------------------------------------ sorting

template <class T>
CDibujo<T>::COrdena::~COrdena() = default;

template <class T>
bool CDibujo<T>::COrdena::operator()(const CEntidadVexo<T>* a, const CEntidadVexo<T>* b) const {
  const bool asc = ascendente_;
  // The entities' own order (their boxes), reversed when descending.
  auto propio = [&]() { return asc ? *a < *b : *b < *a; };
  switch (clave_) {
    case 1:
    case 2: {
      const bool la = a->EsGrafico(), lb = b->EsGrafico();
      if (la && lb) {
        auto medida = [&](const CEntidadVexo<T>* e) {
          const auto& l = static_cast<const CLinea<T>&>(*e);
          return clave_ == 1 ? l.Distancia(100, false, 0, 0) : l.Area(100, false, false);
        };
        const double ma = medida(a), mb = medida(b);
        return asc ? ma < mb : ma > mb;
      }
      if (la != lb) return asc ? lb : la;
      const std::string ta = static_cast<const CTexto<T>&>(*a).Texto();
      const std::string tb = static_cast<const CTexto<T>&>(*b).Texto();
      return asc ? ta < tb : ta > tb;
    }
    case 3:
      if (a->Min.z != b->Min.z) return asc ? a->Min.z < b->Min.z : a->Min.z > b->Min.z;
      if (a->Max.z != b->Max.z) return asc ? a->Max.z < b->Max.z : a->Max.z > b->Max.z;
      return propio();
    case 4: {
      const unsigned int na = a->NAtr(), nb = b->NAtr();
      if (na == 0 || nb == 0) {
        if ((na == 0) == (nb == 0)) return false;
        return asc ? na == 0 : nb == 0;
      }
      const CAtrVexo pa = a->Atributos().front(), pb = b->Atributos().front();
      if (pa.tabla != pb.tabla) return asc ? pa.tabla < pb.tabla : pa.tabla > pb.tabla;
      if (pa.registro != pb.registro)
        return asc ? pa.registro < pb.registro : pa.registro > pb.registro;
      return propio();
    }
    default:
      return propio();
  }
}

template <class T>
void CDibujo<T>::Sort(int clave, bool ascendente) {
  // Stable, so that equal entities keep the drawing's order.
  std::stable_sort(entidades_.begin(), entidades_.end(), COrdena(clave, ascendente));
  orden_ = static_cast<unsigned int>(clave + 1);
}

template class CDibujo<int>;
template class CDibujo<double>;

}  // namespace Nodera
