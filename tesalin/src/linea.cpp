/*
 * Keeps a polyline as a vector of points plus a bounding box inherited from the base, in an int
 * and a double twin that convert into each other. Edits that add points grow the box through
 * Nuevo, edits that remove or move them rebuild it with CalculaMaximas, and mere reordering leaves
 * it alone. Two paths leave the box to the caller: ModificaPunto without recalcula, and writing
 * coordinates through PunteroAPunto. Joining lines goes through Une and the Empalma helpers, which
 * merge a shared end point into one. Writing emits one record, or several overlapping ones for a
 * long line.
 */
#include "linea.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "vexo/codec.h"

namespace Nodera {

namespace {

// The most points a piece holds when Write divides a line, the point it shares with the next piece
// included.
constexpr unsigned int kPuntosPorTrozo = 5000;

}  // namespace

// Equality here is ComparaValores returning 0, whereas operator== on lines compares coordinates
// directly.
template <class T>
bool CLinea<T>::IgualesXY(const CCoor2D<T>& a, const CCoor2D<T>& b) {
  return ComparaValores<T>(a.x, b.x) == 0 && ComparaValores<T>(a.y, b.y) == 0;
}

template <class T>
bool CLinea<T>::IgualesXYZ(const CCoor3D<T>& a, const CCoor3D<T>& b) {
  return IgualesXY(a, b) && ComparaValores<T>(a.z, b.z) == 0;
}

template <class T>
CLinea<T>::CLinea(const std::string& codigo)
    : CEntidadVexo<T>(CCabVexo<T>(CTipoDat::Grafico, codigo)) {}

template <class T>
CLinea<T>::CLinea(const CTipoDat& dat)
    : CEntidadVexo<T>(CCabVexo<T>(CTipoDat::Grafico, dat.GetCodigo())) {}

template <class T>
CLinea<T>::CLinea(const CLinea& otra) : CEntidadVexo<T>(otra), puntos_(otra.puntos_) {}

template <class T>
CLinea<T>::CLinea(const CLinea<Otro>& otra) : CEntidadVexo<T>(otra) {
  CopiaPuntos(otra);
}

template <class T>
CLinea<T>::~CLinea() = default;

template <class T>
template <class U>
void CLinea<T>::CopiaPuntos(const CLinea<U>& otra) {
  // Converted aside and swapped in at the end, so a failed allocation leaves the line's points as
  // they were.
  std::vector<CPunto<T>> copia;
  copia.reserve(otra.puntos_.size());
  for (const CPunto<U>& p : otra.puntos_) copia.emplace_back(p);
  puntos_.swap(copia);
}

template <class T>
CLinea<T>& CLinea<T>::operator=(const CLinea& otra) {
  if (&otra == this) return *this;
  this->Asigna(static_cast<const CEntidadVexo<T>*>(&otra));
  puntos_ = otra.puntos_;
  return *this;
}

template <class T>
CLinea<T>& CLinea<T>::operator=(const CLinea<Otro>& otra) {
  this->Asigna(static_cast<const CEntidadVexo<Otro>*>(&otra));
  CopiaPuntos(otra);
  return *this;
}

// ------------------------------------------------------------ virtual slots

template <class T>
void CLinea<T>::Clear() {
  CEntidadVexo<T>::Clear();
  puntos_.clear();
}

template <class T>
void CLinea<T>::CalculaMaximas() {
  // Nuevo only widens the box, so it must be emptied first or the extent of departed points would
  // remain.
  this->Borra();
  for (const CPunto<T>& p : puntos_) this->Nuevo(p);
}

template <class T>
const CPunto<T>& CLinea<T>::Punto(int i) const {
  // One default point per twin, shared by every call with an index out of range; callers get it
  // instead of an error.
  static const CPunto<T> fuera;
  if (i < 0 || static_cast<std::size_t>(i) >= puntos_.size()) return fuera;
  return puntos_[static_cast<std::size_t>(i)];
}

template <class T>
void CLinea<T>::EscribeRegistro(CFile* file, double escala, int soloPlano, CTipoFichero tipo) const {
  // The order is the record's layout: header with the attribute and point counts, a zero
  // coordinate, the points, then the attributes.
  CCabVexo<T>::Write(file, escala, this->NAtr(), NPuntos(), tipo);
  CCoor3D<T>(0, 0, 0).Write(file, escala, 0, tipo, 0);
  for (const CPunto<T>& p : puntos_) p.Write(file, escala, soloPlano, tipo, 0);
  for (const CAtrVexo& a : this->atributos_) a.Write(file);
}

template <class T>
void CLinea<T>::Write(CFile* file, double escala, int soloPlano, CTipoFichero tipo, int divide,
                      int*, const std::string*, const CCoor3D<double>*, const double*) const {
  // An empty line, or a file type other than the two binary ones, writes nothing and reports
  // nothing.
  if (puntos_.empty() || (tipo != BinarioEntero && tipo != BinarioReal)) return;
  const std::size_t n = puntos_.size();
  // The drawing-file reader refuses records of more than 15000 points, so
  // such a line is divided even when the caller did not ask for it.
  const bool trocea = tipo == BinarioEntero &&
                      ((divide != 0 && n > kPuntosPorTrozo) ||
                       n > static_cast<std::size_t>(vexo::kMaxPoints));
  if (!trocea) {
    EscribeRegistro(file, escala, soloPlano, tipo);
    return;
  }
  // Neighbouring pieces share a point, so the drawn line has no gaps: 12000 points give 0-4999,
  // 4999-9998 and 9998-11999. The test s + 1 < n keeps a piece from being a single point: with
  // 9999 points the second piece ends at 9998 and the loop stops there.
  for (std::size_t s = 0; s + 1 < n; s += kPuntosPorTrozo - 1) {
    const std::size_t fin = std::min(s + kPuntosPorTrozo - 1, n - 1);
    // Each piece is a full line of its own, repeating the code, state and attributes of the whole.
    CLinea trozo(this->codigo_);
    trozo.SetEstado(this->estado_);
    trozo.atributos_ = this->atributos_;
    trozo.puntos_.reserve(fin - s + 1);
    for (std::size_t i = s; i <= fin; ++i) trozo << puntos_[i];
    trozo.EscribeRegistro(file, escala, soloPlano, tipo);
  }
}

// An index out of range is ignored. With recalcula false the box goes stale, which suits a run of
// changes followed by one CalculaMaximas.
template <class T>
void CLinea<T>::ModificaPunto(int i, const CPunto<T>& p, bool recalcula) {
  CPunto<T>* destino = PunteroAPunto(i);
  if (destino == nullptr) return;
  *destino = p;
  if (recalcula) CalculaMaximas();
}

template <class T>
CLinea<T>& CLinea<T>::operator<<(const CPunto<T>& p) {
  // Stored before the box grows: a point that cannot be stored leaves the
  // line as it was, and the allocation failure reaches the caller.
  puntos_.push_back(p);
  this->Nuevo(p);
  return *this;
}

template <class T>
bool CLinea<T>::BorraPunto(int primero, int ultimo) {
  const int n = static_cast<int>(NPuntos());
  if (primero < 0 || primero >= n) return false;
  // An ultimo of 0 means just the one point: (2, 0) removes point 2, while (1, 3) removes points 1
  // to 3, both ends included.
  if (ultimo == 0) ultimo = primero;
  if (ultimo >= n || ultimo < primero) return false;
  puntos_.erase(puntos_.begin() + primero, puntos_.begin() + ultimo + 1);
  // A line left without points goes back to the blank state.
  if (puntos_.empty()) this->SetEstado(' ');
  CalculaMaximas();
  return true;
}

template <class T>
bool CLinea<T>::QuitaDobles(std::vector<CPunto<T>>& puntos, bool conZ) {
  const std::size_t n = puntos.size();
  if (n < 2) return false;
  // Each point is compared with its successor in the original order (what
  // deleting one at a time does); of a run the last survives, carrying the
  // type of the nearest earlier typed point when it has none.
  std::size_t escrito = 0;
  // The write index never passes i, so moving a point down cannot overwrite one still to be
  // compared. For A A B the first A is skipped, the second goes to place 0, and B follows after
  // the loop.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    CPunto<T>& p = puntos[i];
    CPunto<T>& q = puntos[i + 1];
    const bool iguales = conZ ? IgualesXYZ(p, q) : IgualesXY(p, q);
    if (iguales) {
      // The type travels along the run: types 3, 0, 0 on equal points leave 3 on the survivor, and
      // 3, 5, 0 leave 5.
      if (q.GetTipo() == 0 && p.GetTipo() != 0) q.SetTipo(p.GetTipo());
      continue;
    }
    if (escrito != i) puntos[escrito] = p;
    ++escrito;
  }
  // The last point is always kept, so n - 1 points written before it means that nothing was
  // removed and the box still holds.
  if (escrito == n - 1) return false;
  puntos[escrito] = puntos[n - 1];
  puntos.resize(escrito + 1);
  return true;
}

template <class T>
void CLinea<T>::BorraPuntosDobles(bool conZ) {
  if (QuitaDobles(puntos_, conZ)) CalculaMaximas();
}

// ------------------------------------------------------ copying, comparison

template <class T>
bool CLinea<T>::operator==(const CLinea& o) const {
  if (!CEntidadVexo<T>::operator==(static_cast<const CEntidadVexo<T>&>(o))) return false;
  for (std::size_t i = 0; i < puntos_.size(); ++i) {
    const CPunto<T>& a = puntos_[i];
    const CPunto<T>& b = o.puntos_[i];
    // Only coordinates count, compared exactly; points that differ just in type or code are equal
    // here.
    if (a.x != b.x || a.y != b.y || a.z != b.z) return false;
  }
  return true;
}

// The caller's vector receives the old points. Code, state and attributes stay with the line.
template <class T>
void CLinea<T>::swap(std::vector<CPunto<T>>& puntos) {
  puntos_.swap(puntos);
  CalculaMaximas();
}

template <class T>
template <class U>
void CLinea<T>::Intercambia(CLinea<U>& otra) {
  // Compared as plain addresses because the two lines may be of different twins.
  if (static_cast<void*>(&otra) == this) return;
  CEntidadVexo<T>::swap(static_cast<CEntidadVexo<U>&>(otra));
  if constexpr (std::is_same_v<T, U>) {
    puntos_.swap(otra.puntos_);
  } else {
    // Vectors of different types cannot trade buffers, so the other's points are saved before they
    // are overwritten with this line's. Values passing into the int twin lose their fraction.
    const CLinea<U> suya(otra);
    otra.CopiaPuntos(*this);
    CopiaPuntos(suya);
  }
  otra.CalculaMaximas();
}

template <class T>
void CLinea<T>::swap(CLinea<int>& otra) {
  Intercambia(otra);
}

template <class T>
void CLinea<T>::swap(CLinea<double>& otra) {
  Intercambia(otra);
}

// From the same twin: a copy, whose code is the other's unless that is a
// pattern; from the other twin: the points scaled (divided into
// double, multiplied into int).
template <class T>
template <class U>
void CLinea<T>::ActualizaDe(const CLinea<U>& otra, double escala) {
  if constexpr (std::is_same_v<T, U>) {
    if (&otra == this) return;
    // The assignment also takes the other's code, so this line's own is put back before
    // ActualizaCabecera, which then works from the code the line had.
    const std::string codigo = this->codigo_;
    *this = otra;
    this->codigo_ = codigo;
    this->ActualizaCabecera(otra);
  } else {
    this->ActualizaCabecera(otra);
    // Points and box are emptied together, since operator<< below grows both. With a scale of 100,
    // int 1250 becomes 12.5, and 12.5 becomes 1250; the product is taken in double before the
    // conversion to int, which keeps the decimals.
    puntos_.clear();
    this->Borra();
    for (const CPunto<U>& p : otra.puntos_) {
      if constexpr (std::is_same_v<T, double>)
        *this << CPunto<double>(p) / escala;
      else
        *this << CPunto<int>(p * escala);
    }
  }
}

template <class T>
void CLinea<T>::Actualiza(const CLinea<int>& otra, double escala) {
  ActualizaDe(otra, escala);
}

template <class T>
void CLinea<T>::Actualiza(const CLinea<double>& otra, double escala) {
  ActualizaDe(otra, escala);
}

template <class T>
void CLinea<T>::Escalar(double fx, double fy, double fz) {
  for (CPunto<T>& p : puntos_) {
    p.x = AValor<T>(static_cast<double>(static_cast<long double>(p.x) * fx));
    p.y = AValor<T>(static_cast<double>(static_cast<long double>(p.y) * fy));
    p.z = AValor<T>(static_cast<double>(static_cast<long double>(p.z) * fz));
  }
  // Rebuilt from the points because a negative factor swaps the ends: x from 2 to 5 scaled by -1
  // runs from -5 to -2.
  CalculaMaximas();
}

// ------------------------------------------------------------- point access

template <class T>
CPunto<T>* CLinea<T>::PunteroAPunto(int i) {
  // The pointer lasts only until the vector next grows or shrinks.
  if (i < 0 || static_cast<std::size_t>(i) >= puntos_.size()) return nullptr;
  return &puntos_[static_cast<std::size_t>(i)];
}

template <class T>
void CLinea<T>::SetPuntos(const std::vector<CPunto<T>>& puntos) {
  puntos_ = puntos;
  CalculaMaximas();
}

// ------------------------------------------------------------------ editing

template <class T>
void CLinea<T>::InsertaAlPrincipio(const CPunto<T>& p) {
  // Reversing, appending and reversing again puts p in front: A B, B A, B A P, P A B. The box
  // grows in operator<<.
  Voltea();
  *this << p;
  Voltea();
}

template <class T>
CPunto<T>* CLinea<T>::Inserta(int i, const CPunto<T>& p) {
  // The new point goes after point i, so -1 inserts in front, the only index an empty line
  // accepts.
  if (i < -1 || i >= static_cast<int>(puntos_.size())) return nullptr;
  this->Nuevo(p);
  return &*puntos_.insert(puntos_.begin() + (i + 1), p);
}

// Inserts a point on the segment from i to i + 1, at a plan distance from i, with its height
// interpolated. From (0, 0, 10) to (30, 40, 20) a distance of 25 gives t = 0.5 and the point (15,
// 20, 15). Returns null when the distance falls off the segment or i has no successor.
template <class T>
CPunto<T>* CLinea<T>::Inserta(int i, double distancia) {
  if (i < 0 || i + 1 >= static_cast<int>(puntos_.size())) return nullptr;
  CPunto<T>& a = puntos_[static_cast<std::size_t>(i)];
  CPunto<T>& b = puntos_[static_cast<std::size_t>(i) + 1];
  const double dx = static_cast<double>(a.x) - b.x;
  const double dy = static_cast<double>(a.y) - b.y;
  const double largo = std::sqrt(dx * dx + dy * dy);
  if (distancia > largo) return nullptr;
  // Handled before the division below, as points at the same place give a length of zero.
  if (IgualesXY(a, b)) return std::fabs(distancia) > kEpsilon ? nullptr : &a;
  // A negative distance falls before point i, off the segment.
  if (!(distancia >= 0)) return nullptr;
  const double t = distancia / largo;
  CPunto<T> nuevo;
  nuevo.x = AValor<T>(a.x + (static_cast<double>(b.x) - a.x) * t);
  nuevo.y = AValor<T>(a.y + (static_cast<double>(b.y) - a.y) * t);
  nuevo.z = AValor<T>(a.z + (static_cast<double>(b.z) - a.z) * t);
  // Rounding, above all in the int twin, can land on an end; that existing point is returned
  // rather than a double inserted.
  if (nuevo.x == a.x && nuevo.y == a.y) return &a;
  if (nuevo.x == b.x && nuevo.y == b.y) return &b;
  this->Nuevo(nuevo);
  return &*puntos_.insert(puntos_.begin() + (i + 1), nuevo);
}

template <class T>
void CLinea<T>::ModificaTipoPunto(int i, short tipo) {
  if (CPunto<T>* p = PunteroAPunto(i)) p->SetTipo(tipo);
}

template <class T>
void CLinea<T>::ModificaCodigoPunto(int i, short codigo) {
  if (CPunto<T>* p = PunteroAPunto(i)) p->SetCodigo(codigo);
}

template <class T>
void CLinea<T>::Voltea() {
  if (puntos_.size() >= 2) std::reverse(puntos_.begin(), puntos_.end());
}

template <class T>
bool CLinea<T>::CambiaOrigen(unsigned int k) {
  const std::size_t n = puntos_.size();
  // Only a closed line can change its origin, and k = 0 would change nothing.
  if (n <= 2 || !IgualesXY(puntos_.front(), puntos_.back()) || k == 0 || k >= n) return false;
  std::vector<CPunto<T>> nueva;
  nueva.reserve(n);
  // The old first point is dropped as it repeats the last, and point k is repeated to close the
  // line: A B C D A with k = 2 becomes C D A B C. The count stays n.
  nueva.insert(nueva.end(), puntos_.begin() + k, puntos_.end());
  nueva.insert(nueva.end(), puntos_.begin() + 1, puntos_.begin() + k + 1);
  puntos_.swap(nueva);
  return true;
}

template <class T>
void CLinea<T>::Une(const CLinea& otra, bool alFinal) {
  if (otra.puntos_.empty()) return;
  if (puntos_.empty()) {
    puntos_ = otra.puntos_;
    this->Max = otra.Max;
    this->Min = otra.Min;
    return;
  }
  const CMaximas<T> caja(otra);  // otra may be this line
  if (alFinal) {
    if (&otra == this)
      Empalma(puntos_, std::vector<CPunto<T>>(otra.puntos_));
    else
      Empalma(puntos_, otra.puntos_);
  } else if (&otra != this) {
    // In place, so that a long line taking short ones in front grows like
    // one taking them behind. The joint is set once the points are in, so
    // that a failed allocation leaves the line as it was.
    const bool junta = IgualesXYZ(otra.puntos_.back(), puntos_.front());
    // When the ends coincide the other's last point is not inserted, and this line's first, now at
    // this index, takes its place: A B before B C inserts only A.
    const std::size_t hasta = otra.puntos_.size() - (junta ? 1 : 0);
    puntos_.insert(puntos_.begin(), otra.puntos_.begin(), otra.puntos_.begin() + static_cast<std::ptrdiff_t>(hasta));
    if (junta) {
      // The joint keeps the other's point, with this line's type when it has one.
      CPunto<T>& p = puntos_[hasta];
      const short tipo = p.GetTipo();
      p = otra.puntos_.back();
      if (tipo != 0) p.SetTipo(tipo);
    }
  } else {
    std::vector<CPunto<T>> nueva(otra.puntos_);
    Empalma(nueva, puntos_);
    puntos_.swap(nueva);
  }
  this->Nuevo(caja);
}

template <class T>
void CLinea<T>::Une(CLinea&& otra, bool alFinal) {
  // Taking over the other's buffer pays only when it is the longer one; otherwise the copying
  // version runs and the other keeps its points.
  if (&otra == this || puntos_.empty() || otra.puntos_.size() <= puntos_.size()) {
    Une(static_cast<const CLinea&>(otra), alFinal);
    return;
  }
  const CMaximas<T> caja(otra);
  std::vector<CPunto<T>> suyos;
  suyos.swap(otra.puntos_);
  try {
    if (alFinal) {
      // This line's points go in front of the longer ones, so the joint lies at this line's old
      // count.
      suyos.insert(suyos.begin(), puntos_.begin(), puntos_.end());
      EmpalmaEn(suyos, puntos_.size());
    } else {
      Empalma(suyos, puntos_);
    }
  } catch (...) {
    // If the insertion runs out of memory the other line gets its points back. On success it is
    // left without points.
    otra.puntos_.swap(suyos);
    throw;
  }
  puntos_.swap(suyos);
  this->Nuevo(caja);
}

template <class T>
void CLinea<T>::Empalma(std::vector<CPunto<T>>& puntos, const std::vector<CPunto<T>>& suyos) {
  if (suyos.empty()) return;
  if (puntos.empty()) {
    puntos = suyos;
    return;
  }
  const std::size_t junta = puntos.size();
  // The two vectors must be distinct, since a vector cannot insert a range of itself; this is why
  // Une passes a copy when a line joins itself.
  puntos.insert(puntos.end(), suyos.begin(), suyos.end());
  EmpalmaEn(puntos, junta);
}

// Merges the points at junta - 1 and junta when they match in x, y and z. The earlier one
// survives, with the later one's type if that has one. Needs 0 < junta < size; ends that differ
// only in height both stay.
template <class T>
void CLinea<T>::EmpalmaEn(std::vector<CPunto<T>>& puntos, std::size_t junta) {
  const CPunto<T>& suyo = puntos[junta];
  CPunto<T>& ultimo = puntos[junta - 1];
  if (!IgualesXYZ(suyo, ultimo)) return;
  if (suyo.GetTipo() != 0) ultimo.SetTipo(suyo.GetTipo());
  puntos.erase(puntos.begin() + static_cast<std::ptrdiff_t>(junta));
}

template <class T>
bool CLinea<T>::EsCerrada() const {
  // Two coinciding points do not make a closed line; at least three are needed.
  return puntos_.size() > 2 && IgualesXY(puntos_.front(), puntos_.back());
}

template <class T>
bool CLinea<T>::Cierra() {
  if (puntos_.size() < 2 || IgualesXY(puntos_.front(), puntos_.back())) return false;
  // Must be a copy: operator<< reads its argument again after push_back, when a reference into the
  // vector could already dangle.
  const CPunto<T> primero = puntos_.front();
  *this << primero;
  return true;
}

// Splits at point k, which both halves keep: 5 points with a negative k split at 2, into 0-2 and
// 2-4. A k past the end leaves both halves untouched. Points and attributes are passed on, but not
// the code or state.
template <class T>
void CLinea<T>::ParteEnDos(CLinea& primera, CLinea& segunda, int k) const {
  const int n = static_cast<int>(puntos_.size());
  if (k < 0) k = n / 2;
  if (k >= n) return;
  // A copy of the source only when it is one of the halves.
  if (&primera == this || &segunda == this) {
    const CLinea copia(*this);
    copia.ParteEnDos(primera, segunda, k);
    return;
  }
  primera.puntos_.assign(puntos_.begin(), puntos_.begin() + k + 1);
  primera.CalculaMaximas();
  // With k at the last point the first half takes the whole line and the second keeps the points
  // it had.
  if (k < n - 1) {
    segunda.puntos_.assign(puntos_.begin() + k, puntos_.end());
    segunda.CalculaMaximas();
  }
  for (const CAtrVexo& a : this->atributos_) {
    primera.InsertaAtr(a);
    segunda.InsertaAtr(a);
  }
}

// ------------------------------------------------------------------- search

template <class T>
void CLinea<T>::BuscaPunto(const CMaximas<T>& caja, std::vector<unsigned int>& encontrados) const {
  // Indexes are appended; what the vector already held stays.
  for (std::size_t i = 0; i < puntos_.size(); ++i)
    if (caja.Dentro(puntos_[i], false)) encontrados.push_back(static_cast<unsigned int>(i));
}

template <class T>
int CLinea<T>::BuscaPunto(const CMaximas<T>& caja, unsigned int desde) const {
  // To go on to the next match, call again with the returned index plus one.
  for (std::size_t i = desde; i < puntos_.size(); ++i)
    if (caja.Dentro(puntos_[i], false)) return static_cast<int>(i);
  return -1;
}

template <class T>
int CLinea<T>::BuscaPunto(const CPunto<T>& p, bool conZ) const {
  for (std::size_t i = 0; i < puntos_.size(); ++i)
    if (conZ ? IgualesXYZ(puntos_[i], p) : IgualesXY(puntos_[i], p)) return static_cast<int>(i);
  return -1;
}

// ----------------------------------------------------------------- measures

template <class T>
double CLinea<T>::Distancia(double divisor, bool conZ, unsigned int primero,
                            unsigned int ultimo) const {
  const std::size_t n = puntos_.size();
  // Without this, n - 1 below would wrap around.
  if (n == 0) return 0.0;
  auto tramo = [&](std::size_t i, std::size_t j) {
    double suma = 0.0;
    for (std::size_t k = i; k < j && k + 1 < n; ++k) {
      const double dx = static_cast<double>(puntos_[k + 1].x) - puntos_[k].x;
      const double dy = static_cast<double>(puntos_[k + 1].y) - puntos_[k].y;
      const double dz = conZ ? static_cast<double>(puntos_[k + 1].z) - puntos_[k].z : 0.0;
      suma += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    return suma;
  };
  double suma;
  // Equal indexes, or an ultimo past the end, measure the whole line. With ultimo before primero a
  // closed line is followed through its origin: on a square A B C D A of side 10, from 3 to 1
  // gives 10 + 10 = 20. An open line is then measured whole.
  if (primero == ultimo || ultimo >= n)
    suma = tramo(0, n - 1);
  else if (ultimo < primero)
    suma = EsCerrada() ? tramo(primero, n - 1) + tramo(0, ultimo) : tramo(0, n - 1);
  else
    suma = tramo(primero, ultimo);
  return suma / divisor;
}

template <class T>
double CLinea<T>::Area(double escala, bool abierta, bool conSigno) const {
  const bool cerrada = EsCerrada();
  if (!abierta && !cerrada) return 0.0;
  const std::size_t n = puntos_.size();
  if (n == 0) return 0.0;
  double s = 0.0;
  // Sums twice the area between each side and the x axis, so with y upwards a clockwise ring is
  // positive: (0,0) (0,10) (10,10) (10,0) (0,0) gives 200, halved to 100.
  for (std::size_t i = 1; i < n; ++i)
    s += (static_cast<double>(puntos_[i].x) - puntos_[i - 1].x) *
         (static_cast<double>(puntos_[i - 1].y) + puntos_[i].y);
  // An open line is measured as if a side joined its last point to its first.
  if (!cerrada)
    s += (static_cast<double>(puntos_[0].x) - puntos_[n - 1].x) *
         (static_cast<double>(puntos_[n - 1].y) + puntos_[0].y);
  double a = s * 0.5;
  // An area carries the scale twice: 100 at a scale of 10 becomes 1.
  if (std::fabs(escala - 1.0) > kEpsilon) a /= escala * escala;
  return conSigno ? a : std::fabs(a);
}

// The template bodies live in this source, so other sources can link only to the twins
// instantiated here.
template class CLinea<int>;
template class CLinea<double>;

}  // namespace Nodera
