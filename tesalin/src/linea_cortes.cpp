// Crossings of polylines: both lines halved recursively, pairs of halves
// whose boxes are apart pruned, pairs of segments decided by InterSegmentoXY;
// the cutting forms insert each crossing as a vertex.
#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

#include "geometria_interna.h"
#include "linea.h"

namespace Nodera {

namespace {

bool SinEtiqueta(short etiqueta) { return (static_cast<unsigned short>(etiqueta) & 0x8000u) != 0; }

// A touched vertex takes the tag only when it has no type yet.
template <class T>
void Etiqueta(CPunto<T>& v, short etiqueta) {
  if (!SinEtiqueta(etiqueta) && v.GetTipo() == 0) v.SetTipo(etiqueta);
}

template <class T>
bool Iguales(const CCoor2D<T>& a, const CCoor2D<T>& b) {
  return CLinea<T>::IgualesXY(a, b);
}

// c lies on the line through a and b (cross product within 1e-7).
template <class T>
bool EnRecta(const CCoor2D<T>& c, const CCoor2D<T>& a, const CCoor2D<T>& b) {
  const double cruz = (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
                      (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x);
  return Signo(cruz) == 0;
}

template <class T>
bool CajasSeparadas(const CMaximas<T>& a, const CMaximas<T>& b) {
  return b.Max.x < a.Min.x || a.Max.x < b.Min.x || b.Max.y < a.Min.y || a.Max.y < b.Min.y;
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

// Access to the points of lines for the crossing search.
template <class T>
struct CorteLineas {
  using Linea = CLinea<T>;

  static void InsertaSegundo(Linea& l, const CPunto<T>& p) {
    l.Nuevo(p);
    l.puntos_.insert(l.puntos_.begin() + 1, p);
  }

  // Two-sided cut of two 2-point lines.
  static int BaseDoble(Linea& t, Linea& o, ZCorteLineas z, short etiqueta) {
    auto& tp = t.puntos_;
    auto& op = o.puntos_;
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
    Coloca(t, o, p, it, io, z, etiqueta);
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
    Coloca(t, o, p, nt, no, z, etiqueta);
    return 1;
  }

  // Step 7 and 8 of the base case: the crossing on each line.
  static void Coloca(Linea& t, Linea& o, const CPunto<T>& p, int it, int io, ZCorteLineas z,
                     short etiqueta) {
    if (it != 0) {
      CPunto<T>& v = t.puntos_[static_cast<std::size_t>(it - 1)];
      // A vertex away from the crossing (a collinear flag) keeps its height.
      if (CambiaEste(z) && Iguales(v, p)) v.z = p.z;
      Etiqueta(v, etiqueta);
    } else {
      InsertaSegundo(t, p);
    }
    if (io != 0) {
      CPunto<T>& v = o.puntos_[static_cast<std::size_t>(io - 1)];
      if (CambiaOtro(z) && Iguales(v, p)) v.z = p.z;
      Etiqueta(v, etiqueta);
    } else {
      CPunto<T> copia = p;
      if (z == ZPropia) copia.z = ZEnSegmento(o.puntos_[0], o.puntos_[1], p);
      InsertaSegundo(o, copia);
    }
  }

  // One-sided cut of the 2-point line t by the segment of o.
  static int BaseSimple(Linea& t, const Linea& o, ZCorteLineas z, short etiqueta) {
    auto& tp = t.puntos_;
    const auto& op = o.puntos_;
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
      InsertaSegundo(t, p);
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
    InsertaSegundo(t, p);
    return 1;
  }

  // The halves of a line: points 0..n/2 and n/2..n-1, new lines from its
  // code with its links; a 2-point line is its own first half.
  struct Mitades {
    Linea* h1;
    Linea h2;
    std::unique_ptr<Linea> copia;
  };
  static void Parte(Linea& l, Mitades& m) {
    if (l.NPuntos() == 2) {
      m.h1 = &l;
      return;
    }
    m.copia = std::make_unique<Linea>(l.GetCodigo());
    m.h2 = Linea(l.GetCodigo());
    l.ParteEnDos(*m.copia, m.h2, -1);
    m.h1 = m.copia.get();
  }

  // The seam of two halves of a line, and its closing point.
  static void Costura(Linea& h1, Linea& h2, bool cerrada, T zPrimero) {
    if (!h1.puntos_.empty() && !h2.puntos_.empty()) {
      CPunto<T>& s1 = h1.puntos_.back();
      CPunto<T>& s2 = h2.puntos_.front();
      if (s1.x == s2.x && s1.y == s2.y && s1.z != s2.z && h1.puntos_.size() >= 2) {
        const double zp = h1.puntos_[h1.puntos_.size() - 2].z;
        if (std::fabs(s1.z - zp) > std::fabs(s2.z - zp)) std::swap(s1.z, s2.z);
      }
    }
    if (cerrada && !h2.puntos_.empty() && !h1.puntos_.empty() &&
        h2.puntos_.back().z != h1.puntos_.front().z) {
      h2.puntos_.back().z = zPrimero;
      h1.puntos_.front().z = zPrimero;
    }
  }

  static void Recompone(Linea& l, Mitades& m, bool costura, bool exacta) {
    if (m.copia == nullptr) return;  // a 2-point line was cut in place
    const auto& p = l.puntos_;
    const bool cerrada = exacta ? (p.front().x == p.back().x && p.front().y == p.back().y &&
                                   p.front().z == p.back().z)
                                : Linea::IgualesXYZ(p.front(), p.back());
    if (costura) Costura(*m.h1, m.h2, cerrada, p.front().z);
    m.h1->Une(m.h2, true);
    m.h1->BorraPuntosDobles(true);
    l.SetPuntos(m.h1->puntos_);
  }

  static int Doble(Linea& a, Linea& b, ZCorteLineas z, short etiqueta) {
    if (a.NPuntos() < 2 || b.NPuntos() < 2 || CajasSeparadas<T>(a, b)) return 0;
    const unsigned na = a.NPuntos(), nb = b.NPuntos();
    if (na == 2 && nb == 2) return BaseDoble(a, b, z, etiqueta);
    Mitades ma, mb;
    Parte(a, ma);
    Parte(b, mb);
    const int r1 = Doble(*ma.h1, *mb.h1, z, etiqueta);
    const int r2 = nb > 2 ? Doble(*ma.h1, mb.h2, z, etiqueta) : 0;
    const int r3 = na > 2 ? Doble(ma.h2, *mb.h1, z, etiqueta) : 0;
    const int r4 = na > 2 && nb > 2 ? Doble(ma.h2, mb.h2, z, etiqueta) : 0;
    const int r = Combina(r1, r2, r3, r4);
    if (r == 0) return 0;
    Recompone(a, ma, CambiaEste(z), false);
    Recompone(b, mb, CambiaOtro(z), false);
    return r;
  }

  static int Simple(Linea& a, const Linea& b, ZCorteLineas z, short etiqueta) {
    if (a.NPuntos() < 2 || b.NPuntos() < 2 || CajasSeparadas<T>(a, b)) return 0;
    const unsigned na = a.NPuntos(), nb = b.NPuntos();
    if (na == 2 && nb == 2) return BaseSimple(a, b, z, etiqueta);
    Mitades ma;
    Parte(a, ma);
    Linea k1(b.GetCodigo()), k2(b.GetCodigo());
    const Linea* b1 = &b;
    if (nb > 2) {
      b.ParteEnDos(k1, k2, -1);
      b1 = &k1;
    }
    const int r1 = Simple(*ma.h1, *b1, z, etiqueta);
    const int r2 = nb > 2 ? Simple(*ma.h1, k2, z, etiqueta) : 0;
    const int r3 = na > 2 ? Simple(ma.h2, *b1, z, etiqueta) : 0;
    const int r4 = na > 2 && nb > 2 ? Simple(ma.h2, k2, z, etiqueta) : 0;
    const int r = Combina(r1, r2, r3, r4);
    if (r == 0) return 0;
    Recompone(a, ma, z == ZSegunda || z == ZMedia, false);
    return r;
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
  static void PonAltura(Linea& l, CPunto<T> p, T z) {
    auto& v = l.puntos_;
    if (Iguales(p, v[0])) {
      v[0].z = z;
    } else if (Iguales(p, v[1])) {
      v[1].z = z;
    } else {
      p.z = z;
      InsertaSegundo(l, p);
    }
    l.CalculaMaximas();
  }

  static int BaseAlturas(Linea& t, Linea& o, Alturas& a) {
    const auto& tp = t.puntos_;
    const auto& op = o.puntos_;
    CPunto<T> p;
    const short codigo = p.InterSegmentoXY(tp[0], tp[1], op[0], op[1], ZPrimera, true);
    if (codigo != 1 && codigo != 2) return 0;
    a.puntos.push_back(p);
    const double zT = p.z;
    const double zO = ZEnSegmento(op[0], op[1], p);
    const double d = std::fabs(zT - zO);
    if (a.diferencias != nullptr) a.diferencias->push_back(AValor<T>(d));
    if (a.modo <= 0 || a.modo >= 4 || !(a.periodo > 0.0)) return 1;
    // The spread: 0 at the middle of each period, the threshold at its ends.
    const double f = std::trunc(p.x / a.periodo);
    const double g = (p.x - a.periodo * f) / a.periodo;
    const double h = Signo(g) == 0 ? 0.01 : g;
    double m = std::fabs((0.5 - h) * 2.0 * static_cast<double>(a.umbral));
    if (zO > zT) m = -m;
    const bool tieneT = t.NAtr() > 0, tieneO = o.NAtr() > 0;
    if (!tieneT && !tieneO) return 1;
    const bool cedeOtra = !tieneO || (tieneT && o.atributos_.front().registro >= t.atributos_.front().registro);
    if (a.modo == 1 && d >= static_cast<double>(a.umbral)) return 1;
    if (a.modo == 3 && d < static_cast<double>(a.umbral)) return 1;
    const double trunca = kEsEntero ? std::trunc(m) : m;
    if (cedeOtra)
      PonAltura(o, p, AValor<T>(a.modo == 3 ? zT - trunca : zT));
    else
      PonAltura(t, p, AValor<T>(a.modo == 3 ? (kEsEntero ? std::trunc(zO + m) : zO + m) : zO));
    return 1;
  }

  // The halves written back without seam rules or removal of double points.
  static void Reune(Linea& l, Mitades& m) {
    if (m.copia == nullptr) return;
    m.h1->Une(m.h2, true);
    l.SetPuntos(m.h1->puntos_);
  }

  static int BuscaAlturas(Linea& a, Linea& b, Alturas& x) {
    if (a.NPuntos() < 2 || b.NPuntos() < 2 || CajasSeparadas<T>(a, b)) return 0;
    const unsigned na = a.NPuntos(), nb = b.NPuntos();
    if (na == 2 && nb == 2) return BaseAlturas(a, b, x);
    Mitades ma, mb;
    Parte(a, ma);
    Parte(b, mb);
    const int r1 = BuscaAlturas(*ma.h1, *mb.h1, x);
    const int r2 = nb > 2 ? BuscaAlturas(*ma.h1, mb.h2, x) : 0;
    const int r3 = na > 2 ? BuscaAlturas(ma.h2, *mb.h1, x) : 0;
    const int r4 = na > 2 && nb > 2 ? BuscaAlturas(ma.h2, mb.h2, x) : 0;
    const int r = Combina(r1, r2, r3, r4);
    if (r == 0) return 0;
    Reune(a, ma);
    Reune(b, mb);
    return r;
  }

  static constexpr bool kEsEntero = std::is_same_v<T, int>;

  // The test over index ranges [a0, a1] and [b0, b1] (vertex indexes).
  static int Prueba(const Linea& a, std::size_t a0, std::size_t a1, const Linea& b, std::size_t b0,
                    std::size_t b1) {
    auto caja = [](const Linea& l, std::size_t i0, std::size_t i1) {
      CMaximas<T> c;
      for (std::size_t i = i0; i <= i1; ++i) c.Nuevo(l.puntos_[i]);
      return c;
    };
    if (CajasSeparadas<T>(caja(a, a0, a1), caja(b, b0, b1))) return 0;
    const std::size_t na = a1 - a0 + 1, nb = b1 - b0 + 1;
    if (na == 2 && nb == 2) {
      CPunto<T> p;
      const short c = p.InterSegmentoXY(a.puntos_[a0], a.puntos_[a1], b.puntos_[b0], b.puntos_[b1], ZPrimera, true);
      return c == 3 ? 0 : c;
    }
    const std::size_t am = a0 + na / 2, bm = b0 + nb / 2;
    const bool partea = na > 2, parteb = nb > 2;
    const std::size_t a1h = partea ? am : a1, b1h = parteb ? bm : b1;
    const int r1 = Prueba(a, a0, a1h, b, b0, b1h);
    if (r1 == 1) return 1;
    const int r2 = parteb ? Prueba(a, a0, a1h, b, bm, b1) : 0;
    if (r2 == 1) return 1;
    const int r3 = partea ? Prueba(a, am, a1, b, b0, b1h) : 0;
    if (r3 == 1) return 1;
    const int r4 = partea && parteb ? Prueba(a, am, a1, b, bm, b1) : 0;
    return Combina(r1, r2, r3, r4);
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
  if (puntos_.size() < 2 || otra.puntos_.size() < 2) return 0;
  return CorteLineas<T>::Prueba(*this, 0, puntos_.size() - 1, otra, 0, otra.puntos_.size() - 1);
}

template <class T>
int CLinea<T>::AutoIntersecta(bool media, short etiqueta) {
  if (puntos_.size() < 2) return 0;
  CLinea h1(this->codigo_), h2(this->codigo_);
  ParteEnDos(h1, h2, -1);
  const int r = CorteLineas<T>::Doble(h1, h2, media ? ZMedia : ZPropia, -1);
  const int s1 = h1.NPuntos() >= 3 ? h1.AutoIntersecta(media, -1) : 0;
  const int s2 = h2.NPuntos() >= 3 ? h2.AutoIntersecta(media, -1) : 0;
  const int resultado = Combina(r, s1, s2, 0);
  if (resultado == 0) return 0;
  if (puntos_.size() > 2) {
    if (media) {
      const bool cerrada = puntos_.front().x == puntos_.back().x &&
                           puntos_.front().y == puntos_.back().y && puntos_.front().z == puntos_.back().z;
      CorteLineas<T>::Costura(h1, h2, cerrada, puntos_.front().z);
    }
    h1.Une(h2, true);
    h1.BorraPuntosDobles(true);
  }
  if (etiqueta != -1) {
    auto& p = h1.puntos_;
    for (std::size_t j = 0; j + 2 < p.size(); ++j) {
      std::size_t limite = p.size();
      if (j == 0 && p.size() > 2 && IgualesXY(p.front(), p.back())) limite = p.size() - 1;
      for (std::size_t k = j + 2; k < limite; ++k)
        if (p[k].x == p[j].x && p[k].y == p[j].y) {
          p[j].SetTipo(etiqueta);
          p[k].SetTipo(etiqueta);
          break;
        }
    }
  }
  SetPuntos(h1.puntos_);
  return resultado;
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
