// Splitting at crossings, free ends, near lines and snapping: the worked
// cases as dumps, and the end checks of random networks against literal
// loops over records and ends.
#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <memory>
#include <random>

#include "extremos.h"
#include "fichero_red.h"
#include "geometria_red.h"
#include "particion.h"
#include "segmaru_prueba.h"

namespace {

using prueba::Llamada;
using prueba::resumen;
using vexo::Point;

// Adds nothing to the base fixture. The name groups the mode 1 dump test and the failed-write
// test, which both work on the drawing hoja.bin.
class Particion : public prueba::Segmaru {};

// Two diagonals cross at 50 50. Each line takes the height of the new vertex from its own ends:
// halfway from 0 to 100 gives 50 on the first, and the level second line keeps 50. Comparing the
// whole dump also fixes the offsets, the extents, the link carried over to the new record and the
// blank status of the two old ones.
TEST_F(Particion, Modo1AnadeUnVerticeEnCadaCruce) {
  dibujo(R"(
record code="1"
  point 0 0 0
  point 100 100 100
end
record code="1" links=1
  point 0 100 50
  point 100 0 50
  link 1 0 "77"
end)");
  lista("1\n");
  Llamada l;
  l.particion = 1;
  const prueba::Resultado r = llama(l);
  ASSERT_EQ(r.estado, 0);
  // The second record comes first in the list; each line is appended anew
  // with the crossing as a vertex (height interpolated) and a date stamp, and
  // its old record deleted.
  EXPECT_EQ(vexotext::dump_file(ruta("hoja.bin")),
            R"(# drawing file of 336 bytes
record offset=0 index=0 kind=C status=" " code="1" links=0 points=2
  extents 0 0 0 100 100 100
  words 0 0 0
  point 0 0 0
  point 100 100 100
end
record offset=72 index=1 kind=C status=" " code="1" links=1 points=2
  extents 0 0 50 100 100 50
  words 0 0 0
  point 0 100 50
  point 100 0 50
  link 1 0 "77"
end
record offset=156 index=2 kind=C status="=" code="1" links=1 points=3
  extents 0 0 50 100 100 50
  words 1100315 0 0
  point 0 100 50
  point 50 50 50
  point 100 0 50
  link 1 0 "77"
end
record offset=252 index=3 kind=C status="=" code="1" links=0 points=3
  extents 0 0 0 100 100 100
  words 1100315 0 0
  point 0 0 0
  point 50 50 50
  point 100 100 100
end
# end of file at offset 336: every record loaded
)");
  // Four free ends by ascending x, equal x latest first.
  EXPECT_EQ(r.n2, 4);
  // Each marker runs from the free end to the four corners 10 units away and back, at the height
  // of that end. At x = 0 the end 0 0 comes before 0 100 because the second record is taken first,
  // which makes 0 0 the later entry.
  EXPECT_EQ(resumen(marcas()),
            "ERROR2: 0 0 0, 10 10 0, 10 -10 0, -10 -10 0, -10 10 0, 0 0 0 [0 0]\n"
            "ERROR2: 0 100 50, 10 110 50, 10 90 50, -10 90 50, -10 110 50, 0 100 50 [0 0]\n"
            "ERROR2: 100 100 100, 110 110 100, 110 90 100, 90 90 100, 90 110 100, 100 100 100 [0 0]\n"
            "ERROR2: 100 0 50, 110 10 50, 110 -10 50, 90 -10 50, 90 10 50, 100 0 50 [0 0]\n");
}

// One drawing and the mode it is run with. In these cases mode 1 adds a vertex at each crossing,
// mode -1 cuts the lines there, and mode 2 leaves the lines as they are and only looks at their
// ends.
struct CasoParticion {
  const char* nombre;
  const char* dibujo;
  int16_t modo;
  const char* vivos;  // live records after the call
  int32_t libres;     // ERROR2 markers
};

class PartirLineas : public prueba::Segmaru, public testing::WithParamInterface<CasoParticion> {};

// The dump of live records follows file order, so a case fixes the order in which new records are
// appended as well as their points.
TEST_P(PartirLineas, Resultado) {
  dibujo(GetParam().dibujo);
  lista("1\n");
  Llamada l;
  l.particion = GetParam().modo;
  const prueba::Resultado r = llama(l);
  ASSERT_EQ(r.estado, 0);
  EXPECT_EQ(resumen(registros(), true), GetParam().vivos);
  // Cutting must not add free ends: both modes 1 and -1 expect 6 for the three lines of
  // kDosCruces, although mode -1 turns them into seven pieces.
  EXPECT_EQ(r.n2, GetParam().libres);
}

// The height of the long line equals its x, while the short lines lie at height 0. The crossing at
// x = 100 therefore gets height 100 on the long line and 0 on the short one, which shows that
// heights are not shared between the two lines.
constexpr const char* kDosCruces = R"(
record code="1"
  point 0 0 0
  point 300 0 300
end
record code="1"
  point 100 -50 0
  point 100 50 0
end
record code="1"
  point 200 -50 0
  point 200 50 0
end)";

// The crossing falls on the middle vertex of the first line but inside the only segment of the
// second. Mode 1 must add a vertex to the second line alone, while mode -1 must cut both.
constexpr const char* kSobreVertice = R"(
record code="1"
  point 0 0 0
  point 100 0 0
  point 200 0 0
end
record code="1"
  point 100 -50 0
  point 100 50 0
end)";

// With mode -1 every crossing cuts two lines, so kDosCruces gives 3 + 2 * 2 = 7 pieces. Lines that
// merely meet at their ends are not split, and the shared end is not free, which leaves 2 of the 4
// ends. Mode 2 keeps the original file order because no line is appended anew.
INSTANTIATE_TEST_SUITE_P(
    Casos, PartirLineas,
    testing::Values(
        // List order: the two short lines (latest first), then the long one.
        CasoParticion{"modo_menos1_dos_cruces_tres_trozos", kDosCruces, -1,
                      "1: 200 -50 0, 200 0 0\n1: 200 0 0, 200 50 0\n1: 100 -50 0, 100 0 0\n1: 100 0 0, 100 50 0\n"
                      "1: 0 0 0, 100 0 100\n1: 100 0 100, 200 0 200\n1: 200 0 200, 300 0 300\n",
                      6},
        CasoParticion{"modo_1_dos_cruces", kDosCruces, 1,
                      "1: 200 -50 0, 200 0 0, 200 50 0\n1: 100 -50 0, 100 0 0, 100 50 0\n"
                      "1: 0 0 0, 100 0 100, 200 0 200, 300 0 300\n",
                      6},
        CasoParticion{"modo_1_sobre_un_vertice_no_anade", kSobreVertice, 1,
                      "1: 100 -50 0, 100 0 0, 100 50 0\n1: 0 0 0, 100 0 0, 200 0 0\n", 4},
        CasoParticion{"modo_menos1_sobre_un_vertice_corta", kSobreVertice, -1,
                      "1: 100 -50 0, 100 0 0\n1: 100 0 0, 100 50 0\n1: 0 0 0, 100 0 0\n1: 100 0 0, 200 0 0\n", 4},
        CasoParticion{"se_tocan_en_los_extremos", R"(
record code="1"
  point 0 0 0
  point 100 0 0
end
record code="1"
  point 100 0 0
  point 100 100 0
end)",
                      1, "1: 0 0 0, 100 0 0\n1: 100 0 0, 100 100 0\n", 2},
        CasoParticion{"una_linea_sola", R"(
record code="1"
  point 0 0 0
  point 100 0 0
end)",
                      -1, "1: 0 0 0, 100 0 0\n", 2},
        CasoParticion{"modo_2_solo_extremos", kDosCruces, 2,
                      "1: 0 0 0, 300 0 300\n1: 100 -50 0, 100 50 0\n1: 200 -50 0, 200 50 0\n", 6}),
    [](const auto& info) { return std::string(info.param.nombre); });

// ---- tolerances --------------------------------------------------------------

class Tolerancias : public prueba::Segmaru {};

// The start of the code 2 line lies 3 units above the long line. The third line is 4 long. The
// last is 3 long in plan but 5 long in space, because its height changes by 4, so it tells a plan
// length from a 3-D one.
constexpr const char* kCasiToca = R"(
record code="1"
  point 0 0 0
  point 1000 0 0
end
record code="2"
  point 500 3 7
  point 500 300 7
end
record code="1"
  point 2000 0 0
  point 2004 0 0
end
record code="1"
  point 3000 0 0
  point 3003 0 4
end)";

// With tolerance A alone, only ends close to another line are marked; the other free ends give no
// marker. The end at 500 3 is missed at 2.9 and found at 3, where the box around it runs from y =
// 0 to y = 6 and just touches the long line: the edge of the box counts.
TEST_F(Tolerancias, ConSoloALosExtremosLejanosNoSeDicen) {
  dibujo(kCasiToca);
  lista("1\n2\n");
  struct Caso {
    double tol_a;
    const char* marcas;
  };
  for (const Caso& c : {Caso{2.9, ""}, Caso{3, "ERROR2: 500 3 7, 501 4 7, 501 2 7, 499 2 7, 499 4 7, 500 3 7 [0 0]\n"}}) {
    SCOPED_TRACE(c.tol_a);
    Llamada l;
    l.particion = 2;
    l.tol_a = c.tol_a;
    l.medio_lado = 1;
    const prueba::Resultado r = llama(l);
    ASSERT_EQ(r.estado, 0);
    EXPECT_EQ(resumen(marcas()), c.marcas);
  }
}

// Tolerance B = 5: the end 3 units from the long line moves onto it; the
// two-point line 4 long goes; the one 5 long in 3-D stays.
TEST_F(Tolerancias, ConBLosExtremosSeAjustanYLasLineasCortasSeBorran) {
  dibujo(kCasiToca);
  lista("1\n2\n");
  Llamada l;
  l.particion = 2;
  // The fraction is dropped, so the tolerance works as 5. Used as 5.9 it would also delete the
  // last line, whose length is exactly 5.
  l.tol_b = 5.9;
  l.medio_lado = 1;
  const prueba::Resultado r = llama(l);
  ASSERT_EQ(r.estado, 0);
  // All edits happen in place: the offsets do not move and the deleted line keeps its bytes with a
  // blank status. The snapped end takes only x and y from the long line and keeps height 7, and
  // the extents of its record grow down to y = 0.
  EXPECT_EQ(vexotext::dump_file(ruta("hoja.bin")),
            R"(# drawing file of 288 bytes
record offset=0 index=0 kind=C status="=" code="1" links=0 points=2
  extents 0 0 0 1000 0 0
  words 0 0 0
  point 0 0 0
  point 1000 0 0
end
record offset=72 index=1 kind=C status="=" code="2" links=0 points=2
  extents 500 0 7 500 300 7
  words 0 0 0
  point 500 0 7
  point 500 300 7
end
record offset=144 index=2 kind=C status=" " code="1" links=0 points=2
  extents 2000 0 0 2004 0 0
  words 0 0 0
  point 2000 0 0
  point 2004 0 0
end
record offset=216 index=3 kind=C status="=" code="1" links=0 points=2
  extents 3000 0 0 3003 0 4
  words 0 0 0
  point 3000 0 0
  point 3003 0 4
end
# end of file at offset 288: every record loaded
)");
  // Four lines have eight ends. The snapped end and the two ends of the deleted line are not
  // marked, which leaves five.
  EXPECT_EQ(r.n2, 5);
  EXPECT_EQ(resumen(marcas()),
            "ERROR2: 0 0 0, 1 1 0, 1 -1 0, -1 -1 0, -1 1 0, 0 0 0 [0 0]\n"
            "ERROR2: 500 300 7, 501 301 7, 501 299 7, 499 299 7, 499 301 7, 500 300 7 [0 0]\n"
            "ERROR2: 1000 0 0, 1001 1 0, 1001 -1 0, 999 -1 0, 999 1 0, 1000 0 0 [0 0]\n"
            "ERROR2: 3000 0 0, 3001 1 0, 3001 -1 0, 2999 -1 0, 2999 1 0, 3000 0 0 [0 0]\n"
            "ERROR2: 3003 0 4, 3004 1 4, 3004 -1 4, 3002 -1 4, 3002 1 4, 3003 0 4 [0 0]\n");
}

// The tilde exempts only the lines of that code: the end at 500 3 stays where it was without a
// marker, while the short line of code 1 is still deleted.
TEST_F(Tolerancias, UnCodigoConTildeNiSeMueveNiSeMarca) {
  dibujo(kCasiToca);
  lista("1\n~2\n");
  const std::string antes = testsupport::read_file(ruta("hoja.bin"));
  Llamada l;
  l.particion = 2;
  l.tol_b = 5;
  l.medio_lado = 1;
  const prueba::Resultado r = llama(l);
  ASSERT_EQ(r.estado, 0);
  EXPECT_EQ(resumen(registros()),
            "1: 0 0 0, 1000 0 0\n2: 500 3 7, 500 300 7\nborrado 1: 2000 0 0, 2004 0 0\n1: 3000 0 0, 3003 0 4\n");
  EXPECT_EQ(r.n2, 4);  // the ends of code 1 only
}

// ---- failed writes -------------------------------------------------------------

// With the file size limited, the new records cannot be written: the result
// is 8 and the drawing is left exactly as it was.
TEST_F(Particion, UnaEscrituraFallidaDevuelve8YNoTocaElDibujo) {
  // Each case switches on a single operation, splitting or joining, so a failure points to the one
  // that wrote.
  struct Caso {
    int16_t particion;
    int16_t union_lineas;
  };
  for (const Caso& c : {Caso{1, 0}, Caso{-1, 0}, Caso{0, -1}, Caso{0, 1}}) {
    // The four cases give the distinct traces 10, -10, -1 and 1.
    SCOPED_TRACE(c.particion * 10 + c.union_lineas);
    std::string texto;
    // Four lines laid end to end from x = 0 to 400 give the joining cases something to join. The
    // upright line added after them crosses the first one at x = 50, which gives the splitting
    // cases a crossing.
    for (int i = 0; i < 4; ++i) {
      texto += "record code=\"1\"\n point " + std::to_string(i * 100) + " 0 0\n point " + std::to_string(i * 100 + 100) +
               " 0 0\nend\n";
    }
    texto += "record code=\"1\"\n point 50 -50 0\n point 50 50 0\nend\n";
    dibujo(texto);
    lista("1\n");
    const std::string antes = testsupport::read_file(ruta("hoja.bin"));

    struct rlimit viejo;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &viejo), 0);
    // By default SIGXFSZ ends the process. While it is ignored, a write beyond the limit fails
    // with an error that the call can report.
    auto senal = std::signal(SIGXFSZ, SIG_IGN);
    // Copying the old limits keeps the hard limit unchanged, so the soft one can be raised again
    // after the call without privileges.
    struct rlimit limite = viejo;
    // A record of two points takes 72 bytes, so 60 spare bytes cannot hold even the smallest new
    // record, though part of one may still reach the file.
    limite.rlim_cur = antes.size() + 60;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limite), 0);
    Llamada l;
    l.particion = c.particion;
    l.union_lineas = c.union_lineas;
    const prueba::Resultado r = llama(l);
    ::setrlimit(RLIMIT_FSIZE, &viejo);
    std::signal(SIGXFSZ, senal);

    EXPECT_EQ(r.estado, 8);
    // Comparing all bytes covers both halves of the promise: nothing stays appended at the end,
    // and no old record is left with a deleted status.
    EXPECT_EQ(testsupport::read_file(ruta("hoja.bin")), antes);
  }
}

// ---- literal end checks ----------------------------------------------------------

// The end-point tree as a search tree on x (equal x to the left), walked in
// order; a point entered twice is shared.
std::vector<segmaru::ExtremoLibre> libres_literales(const std::vector<std::pair<Point, int64_t>>& extremos) {
  // valor holds the line given with the first end entered at this point, or -1 once a second end
  // has come to the same point.
  struct Nodo {
    Point p;
    int64_t valor;
    std::unique_ptr<Nodo> izq, der;
  };
  std::unique_ptr<Nodo> raiz;
  for (const auto& [p, linea] : extremos) {
    std::unique_ptr<Nodo>* sitio = &raiz;
    bool compartido = false;
    while (*sitio) {
      // Heights are ignored here: two ends at the same x and y count as shared even if one lies
      // above the other.
      if ((*sitio)->p.x == p.x && (*sitio)->p.y == p.y) {
        (*sitio)->valor = -1;
        // The node stays in the tree with its -1. A third end at the point finds it again and is
        // shared too, instead of entering as a new free end.
        compartido = true;
        break;
      }
      // Sending equal x to the left makes the in-order walk give the latest entry first: ends
      // entered at 5 1, then 5 2, then 5 3 come out as 5 3, 5 2, 5 1.
      sitio = p.x > (*sitio)->p.x ? &(*sitio)->der : &(*sitio)->izq;
    }
    if (!compartido) *sitio = std::make_unique<Nodo>(Nodo{p, linea, nullptr, nullptr});
  }
  std::vector<segmaru::ExtremoLibre> salida;
  std::function<void(const Nodo*)> recorre = [&](const Nodo* n) {
    if (!n) return;
    recorre(n->izq.get());
    if (n->valor != -1) salida.push_back({n->valor, n->p.x, n->p.y, n->p.z});
    recorre(n->der.get());
  };
  recorre(raiz.get());
  return salida;
}

TEST(ArbolExtremos, LibresComoElArbolLiteral) {
  std::mt19937 azar(5);
  for (int vuelta = 0; vuelta < 30; ++vuelta) {
    // The range grows from 16 possible points in the first round to 1089 in the last, so 200 ends
    // go from heavily shared to largely free.
    std::uniform_int_distribution<int> coord(0, 3 + vuelta);
    std::vector<std::pair<Point, int64_t>> extremos;
    segmaru::ArbolExtremos arbol;
    for (int i = 0; i < 200; ++i) {
      // The height is the entry number, so comparing z shows which of the entered ends came back.
      const Point p{coord(azar), coord(azar), i};
      extremos.emplace_back(p, i * 10);
      arbol.inserta(p, i * 10);
    }
    const auto esperados = libres_literales(extremos);
    const auto obtenidos = arbol.libres();
    ASSERT_EQ(obtenidos.size(), esperados.size());
    for (std::size_t i = 0; i < esperados.size(); ++i) {
      EXPECT_EQ(obtenidos[i].linea, esperados[i].linea);
      EXPECT_EQ(obtenidos[i].x, esperados[i].x);
      EXPECT_EQ(obtenidos[i].y, esperados[i].y);
      EXPECT_EQ(obtenidos[i].z, esperados[i].z);
    }
  }
}

// The near-line and snapping checks as loops over every record and every
// end, with the box test over every segment.
void comprobacion_literal(segmaru::Contexto& ctx, std::vector<segmaru::ExtremoLibre> libres) {
  segmaru::FicheroRed f;
  ASSERT_TRUE(f.abre(ctx.dibujo, vfs::Access::ReadWrite));
  // Records form the outer loop and ends the inner one. As both actions set the line of an end to
  // -1, the first record in file order that touches an end decides what happens to it.
  auto recorre = [&](int32_t tol, const std::function<void(segmaru::ExtremoLibre&, const segmaru::PuntoXY&)>& accion) {
    for (vexo::Record& r : f.registros()) {
      if (!segmaru::es_linea_viva(r) || !ctx.coincide(r)) continue;
      for (segmaru::ExtremoLibre& e : libres) {
        // Skips ends already dealt with and the line the end belongs to, which would otherwise
        // always touch its own box.
        if (e.linea == -1 || e.linea == static_cast<int64_t>(r.offset)) continue;
        // The sums are made in 64 bits, since an end near the limits of int32_t would overflow
        // when the tolerance is added.
        const segmaru::Caja caja{int64_t{e.x} - tol, int64_t{e.y} - tol, int64_t{e.x} + tol, int64_t{e.y} + tol};
        const vexo::Extents& x = r.header.extents;
        if (!caja.toca(x.min_x, x.min_y, x.max_x, x.max_y)) continue;
        segmaru::PuntoXY p;
        // The result is 1 or -1 depending on how the line touches the box, so the test is against
        // 0 and not for a positive value.
        if (segmaru::toca_caja(caja, r.points, p) != 0) accion(e, p);
      }
    }
  };
  auto marca = [&](const segmaru::ExtremoLibre& e) { ctx.marca({e.x, e.y, e.z, e.z, 0, 0, 1}); };
  if (ctx.tol_a > 0) {
    recorre(ctx.tol_a, [&](segmaru::ExtremoLibre& e, const segmaru::PuntoXY&) {
      marca(e);
      // An end marked under tolerance A drops out here, so tolerance B neither moves it nor marks
      // it a second time.
      e.linea = -1;
    });
  }
  // Without tolerance B the remaining free ends are not reported at all.
  if (ctx.tol_b <= 0) return;
  // This pass must finish before the snapping: a short line deleted here is no longer live, so no
  // end is moved onto it. Only lines with a free end still in the list are examined.
  for (segmaru::ExtremoLibre& e : libres) {
    if (e.linea == -1) continue;
    vexo::Record* l = f.en(e.linea);
    if (ctx.coincide(*l).tilde) {
      e.linea = -1;
    } else if (l->points.size() == 2) {
      const double dx = l->points[1].x - l->points[0].x, dy = l->points[1].y - l->points[0].y,
                   dz = l->points[1].z - l->points[0].z;
      // The comparison is strict: a line from 3000 0 0 to 3003 0 4 has length 5 and stays at
      // tolerance 5.
      if (std::sqrt(dx * dx + dy * dy + dz * dz) < ctx.tol_b) {
        f.borra(*l);
        e.linea = -1;
      }
    }
  }
  recorre(ctx.tol_b, [&](segmaru::ExtremoLibre& e, const segmaru::PuntoXY& p) {
    vexo::Record* l = f.en(e.linea);
    // The line is looked up before this, because the offset in linea is the only link from the end
    // to its record.
    e.linea = -1;
    // The list does not say which end of the line is meant, so the coordinates decide: the front
    // point if it matches, otherwise the back one.
    Point& m = (l->points.front().x == e.x && l->points.front().y == e.y) ? l->points.front() : l->points.back();
    m.x = p.x;
    m.y = p.y;
    vexo::Extents& x = l->header.extents;
    // The extents are only widened to take in the new point and never shrink, even if the moved
    // end used to set the limit. The drawings are compared byte for byte, so this detail matters.
    x.min_x = std::min(x.min_x, p.x);
    x.min_y = std::min(x.min_y, p.y);
    x.max_x = std::max(x.max_x, p.x);
    x.max_y = std::max(x.max_y, p.y);
    f.reescribe(*l);
  });
  // What is left was neither marked under A, exempted by a tilde, deleted nor snapped. It is
  // marked last, in the order of the free-end list.
  for (const segmaru::ExtremoLibre& e : libres) {
    if (e.linea != -1) marca(e);
  }
}

TEST(ComprobacionDeExtremos, IgualQueLosBuclesLiterales) {
  std::mt19937 azar(99);
  testsupport::TempDir dir;
  struct Tol {
    int32_t a, b;
  };
  int ajustadas = 0;
  for (int vuelta = 0; vuelta < 24; ++vuelta) {
    SCOPED_TRACE(vuelta);
    // The four pairs take turns, six rounds each: A alone, B alone, A smaller than B, and both
    // equal.
    const Tol tol = std::vector<Tol>{{3, 0}, {0, 4}, {2, 6}, {5, 5}}[vuelta % 4];
    // Short lines scattered over a small area: many ends near other lines.
    std::uniform_int_distribution<int> coord(0, 120);
    std::uniform_int_distribution<int> paso(-12, 12);
    std::uniform_int_distribution<int> num(2, 6);
    std::uniform_int_distribution<int> codigo(1, 3);
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 60; ++i) {
      std::vector<Point> p{{coord(azar), coord(azar), i}};
      const int n = num(azar);
      for (int k = 1; k < n; ++k) p.push_back({p.back().x + paso(azar), p.back().y + paso(azar), i + k});
      vexo::Header h;
      vexo::set_code(h, std::to_string(codigo(azar)));
      h.point_count = static_cast<uint16_t>(p.size());
      // The extents must be true to the points, since the check rejects a record by its header box
      // before looking at any segment.
      h.extents = vexo::point_extents(p);
      vexo::encode_record(h, p, {}, bytes);
    }
    const std::string datos(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    testsupport::write_file(dir.file("a.bin"), datos);
    testsupport::write_file(dir.file("b.bin"), datos);

    auto contexto = [&](const std::string& dibujo, const std::string& errores) {
      auto ctx = std::make_unique<segmaru::Contexto>();
      // Codes 1 and 3 are plain and code 2 carries the tilde, so every network mixes lines whose
      // ends may move with lines whose ends may not.
      ctx->patrones.anade("1");
      ctx->patrones.anade("~2");
      ctx->patrones.anade("3");
      ctx->tol_a = tol.a;
      ctx->tol_b = tol.b;
      ctx->modo_particion = 2;  // the node check, the call that snaps ends
      ctx->medio_lado = 1;
      ctx->dibujo = dir.file(dibujo);
      ctx->fd_errores = ::open(dir.file(errores).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666);
      return ctx;
    };
    auto rapido = contexto("a.bin", "ea.bin");
    auto literal = contexto("b.bin", "eb.bin");
    // One tree, filled from a.bin, serves both runs. The two files are still identical at this
    // point, so its offsets are valid in either.
    segmaru::ArbolExtremos arbol;
    for (const vexo::Record& r : prueba::lee_registros(dir.file("a.bin"))) {
      if (!rapido->coincide(r)) continue;
      // Both ends carry the offset of the record. A closed line enters the same point twice and so
      // has no free end.
      arbol.inserta(r.points.front(), static_cast<int64_t>(r.offset));
      arbol.inserta(r.points.back(), static_cast<int64_t>(r.offset));
    }
    segmaru::comprueba_extremos(*rapido, arbol);
    comprobacion_literal(*literal, arbol.libres());
    ::close(rapido->fd_errores);
    ::close(literal->fd_errores);

    const std::string editado = testsupport::read_file(dir.file("a.bin"));
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing the whole binary drawing.
    EXPECT_TRUE(editado == testsupport::read_file(dir.file("b.bin")));
    EXPECT_TRUE(testsupport::read_file(dir.file("ea.bin")) == testsupport::read_file(dir.file("eb.bin")));
    EXPECT_EQ(rapido->contadores[1], literal->contadores[1]);
    // Counts any change to the drawing, a deleted short line as well as a moved end. The six
    // rounds with B = 0 cannot contribute, which leaves 18 that can.
    if (editado != datos) ++ajustadas;
  }
  EXPECT_GT(ajustadas, 6);  // the networks do get snapped
}

// In these cases resultado is 1 when a vertex lies in the box, -1 when the foot of the
// perpendicular from the box centre onto a segment does, and 0 when neither holds. punto is the
// point found and is not compared for 0.
struct CasoCaja {
  const char* nombre;
  segmaru::Caja caja;
  std::vector<Point> linea;
  int resultado;
  segmaru::PuntoXY punto;
};

class TocaCaja : public testing::TestWithParam<CasoCaja> {};

TEST_P(TocaCaja, Resultado) {
  // No case expects this starting value, so a hit that leaves the point unset is noticed.
  segmaru::PuntoXY p{-999, -999};
  EXPECT_EQ(segmaru::toca_caja(GetParam().caja, GetParam().linea, p), GetParam().resultado);
  if (GetParam().resultado != 0) {
    EXPECT_EQ(p, GetParam().punto);
  }
}

// In pie_diagonal the centre 50 60 projects onto the diagonal at 55 55, a corner of the box, which
// still counts. In pie_fuera_del_segmento the centre 110 110 lies on the extended line but past
// its end at 100 100, so nothing is touched.
INSTANTIATE_TEST_SUITE_P(
    Casos, TocaCaja,
    testing::Values(
        CasoCaja{"primer_punto", {-5, -5, 5, 5}, {{0, 5, 0}, {100, 0, 0}}, 1, {0, 5}},
        CasoCaja{"vertice_siguiente", {45, -5, 55, 5}, {{0, 50, 0}, {50, 0, 0}, {100, 50, 0}}, 1, {50, 0}},
        CasoCaja{"pie_horizontal", {495, -2, 505, 8}, {{0, 0, 0}, {1000, 0, 0}}, -1, {500, 0}},
        CasoCaja{"pie_vertical", {-2, 495, 8, 505}, {{0, 0, 0}, {0, 1000, 0}}, -1, {0, 500}},
        CasoCaja{"pie_diagonal", {45, 55, 55, 65}, {{0, 0, 0}, {100, 100, 0}}, -1, {55, 55}},
        CasoCaja{"pie_fuera_del_segmento", {105, 105, 115, 115}, {{0, 0, 0}, {100, 100, 0}}, 0, {}},
        CasoCaja{"lejos", {500, 500, 510, 510}, {{0, 0, 0}, {100, 100, 0}}, 0, {}}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(OrdenaCruces, PorSegmentoYDistanciaConElOrdenDeLasPasadas) {
  // Equal keys keep the place the exchange passes leave them in.
  std::vector<segmaru::CruceTabla> t{{2, 1, 0, 9}, {0, 2, 0, 4}, {2, 3, 0, 1}, {0, 4, 0, 4},
                                     {1, 5, 0, 0}, {0, 6, 0, 1}, {2, 7, 0, 9}};
  segmaru::ordena_cruces(t);
  std::vector<int32_t> x;
  for (const auto& c : t) x.push_back(c.x);
  // The x values serve as labels. On segment 0 the tied entries 2 and 4 come out reversed, while
  // on segment 2 the tied 1 and 7 keep their order. A stable sort would give 6, 2, 4 at the start
  // and fail here.
  EXPECT_EQ(x, (std::vector<int32_t>{6, 4, 2, 5, 3, 1, 7}));
  // Squared distances beyond 32 bits.
  std::vector<segmaru::CruceTabla> lejos{{0, 1, 0, int64_t{3000000000}}, {0, 2, 0, int64_t{2999999999}}};
  segmaru::ordena_cruces(lejos);
  EXPECT_EQ(lejos[0].x, 2);
}

}  // namespace
