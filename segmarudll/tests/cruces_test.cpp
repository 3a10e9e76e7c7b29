// Crossings: the worked cases through the entry point, and the crossing
// lists of random networks against a literal run of the pairwise halving
// search.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

#include "cruces.h"
#include "fichero_red.h"
#include "geometria_red.h"
#include "hoja_generada.h"
#include "segmaru_prueba.h"

namespace {

using prueba::Llamada;
using prueba::resumen;
using vexo::Point;

// ---- worked cases ----------------------------------------------------------

struct CasoCruce {
  const char* nombre;
  const char* dibujo;
  // Goes in as the split mode next to the crossing switch. The same two lines meeting end to end
  // give a marker with 0 and none with 1, because ends that merely meet are no crossing when lines
  // are to be split.
  int16_t particion;
  const char* marcas;  // summary of the error drawing after crossing markers
};

class MarcasDeCruce : public prueba::Segmaru, public testing::WithParamInterface<CasoCruce> {};

// Runs the entry point with crossing markers of half side 2 and compares the whole error drawing.
// The returned ERROR1 count must also equal the number of records written there, so a counter that
// drifts from the file is caught.
TEST_P(MarcasDeCruce, UnaMarcaPorPuntoDeCruce) {
  dibujo(GetParam().dibujo);
  lista("1\n");
  Llamada l;
  l.cruces = 1;
  l.particion = GetParam().particion;
  l.medio_lado = 2;
  const prueba::Resultado r = llama(l);
  ASSERT_EQ(r.estado, 0);
  EXPECT_EQ(resumen(marcas()), GetParam().marcas);
  EXPECT_EQ(static_cast<std::size_t>(r.n1), marcas().size());
}

// Two diagonals that cross at (50, 50). The first rises from 10 to 30 and is at 20 there, the
// second is level at 50, so the height of a marker tells which line it was taken from.
constexpr const char* kCruzadas = R"(
record code="1"
  point 0 0 10
  point 100 100 30
end
record code="1"
  point 0 100 50
  point 100 0 50
end)";

// A marker is a six-point line: the crossing, four corners at the half side, and the crossing
// again, so half side 2 around (50, 50) gives corners at 48 and 52. In
// extensiones_guardadas_sin_solape the points do cross at (50, 50), but the stored extents, x 0 to
// 10 and 90 to 100, are apart and the pair is never compared.
INSTANTIATE_TEST_SUITE_P(
    Casos, MarcasDeCruce,
    testing::Values(
        // Markers take the height of the line first in the list (of equal
        // ymin, the later record).
        CasoCruce{"dos_lineas_se_cruzan", kCruzadas, 0,
                  "ERROR1: 50 50 50, 48 52 50, 52 52 50, 52 48 50, 48 48 50, 50 50 50 [0 0]\n"},
        CasoCruce{"se_tocan_en_los_extremos", R"(
record code="1"
  point 0 0 0
  point 100 0 0
end
record code="1"
  point 100 0 7
  point 100 100 7
end)",
                  0, "ERROR1: 100 0 7, 98 2 7, 102 2 7, 102 -2 7, 98 -2 7, 100 0 7 [0 0]\n"},
        CasoCruce{"extremos_no_cruzan_al_partir", R"(
record code="1"
  point 0 0 0
  point 100 0 0
end
record code="1"
  point 100 0 7
  point 100 100 7
end)",
                  1, ""},
        CasoCruce{"se_corta_a_si_misma", R"(
record code="1"
  point 0 0 0
  point 100 100 0
  point 100 0 0
  point 0 100 0
end)",
                  0, "ERROR1: 50 50 0, 48 52 0, 52 52 0, 52 48 0, 48 48 0, 50 50 0 [0 0]\n"},
        CasoCruce{"linea_cerrada", R"(
record code="1"
  point 0 0 0
  point 100 0 0
  point 100 100 0
  point 0 100 0
  point 0 0 0
end)",
                  0, ""},
        CasoCruce{"pico_al_principio", R"(
record code="1"
  point 0 0 4
  point 50 0 4
  point 0 0 9
  point 0 80 9
end)",
                  0, "ERROR1: 0 0 4, -2 2 4, 2 2 4, 2 -2 4, -2 -2 4, 0 0 4 [0 0]\n"},
        // The later record comes first in the list: its segment is the
        // current one, and the other segment's first point lies on it.
        CasoCruce{"colineales_solapados", R"(
record code="1"
  point 60 0 0
  point 150 0 0
end
record code="1"
  point 0 0 0
  point 100 0 0
end)",
                  0, "ERROR1: 60 0 0, 58 2 0, 62 2 0, 62 -2 0, 58 -2 0, 60 0 0 [0 0]\n"},
        CasoCruce{"extensiones_guardadas_sin_solape", R"(
record code="1"
  extents 0 0 0 10 10 0
  point 0 0 0
  point 100 100 0
end
record code="1"
  extents 90 0 0 100 100 0
  point 0 100 0
  point 100 0 0
end)",
                  0, ""},
        CasoCruce{"codigo_fuera_de_lista", R"(
record code="1"
  point 0 0 0
  point 100 100 0
end
record code="2"
  point 0 100 0
  point 100 0 0
end)",
                  0, ""}),
    [](const auto& info) { return std::string(info.param.nombre); });

class MarcasDeZ : public prueba::Segmaru {};

// Heights 20 and 50 at the crossing: with A below 30 an ERROR2 on the lower
// line and an ERROR1 on the higher, each linked to its own line and segment.
TEST_F(MarcasDeZ, DosMarcasCuandoLasAlturasDifierenMasQueA) {
  dibujo(kCruzadas);
  lista("1\n");
  struct Caso {
    // The heights differ by exactly 30. A tolerance of 29.9 reports the crossing and 30 does not,
    // so a difference equal to the tolerance is still accepted.
    double tol_a;
    // The pair in brackets is the segment and the record's offset in the drawing. A two-point
    // record takes 48 + 12 * 2 = 72 bytes, so the higher line, second in the file, is [0 72] and
    // the lower one is [0 0]. The centre has the height of the marker's own line and the corners
    // that of the other line.
    const char* marcas;
  };
  // The second record comes first in the list (equal ymin).
  for (const Caso& c : {Caso{29.9, "ERROR1: 50 50 50, 45 55 20, 55 55 20, 55 45 20, 45 45 20, 50 50 50 [0 72]\n"
                                   "ERROR2: 50 50 20, 55 55 50, 55 45 50, 45 45 50, 45 55 50, 50 50 20 [0 0]\n"},
                        Caso{30, ""}}) {
    SCOPED_TRACE(c.tol_a);
    Llamada l;
    l.cruces_z = 1;
    l.tol_a = c.tol_a;
    l.medio_lado = 5;
    const prueba::Resultado r = llama(l);
    ASSERT_EQ(r.estado, 0);
    EXPECT_EQ(resumen(marcas()), c.marcas);
  }
}

// ---- literal search --------------------------------------------------------

struct LineaRef {
  // Byte position of the record in the drawing. It stays 0 until the caller fills it in, and it
  // identifies a line after the list has been reordered.
  int64_t offset = 0;
  // The extents stored in the record, which may be narrower than the points. The choice of pairs
  // uses these, while the halving works on the extents of the points themselves.
  vexo::Extents ext;
  std::vector<Point> p;
};

// The search as the pairwise loop and the recursive halving describe it.
class BusquedaLiteral {
 public:
  // Puts the lines in list order and then does the whole search, so the results are ready once the
  // object exists. Lines with ymin 5, 3 and 5 come out as second, third, first: ascending ymin,
  // and of equal ones the later record first.
  BusquedaLiteral(std::vector<LineaRef> lineas, bool particion) : particion_(particion) {
    // Search tree on ymin (larger right, equal or smaller left), walked in order.
    struct Nodo {
      std::size_t linea;
      std::unique_ptr<Nodo> izq, der;
    };
    std::unique_ptr<Nodo> raiz;
    for (std::size_t i = 0; i < lineas.size(); ++i) {
      // Points at the link to be filled rather than at a node, so an empty tree and a free child
      // are handled alike.
      std::unique_ptr<Nodo>* sitio = &raiz;
      while (*sitio) {
        sitio = lineas[i].ext.min_y > lineas[(*sitio)->linea].ext.min_y ? &(*sitio)->der : &(*sitio)->izq;
      }
      *sitio = std::make_unique<Nodo>(Nodo{i, nullptr, nullptr});
    }
    // A std::function because the lambda has to call itself. Left, node, right gives ascending
    // ymin.
    std::function<void(const Nodo*)> recorre = [&](const Nodo* n) {
      if (!n) return;
      recorre(n->izq.get());
      lista_.push_back(lineas[n->linea]);
      recorre(n->der.get());
    };
    recorre(raiz.get());
    // Must have its full size before the first pair is compared, as one crossing is added to the
    // lists of both lines, including a line that comes later.
    cruces_.resize(lista_.size());
    for (std::size_t l = 0; l < lista_.size(); ++l) {
      // A line of two points has a single segment and cannot cross itself. The limit also
      // guarantees the point p[2] that par reads for a line against itself.
      if (lista_[l].p.size() > 2) par(l, l, true);
      for (std::size_t c = l + 1; c < lista_.size(); ++c) {
        const vexo::Extents& el = lista_[l].ext;
        const vexo::Extents& ec = lista_[c].ext;
        // The list ascends in ymin, so once one line starts above the current one all the
        // following do too and the loop can end. Without that order this would lose pairs.
        if (ec.min_y > el.max_y) break;
        if (ec.max_y >= el.min_y && ec.min_x <= el.max_x && ec.max_x >= el.min_x) par(l, c, false);
      }
    }
  }

  const std::vector<LineaRef>& lista() const { return lista_; }
  const std::vector<std::vector<segmaru::CruceLinea>>& cruces() const { return cruces_; }

 private:
  // Compares two lines, or a line with itself when propio is set. The order of the four calls
  // below decides the order of the entries in the crossing lists, which the comparison with the
  // library checks.
  void par(std::size_t l, std::size_t c, bool propio) {
    const int32_t nl = static_cast<int32_t>(lista_[l].p.size()) - 1;
    const int32_t nc = static_cast<int32_t>(lista_[c].p.size()) - 1;
    // Two single segments go straight to the segment test, without the comparison of point extents
    // that tramos makes first.
    if (nl == 1 && nc == 1) {
      corte(l, 0, c, 0, propio);
    } else {
      // Halves share their middle vertex, so no segment is lost: 5 segments split at 2 into
      // vertices 0 to 2 and 2 to 5. A single segment gives 1, the whole line, and the checks below
      // then skip its second half.
      const int32_t dl = std::max(nl / 2, 1);
      const int32_t dc = std::max(nc / 2, 1);
      tramos(l, c, propio, 0, dl, 0, dc);
      if (dc < nc) tramos(l, c, propio, 0, dl, dc, nc);
      if (dl < nl) tramos(l, c, propio, dl, nl, 0, dc);
      if (dl < nl && dc < nc) tramos(l, c, propio, dl, nl, dc, nc);
    }
    if (!propio) return;
    const auto& p = lista_[l].p;
    const std::size_t n = p.size();
    // A line that goes out and comes straight back to its first point in plan. It gets two entries
    // on segment 1, with the heights of points 0 and 2 in both orders.
    if (p[2].x == p[0].x && p[2].y == p[0].y) {
      cruces_[l].push_back({1, p[0].x, p[0].y, p[2].z, p[0].z});
      cruces_[l].push_back({1, p[0].x, p[0].y, p[0].z, p[2].z});
    }
    // The same at the far end. With three points this would be the spike already entered above,
    // hence n > 3. The entries go to the segment that ends at point n - 3: with 6 points, points 3
    // and 5 coincide and the segment is 2.
    if (n > 3 && p[n - 1].x == p[n - 3].x && p[n - 1].y == p[n - 3].y) {
      const int32_t s = static_cast<int32_t>(n) - 4;
      cruces_[l].push_back({s, p[n - 3].x, p[n - 3].y, p[n - 3].z, p[n - 1].z});
      cruces_[l].push_back({s, p[n - 3].x, p[n - 3].y, p[n - 1].z, p[n - 3].z});
    }
  }

  // Extents of the vertices a to b, both included, so a single segment passes two points.
  static vexo::Extents extension(const std::vector<Point>& p, int32_t a, int32_t b) {
    return vexo::point_extents(std::span<const Point>(p.data() + a, static_cast<std::size_t>(b - a + 1)));
  }

  // Takes vertex ranges, not segment ranges: a to b holds b - a segments. Ranges whose extents are
  // apart are dropped, the others are halved until one segment faces one segment.
  void tramos(std::size_t l, std::size_t c, bool propio, int32_t a, int32_t b, int32_t cc, int32_t d) {
    if (a == b || cc == d) return;
    const vexo::Extents e1 = extension(lista_[l].p, a, b);
    const vexo::Extents e2 = extension(lista_[c].p, cc, d);
    // Extents that touch go on, but there is no margin: x 0 to 10 against a vertical at x = 11
    // ends here, although corte_segmentos alone would accept that gap of one unit.
    if (e1.min_x > e2.max_x || e2.min_x > e1.max_x || e1.min_y > e2.max_y || e2.min_y > e1.max_y) return;
    if (b - a == 1 && d - cc == 1) {
      corte(l, a, c, cc, propio);
      return;
    }
    // The middle vertex of the range: 0 to 5 splits at 2. For a single segment, 4 to 5, the
    // division gives 4 again and e becomes 5, so the segment stays whole and only the other range
    // shrinks. An empty half would otherwise be passed on.
    int32_t e = a + (b - a) / 2;
    if (e == a) e = a + 1;
    int32_t m = cc + (d - cc) / 2;
    if (m == cc) m = cc + 1;
    tramos(l, c, propio, a, e, cc, m);
    if (m < d) tramos(l, c, propio, a, e, m, d);
    if (e < b) {
      tramos(l, c, propio, e, b, cc, m);
      if (m < d) tramos(l, c, propio, e, b, m, d);
    }
  }

  // Tests segment a of line l against segment cc of line c. The library's own corte_segmentos and
  // altura_en are used here, so this class checks the search and its order, not the geometry,
  // which has cases of its own further down.
  void corte(std::size_t l, int32_t a, std::size_t c, int32_t cc, bool propio) {
    const auto& p = lista_[l].p;
    const auto& q = lista_[c].p;
    segmaru::PuntoXY x;
    if (!segmaru::corte_segmentos(p.data(), a, static_cast<int32_t>(p.size()) - 1, q.data(), cc,
                                  static_cast<int32_t>(q.size()) - 1, propio, particion_, x)) {
      return;
    }
    const int32_t zp = segmaru::altura_en(p[a], p[a + 1], x.x, x.y);
    const int32_t zq = segmaru::altura_en(q[cc], q[cc + 1], x.x, x.y);
    // Each crossing is entered once per line, with that line's own height first. When a line
    // crosses itself both entries land in the same list, the one for segment a before the one for
    // cc.
    cruces_[l].push_back({a, x.x, x.y, zp, zq});
    cruces_[c].push_back({cc, x.x, x.y, zq, zp});
  }

  bool particion_;
  std::vector<LineaRef> lista_;
  std::vector<std::vector<segmaru::CruceLinea>> cruces_;
};

// A network packed into a small square: many crossings, shared vertices,
// collinear overlaps, repeated points, closed lines, spikes, equal ymin.
std::vector<LineaRef> red_aleatoria(std::mt19937& azar, int lineas, int lado) {
  std::uniform_int_distribution<int> coord(0, lado);
  std::uniform_int_distribution<int> num(2, 14);
  std::uniform_int_distribution<int> z(0, 300);
  // One draw in ten picks each special shape; the rest are free points.
  std::uniform_int_distribution<int> forma(0, 9);
  std::vector<LineaRef> red;
  for (int i = 0; i < lineas; ++i) {
    LineaRef l;
    const int n = num(azar);
    for (int k = 0; k < n; ++k) {
      const int tipo = forma(azar);
      if (k > 0 && tipo == 0) {
        l.p.push_back(l.p.back());  // repeated point
      } else if (k > 0 && tipo == 1) {
        l.p.push_back({l.p.back().x, coord(azar), z(azar)});  // vertical
      } else {
        l.p.push_back({coord(azar), coord(azar), z(azar)});
      }
    }
    if (forma(azar) == 0 && l.p.size() > 3) l.p.back() = l.p.front();               // closed
    // Returns to the first point in plan but with a height of its own, so the two entries for a
    // spike differ and a swapped order shows.
    if (forma(azar) == 0 && l.p.size() > 3) l.p[2] = {l.p[0].x, l.p[0].y, z(azar)};  // spike
    // Makes the spike at the far end. The limit of more than 4 points keeps the changed index at 2
    // or above, away from the first two points.
    if (forma(azar) == 0 && l.p.size() > 4) l.p[l.p.size() - 3] = l.p.back();
    l.ext = vexo::point_extents(l.p);
    // Done after the extents are computed from the finished points. A line from x 0 to 30 is
    // stored as 0 to 10, so pairs that do cross further right must be left out by both searches.
    if (forma(azar) == 0) l.ext.max_x = l.ext.min_x + (l.ext.max_x - l.ext.min_x) / 3;  // stored extents narrower
    red.push_back(std::move(l));
  }
  return red;
}

std::string escribe_red(const std::vector<LineaRef>& red, const std::string& ruta) {
  std::vector<unsigned char> bytes;
  for (const LineaRef& l : red) {
    vexo::Header h;
    vexo::set_code(h, "1");
    h.point_count = static_cast<uint16_t>(l.p.size());
    // Writes the stored extents as they stand, narrowed ones included, so that the library reads
    // the same values the literal search uses.
    h.extents = l.ext;
    vexo::encode_record(h, l.p, {}, bytes);
  }
  testsupport::write_file(ruta, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  return ruta;
}

class BusquedaDeCruces : public testing::TestWithParam<bool> {};

// Runs the library and the literal search on the same 40 networks and compares list order, points
// and crossing lists, entry by entry. The networks grow in extent from side 10 to side 127 and
// hold 2 to 26 lines.
TEST_P(BusquedaDeCruces, CadaLineaTieneLosCrucesDeLaBusquedaLiteralEnSuOrden) {
  const bool particion = GetParam();
  // One generator with a fixed seed serves all rounds, so the network of a round depends on the
  // draws of those before it; starting at a later round would give other networks.
  std::mt19937 azar(20240611);
  testsupport::TempDir dir;
  for (int vuelta = 0; vuelta < 40; ++vuelta) {
    SCOPED_TRACE(vuelta);
    std::vector<LineaRef> red = red_aleatoria(azar, 2 + vuelta % 25, 10 + vuelta * 3);
    segmaru::Contexto ctx;
    ctx.patrones.anade("*");
    ctx.modo_particion = particion ? -1 : 0;
    ctx.dibujo = escribe_red(red, dir.file("red.bin"));
    // Offsets of the records, for the literal list order.
    {
      int64_t offset = 0;
      for (LineaRef& l : red) {
        l.offset = offset;
        // A record takes 48 bytes and 12 more per point, so after a line of 3 points the next
        // offset is 84 higher.
        offset += 48 + 12 * static_cast<int64_t>(l.p.size());
      }
    }
    segmaru::RedLineas cargada;
    segmaru::carga_lineas(ctx, cargada);
    segmaru::busca_cruces(ctx, cargada);
    const BusquedaLiteral literal(red, particion);

    ASSERT_EQ(cargada.lineas.size(), literal.lista().size());
    std::size_t total = 0;
    for (std::size_t i = 0; i < literal.lista().size(); ++i) {
      // Checked before the crossings: with another order among lines of equal ymin the lists below
      // would belong to different lines and the failure would mislead.
      ASSERT_EQ(cargada.lineas[i].offset, literal.lista()[i].offset) << "list order, line " << i;
      const auto p = cargada.puntos_de(i);
      ASSERT_EQ(std::vector<Point>(p.begin(), p.end()), literal.lista()[i].p);
      const auto c = cargada.cruces_de(i);
      ASSERT_EQ(std::vector<segmaru::CruceLinea>(c.begin(), c.end()), literal.cruces()[i]) << "line " << i;
      total += c.size();
    }
    // Guards against an empty success, since two searches that find nothing would agree as well.
    if (vuelta == 39) {
      EXPECT_GT(total, 100u);  // the networks do cross
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modos, BusquedaDeCruces, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "al_partir" : "sin_partir"; });

// Crossing markers: one per distinct point by ascending x, equal x in
// reverse order of first sight, each with the height of its first sight.
TEST(MarcasDeCruceAleatorias, SiguenElArbolDePuntosDeCruce) {
  std::mt19937 azar(77);
  testsupport::TempDir dir;
  for (int vuelta = 0; vuelta < 10; ++vuelta) {
    SCOPED_TRACE(vuelta);
    const std::vector<LineaRef> red = red_aleatoria(azar, 20, 30);
    segmaru::Contexto ctx;
    ctx.patrones.anade("*");
    ctx.dibujo = escribe_red(red, dir.file("red.bin"));
    // Opened here because the stages are called directly and not through the entry point. O_TRUNC
    // empties what the previous round wrote under the same name.
    ctx.fd_errores = ::open(dir.file("err.bin").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666);
    ctx.medio_lado = 1;
    segmaru::RedLineas cargada;
    segmaru::carga_lineas(ctx, cargada);
    segmaru::busca_cruces(ctx, cargada);

    // Literal tree on x (larger right, equal or smaller left).
    struct Nodo {
      int32_t x, y, z;
      std::unique_ptr<Nodo> izq, der;
    };
    std::unique_ptr<Nodo> raiz;
    for (std::size_t i = 0; i < cargada.lineas.size(); ++i) {
      for (const segmaru::CruceLinea& c : cargada.cruces_de(i)) {
        std::unique_ptr<Nodo>* sitio = &raiz;
        bool esta = false;
        while (*sitio && !esta) {
          // The way down depends on x alone, so a repeated point passes through the node that
          // already holds it and is found. A point with equal x and another y goes left, and so
          // comes out before those seen earlier.
          esta = (*sitio)->x == c.x && (*sitio)->y == c.y;
          sitio = c.x > (*sitio)->x ? &(*sitio)->der : &(*sitio)->izq;
        }
        if (!esta) *sitio = std::make_unique<Nodo>(Nodo{c.x, c.y, c.z_propia, nullptr, nullptr});
      }
    }
    std::vector<Point> esperados;
    std::function<void(const Nodo*)> recorre = [&](const Nodo* n) {
      if (!n) return;
      recorre(n->izq.get());
      esperados.push_back({n->x, n->y, n->z});
      recorre(n->der.get());
    };
    recorre(raiz.get());

    // The expected points have to be collected before this call, because it leaves the network
    // without lines, as checked at the end.
    segmaru::marca_cruces(ctx, cargada, 0);
    ::close(ctx.fd_errores);
    const auto escritas = prueba::lee_registros(dir.file("err.bin"));
    ASSERT_EQ(escritas.size(), esperados.size());
    EXPECT_EQ(ctx.contadores[0], static_cast<int32_t>(esperados.size()));
    for (std::size_t i = 0; i < esperados.size(); ++i) EXPECT_EQ(escritas[i].points[0], esperados[i]) << i;
    EXPECT_TRUE(cargada.lineas.empty());
  }
}

// ---- segment test ----------------------------------------------------------

struct CasoSegmentos {
  const char* nombre;
  std::vector<Point> p;  // the current line
  // Index of the first vertex of the segment, which runs from a to a + 1; c does the same for the
  // other line.
  int32_t a;
  std::vector<Point> q;  // the other line
  int32_t c;
  bool propio;
  bool particion;
  bool corta;
  // Compared only when a crossing is expected; otherwise left empty.
  segmaru::PuntoXY punto;
};

class CorteSegmentos : public testing::TestWithParam<CasoSegmentos> {};

TEST_P(CorteSegmentos, Resultado) {
  const CasoSegmentos& k = GetParam();
  // For a line against itself the case leaves q empty and the same points serve as both lines.
  const auto& q = k.propio ? k.p : k.q;
  // Starts at a point no case expects, so a crossing reported without setting the point fails.
  segmaru::PuntoXY x{-1, -1};
  EXPECT_EQ(segmaru::corte_segmentos(k.p.data(), k.a, static_cast<int32_t>(k.p.size()) - 1, q.data(), k.c,
                                     static_cast<int32_t>(q.size()) - 1, k.propio, k.particion, x),
            k.corta);
  if (k.corta) {
    EXPECT_EQ(x, k.punto);
  }
}

// Coordinates are cut towards zero: the first case crosses at (5, 1.5) and gives (5, 1). Collinear
// segments give an end of q that lies on p, so when p lies strictly inside q there is none. In
// split mode two ends that coincide do not count, but an end on the inside of the other segment
// does.
INSTANTIATE_TEST_SUITE_P(
    Casos, CorteSegmentos,
    testing::Values(
        CasoSegmentos{"cruce_trunca_hacia_cero", {{0, 0, 0}, {10, 3, 0}}, 0, {{0, 3, 0}, {10, 0, 0}}, 0, false, false,
                      true, {5, 1}},
        // Within the 1-unit margin the crossing is still where the lines
        // cross, never moved onto the nearby end.
        CasoSegmentos{"casi_toca_a_una_unidad", {{0, 0, 0}, {10, 0, 0}}, 0, {{11, -5, 0}, {11, 5, 0}}, 0, false,
                      false, true, {11, 0}},
        CasoSegmentos{"cerca_de_un_extremo_en_particion", {{0, 0, 0}, {100, 0, 0}}, 0, {{50, -1, 0}, {50, 100, 0}},
                      0, false, true, true, {50, 0}},
        CasoSegmentos{"cerca_de_un_extremo_en_coordenadas_de_trabajo",
                      {{430000000, 580000000, 0}, {430000100, 580000000, 0}}, 0,
                      {{430000050, 579999999, 0}, {430000050, 580000100, 0}}, 0, false, true, true,
                      {430000050, 580000000}},
        CasoSegmentos{"a_dos_unidades_no", {{0, 0, 0}, {10, 0, 0}}, 0, {{12, -5, 0}, {12, 5, 0}}, 0, false, false,
                      false, {}},
        CasoSegmentos{"paralelas", {{0, 0, 0}, {10, 0, 0}}, 0, {{0, 1, 0}, {10, 1, 0}}, 0, false, false, false, {}},
        CasoSegmentos{"colineal_toma_el_primero_de_q", {{0, 0, 0}, {10, 0, 0}}, 0, {{4, 0, 0}, {20, 0, 0}}, 0, false,
                      false, true, {4, 0}},
        CasoSegmentos{"colineal_toma_el_segundo_de_q", {{0, 0, 0}, {10, 0, 0}}, 0, {{20, 0, 0}, {7, 0, 0}}, 0, false,
                      false, true, {7, 0}},
        CasoSegmentos{"colineal_contiene_a_p", {{5, 0, 0}, {6, 0, 0}}, 0, {{0, 0, 0}, {20, 0, 0}}, 0, false, false,
                      false, {}},
        CasoSegmentos{"extremos_sin_particion", {{0, 0, 0}, {10, 0, 0}}, 0, {{10, 0, 0}, {10, 9, 0}}, 0, false,
                      false, true, {10, 0}},
        CasoSegmentos{"extremos_en_particion", {{0, 0, 0}, {10, 0, 0}}, 0, {{10, 0, 0}, {10, 9, 0}}, 0, false, true,
                      false, {}},
        // At a job's coordinates the products pass a double's exact integers.
        CasoSegmentos{"junta_en_coordenadas_de_trabajo", {{430998800, 587468200, 0}, {430950400, 587490900, 0}}, 0,
                      {{430950400, 587490900, 0}, {430889100, 587523900, 0}}, 0, false, false, true,
                      {430950400, 587490900}},
        CasoSegmentos{"junta_en_coordenadas_de_trabajo_en_particion",
                      {{430998800, 587468200, 0}, {430950400, 587490900, 0}}, 0,
                      {{430950400, 587490900, 0}, {430889100, 587523900, 0}}, 0, false, true, false, {}},
        CasoSegmentos{"cruce_en_coordenadas_de_trabajo", {{430000000, 580000000, 0}, {430000010, 580000003, 0}}, 0,
                      {{430000000, 580000003, 0}, {430000010, 580000000, 0}}, 0, false, false, true,
                      {430000005, 580000001}},
        CasoSegmentos{"extremo_contra_interior_en_particion", {{0, 0, 0}, {10, 0, 0}}, 0,
                      {{5, 0, 0}, {5, 9, 0}}, 0, false, true, true, {5, 0}},
        CasoSegmentos{"propio_adyacentes", {{0, 0, 0}, {10, 0, 0}, {0, 1, 0}}, 0, {}, 1, true, false, false, {}},
        CasoSegmentos{"propio_junta_de_cerrada", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}}, 0, {}, 2, true,
                      false, false, {}},
        CasoSegmentos{"propio_cruce", {{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}}, 0, {}, 2, true, false, true,
                      {5, 5}}),
    [](const auto& info) { return std::string(info.param.nombre); });

// ---- wherever the sheet lies -------------------------------------------------

constexpr int64_t kEsteTrabajo = 430000000;
// At these sizes a product of two coordinates is about 2.5e17, far beyond the 9e15 up to which a
// double holds each integer. Rounding that never shows near the origin can show here.
constexpr int64_t kNorteTrabajo = 580000000;

// The records of a drawing with every point moved by (-dx, -dy), as a summary.
std::string movido_atras(std::vector<vexo::Record> registros, int64_t dx, int64_t dy) {
  // Works on its own copy of the records. Only x and y move; heights stay, so the summaries of two
  // runs can be compared as text.
  for (vexo::Record& r : registros) {
    for (Point& p : r.points) {
      p.x = static_cast<int32_t>(p.x - dx);
      p.y = static_cast<int32_t>(p.y - dy);
    }
  }
  return resumen(registros);
}

class DondeEsteLaHoja : public prueba::Segmaru {
 protected:
  // Markers (particion 0) or the split drawing (particion -1) of a run on
  // the generated sheet at (dx, dy), moved back to the origin.
  std::string corre(int16_t particion, int64_t dx, int64_t dy) {
    dibujo(testsupport::hoja_generada(4000, "1", dx, dy));
    lista("1\n");
    Llamada l;
    // Crossing markers and cutting are run separately, so the returned summary shows the work of
    // one of them.
    l.cruces = particion == 0 ? 1 : 0;
    l.particion = particion;
    // EXPECT and not ASSERT, since gtest allows ASSERT only in functions that return void.
    EXPECT_EQ(llama(l).estado, 0);
    return movido_atras(particion == 0 ? marcas() : registros(), dx, dy);
  }
};

// Two lines that share the end (430950400, 587490900): a crossing for the markers, but nothing to
// cut.
TEST_F(DondeEsteLaHoja, DosLineasQueSeJuntanEnCoordenadasDeTrabajo) {
  const char* lineas = R"(
record code="1"
  point 430998800 587468200 0
  point 430950400 587490900 0
end
record code="1"
  point 430950400 587490900 0
  point 430889100 587523900 0
end)";
  lista("1\n");
  {
    SCOPED_TRACE("the marker lies on the joint");
    dibujo(lineas);
    Llamada l;
    l.cruces = 1;
    l.medio_lado = 2;
    ASSERT_EQ(llama(l).estado, 0);
    EXPECT_EQ(resumen(marcas()),
              "ERROR1: 430950400 587490900 0, 430950398 587490902 0, 430950402 587490902 0, "
              "430950402 587490898 0, 430950398 587490898 0, 430950400 587490900 0 [0 0]\n");
  }
  {
    SCOPED_TRACE("lines meeting end to end are not split");
    dibujo(lineas);
    // Keeps the raw bytes, so even a rewrite with equal points but other header bytes would be
    // noticed.
    const std::string antes = testsupport::read_file(ruta("hoja.bin"));
    Llamada l;
    l.particion = -1;
    ASSERT_EQ(llama(l).estado, 0);
    EXPECT_EQ(testsupport::read_file(ruta("hoja.bin")), antes);
  }
}

// Several thousand lines that cross and meet end to end give the same markers
// and the same pieces at the origin and at a job's coordinates.
TEST_F(DondeEsteLaHoja, UnaHojaMovidaDaLasMismasMarcasYLosMismosTrozos) {
  for (int16_t particion : {0, -1}) {
    SCOPED_TRACE(particion);
    const std::string en_origen = corre(particion, 0, 0);
    // Makes sure there is something to compare: two empty summaries would be equal too.
    EXPECT_GT(std::count(en_origen.begin(), en_origen.end(), '\n'), 4000);
    EXPECT_EQ(testsupport::primera_diferencia(corre(particion, kEsteTrabajo, kNorteTrabajo), en_origen), "");
  }
}

// Halfway from 100 to 201 is 150.5 and gives 150, and -150.5 gives -150, so the result is cut
// towards zero. Two ends at the same place leave no length to divide by, and the first height is
// taken. The last case runs the full distance of 5 along a 3-4-5 slope.
TEST(AlturaEn, InterpolaPorLaDistanciaEnPlanta) {
  EXPECT_EQ(segmaru::altura_en({0, 0, 100}, {10, 0, 201}, 5, 0), 150);
  EXPECT_EQ(segmaru::altura_en({0, 0, 100}, {0, 0, 300}, 0, 0), 100);
  EXPECT_EQ(segmaru::altura_en({0, 0, -100}, {10, 0, -201}, 5, 0), -150);
  EXPECT_EQ(segmaru::altura_en({0, 0, 0}, {3, 4, 50}, 3, 4), 50);
}

}  // namespace
