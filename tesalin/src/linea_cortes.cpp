// Crossings of polylines: both lines halved recursively, pairs of halves
// whose boxes are apart pruned, pairs of segments decided by InterSegmentoXY;
// the cutting forms insert each crossing as a vertex.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "geometria_interna.h"
#include "geored/paginas_grandes.h"
#include "linea.h"

namespace Nodera {

namespace {

bool SinEtiqueta(short etiqueta) { return (static_cast<unsigned short>(etiqueta) & 0x8000u) != 0; }

// A touched vertex takes the tag only when it has no type yet.
template <class T>
void Etiqueta(CPunto<T>& v, short etiqueta) {
  if (!SinEtiqueta(etiqueta) && v.GetTipo() == 0) v.SetTipo(etiqueta);
}

// The same plan place (whole coordinates compared here, without a call:
// the search compares ends millions of times).
template <class T>
bool Iguales(const CCoor2D<T>& a, const CCoor2D<T>& b) {
  if constexpr (std::is_same_v<T, int>)
    return a.x == b.x && a.y == b.y;
  else
    return CLinea<T>::IgualesXY(a, b);
}

// c lies on the line through a and b (exactly on whole coordinates).
template <class T>
bool EnRecta(const CCoor2D<T>& c, const CCoor2D<T>& a, const CCoor2D<T>& b) {
  return geo::GiroPlano(a, b, c) == 0;
}

int Combina(int r1, int r2, int r3, int r4) {
  if (r1 == 1 || r2 == 1 || r3 == 1 || r4 == 1) return 1;
  if (r1 == 2 || r2 == 2 || r3 == 2 || r4 == 2) return 2;
  return 0;
}

template <class T>
T Media(T a, T b) {
  return AValor<T>(0.5 * a + 0.5 * b);
}

// Heights of a pair of equal points by the rule: which of the two changes.
template <class T>
void AlturasPar(CPunto<T>& mio, CPunto<T>& suyo, ZCorteLineas z, bool cambiaMio, bool cambiaSuyo) {
  T nuevo;
  switch (z) {
    case ZPrimera: nuevo = mio.z; break;
    case ZSegunda: nuevo = suyo.z; break;
    case ZMedia: nuevo = Media(mio.z, suyo.z); break;
    case ZMayor: nuevo = std::max(mio.z, suyo.z); break;
    case ZMenor: nuevo = std::min(mio.z, suyo.z); break;
    default: return;
  }
  if (cambiaMio) mio.z = nuevo;
  if (cambiaSuyo) suyo.z = nuevo;
}

// The height of segment ab at p: interpolated by x when a and b differ in x
// (the double twin: by more than 1e-7), else by y.
template <class T>
T ZEnSegmento(const CPunto<T>& a, const CPunto<T>& b, const CCoor2D<T>& p) {
  double f = 0.0;
  if (ComparaValores<T>(a.x, b.x) != 0)
    f = (static_cast<double>(p.x) - a.x) / (static_cast<double>(b.x) - a.x);
  else if (a.y != b.y)
    f = (static_cast<double>(p.y) - a.y) / (static_cast<double>(b.y) - a.y);
  return AValor<T>(a.z + f * (static_cast<double>(b.z) - a.z));
}

bool CambiaEste(ZCorteLineas z) { return z == ZSegunda || z == ZMedia || z == ZMayor || z == ZMenor; }
bool CambiaOtro(ZCorteLineas z) { return z == ZPrimera || z == ZMedia || z == ZMayor || z == ZMenor; }

}  // namespace

// A box in plan.
template <class T>
struct Caja {
  T x0, y0, x1, y1;

  static Caja De(const CCoor2D<T>& p) { return {p.x, p.y, p.x, p.y}; }
  void Suma(const CCoor2D<T>& p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  void Suma(const Caja& c) {
    x0 = std::min(x0, c.x0), y0 = std::min(y0, c.y0);
    x1 = std::max(x1, c.x1), y1 = std::max(y1, c.y1);
  }
  bool Separada(const Caja& c) const { return c.x1 < x0 || x1 < c.x0 || c.y1 < y0 || y1 < c.y0; }
};

// The search on index ranges of the lines: a piece of a line is a range of
// points of a source (the line itself, or the points a piece made its own
// when it changed), and the boxes of every range the halving can reach in a
// line are computed once while the line does not change. A piece copies its
// points only when it changes, so each half keeps its own copy of the shared
// middle vertex exactly as separate halves would.
template <class T>
struct CorteLineas {
  using Linea = CLinea<T>;
  using Puntos = std::vector<CPunto<T>>;

  // Points and the boxes of their halving tree in preorder: a range of n
  // points (n >= 3) is followed by its first half (points 0..n/2) and, n/2*2
  // places after it, by its second half (n/2..n-1); a range of n points
  // takes 2n - 3 places.
  struct Fuente {
    const Puntos* puntos = nullptr;
    // The boxes of a whole line serve many pairs and are kept as a tree;
    // so are those of many points a piece made its own (lines crossing at
    // small angles meet all along, and each of their pieces is halved
    // against every other); those of a few are found by scanning the ranges
    // the search reaches.
    bool deLinea = false;
    bool arbolListo = false, doblesListos = false;
    std::vector<Caja<T>> arbol;  // valid once the source is first halved
    // dobles[k]: how many points before point k equal (x, y, z) the next;
    // valid once first asked for.
    std::vector<unsigned> dobles;

    // The points changed: boxes and counts to be computed again (the
    // storage is kept for that).
    void Olvida() { arbolListo = doblesListos = false; }

    void Prepara() {
      if (arbolListo) return;
      const Puntos& p = *puntos;
      if (arbol.size() != 2 * p.size() - 3) arbol.resize(2 * p.size() - 3);
      Construye(p.data(), p.size(), arbol.data());
      arbolListo = true;
    }

    // Whether points i0..i0+n-1 hold two consecutive equal points.
    bool HayDobles(std::size_t i0, std::size_t n) {
      if (!doblesListos) {
        const Puntos& p = *puntos;
        dobles.resize(p.size());
        dobles[0] = 0;
        for (std::size_t k = 1; k < p.size(); ++k)
          dobles[k] = dobles[k - 1] + (Linea::IgualesXYZ(p[k - 1], p[k]) ? 1u : 0u);
        doblesListos = true;
      }
      return dobles[i0 + n - 1] != dobles[i0];
    }
  };

  static Caja<T> Construye(const CPunto<T>* p, std::size_t n, Caja<T>* arbol) {
    Caja<T> c = Caja<T>::De(p[0]);
    if (n == 2) {
      c.Suma(p[1]);
    } else {
      const std::size_t h = n / 2;
      c = Construye(p, h + 1, arbol + 1);
      c.Suma(Construye(p + h, n - h, arbol + 2 * h));
    }
    arbol[0] = c;
    return c;
  }

  // Points a piece made its own, with their boxes.
  struct Propios {
    Puntos puntos;
    Fuente fuente;
  };

  struct Trozo {
    Fuente* f = nullptr;
    std::size_t i0 = 0, n = 0, nodo = 0;
    Caja<T> caja{};
    std::unique_ptr<Propios> propios;
    Linea* linea = nullptr;        // a whole line changed in place
    const Linea* duena = nullptr;  // the line the piece belongs to (links)

    Trozo() = default;
    Trozo(const Trozo&) = delete;
    Trozo& operator=(const Trozo&) = delete;

    const CPunto<T>* Lee() const { return f->puntos->data() + i0; }

    // A whole line: changed in place when not const. The boxes of its
    // halving tree are kept in `cajas` when given (kept while it does not
    // change), else in the piece.
    void Raiz(const Linea& l, Linea* cambia, Fuente* cajas = nullptr) {
      if (cajas == nullptr) {
        propios = std::make_unique<Propios>();
        cajas = &propios->fuente;
      }
      f = cajas;
      f->puntos = &l.puntos_;
      f->deLinea = true;
      n = l.puntos_.size();
      caja = {l.Min.x, l.Min.y, l.Max.x, l.Max.y};
      linea = cambia;
      duena = &l;
    }

    bool Propia() const { return propios != nullptr && f == &propios->fuente; }

    // Own points in v from now on.
    void Toma(Puntos& v) {
      if (propios == nullptr) propios = std::make_unique<Propios>();
      propios->puntos.swap(v);
      propios->fuente.puntos = &propios->puntos;
      f = &propios->fuente;
      i0 = nodo = 0;
      n = propios->puntos.size();
    }

    // The points to change: a range of another source is copied first.
    Puntos& Cambia() {
      if (linea != nullptr) {
        f->Olvida();
        return linea->puntos_;
      }
      if (!Propia()) {
        Puntos copia(Lee(), Lee() + n);
        Toma(copia);
      }
      f->Olvida();
      return propios->puntos;
    }

    // A crossing inserted as the second vertex.
    void InsertaSegundo(const CPunto<T>& p) {
      Puntos& v = Cambia();
      v.insert(v.begin() + 1, p);
      n = v.size();
      caja.Suma(p);
      if (linea != nullptr) linea->Nuevo(p);
    }

    // Points changed by hand: the box recomputed.
    void Recalcula() {
      caja = Caja<T>::De(Lee()[0]);
      for (std::size_t i = 1; i < n; ++i) caja.Suma(Lee()[i]);
      if (linea != nullptr) linea->CalculaMaximas();
    }

    // New points for the piece (SetPuntos).
    void Pon(Puntos& v) {
      if (linea != nullptr) {
        i0 = nodo = 0;
        n = v.size();
        linea->swap(v);  // recomputes the line's box
        caja = {linea->Min.x, linea->Min.y, linea->Max.x, linea->Max.y};
      } else {
        Toma(v);
        if (n > 0) Recalcula();
      }
      f->Olvida();
    }
  };

  // Own points from which the boxes are kept as a tree: fewer are scanned
  // faster than a tree is made for them.
  static constexpr std::size_t kMuchosPropios = 64;

  // The halves of a piece of three points or more: ranges of its source
  // sharing the middle vertex.
  static void Parte(Trozo& t, Trozo& h1, Trozo& h2) {
    Fuente& f = *t.f;
    if (f.deLinea || f.puntos->size() >= kMuchosPropios) f.Prepara();
    const std::size_t h = t.n / 2;
    for (Trozo* m : {&h1, &h2}) m->f = &f, m->duena = t.duena;
    h1.i0 = t.i0, h1.n = h + 1, h1.nodo = t.nodo + 1;
    h2.i0 = t.i0 + h, h2.n = t.n - h, h2.nodo = t.nodo + 2 * h;
    for (Trozo* m : {&h1, &h2}) {
      if (f.arbolListo) {
        m->caja = f.arbol[m->nodo];
      } else {
        m->caja = Caja<T>::De(m->Lee()[0]);
        for (std::size_t i = 1; i < m->n; ++i) m->caja.Suma(m->Lee()[i]);
      }
    }
  }

  // How a piece whose halves met is written back.
  enum class Escritura { Nada, Reune, Limpia, Costura };

  // The seam of two halves of a line, the first half before `junta` and the
  // second from it (both not empty), and its closing point.
  static void Costura(Puntos& v, std::size_t junta, bool cerrada, T zPrimero) {
    CPunto<T>& s1 = v[junta - 1];
    CPunto<T>& s2 = v[junta];
    if (s1.x == s2.x && s1.y == s2.y && s1.z != s2.z && junta >= 2) {
      const double zp = v[junta - 2].z;
      if (std::fabs(s1.z - zp) > std::fabs(s2.z - zp)) std::swap(s1.z, s2.z);
    }
    if (cerrada && v.back().z != v.front().z) {
      v.back().z = zPrimero;
      v.front().z = zPrimero;
    }
  }

  // Whether the closed-line rule applies to a piece: its ends equal
  // (exacta: exactly, else by the twin's rule).
  static bool Cerrada(const Trozo& t, bool exacta) {
    const CPunto<T>& a = t.Lee()[0];
    const CPunto<T>& b = t.Lee()[t.n - 1];
    return exacta ? a.x == b.x && a.y == b.y && a.z == b.z : Linea::IgualesXYZ(a, b);
  }

  // The halves joined at the seam (Une), after the seam rules and before
  // the removal of double points as the mode says; false when that leaves
  // the piece as it was (both halves unchanged, no double points, no
  // closing height to mend).
  static bool Junta(Trozo& t, Trozo& h1, const Trozo& h2, Escritura modo, bool exacta,
                    Puntos& v) {
    const CPunto<T>* p = t.Lee();
    const bool cerrada = modo == Escritura::Costura && Cerrada(t, exacta);
    if (h1.f == t.f && h2.f == t.f) {
      const bool dobles = t.f->HayDobles(t.i0, t.n);
      if (modo == Escritura::Reune || (!dobles && !(cerrada && p[t.n - 1].z != p[0].z))) return false;
    }
    // The first half's own points are taken over (it is not used again).
    // Room for the next level up as well, where this piece may be the first
    // half again.
    if (h1.Propia()) {
      v.swap(h1.propios->puntos);
      if (v.capacity() < h1.n + h2.n) v.reserve(2 * (h1.n + h2.n));
    } else {
      v.clear();
      v.reserve(2 * (h1.n + h2.n));
      v.insert(v.end(), h1.Lee(), h1.Lee() + h1.n);
    }
    v.insert(v.end(), h2.Lee(), h2.Lee() + h2.n);
    if (modo == Escritura::Costura) Costura(v, h1.n, cerrada, p[0].z);
    Linea::EmpalmaEn(v, h1.n);
    if (modo != Escritura::Reune) Linea::QuitaDobles(v, true);
    return true;
  }

  static void Escribe(Trozo& t, Trozo& h1, const Trozo& h2, Escritura modo) {
    if (modo == Escritura::Nada) return;
    Puntos v;
    if (Junta(t, h1, h2, modo, false, v))
      t.Pon(v);
    else if (t.linea != nullptr)
      t.linea->CalculaMaximas();
  }

  // The recursive search: pieces whose boxes are apart are pruned, pairs of
  // segments go to the base case, and a piece of three points or more is
  // halved; both halves of each piece meet both of the other's in order,
  // each on the halves as the earlier calls left them.
  // Two pieces the search goes into: both have a segment, their boxes meet,
  // and neither is a single segment whose line leaves the other's box on
  // one side (two single segments go to the base case, which decides).
  static bool Tocan(const Trozo& a, const Trozo& b) {
    return a.n >= 2 && b.n >= 2 && !a.caja.Separada(b.caja) && !(a.n == 2 && b.n > 2 && ALado(a.Lee(), b.caja)) &&
           !(b.n == 2 && a.n > 2 && ALado(b.Lee(), a.caja));
  }

  // The box lies strictly on one side of the line through segment s (whole
  // coordinates, exactly): no segment within it meets s, so the base case
  // finds nothing there. A long slanted segment's box holds most of a line
  // it crosses; its line rules out all but the pieces that straddle it.
  static bool ALado(const CPunto<T>* s, const Caja<T>& c) {
    if constexpr (!kEsEntero) {
      return false;
    } else {
      using I = __int128;
      const I dx = static_cast<I>(s[1].x) - s[0].x, dy = static_cast<I>(s[1].y) - s[0].y;
      // The side of (x, y) is the sign of dx (y - y0) - dy (x - x0): linear,
      // so its least and greatest over the box are at corners.
      const I ya = static_cast<I>(c.y0) - s[0].y, yb = static_cast<I>(c.y1) - s[0].y;
      const I xa = static_cast<I>(c.x0) - s[0].x, xb = static_cast<I>(c.x1) - s[0].x;
      const I alto = (dx >= 0 ? dx * yb : dx * ya) - (dy >= 0 ? dy * xa : dy * xb);
      const I bajo = (dx >= 0 ? dx * ya : dx * yb) - (dy >= 0 ? dy * xb : dy * xa);
      return bajo > 0 || alto < 0;
    }
  }

  template <class Base>
  static int Busca(Trozo& a, Trozo& b, const Base& base, Escritura ea, Escritura eb) {
    if (!Tocan(a, b)) return 0;
    const std::size_t na = a.n, nb = b.n;
    if (na == 2 && nb == 2) return base(a, b);
    Trozo ha1, ha2, hb1, hb2;
    Trozo* a1 = &a;
    Trozo* b1 = &b;
    if (na > 2) Parte(a, ha1, ha2), a1 = &ha1;
    if (nb > 2) Parte(b, hb1, hb2), b1 = &hb1;
    // Pairs whose boxes are apart are passed over here, without a call (each
    // pair as the earlier calls left its pieces).
    const int r1 = Tocan(*a1, *b1) ? Busca(*a1, *b1, base, ea, eb) : 0;
    const int r2 = nb > 2 && Tocan(*a1, hb2) ? Busca(*a1, hb2, base, ea, eb) : 0;
    const int r3 = na > 2 && Tocan(ha2, *b1) ? Busca(ha2, *b1, base, ea, eb) : 0;
    const int r4 = na > 2 && nb > 2 && Tocan(ha2, hb2) ? Busca(ha2, hb2, base, ea, eb) : 0;
    const int r = Combina(r1, r2, r3, r4);
    if (r == 0) return 0;
    if (na > 2) Escribe(a, ha1, ha2, ea);
    if (nb > 2) Escribe(b, hb1, hb2, eb);
    return r;
  }

  static Escritura Modo(bool costura) { return costura ? Escritura::Costura : Escritura::Limpia; }

  // The segment of a 2-point piece worked on as a copy, so that a piece is
  // written (and copied from its source) only when its points change.
  struct Segmento {
    CPunto<T> p[3];
    std::size_t n = 2;

    explicit Segmento(const Trozo& t) : Segmento(t.Lee()) {}
    explicit Segmento(const CPunto<T>* s) : p{s[0], s[1], CPunto<T>()} {}
    CPunto<T>& operator[](std::size_t i) { return p[i]; }
    void InsertaSegundo(const CPunto<T>& q) {
      p[2] = p[1];
      p[1] = q;
      n = 3;
    }
  };

  static bool Identicos(const CPunto<T>& a, const CPunto<T>& b) {
    const auto mismo = [](T u, T v) { return std::memcmp(&u, &v, sizeof(T)) == 0; };
    return mismo(a.x, b.x) && mismo(a.y, b.y) && mismo(a.z, b.z) && a.Num() == b.Num() &&
           a.Tipo() == b.Tipo();
  }

  // The segment's changes written to its piece.
  static void Vuelca(Trozo& t, const Segmento& s) {
    const CPunto<T>* p = t.Lee();
    const CPunto<T>& ultimo = s.p[s.n - 1];
    if (s.n == 2 && Identicos(p[0], s.p[0]) && Identicos(p[1], ultimo)) return;
    Puntos& v = t.Cambia();
    v[0] = s.p[0];
    v[1] = ultimo;
    if (s.n == 3) t.InsertaSegundo(s.p[1]);
  }

  // Two-sided cut of two 2-point pieces.
  static int BaseDoble(Trozo& t, Trozo& o, ZCorteLineas z, short etiqueta) {
    Segmento tp(t), op(o);
    const int r = CorteDoble(tp, op, z, etiqueta);
    if (r != 0) Vuelca(t, tp), Vuelca(o, op);
    return r;
  }

  static int CorteDoble(Segmento& tp, Segmento& op, ZCorteLineas z, short etiqueta) {
    if (Iguales(tp[0], tp[1]) || Iguales(op[0], op[1])) return 0;
    const bool directo = Iguales(tp[0], op[0]) && Iguales(tp[1], op[1]);
    const bool inverso = Iguales(tp[0], op[1]) && Iguales(tp[1], op[0]);
    if (directo || inverso) {
      for (CPunto<T>* v : {&tp[0], &tp[1], &op[0], &op[1]}) Etiqueta(*v, etiqueta);
      AlturasPar(tp[0], op[directo ? 0 : 1], z, CambiaEste(z), CambiaOtro(z));
      AlturasPar(tp[1], op[directo ? 1 : 0], z, CambiaEste(z), CambiaOtro(z));
      return 2;
    }
    CPunto<T> p;
    const short codigo = p.InterSegmentoXY(tp[0], tp[1], op[0], op[1], z, true);
    if (codigo == 0 || codigo == 3) return 0;
    const int it = Iguales(p, tp[0]) ? 1 : Iguales(p, tp[1]) ? 2 : 0;
    const int io = Iguales(p, op[0]) ? 1 : Iguales(p, op[1]) ? 2 : 0;
    if (codigo == 2) {
      if (Iguales(tp[0], op[0])) Etiqueta(tp[0], etiqueta), Etiqueta(op[0], etiqueta);
      if (Iguales(tp[1], op[1])) Etiqueta(tp[1], etiqueta), Etiqueta(op[1], etiqueta);
      if (Iguales(tp[1], op[0])) Etiqueta(tp[1], etiqueta), Etiqueta(op[0], etiqueta);
      if (Iguales(tp[0], op[1])) Etiqueta(tp[0], etiqueta), Etiqueta(op[1], etiqueta);
    }
    if (!SinEtiqueta(etiqueta)) p.SetTipo(etiqueta);
    Coloca(tp, op, p, it, io, z, etiqueta);
    if (codigo == 1) return it == 0 && io == 0 ? 1 : 2;
    // Collinear overlap on the first two vertices of each line as they are now.
    const CPunto<T> t0 = tp[0], t1 = tp[1], o0 = op[0], o1 = op[1];
    bool f1 = false, f2 = false, f3 = false, f4 = false;
    if (Iguales(t0, o0)) f2 = EnRecta(t1, o0, o1), f4 = EnRecta(o1, t0, t1);
    if (Iguales(t1, o1)) f1 = EnRecta(t0, o0, o1), f3 = EnRecta(o0, t0, t1);
    if (Iguales(t1, o0)) f1 = EnRecta(t0, o0, o1), f4 = EnRecta(o1, t0, t1);
    if (Iguales(t0, o1)) f2 = EnRecta(t1, o0, o1), f3 = EnRecta(o0, t0, t1);
    if (!(f1 || f2 || f3 || f4)) return 2;
    if (f1) Etiqueta(tp[0], etiqueta);
    if (f2) Etiqueta(tp[1], etiqueta);
    if (f3) Etiqueta(op[0], etiqueta);
    if (f4) Etiqueta(op[1], etiqueta);
    p = f4 ? op[1] : f3 ? op[0] : f2 ? tp[1] : tp[0];
    const int nt = f2 ? 2 : f1 ? 1 : 0;
    const int no = f4 ? 2 : f3 ? 1 : 0;
    Coloca(tp, op, p, nt, no, z, etiqueta);
    return 1;
  }

  // Step 7 and 8 of the base case: the crossing on each line.
  static void Coloca(Segmento& t, Segmento& o, const CPunto<T>& p, int it, int io, ZCorteLineas z,
                     short etiqueta) {
    if (it != 0) {
      CPunto<T>& v = t[static_cast<std::size_t>(it - 1)];
      // A vertex away from the crossing (a collinear flag) keeps its height.
      if (CambiaEste(z) && Iguales(v, p)) v.z = p.z;
      Etiqueta(v, etiqueta);
    } else {
      t.InsertaSegundo(p);
    }
    if (io != 0) {
      CPunto<T>& v = o[static_cast<std::size_t>(io - 1)];
      if (CambiaOtro(z) && Iguales(v, p)) v.z = p.z;
      Etiqueta(v, etiqueta);
    } else {
      CPunto<T> copia = p;
      if (z == ZPropia) copia.z = ZEnSegmento(o[0], o[1], p);
      o.InsertaSegundo(copia);
    }
  }

  // One-sided cut of the 2-point piece t by the segment of o.
  static int BaseSimple(Trozo& t, const Trozo& o, ZCorteLineas z, short etiqueta) {
    Segmento tp(t);
    const int r = CorteSimple(tp, o.Lee(), z, etiqueta);
    if (r != 0) Vuelca(t, tp);
    return r;
  }

  static int CorteSimple(Segmento& tp, const CPunto<T>* op, ZCorteLineas z, short etiqueta) {
    if (Iguales(tp[0], tp[1]) || Iguales(op[0], op[1])) return 0;
    const bool directo = Iguales(tp[0], op[0]) && Iguales(tp[1], op[1]);
    const bool inverso = Iguales(tp[0], op[1]) && Iguales(tp[1], op[0]);
    if (directo || inverso) {
      Etiqueta(tp[0], etiqueta);
      Etiqueta(tp[1], etiqueta);
      if (z != ZPrimera) {
        CPunto<T> a = op[directo ? 0 : 1], b = op[directo ? 1 : 0];
        AlturasPar(tp[0], a, z, true, false);
        AlturasPar(tp[1], b, z, true, false);
      }
      return 2;
    }
    CPunto<T> p;
    const short codigo = p.InterSegmentoXY(tp[0], tp[1], op[0], op[1], z, true);
    if (codigo == 0 || codigo == 3) return 0;
    if (codigo == 1) {
      if (!SinEtiqueta(etiqueta)) p.SetTipo(etiqueta);
      tp.InsertaSegundo(p);
      return 1;
    }
    int r = 2;
    if (Iguales(p, tp[0])) {
      if (z != ZPrimera) tp[0].z = p.z;
      Etiqueta(tp[0], etiqueta);
      if (Iguales(tp[1], op[1]) || Iguales(tp[1], op[0])) Etiqueta(tp[1], etiqueta);
      if (!EnRecta(tp[1], op[0], op[1])) return 2;
      p = tp[1];
      r = 1;
    }
    if (Iguales(p, tp[1])) {
      if (z != ZPrimera) tp[1].z = p.z;
      Etiqueta(tp[1], etiqueta);
      if (Iguales(tp[0], op[1]) || Iguales(tp[0], op[0])) Etiqueta(tp[0], etiqueta);
      if (r == 2) {
        if (!EnRecta(tp[0], op[0], op[1])) return 2;
        r = 1;
        Etiqueta(tp[0], etiqueta);
      }
      return r;
    }
    if (!SinEtiqueta(etiqueta)) p.SetTipo(etiqueta);
    tp.InsertaSegundo(p);
    return 1;
  }

  // Crossing heights (PuntosDeCorte): what to record and how to agree.
  struct Alturas {
    std::vector<CPunto<T>>& puntos;
    double periodo;
    std::vector<T>* diferencias;
    T umbral;
    int modo;
  };

  // Height z at the crossing p on the segment of l: at the vertex it falls
  // on, or as a new second vertex.
  static void PonAltura(Trozo& l, CPunto<T> p, T z) {
    Puntos& v = l.Cambia();
    if (Iguales(p, v[0])) {
      v[0].z = z;
    } else if (Iguales(p, v[1])) {
      v[1].z = z;
    } else {
      p.z = z;
      l.InsertaSegundo(p);
    }
    l.Recalcula();
  }

  static int BaseAlturas(Trozo& t, Trozo& o, Alturas& a) {
    const CPunto<T>* tp = t.Lee();
    const CPunto<T>* op = o.Lee();
    CPunto<T> p;
    const short codigo = p.InterSegmentoXY(tp[0], tp[1], op[0], op[1], ZPrimera, true);
    if (codigo != 1 && codigo != 2) return 0;
    a.puntos.push_back(p);
    const double zT = p.z;
    const double zO = ZEnSegmento(op[0], op[1], p);
    const double d = std::fabs(zT - zO);
    if (a.diferencias != nullptr) a.diferencias->push_back(AValor<T>(d));
    if (a.modo <= 0 || a.modo >= 4) return 1;
    // Only mode 3 uses the period, which the spread divides by.
    if (a.modo == 3 && !(a.periodo > 0.0)) return 1;
    const Linea& lt = *t.duena;
    const Linea& lo = *o.duena;
    const bool tieneT = lt.NAtr() > 0, tieneO = lo.NAtr() > 0;
    if (!tieneT && !tieneO) return 1;
    const bool cedeOtra =
        !tieneO || (tieneT && lo.atributos_.front().registro >= lt.atributos_.front().registro);
    if (a.modo == 1 && d >= static_cast<double>(a.umbral)) return 1;
    if (a.modo == 3 && d < static_cast<double>(a.umbral)) return 1;
    if (a.modo != 3) {
      PonAltura(cedeOtra ? o : t, p, AValor<T>(cedeOtra ? zT : zO));
      return 1;
    }
    // The spread: 0 at the middle of each period, the threshold at its ends.
    const double f = std::trunc(p.x / a.periodo);
    const double g = (p.x - a.periodo * f) / a.periodo;
    const double h = Signo(g) == 0 ? 0.01 : g;
    double m = std::fabs((0.5 - h) * 2.0 * static_cast<double>(a.umbral));
    if (zO > zT) m = -m;
    if (cedeOtra)
      PonAltura(o, p, AValor<T>(zT - (kEsEntero ? std::trunc(m) : m)));
    else
      PonAltura(t, p, AValor<T>(kEsEntero ? std::trunc(zO + m) : zO + m));
    return 1;
  }

  static constexpr bool kEsEntero = std::is_same_v<T, int>;

  // The read-only test: stops at the first crossing.
  static int Prueba(Trozo& a, Trozo& b) {
    if (a.n < 2 || b.n < 2 || a.caja.Separada(b.caja)) return 0;
    const std::size_t na = a.n, nb = b.n;
    if (na == 2 && nb == 2) {
      CPunto<T> p;
      const short c = p.InterSegmentoXY(a.Lee()[0], a.Lee()[1], b.Lee()[0], b.Lee()[1], ZPrimera, true);
      return c == 3 ? 0 : c;
    }
    Trozo ha1, ha2, hb1, hb2;
    Trozo* a1 = &a;
    Trozo* b1 = &b;
    if (na > 2) Parte(a, ha1, ha2), a1 = &ha1;
    if (nb > 2) Parte(b, hb1, hb2), b1 = &hb1;
    const int r1 = Prueba(*a1, *b1);
    if (r1 == 1) return 1;
    const int r2 = nb > 2 ? Prueba(*a1, hb2) : 0;
    if (r2 == 1) return 1;
    const int r3 = na > 2 ? Prueba(ha2, *b1) : 0;
    if (r3 == 1) return 1;
    const int r4 = na > 2 && nb > 2 ? Prueba(ha2, hb2) : 0;
    return Combina(r1, r2, r3, r4);
  }

  // A line cut at its own crossings: its halves cut against each other,
  // then each half at its own crossings; the tag pairs the crossings at the
  // end (the halves are given none).
  static int Auto(Trozo& t, bool media, short etiqueta) {
    if (t.n < 3) return 0;
    Trozo h1, h2;
    Parte(t, h1, h2);
    const ZCorteLineas z = media ? ZMedia : ZPropia;
    const auto base = [z](Trozo& a, Trozo& b) { return BaseDoble(a, b, z, -1); };
    const int r = Busca(h1, h2, base, Modo(CambiaEste(z)), Modo(CambiaOtro(z)));
    const int s1 = Auto(h1, media, -1);
    const int s2 = Auto(h2, media, -1);
    const int resultado = Combina(r, s1, s2, 0);
    if (resultado == 0) return 0;
    Puntos v;
    const Escritura modo = media ? Escritura::Costura : Escritura::Limpia;
    if (!Junta(t, h1, h2, modo, true, v)) {
      if (etiqueta == -1) {
        if (t.linea != nullptr) t.linea->CalculaMaximas();
        return resultado;
      }
      v.assign(t.Lee(), t.Lee() + t.n);
    }
    if (etiqueta != -1) Empareja(v, etiqueta);
    t.Pon(v);
    return resultado;
  }

  // Each point and the first later point (not the next) equal to it in x
  // and y exactly take the tag; the closing point of a ring is not paired
  // with the first.
  static void Empareja(Puntos& p, short etiqueta) {
    const std::size_t n = p.size();
    if (n < 3) return;
    // The points sorted by x, y and position: equal points are neighbours
    // (a point with a NaN coordinate equals none).
    std::vector<std::size_t> orden;
    orden.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
      if (p[i].x == p[i].x && p[i].y == p[i].y) orden.push_back(i);
    std::sort(orden.begin(), orden.end(), [&p](std::size_t a, std::size_t b) {
      if (p[a].x != p[b].x) return p[a].x < p[b].x;
      if (p[a].y != p[b].y) return p[a].y < p[b].y;
      return a < b;
    });
    const bool cerrada = Linea::IgualesXY(p.front(), p.back());
    for (std::size_t g = 0; g < orden.size();) {
      std::size_t fin = g + 1;
      while (fin < orden.size() && p[orden[fin]].x == p[orden[g]].x && p[orden[fin]].y == p[orden[g]].y) ++fin;
      for (std::size_t a = g; a < fin; ++a) {
        const std::size_t j = orden[a];
        if (j + 2 >= n) break;
        const std::size_t limite = j == 0 && cerrada ? n - 1 : n;
        const auto k = std::lower_bound(orden.begin() + static_cast<std::ptrdiff_t>(a), orden.begin() + static_cast<std::ptrdiff_t>(fin), j + 2);
        if (k == orden.begin() + static_cast<std::ptrdiff_t>(fin) || *k >= limite) continue;
        p[j].SetTipo(etiqueta);
        p[*k].SetTipo(etiqueta);
      }
      g = fin;
    }
  }

  // Two closed segments meet (whole coordinates, exactly), their boxes
  // meeting: neither lies strictly on one side of the other's line.
  static bool SegmentosSeTocan(const CPunto<T>* a, const CPunto<T>* b) {
    if (geo::GiroPlano(a[0], a[1], b[0]) * geo::GiroPlano(a[0], a[1], b[1]) > 0) return false;
    return geo::GiroPlano(b[0], b[1], a[0]) * geo::GiroPlano(b[0], b[1], a[1]) <= 0;
  }

  // Two neighbouring segments a-b and b-c meet beyond their shared vertex:
  // the second runs back along the first.
  static bool Vuelven(const CPunto<T>& a, const CPunto<T>& b, const CPunto<T>& c) {
    if (geo::GiroPlano(a, b, c) != 0) return false;
    return (static_cast<__int128>(a.x) - b.x) * (static_cast<__int128>(c.x) - b.x) +
               (static_cast<__int128>(a.y) - b.y) * (static_cast<__int128>(c.y) - b.y) > 0;
  }

  // Segments that share a vertex and meet nowhere else do not count as
  // meeting: in a line, neighbours, and, in a ring (its ends equal in x, y
  // and z), the first and the last (`cierre` the last one's first point).
  struct Vecinas {
    bool misma = false;  // both pieces are of one line, b's after a's
    std::size_t cierre = static_cast<std::size_t>(-1);
  };

  // Whether a segment of the piece of a (na points from ia, node nodoA of
  // its source's tree) meets one of the piece of b: read from the boxes of
  // both trees, changing nothing. The base case cuts only segments that
  // meet, so where none do the search would cut nothing.
  static bool SeTocan(const Fuente& fa, std::size_t ia, std::size_t na, std::size_t nodoA, const Fuente& fb,
                      std::size_t ib, std::size_t nb, std::size_t nodoB, const Vecinas& v) {
    // The pairs of pieces whose boxes meet, still to look into: a pair
    // taken out puts back at most two, each half of its larger piece, and
    // a piece of n points halves into pieces of at most n/2 + 1, so no more
    // than two pairs a halving wait.
    struct Par {
      std::size_t ia, na, nodoA, ib, nb, nodoB;
    };
    Par pila[2 * 2 * (sizeof(std::size_t) * 8) + 2];
    std::size_t arriba = 0;
    if (fa.arbol[nodoA].Separada(fb.arbol[nodoB])) return false;
    pila[arriba++] = {ia, na, nodoA, ib, nb, nodoB};
    while (arriba > 0) {
      const Par p = pila[--arriba];
      if (p.na == 2 && p.nb == 2) {
        const CPunto<T>* a = fa.puntos->data() + p.ia;
        const CPunto<T>* b = fb.puntos->data() + p.ib;
        const bool tocan = v.misma && p.ia + 1 == p.ib                 ? Vuelven(a[0], a[1], b[1])
                           : v.misma && p.ia == 0 && p.ib == v.cierre ? Vuelven(a[1], a[0], b[0])
                                                                        : SegmentosSeTocan(a, b);
        if (tocan) return true;
        continue;
      }
      if (p.na >= p.nb) {
        const std::size_t h = p.na / 2;
        const Caja<T>& otra = fb.arbol[p.nodoB];
        if (!fa.arbol[p.nodoA + 2 * h].Separada(otra))
          pila[arriba++] = {p.ia + h, p.na - h, p.nodoA + 2 * h, p.ib, p.nb, p.nodoB};
        if (!fa.arbol[p.nodoA + 1].Separada(otra)) pila[arriba++] = {p.ia, h + 1, p.nodoA + 1, p.ib, p.nb, p.nodoB};
      } else {
        const std::size_t h = p.nb / 2;
        const Caja<T>& otra = fa.arbol[p.nodoA];
        if (!fb.arbol[p.nodoB + 2 * h].Separada(otra))
          pila[arriba++] = {p.ia, p.na, p.nodoA, p.ib + h, p.nb - h, p.nodoB + 2 * h};
        if (!fb.arbol[p.nodoB + 1].Separada(otra)) pila[arriba++] = {p.ia, p.na, p.nodoA, p.ib, h + 1, p.nodoB + 1};
      }
    }
    return false;
  }

  // Whether two segments of the piece (n points from i, node `nodo` of its
  // source's tree) meet other than at a shared vertex as above, or a segment
  // has no length. Where none do, the search of the line's own crossings
  // meets only those shared vertices, which it leaves as they are.
  static bool SeToca(const Fuente& f, std::size_t i, std::size_t n, std::size_t nodo, const Vecinas& v) {
    const CPunto<T>* p = f.puntos->data() + i;
    if (n == 2) return Iguales(p[0], p[1]);
    // Two neighbours (SeTocan without the search): they meet beyond their
    // shared vertex only where the second runs back along the first.
    if (n == 3 && v.misma) return Vuelven(p[0], p[1], p[2]) || Iguales(p[0], p[1]) || Iguales(p[1], p[2]);
    const std::size_t h = n / 2;
    return SeTocan(f, i, h + 1, nodo + 1, f, i + h, n - h, nodo + 2 * h, v) || SeToca(f, i, h + 1, nodo + 1, v) ||
           SeToca(f, i + h, n - h, nodo + 2 * h, v);
  }

  // The boxes of the line's halving tree, made when not at hand (and kept in f).
  static void Arbol(const Linea& l, Fuente& f) {
    if (f.puntos != &l.puntos_) {
      f.puntos = &l.puntos_;
      f.Olvida();
    }
    f.deLinea = true;
    f.Prepara();
  }

  // Whether some segment of line a meets one of line b.
  static bool SeTocan(const Linea& a, const Linea& b, Fuente& fa, Fuente& fb) {
    if (a.puntos_.size() < 2 || b.puntos_.size() < 2) return false;
    Arbol(a, fa);
    Arbol(b, fb);
    return SeTocan(fa, 0, a.puntos_.size(), 0, fb, 0, b.puntos_.size(), 0, Vecinas{});
  }

  // Whether the search of line l's own crossings can change more than its
  // box (a line of three points or more; shorter ones it leaves alone).
  static bool SeToca(const Linea& l, Fuente& f) {
    Arbol(l, f);
    const Puntos& p = l.puntos_;
    Vecinas v;
    v.misma = true;
    if (p.front().x == p.back().x && p.front().y == p.back().y && p.front().z == p.back().z) v.cierre = p.size() - 2;
    return SeToca(f, 0, p.size(), 0, v);
  }

  static int Doble(Linea& a, Linea& b, ZCorteLineas z, short etiqueta, Fuente* fa = nullptr,
                   Fuente* fb = nullptr) {
    Trozo ta, tb;
    ta.Raiz(a, &a, fa);
    tb.Raiz(b, &b, fb);
    const auto base = [z, etiqueta](Trozo& t, Trozo& o) { return BaseDoble(t, o, z, etiqueta); };
    return Busca(ta, tb, base, Modo(CambiaEste(z)), Modo(CambiaOtro(z)));
  }

  // Which lines have segments that meet (unless the grid is kept), and
  // which lines' own segments meet (as SeTocan and SeToca answer), read at
  // once from every segment of the lines as they are: the segments go into the cells of a grid over the
  // lines' box that their boxes reach, and each pair whose boxes meet is
  // looked at in the one cell that holds the low corner of where they meet.
  // Empty (`listo` false) for fewer than two lines, or where the grid would
  // take more than a few entries or pairs a segment (long segments among
  // short ones, crowded cells).
  // Segment k of the whole count is segment k - primero[l] of line l; its
  // box and line side by side.
  struct Tramo {
    Caja<T> caja;
    std::uint32_t linea;
  };

  // The grid the contacts are read from, kept (`guardada`) to find the
  // later lines that a line changed since meets: nx by ny cells `lado`
  // wide from (x0, y0), cell g's segments en[desde[g]] to en[desde[g + 1]]
  // (the large arrays have room of their own, given back whole with the
  // grid).
  struct Rejilla {
    bool guardada = false;
    std::vector<std::size_t> primero;
    geored::VectorGrande<Tramo> tramos;
    geored::VectorGrande<std::uint32_t> desde, en;
    long long x0 = 0, y0 = 0, lado = 1, nx = 0, ny = 0;

    // The cells of the grid a box reaches; false where it lies outside.
    bool Rango(const Caja<T>& b, long long& cx0, long long& cy0, long long& cx1, long long& cy1) const {
      const long long xf = x0 + nx * lado - 1, yf = y0 + ny * lado - 1;
      if (b.x1 < x0 || b.y1 < y0 || b.x0 > xf || b.y0 > yf) return false;
      cx0 = (std::max<long long>(b.x0, x0) - x0) / lado, cx1 = (std::min<long long>(b.x1, xf) - x0) / lado;
      cy0 = (std::max<long long>(b.y0, y0) - y0) / lado, cy1 = (std::min<long long>(b.y1, yf) - y0) / lado;
      return true;
    }
    // Whether segment s, its box b, is entered along its course rather than
    // in every cell its box reaches (a long slanted segment).
    bool Recorrida(const Caja<T>& b) const {
      long long cx0, cy0, cx1, cy1;
      return Rango(b, cx0, cy0, cx1, cy1) && Sesgada(cx0, cy0, cx1, cy1);
    }
    static bool Sesgada(long long cx0, long long cy0, long long cx1, long long cy1) {
      return cx1 > cx0 && cy1 > cy0 && (cx1 - cx0 + 1) * (cy1 - cy0 + 1) > 4;
    }
    // f(g) for each cell g that segment s (its box b) may reach: those its
    // box reaches, or for a long slanted segment, column by column, the
    // rows between its heights at the column's sides (rounded outwards).
    template <class F>
    void Celdas(const CPunto<T>* s, const Caja<T>& b, const F& f) const {
      long long cx0, cy0, cx1, cy1;
      if (!Rango(b, cx0, cy0, cx1, cy1)) return;
      if (!Sesgada(cx0, cy0, cx1, cy1)) {
        for (long long cy = cy0; cy <= cy1; ++cy)
          for (long long cx = cx0; cx <= cx1; ++cx) f(static_cast<std::size_t>(cy * nx + cx));
        return;
      }
      const bool alReves = s[1].x < s[0].x;
      const long long ax = static_cast<long long>(s[alReves ? 1 : 0].x), ay = static_cast<long long>(s[alReves ? 1 : 0].y);
      const long long bx = static_cast<long long>(s[alReves ? 0 : 1].x), by = static_cast<long long>(s[alReves ? 0 : 1].y);
      const __int128 dx = bx - ax, dy = by - ay;
      const auto piso = [](__int128 a, __int128 d) { return a / d - ((a % d != 0 && (a < 0) != (d < 0)) ? 1 : 0); };
      const auto fila = [&](__int128 y) {
        return std::clamp<long long>(static_cast<long long>(piso(y - y0, lado)), cy0, cy1);
      };
      for (long long cx = cx0; cx <= cx1; ++cx) {
        const long long xl = std::max(ax, x0 + cx * lado), xr = std::min(bx, x0 + (cx + 1) * lado);
        const __int128 yl = dy * (xl - ax), yr = dy * (xr - ax);
        const __int128 bajo = ay + piso(std::min(yl, yr), dx), alto = ay - piso(-std::max(yl, yr), dx);
        for (long long cy = fila(bajo); cy <= fila(alto); ++cy) f(static_cast<std::size_t>(cy * nx + cx));
      }
    }
  };

  struct Contactos {
    bool listo = false;
    std::vector<char> propios;           // by line
    std::vector<std::uint64_t> pares;    // i << 32 | j, i < j, sorted; none where the grid is kept
    Rejilla rejilla;
    bool Tocan(std::size_t i, std::size_t j) const {
      return std::binary_search(pares.begin(), pares.end(), static_cast<std::uint64_t>(i) << 32 | j);
    }
  };

  // A pair of segments that meet: segment s of the line whose pass it is
  // and segment k of the later line `linea` (each from that vertex).
  struct Contacto {
    std::uint32_t linea;
    std::size_t s, k;
    bool operator<(const Contacto& o) const { return linea != o.linea ? linea < o.linea : s != o.s ? s < o.s : k < o.k; }
    bool operator==(const Contacto& o) const { return linea == o.linea && s == o.s && k == o.k; }
  };

  // The pairs of segments of line i as it is now and of the later lines as
  // read into the grid that meet (as SegmentosSeTocan answers), each once,
  // by later line. The segments read all lie in the grid.
  static void ContactosDespues(const std::vector<Linea*>& lineas, const Rejilla& r, std::size_t i,
                               std::vector<Contacto>& lista) {
    lista.clear();
    const Puntos& p = lineas[i]->puntos_;
    const std::size_t despues = r.primero[i + 1];
    for (std::size_t s = 0; s + 1 < p.size(); ++s) {
      Caja<T> caja = Caja<T>::De(p[s]);
      caja.Suma(p[s + 1]);
      r.Celdas(&p[s], caja, [&](std::size_t g) {
        // A cell's entries are in segment order: the later lines' last.
        for (std::size_t u = r.desde[g + 1]; u-- > r.desde[g];) {
          const std::size_t e = r.en[u];
          if (e < despues) break;
          const Tramo& t = r.tramos[e];
          if (t.caja.Separada(caja)) continue;
          const std::size_t k = e - r.primero[t.linea];
          const Puntos& q = lineas[t.linea]->puntos_;
          if (SegmentosSeTocan(&p[s], &q[k])) lista.push_back({t.linea, s, k});
        }
      });
    }
    std::sort(lista.begin(), lista.end());
    lista.erase(std::unique(lista.begin(), lista.end()), lista.end());
  }

  static Contactos LeeContactos(const std::vector<Linea*>& lineas, bool guarda) {
    Contactos c;
    if (lineas.size() < 2 || lineas.size() > 0xFFFFFFFFu) return c;
    Rejilla& r = c.rejilla;
    std::vector<std::size_t>& primero = r.primero;
    primero.assign(lineas.size() + 1, 0);
    for (std::size_t l = 0; l < lineas.size(); ++l)
      primero[l + 1] = primero[l] + (lineas[l]->puntos_.size() >= 2 ? lineas[l]->puntos_.size() - 1 : 0);
    const std::size_t n = primero.back();
    if (n < 2 || n > 0x10000000u) return c;
    geored::VectorGrande<Tramo>& tramos = r.tramos;
    tramos = geored::VectorGrande<Tramo>(n);
    geored::VectorGrande<long long> largos(n);
    for (std::size_t l = 0; l < lineas.size(); ++l)
      for (std::size_t k = primero[l]; k < primero[l + 1]; ++k) {
        const CPunto<T>* s = &lineas[l]->puntos_[k - primero[l]];
        tramos[k].caja = Caja<T>::De(s[0]);
        tramos[k].caja.Suma(s[1]);
        tramos[k].linea = static_cast<std::uint32_t>(l);
        largos[k] = std::max(static_cast<long long>(tramos[k].caja.x1) - tramos[k].caja.x0,
                             static_cast<long long>(tramos[k].caja.y1) - tramos[k].caja.y0);
      }
    Caja<T> todo = tramos[0].caja;
    for (const Tramo& t : tramos) todo.Suma(t.caja);
    const long long x0 = r.x0 = todo.x0, y0 = r.y0 = todo.y0;
    // Cells about as wide as a usual segment, no more than four a segment:
    // lines that wind over a wide box leave most cells empty, and the
    // cells they cross hold fewer entries to read.
    std::nth_element(largos.begin(), largos.begin() + static_cast<std::ptrdiff_t>(n / 2), largos.end());
    long long lado = std::max(1ll, largos[n / 2]);
    decltype(largos)().swap(largos);
    auto celdasEn = [&](long long d) { return d / lado + 1; };
    while (static_cast<double>(celdasEn(todo.x1 - x0)) * static_cast<double>(celdasEn(todo.y1 - y0)) > 4 * static_cast<double>(n))
      lado *= 2;
    const long long nx = r.nx = celdasEn(todo.x1 - x0);
    r.ny = celdasEn(todo.y1 - y0);
    r.lado = lado;
    const auto segmento = [&](std::size_t k) { return &lineas[tramos[k].linea]->puntos_[k - primero[tramos[k].linea]]; };
    // Entries by cell (counted, then placed).
    geored::VectorGrande<std::uint32_t>& desde = r.desde;
    desde = geored::VectorGrande<std::uint32_t>(static_cast<std::size_t>(nx * r.ny) + 1, 0);
    std::size_t entradas = 0;
    for (std::size_t k = 0; k < n && entradas <= 4 * n; ++k)
      r.Celdas(segmento(k), tramos[k].caja, [&](std::size_t g) { ++entradas, ++desde[g + 1]; });
    if (entradas > 4 * n) return Contactos();
    // Crowded cells (many segments in a small part of a wide box) would be
    // read pair by pair: the trees do better there.
    std::size_t parejas = 0;
    for (std::size_t g = 1; g < desde.size(); ++g) {
      const std::size_t m = desde[g];
      parejas += m * (m - 1) / 2;
      if (parejas > 16 * n) return Contactos();
      desde[g] += desde[g - 1];
    }
    geored::VectorGrande<std::uint32_t>& en = r.en;
    en = geored::VectorGrande<std::uint32_t>(entradas);
    {
      geored::VectorGrande<std::uint32_t> hasta(desde.begin(), desde.end() - 1);
      for (std::size_t k = 0; k < n; ++k)
        r.Celdas(segmento(k), tramos[k].caja, [&](std::size_t g) { en[hasta[g]++] = static_cast<std::uint32_t>(k); });
    }
    c.propios.assign(lineas.size(), 0);
    for (std::size_t k = 0; k < n; ++k)
      if (Iguales(segmento(k)[0], segmento(k)[1])) c.propios[tramos[k].linea] = 1;
    for (std::size_t g = 0; g + 1 < desde.size(); ++g) {
      if (desde[g + 1] - desde[g] < 2) continue;  // no pair (most cells)
      // The cell's low corner. Two boxes that meet and both reach the cell
      // meet within it, so the low corner of where they meet lies in the
      // cell unless it lies left of or below it. A segment entered along
      // its course need not reach that cell: its pairs are looked at in
      // each cell they share (each pair found counts once).
      const long long gx = x0 + (static_cast<long long>(g) % nx) * lado, gy = y0 + (static_cast<long long>(g) / nx) * lado;
      const std::size_t fin = desde[g + 1];
      for (std::size_t u = desde[g]; u < fin; ++u) {
        // A cell's entries are in segment order: ka < kb.
        const std::size_t ka = en[u];
        const Tramo& ta = tramos[ka];
        // Where the grid is kept, the pairs of two lines are read from it
        // later, line by line (ContactosDespues): here only a line's own,
        // which lie side by side: up to the first segment after ka's line.
        const std::size_t hasta = guarda ? primero[ta.linea + 1] : SIZE_MAX;
        for (std::size_t w = u + 1; w < fin; ++w) {
          const std::size_t kb = en[w];
          if (kb >= hasta) break;
          const Tramo& tb = tramos[kb];
          if (ta.caja.Separada(tb.caja)) continue;
          const std::size_t la = ta.linea, lb = tb.linea;
          if (la == lb && c.propios[la] != 0) continue;
          if ((std::max(ta.caja.x0, tb.caja.x0) < gx || std::max(ta.caja.y0, tb.caja.y0) < gy) &&
              !r.Recorrida(ta.caja) && !r.Recorrida(tb.caja))
            continue;
          const CPunto<T>* a = segmento(ka);
          const CPunto<T>* b = segmento(kb);
          if (la != lb) {
            if (SegmentosSeTocan(a, b)) c.pares.push_back(static_cast<std::uint64_t>(la) << 32 | lb);
            continue;
          }
          // Within a line, as SeToca: neighbours, and the ends of a ring,
          // meet beyond their shared vertex only when one runs back along
          // the other.
          const Puntos& p = lineas[la]->puntos_;
          const bool anillo = p.front().x == p.back().x && p.front().y == p.back().y && p.front().z == p.back().z;
          const std::size_t ia = ka - primero[la], ib = kb - primero[la];
          const bool tocan = ia + 1 == ib                           ? Vuelven(a[0], a[1], b[1])
                             : anillo && ia == 0 && ib == p.size() - 2 ? Vuelven(a[1], a[0], b[0])
                                                                         : SegmentosSeTocan(a, b);
          if (tocan) c.propios[la] = 1;
        }
      }
    }
    std::sort(c.pares.begin(), c.pares.end());
    c.pares.erase(std::unique(c.pares.begin(), c.pares.end()), c.pares.end());
    c.listo = true;
    if (guarda)
      r.guardada = true;
    else
      r = Rejilla();
    return c;
  }

  // A crossing found on segment `tramo` of a line (the segment from its
  // vertex `tramo`), to be entered with the line's others.
  struct Pendiente {
    std::size_t tramo;
    CPunto<T> punto;
  };

  // The crossings of lines a and b, each line's own height kept: vertices
  // the crossings fall on are tagged where they stand, and the new
  // vertices are added to each line's list to be entered later, so that
  // neither line changes its places and the boxes of both trees stay good.
  static void DobleAnotada(Linea& a, Linea& b, short etiqueta, Fuente& fa, Fuente& fb,
                           std::vector<Pendiente>& pa, std::vector<Pendiente>& pb) {
    Trozo ta, tb;
    ta.Raiz(a, nullptr, &fa);
    tb.Raiz(b, nullptr, &fb);
    const auto base = [&](Trozo& t, Trozo& o) { return CorteAnotado(a, t.i0, b, o.i0, etiqueta, pa, pb); };
    Busca(ta, tb, base, Escritura::Nada, Escritura::Nada);
  }

  // The base case of DobleAnotada on segment ia of a and ib of b.
  static int CorteAnotado(Linea& a, std::size_t ia, Linea& b, std::size_t ib, short etiqueta,
                          std::vector<Pendiente>& pa, std::vector<Pendiente>& pb) {
    const auto anota = [](Linea& l, std::size_t i, const Segmento& s, std::vector<Pendiente>& lista) {
      l.puntos_[i] = s.p[0];
      l.puntos_[i + 1] = s.p[s.n - 1];
      if (s.n == 3) lista.push_back({i, s.p[1]});
    };
    Segmento tp(&a.puntos_[ia]), op(&b.puntos_[ib]);
    const int r = CorteDoble(tp, op, ZPropia, etiqueta);
    if (r != 0) anota(a, ia, tp, pa), anota(b, ib, op, pb);
    return r;
  }

  // The crossings listed for line l entered in one pass, in their order
  // along each segment (the order found where two stand at one place), and
  // the points equal to the next removed, as a cut piece is cleaned.
  static void EntraPendientes(Linea& l, std::vector<Pendiente>& lista) {
    if (lista.empty()) return;
    using A = std::conditional_t<kEsEntero, __int128, long double>;
    const Puntos& v = l.puntos_;
    // Each crossing's place along its segment worked out once, not at
    // every comparison; its place in the list settles ties.
    struct Lugar {
      std::size_t tramo;
      A avance;
      std::size_t i;
      bool operator<(const Lugar& o) const {
        return tramo != o.tramo ? tramo < o.tramo : avance != o.avance ? avance < o.avance : i < o.i;
      }
    };
    std::vector<Lugar> orden(lista.size());
    for (std::size_t i = 0; i < lista.size(); ++i) {
      const Pendiente& e = lista[i];
      const CPunto<T>& a = v[e.tramo];
      const CPunto<T>& b = v[e.tramo + 1];
      orden[i] = {e.tramo,
                  (static_cast<A>(e.punto.x) - a.x) * (static_cast<A>(b.x) - a.x) +
                      (static_cast<A>(e.punto.y) - a.y) * (static_cast<A>(b.y) - a.y),
                  i};
    }
    std::sort(orden.begin(), orden.end());
    Puntos nuevos;
    nuevos.reserve(v.size() + lista.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
      nuevos.push_back(v[i]);
      for (; k < orden.size() && orden[k].tramo == i; ++k) nuevos.push_back(lista[orden[k].i].punto);
    }
    lista.clear();
    lista.shrink_to_fit();
    Linea::QuitaDobles(nuevos, true);
    l.swap(nuevos);
  }

  // Each line cut at its own crossings, then at its crossings with the
  // later ones until one begins to the right of its end; the boxes of a
  // line's halving tree serve every pair it is in until it changes.
  // The lines' boxes are also kept side by side, read again from a line
  // after each cut that may change it: a pair whose boxes are apart, which
  // the search would leave at once, is passed over without reading its lines.
  // Which segments meet is read once for all lines (LeeContactos), and
  // again by the trees for a line whose places the cuts have changed.
  // Where asked (listadas, each line keeping its own height) the crossings
  // with the later lines are listed, not inserted one by one: a line's list is
  // entered at once, its own after its pass and a later line's when its
  // turn comes, so that each line's tree is built once for its pass and
  // once for the earlier lines' (each cut would make it again). A crossing
  // is then found on the later line as digitised, and where the grid of
  // the contacts is kept, the pairs of segments to cut are read from it.
  static void EnOrden(const std::vector<Linea*>& lineas, ZCorteLineas z, short etiqueta, bool listadas) {
    std::vector<Fuente> cajas(lineas.size());
    std::vector<Caja<T>> limites(lineas.size());
    const auto lee = [&](std::size_t k) {
      const Linea& l = *lineas[k];
      limites[k] = {l.Min.x, l.Min.y, l.Max.x, l.Max.y};
    };
    for (std::size_t k = 0; k < lineas.size(); ++k) lee(k);
    const bool anotadas = listadas && z == ZPropia;
    Contactos contactos;
    if constexpr (kEsEntero) contactos = LeeContactos(lineas, anotadas);
    // A line whose points moved or changed in number since the contacts
    // were read; `antes` holds the places of the lines a cut works on.
    std::vector<char> movida(lineas.size(), 0);
    std::vector<std::pair<T, T>> antes;
    const auto guarda = [&](std::size_t k) {
      for (const CPunto<T>& q : lineas[k]->puntos_) antes.emplace_back(q.x, q.y);
    };
    // Compares line k with its `cuantos` places in `antes` from `desde`.
    const auto compara = [&](std::size_t k, std::size_t desde, std::size_t cuantos) {
      const Puntos& v = lineas[k]->puntos_;
      bool igual = v.size() == cuantos;
      for (std::size_t m = 0; igual && m < v.size(); ++m) igual = antes[desde + m] == std::pair<T, T>(v[m].x, v[m].y);
      if (!igual) movida[k] = 1;
    };
    const auto sabida = [&](std::size_t k) { return contactos.listo && movida[k] == 0; };
    std::vector<std::vector<Pendiente>> pendientes(anotadas ? lineas.size() : 0);
    // The pairs of segments of line i and of the later lines that meet,
    // where the grid is kept (the later lines are then as read into it).
    std::vector<Contacto> cerca;
    const auto entra = [&](std::size_t k) {
      if (!anotadas || pendientes[k].empty()) return;
      EntraPendientes(*lineas[k], pendientes[k]);
      cajas[k].Olvida();
      movida[k] = 1;
      lee(k);
    };
    for (std::size_t i = 0; i < lineas.size(); ++i) {
      Linea& p = *lineas[i];
      entra(i);
      const bool propios = !kEsEntero || p.puntos_.size() < 3 ||
                           (sabida(i) ? contactos.propios[i] != 0 : SeToca(p, cajas[i]));
      if (!propios) {
        // Where its segments meet only their neighbours at their shared
        // vertices, the search leaves the points as they are and works out
        // the line's box again.
        p.CalculaMaximas();
      } else {
        antes.clear();
        if (contactos.listo) guarda(i);
        Trozo t;
        t.Raiz(p, &p, &cajas[i]);
        Auto(t, z == ZMedia, etiqueta);
        if (contactos.listo) compara(i, 0, antes.size());
      }
      lee(i);
      // Where the grid is kept, the pairs of segments that meet are read
      // from it for all later lines at once, and each such pair gets the
      // base case: the search of the two lines reaches every pair that
      // meets and does nothing at the others. Here (each line keeping its
      // own height) a base case only tags untyped vertices and lists a
      // crossing, the same whatever came before, and crossings listed twice
      // at one place are alike: the pairs may be taken in any order.
      const bool enRejilla = contactos.rejilla.guardada;
      if (enRejilla) ContactosDespues(lineas, contactos.rejilla, i, cerca);
      std::size_t c = 0;
      for (std::size_t j = i + 1; j < lineas.size(); ++j) {
        if (limites[i].x1 < limites[j].x0) break;
        if (limites[i].Separada(limites[j])) continue;
        if (enRejilla && sabida(j)) {
          while (c < cerca.size() && cerca[c].linea < j) ++c;
          for (; c < cerca.size() && cerca[c].linea == j; ++c)
            CorteAnotado(p, cerca[c].s, *lineas[j], cerca[c].k, etiqueta, pendientes[i], pendientes[j]);
          continue;
        }
        // Most pairs whose boxes meet have no segments that meet: a search
        // that only reads tells them apart.
        if constexpr (kEsEntero) {
          if (sabida(i) && sabida(j)) {
            if (!contactos.Tocan(i, j)) continue;
          } else if (!SeTocan(p, *lineas[j], cajas[i], cajas[j])) {
            continue;
          }
        }
        if (anotadas) {
          DobleAnotada(p, *lineas[j], etiqueta, cajas[i], cajas[j], pendientes[i], pendientes[j]);
          continue;
        }
        antes.clear();
        if (contactos.listo) guarda(i), guarda(j);
        const std::size_t deI = p.puntos_.size(), deJ = lineas[j]->puntos_.size();
        Doble(p, *lineas[j], z, etiqueta, &cajas[i], &cajas[j]);
        if (contactos.listo) compara(i, 0, deI), compara(j, deI, deJ);
        lee(i);
        lee(j);
      }
      entra(i);
      cajas[i] = Fuente();
    }
  }

  static int Simple(Linea& a, const Linea& b, ZCorteLineas z, short etiqueta) {
    Trozo ta, tb;
    ta.Raiz(a, &a);
    tb.Raiz(b, nullptr);
    const auto base = [z, etiqueta](Trozo& t, Trozo& o) { return BaseSimple(t, o, z, etiqueta); };
    return Busca(ta, tb, base, Modo(z == ZSegunda || z == ZMedia), Escritura::Nada);
  }

  static int BuscaAlturas(Linea& a, Linea& b, Alturas& x) {
    Trozo ta, tb;
    ta.Raiz(a, &a);
    tb.Raiz(b, &b);
    const auto base = [&x](Trozo& t, Trozo& o) { return BaseAlturas(t, o, x); };
    return Busca(ta, tb, base, Escritura::Reune, Escritura::Reune);
  }

  static int Prueba(const Linea& a, const Linea& b) {
    Trozo ta, tb;
    ta.Raiz(a, nullptr);
    tb.Raiz(b, nullptr);
    return Prueba(ta, tb);
  }
};

template <class T>
int CLinea<T>::Intersecta(CLinea& otra, ZCorteLineas z, short etiqueta) {
  if (&otra == this) return AutoIntersecta(z == ZMedia, etiqueta);
  return CorteLineas<T>::Doble(*this, otra, z, etiqueta);
}

template <class T>
int CLinea<T>::Intersecta(const CLinea& otra, ZCorteLineas z, short etiqueta) {
  if (z == ZPropia) z = ZPrimera;
  if (&otra == this) {
    const CLinea copia(otra);
    return CorteLineas<T>::Simple(*this, copia, z, etiqueta);
  }
  return CorteLineas<T>::Simple(*this, otra, z, etiqueta);
}

template <class T>
int CLinea<T>::Intersecta(const CLinea& otra) const {
  return CorteLineas<T>::Prueba(*this, otra);
}

template <class T>
void CLinea<T>::IntersectaEnOrden(const std::vector<CLinea*>& lineas, ZCorteLineas z, short etiqueta,
                                  bool listadas) {
  CorteLineas<T>::EnOrden(lineas, z, etiqueta, listadas);
}

template <class T>
int CLinea<T>::AutoIntersecta(bool media, short etiqueta) {
  typename CorteLineas<T>::Trozo t;
  t.Raiz(*this, this);
  return CorteLineas<T>::Auto(t, media, etiqueta);
}

template <class T>
int CLinea<T>::PuntosDeCorte(CLinea& otra, std::vector<CPunto<T>>& puntos, double periodo,
                             std::vector<T>* diferencias, T umbral, int modo) {
  typename CorteLineas<T>::Alturas a{puntos, periodo, diferencias, umbral, modo};
  if (&otra == this) {
    CLinea copia(otra);
    return CorteLineas<T>::BuscaAlturas(*this, copia, a);
  }
  return CorteLineas<T>::BuscaAlturas(*this, otra, a);
}

template <class T>
void CLinea<T>::DameIntersecciones(const CLinea& otra, std::vector<CPunto<T>>& puntos,
                                   std::vector<unsigned>& mios, std::vector<unsigned>& suyos) const {
  constexpr short kMarca = 23;
  CLinea l1(*this), l2(otra);
  l1.Intersecta(l2, ZPrimera, kMarca);
  // Index of the segment (or vertex) of `l` holding the crossing c that
  // follows the copy's vertex `previo`.
  auto indice = [](const CLinea& l, const CPunto<T>& previo, const CPunto<T>& c) {
    const int b = l.BuscaPunto(previo, true);
    const std::size_t n = l.puntos_.size();
    if (b < 0) return static_cast<unsigned>(n);
    const auto ub = static_cast<std::size_t>(b);
    return static_cast<unsigned>(ub + 1 < n && IgualesXYZ(l.puntos_[ub + 1], c) ? ub + 1 : ub);
  };
  const std::size_t desde = puntos.size(), desdeSuyos = suyos.size();
  std::size_t s = 0;
  for (std::size_t g = 0; g < l1.puntos_.size(); ++g) {
    if (l1.puntos_[g].GetTipo() != kMarca) {
      s = g;
      continue;
    }
    puntos.push_back(l1.puntos_[g]);
    suyos.push_back(0);
    mios.push_back(indice(*this, l1.puntos_[s], l1.puntos_[g]));
  }
  s = 0;
  for (std::size_t h = 0; h < l2.puntos_.size(); ++h) {
    if (l2.puntos_[h].GetTipo() != kMarca) {
      s = h;
      continue;
    }
    // Only crossings listed by this call; one not listed is left out.
    for (std::size_t i = desde; i < puntos.size(); ++i)
      if (IgualesXYZ(puntos[i], l2.puntos_[h])) {
        suyos[desdeSuyos + (i - desde)] = indice(otra, l2.puntos_[s], l2.puntos_[h]);
        break;
      }
  }
}

template <class T>
CTipoDentro CLinea<T>::EstaDentro(const CLinea& otra) const {
  if (!EsCerrada()) return NoCerrada;
  if (otra.NPuntos() == 1) return EstaDentro(otra.Punto(0), false);
  CLinea copia(otra);
  copia.Intersecta(*this, ZPrimera, -1);
  int s = 0;
  for (std::size_t i = 0; i + 1 < copia.puntos_.size(); ++i) {
    const CPunto<T>& a = copia.puntos_[i];
    const CPunto<T>& b = copia.puntos_[i + 1];
    const CPunto<T> medio(AValor<T>(0.5 * a.x + 0.5 * b.x), AValor<T>(0.5 * a.y + 0.5 * b.y),
                          AValor<T>(0.5 * a.z + 0.5 * b.z), 0);
    const int d = EstaDentro(medio, false);
    static constexpr int kSigue[7][4] = {
        {0, 1, 2, 3}, {0, 1, 4, 5}, {0, 4, 2, 6}, {0, 5, 6, 3}, {0, 4, 4, 4}, {0, 5, 4, 5}, {0, 4, 6, 6}};
    s = kSigue[s][d];
    if (s == 4) return Cortada;
  }
  return static_cast<CTipoDentro>(s);
}

template class CLinea<int>;
template class CLinea<double>;

}  // namespace Nodera
