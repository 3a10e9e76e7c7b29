// Terrain models checked whole: every build gives, in time, a model in which
// every point is a vertex, every break segment a chain of break edges and no
// spot height changed, or a status that says why there is none.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <set>
#include <string>

#include "ayuda_mdt.h"
#include "mensajes.h"
#include "test_support.h"

using namespace Nodera;
using prueba::Pt;

// Under the address sanitizer (CON_ASAN) a build costs several times what it
// costs plainly: some tests do less there.

namespace {

using Lineas = std::vector<std::vector<Pt>>;

// Status of the build (1 a model), or 200 when the model it gave has a fault
// (printed); -1 when it did not end within the child's time limit.
// The model is checked against guardados, the points it must hold: those
// given, less any at a plan position an earlier one took.
int Construye(const std::vector<Pt>& puntos, const Lineas& lineas, const std::vector<Pt>& guardados) {
  return testsupport::run_in_child([&] {
    prueba::Modelo m(!lineas.empty());
    const int r = m.Run(puntos, lineas);
    if (r != kMdtOk) return r == 200 ? 201 : r;
    const std::string d = prueba::Defectos(m.mdt, guardados, lineas);
    if (d.empty()) return static_cast<int>(kMdtOk);
    std::fprintf(stderr, "%s\n", d.c_str());
    return 200;
  }) ;
}

// The same input moved by a whole offset.
std::vector<Pt> Mueve(std::vector<Pt> v, int dx, int dy) {
  for (Pt& p : v) p = {p.x + dx, p.y + dy, p.z};
  return v;
}
Lineas Mueve(Lineas lineas, int dx, int dy) {
  for (auto& l : lineas) l = Mueve(l, dx, dy);
  return lineas;
}

// As Construye, and where the input gives a valid model, the input moved by
// (dx, dy) must give that model moved: 202 when it does not (printed).
int ConstruyeYMueve(const std::vector<Pt>& puntos, const Lineas& lineas, const std::vector<Pt>& guardados, int dx,
                    int dy) {
  return testsupport::run_in_child([&] {
    std::set<prueba::Tri> modelos[2];
    for (int k = 0; k < 2; ++k) {
      const int ox = k == 0 ? 0 : dx, oy = k == 0 ? 0 : dy;
      const Lineas l = Mueve(lineas, ox, oy);
      prueba::Modelo m(!l.empty());
      const int r = m.Run(Mueve(puntos, ox, oy), l);
      if (r != kMdtOk) {
        if (k == 0) return r == 200 ? 201 : r;
        std::fprintf(stderr, "moved: status %d\n", r);
        return 202;
      }
      const std::string d = prueba::Defectos(m.mdt, Mueve(guardados, ox, oy), l);
      if (!d.empty()) {
        std::fprintf(stderr, "%s%s\n", k == 0 ? "" : "moved: ", d.c_str());
        return k == 0 ? 200 : 202;
      }
      for (prueba::Tri t : prueba::Triangulos(m.mdt)) {
        if (k == 0) t = {Pt{t[0].x + dx, t[0].y + dy, t[0].z}, Pt{t[1].x + dx, t[1].y + dy, t[1].z},
                         Pt{t[2].x + dx, t[2].y + dy, t[2].z}};
        modelos[k].insert(prueba::Normal(t));
      }
    }
    if (modelos[0] == modelos[1]) return static_cast<int>(kMdtOk);
    std::fprintf(stderr, "the model moved is not the model of the moved input\n");
    return 202;
  });
}

int Construye(const std::vector<Pt>& puntos, const Lineas& lineas) { return Construye(puntos, lineas, puntos); }

}  // namespace

namespace {

struct Caso {
  const char* nombre;
  std::vector<Pt> puntos;
  Lineas lineas;
};

std::vector<Pt> Parabola(int n) {
  std::vector<Pt> v;
  for (int i = 0; i < n; ++i) v.push_back({i, i * i, 1000 + i});
  return v;
}

std::vector<Pt> Extensa() {
  std::mt19937 g(7);
  std::uniform_int_distribution<int> c(0, 1000000000);
  std::vector<Pt> v;
  for (int k = 0; k < 200; ++k) v.push_back({c(g), c(g), 100000});
  return v;
}

}  // namespace

// Inputs each of which once gave a broken model reported as built (frame
// points inside the circles of long thin triangles on the hull) or no model.
TEST(TriangulacionValidez, InputsThatOnceFailedGiveValidModels) {
  const std::vector<Caso> casos = {
      {"long thin triangles inside the frame points' circles",
       {{25806, 1850, 73619},
        {414, 100, 138027},
        {22632, 1446, 222332},
        {4416, 151, 5847},
        {25944, 1869, 336930},
        {276, 100, 330258},
        {19872, 1137, 348905}},
       {}},
      {"three points nearly on one line", {{0, 0, 1000}, {100, 1, 1000}, {200, 0, 1000}}, {}},
      {"steep convex curve", Parabola(16), {}},
      {"steep convex curve of 40 points", Parabola(40), {}},
      {"four points on one circle, one at its rightmost point",
       {{0, 21, 1000}, {0, 29, 1000}, {2, 25, 1000}, {1, 22, 1000}},
       {}},
      {"tiny break lines with vertical steps through four spot heights",
       {{12, 11, 136722}, {23, 25, 70797}, {8, 21, 141191}, {16, 10, 95820}},
       {{{0, 21, 98874}, {12, 28, 55098}, {12, 28, 107011}, {15, 27, 83057}, {15, 27, 149069}, {25, 19, 82319},
         {25, 19, 114198}},
        {{29, 26, 133926}, {29, 26, 146119}, {8, 21, 62193}, {1, 18, 57018}, {1, 18, 87340}, {27, 19, 80397}},
        {{12, 11, 79324}, {0, 29, 147036}, {16, 0, 133247}, {16, 0, 70973}, {20, 5, 76757}, {20, 5, 59700}}}},
      {"a bent break line inside a square",
       {{0, 0, 3000}, {10000, 0, 3000}, {0, 10000, 3000}, {10000, 10000, 3000}},
       {{{1000, 1000, 4000}, {5000, 5000, 4000}, {9000, 2000, 6000}}}},
  };
  for (const Caso& c : casos) EXPECT_EQ(Construye(c.puntos, c.lineas), kMdtOk) << c.nombre;
}

// Inputs on which decisions once taken with rounded circles gave a broken
// model reported as built, a model that was not Delaunay (or only at one
// place of the sheet), or no model at all for points not on one line.
TEST(TriangulacionValidez, DecisionsTakenExactly) {
  const std::vector<Caso> casos = {
      {"six points in a 3 by 5 box, one 6.3e6 units away",
       {{8177150, 5260196, 298895},
        {8177148, 5260201, 256046},
        {8177149, 5260201, 162145},
        {8177150, 5260199, 13738},
        {8177151, 5260201, 82828},
        {8177148, 5260199, 192789},
        {1900862, 5847717, 50545}},
       {}},
      {"four points nearly on one line, the diagonal decided by the in-circle test",
       {{296, 100, 100273}, {2368, 101, 218683}, {3256, 102, 186064}, {148, 100, 57771}},
       {}},
      {"three points in a 1 by 3 span, one 1.3e6 units away",
       {{864038, 1895200, 350331}, {864038, 1895203, 35499}, {810058, 3236252, 88438}, {864038, 1895201, 319228}},
       {}},
      {"three spot heights and two break lines meeting at a point 1 unit from one of them",
       {{49269, 99795, 35007}, {11641, 99825, 39443}, {80453, 76738, 334532}},
       {{{49270, 99795, 295722}, {20865, 99264, 293638}}, {{6560, 94834, 43347}, {49270, 99795, 295722}}}},
  };
  for (const Caso& c : casos) EXPECT_EQ(Construye(c.puntos, c.lineas), kMdtOk) << c.nombre;
  // Delaunay at the origin and where a job lies alike.
  const std::vector<Pt> fila = {{0, 100, 369836}, {93, 100, 243474}, {1395, 101, 43988}, {1953, 102, 17861}};
  EXPECT_EQ(ConstruyeYMueve(fila, {}, fila, 430000000, 580000000), kMdtOk);
}

// Split points and the feet of split nodes on their digitised segments are
// worked out in integers: a break line split at (9,29) at the origin was
// once split at (10,30) at a job's coordinates.
TEST(TriangulacionValidez, SplitsDoNotDependOnWhereTheSheetLies) {
  const std::vector<Pt> puntos = {{23, 16, 364919}, {10, 27, 163146}};
  EXPECT_EQ(ConstruyeYMueve(puntos, {{{5, 34, 358673}, {23, 16, 364919}}, {{32, 9, 369958}, {12, 48, 204460}}}, puntos,
                            430000000, 580000000),
            kMdtOk);
}

// Break lines that once lost a segment or were moved off their course: each
// model holds every segment where it was digitised and keeps every spot
// height.
TEST(TriangulacionValidez, BreakLinesHeldWhereDigitised) {
  const std::vector<Caso> casos = {
      {"two lines of a kilometre sharing an end, 0.13 degrees apart",
       {},
       {{{439335, 682889, 337091}, {642958, 314039, 20229}}, {{642958, 314039, 20229}, {409750, 734169, 191059}}}},
      {"two short lines sharing an end, with a spot height between them",
       {{7, 22, 356512}},
       {{{6, 60, 69154}, {8, 21, 281975}}, {{8, 21, 212503}, {5, 25, 314421}}}},
      {"a line passing a row of spot heights, each nearer to it than 1 unit to the last",
       {{88918, 97894, 100000},
        {88900, 97894, 100000},
        {88882, 97894, 100000},
        {88864, 97894, 100000},
        {88846, 97894, 100000},
        {80000, 90000, 100000}},
       {{{88936, 97894, 200000}, {71006, 98551, 300000}}}},
      {"two lines at other heights passing one spot height, half a unit from each",
       {{5000, 0, 100000}, {5000, 3000, 100000}, {5000, -3000, 100000}},
       {{{0, 1, 200000}, {10000, 0, 300000}}, {{0, -1, 400000}, {10000, 0, 300000}}}},
      {"a vertical break line, two heights at one place",
       {{0, 0, 1000}, {100, 0, 1000}, {0, 100, 1000}, {100, 100, 1000}},
       {{{50, 50, 143623}, {50, 50, 66118}}}},
      {"a wall with a vertical step",
       {{0, 0, 1000}, {100, 0, 1000}, {0, 100, 1000}, {100, 100, 1000}},
       {{{10, 10, 2000}, {50, 50, 2000}, {50, 50, 3000}, {90, 20, 3000}}}},
      {"five lines from afar crossing at shallow angles by a spot height, one line's half taken onto another's "
       "split node",
       {{32927, 96710, 320727}},
       {{{2569, 98244, 190414}, {33209, 96710, 198922}},
        {{2162, 97932, 361130}, {33040, 96710, 325687}},
        {{2433, 98114, 31626}, {33222, 96710, 87835}},
        {{2773, 98254, 377011}, {32968, 96710, 83352}},
        {{2736, 98013, 166511}, {33275, 96710, 167735}}}},
      {"five lines from afar, a shared half with no whole point near its middle within reach of all its lines",
       {},
       {{{2569, 97442, 19819}, {33255, 96710, 72397}},
        {{2184, 98235, 364007}, {33033, 96710, 238235}},
        {{2696, 97600, 142954}, {33219, 96710, 153610}},
        {{2352, 97972, 207257}, {33073, 96710, 126546}},
        {{3024, 97681, 373641}, {32957, 96710, 88336}}}},
      {"seven crossing lines, some crossings a few units apart",
       {},
       {{{63452, 47417, 91392}, {26791, 99092, 133725}},
        {{92996, 94758, 64923}, {19235, 39488, 60518}},
        {{67838, 94310, 100318}, {5813, 23091, 109999}},
        {{39388, 62988, 118896}, {26759, 40400, 57562}},
        {{52685, 77474, 91710}, {90161, 80066, 71536}},
        {{93321, 59571, 67786}, {36132, 86007, 141531}},
        {{28462, 44933, 140740}, {60755, 89056, 104290}}}},
      {"a line along the straight bottom of the hull, through spot heights in a row on it",
       {{0, 0, 1000}, {8, 0, 1000}, {16, 0, 1000}, {24, 0, 1000}, {32, 0, 1000}, {88, 1, 1000}},
       {{{38, 0, 2000}, {5, 0, 2000}}}},
  };
  for (const Caso& c : casos) EXPECT_EQ(Construye(c.puntos, c.lineas), kMdtOk) << c.nombre;
}

// Break lines crossing at other heights give one message for each place
// where they cross, with the heights of two of the lines there, and a valid
// model; lines crossing at one height give none. A spot height where lines
// cross is no line: it is named in no message (it once was, twice).
TEST(TriangulacionValidez, CrossingsAtOtherHeightsAreReported) {
  Lineas rejilla;
  for (int k = 1; k <= 3; ++k) {
    rejilla.push_back({{0, 2500 * k, 1000 * k}, {10000, 2500 * k, 1000 * k}});
    rejilla.push_back({{2500 * k, 0, 10000 + 1000 * k}, {2500 * k, 10000, 10000 + 1000 * k}});
  }
  const Lineas otrasAlturas = {{{0, 0, 1000}, {10000, 10000, 2000}}, {{0, 10000, 5000}, {10000, 0, 5000}}};
  const Lineas unaAltura = {{{0, 0, 1000}, {10000, 10000, 2000}}, {{0, 10000, 1000}, {10000, 0, 2000}}};
  Lineas tres = otrasAlturas;
  tres.push_back({{0, 5000, 9000}, {10000, 5000, 9000}});
  const std::vector<Pt> cota = {{5000, 5000, 1234}};
  const std::string enElCentro = "Líneas de ruptura que se cruzan a distinta altura en (50.000, 50.000): ";
  const struct {
    const char* nombre;
    Lineas lineas;
    std::vector<Pt> cotas;
    std::vector<std::string> mensajes;  // empty strings: any text
  } casos[] = {
      {"two lines crossing at other heights", otrasAlturas, {}, {""}},
      {"two lines crossing at one height", unaAltura, {}, {}},
      {"three level lines across three others", rejilla, {}, std::vector<std::string>(9)},
      {"three lines through one place", tres, {}, {""}},
      {"a spot height where lines cross at one height", unaAltura, cota, {}},
      {"a spot height where lines cross at other heights", otrasAlturas, cota, {enElCentro + "15.000 y 50.000"}},
  };
  for (const auto& c : casos) {
    Nodera::CMensajes mensajes;
    prueba::Modelo m(true);
    m.mdt.SetMensajes(&mensajes);
    std::vector<Pt> puntos = {{-100, -100, 500}, {10100, 10100, 500}, {-100, 10100, 500}, {10100, -100, 500}};
    puntos.insert(puntos.end(), c.cotas.begin(), c.cotas.end());
    EXPECT_EQ(m.Run(puntos, c.lineas), kMdtOk) << c.nombre;
    EXPECT_EQ(prueba::Defectos(m.mdt, puntos, c.lineas), "") << c.nombre;
    ASSERT_EQ(mensajes.Textos().size(), c.mensajes.size()) << c.nombre;
    for (std::size_t k = 0; k < c.mensajes.size(); ++k) {
      const std::string& t = mensajes.Textos()[k];
      EXPECT_EQ(t.rfind("Líneas de ruptura que se cruzan a distinta altura en (", 0), 0u) << t;
      if (!c.mensajes[k].empty()) {
        EXPECT_EQ(t, c.mensajes[k]) << c.nombre;
      }
    }
  }
}

namespace {

// A build whose bound on the splits of one node pair is set, and reach of a
// split node from the other lines a half lies on, when given.
struct ModeloAjustado : prueba::ModeloAbierto {
  ModeloAjustado(int tope, std::optional<Alcance> alcance) : prueba::ModeloAbierto(true) {
    MaxPartidosPorPar = tope;
    if (alcance) AlcanceOtrasLineas = *alcance;
  }
};

}  // namespace

// A break segment that splits cannot make an edge (a node pair split more
// often than the bound allows, or a half shared by lines with no point for
// its split within reach of them all) is made one by flips once the
// linking has ended: every case holds every segment, with status 1 and no
// segment named.
TEST(TriangulacionValidez, BreakSegmentsThatSplitsCannotKeepAreHeldByFlips) {
  // The spot height above the line puts it inside the hull, where it
  // becomes edges only by splits (on the hull it is an edge as it stands).
  const std::vector<Pt> fila = {{88918, 97894, 100000}, {88900, 97894, 100000}, {88882, 97894, 100000},
                                {88864, 97894, 100000}, {88846, 97894, 100000}, {80000, 90000, 100000},
                                {80000, 105000, 100000}};
  const Lineas porLaFila = {{{88936, 97894, 200000}, {71006, 98551, 300000}}};
  const Lineas deLejos = {{{2569, 98244, 190414}, {33209, 96710, 198922}},
                          {{2162, 97932, 361130}, {33040, 96710, 325687}},
                          {{2433, 98114, 31626}, {33222, 96710, 87835}},
                          {{2773, 98254, 377011}, {32968, 96710, 83352}},
                          {{2736, 98013, 166511}, {33275, 96710, 167735}}};
  const std::string tramo = "Tramo de línea de ruptura que no se puede conservar en el MDT: ";
  const std::optional<Alcance> porDefecto;
  const struct {
    const char* nombre;
    const std::vector<Pt>& puntos;
    const Lineas& lineas;
    int tope;
    std::optional<Alcance> alcance;
    int estado;
    std::vector<std::string> mensajes;
  } casos[] = {
      {"no split allowed", fila, porLaFila, 0, porDefecto, kMdtOk, {}},
      {"one split of each pair", fila, porLaFila, 1, porDefecto, kMdtOk, {}},
      {"the bound", fila, porLaFila, 8, porDefecto, kMdtOk, {}},
      {"shared halves held on every line exactly", {}, deLejos, 8, Alcance{0, 0}, kMdtOk, {}},
      {"shared halves held within reach", {}, deLejos, 8, porDefecto, kMdtOk, {}},
  };
  for (const auto& c : casos) {
    // In a child with a time limit: a segment neither kept nor dropped loops.
    const int r = testsupport::run_in_child([&] {
      Nodera::CMensajes mensajes;
      ModeloAjustado m(c.tope, c.alcance);
      m.SetMensajes(&mensajes);
      const int estado = m.Construye(c.puntos, c.lineas);
      const bool todas = estado == kMdtOk;
      const std::string defectos = todas || estado == kMdtRupturaSinLados
                                       ? prueba::Defectos(m, c.puntos, c.lineas, todas)
                                       : "";
      std::vector<std::string> tramos;
      for (const std::string& t : mensajes.Textos())
        if (t.rfind(tramo, 0) == 0) tramos.push_back(t);
      const bool listados = m.TramosNoConservados() == tramos &&
                            m.RupturasNoConservadas() == static_cast<int>(tramos.size());
      if (estado == c.estado && tramos == c.mensajes && defectos.empty() && listados) return 0;
      std::fprintf(stderr, "status %d, %zu segments reported%s%s\n", estado, tramos.size(),
                   tramos.empty() ? "" : ", the first: ", tramos.empty() ? "" : tramos[0].c_str());
      if (!defectos.empty()) std::fprintf(stderr, "%s\n", defectos.c_str());
      return 1;
    });
    EXPECT_EQ(r, 0) << c.nombre;
  }
}

// Short break segments that cross nothing, which splitting could not make
// edges, once refused the whole sheet and then were left out of the model:
// every one is held, at the origin and where a job lies alike.
TEST(TriangulacionValidez, SegmentsThatCrossNothingAreHeld) {
  const std::vector<Pt> puntos = {{12320, 241, 6372}, {11200, 216, 121977}};
  const Lineas lineas = {{{13160, 260, 240756}, {10290, 198, 256503}}, {{6720, 141, 89195}, {55300, 2942, 104332}},
                         {{52010, 2614, 44383}, {7140, 147, 22669}},   {{9240, 179, 397987}, {12880, 254, 84516}},
                         {{60060, 3453, 37237}, {2240, 104, 23418}},   {{13090, 259, 207130}, {7980, 159, 237412}},
                         {{9800, 189, 379962}, {12880, 254, 84516}}};
  EXPECT_EQ(ConstruyeYMueve(puntos, lineas, puntos, 430000000, 580000000), kMdtOk);
}

// Nearly parallel break lines whose ends come within a unit of each other
// touch without crossing: their lines cross far beyond the ends, where the
// crossing was once moved, taking two chains 1,010 and 522 units off their
// segments. Each line is held along its course, near y = 1e9 and at the
// origin alike.
TEST(TriangulacionValidez, BreakLinesThatTouchStayOnTheirCourse) {
  const std::vector<Pt> puntos = {{122, 999985116, 183315}, {123, 999984871, 61730}};
  const Lineas lineas = {{{90, 999991900, 105580}, {50, 999997500, 90120}},
                         {{128, 999983616, 50363}, {19, 999999639, 312746}},
                         {{99, 999990199, 104499}, {46, 999997884, 187926}},
                         {{22, 999999516, 102943}, {84, 999992944, 99123}},
                         {{2, 999999996, 285190}, {82, 999993276, 348808}},
                         {{93, 999991351, 144476}, {121, 999985359, 279871}},
                         {{123, 999984871, 61730}, {69, 999995239, 327406}},
                         {{6, 999999964, 46623}, {119, 999985839, 207935}},
                         {{65, 999995775, 17690}, {120, 999985600, 348136}},
                         {{113, 999987231, 384485}, {8, 999999936, 238540}},
                         {{22, 999999516, 102943}, {106, 999988764, 266017}}};
#ifdef CON_ASAN
  // The thin triangles of this sheet make its neighbour searches long: the
  // sanitized run builds it once, where it lies, within the child's time.
  EXPECT_EQ(Construye(puntos, lineas), kMdtOk);
#else
  EXPECT_EQ(ConstruyeYMueve(puntos, lineas, puntos, 0, -999980000), kMdtOk);
#endif
}

namespace {

// A linked model given break links by hand, which no crossing search has
// cut: the flips make the first of two crossing segments an edge and drop
// the second.
struct ModeloConEnlaces : prueba::ModeloAbierto {
  ModeloConEnlaces() : prueba::ModeloAbierto(true) {}
  CPuntoMdt* En(const Pt& p) const { return Busca(CCoor3D<int>(p.x, p.y, 0)); }
  // Status of the linking; the segments are linked in the order given.
  int Enlaza(const std::vector<Pt>& puntos, const std::vector<std::pair<Pt, Pt>>& tramos) {
    Nodera::CDibujo<int> d(&semilla);
    prueba::AnadePuntos(d, puntos);
    int r = Rellena(d, nullptr, true);
    if (r != kMdtOk) return r;
    const CConPasada pasada(*this);
    r = EnlazaLista(nullptr, 0, 0.1);
    if (r != kMdtOk) return r;
    for (const auto& [a, b] : tramos) {
      En(a)->InsertaRuptura(En(b)->Num(), 0);
      En(b)->InsertaRuptura(En(a)->Num(), 0);
    }
    ConservaPorVolteo();
    return GenerarMDT(0, nullptr);
  }
};

}  // namespace

// Only a segment that crosses another break segment cannot be held: the
// first of two crossing segments becomes an edge by flips, the second is
// dropped and named, and the model is otherwise Delaunay.
TEST(TriangulacionValidez, ABreakSegmentCrossingAnotherIsDroppedAndNamed) {
  // A grid of 5 by 5, every other row shifted: both segments cross several
  // edges, and each other between nodes.
  std::vector<Pt> puntos;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) puntos.push_back({1000 * i + (j % 2) * 300, 1000 * j, 100000 + 10 * i + j});
  const Pt a{0, 0}, b{4300, 3000}, c{0, 4000}, d{4300, 1000};
  const std::string tramo = "Tramo de línea de ruptura que no se puede conservar en el MDT: ";
  ModeloConEnlaces m;
  ASSERT_EQ(m.Enlaza(puntos, {{a, b}, {c, d}}), kMdtOk);
  EXPECT_EQ(m.RupturasNoConservadas(), 1);
  EXPECT_EQ(m.TramosNoConservados(), std::vector<std::string>{tramo + "(0.000, 40.000) - (43.000, 10.000)"});
  EXPECT_EQ(prueba::Defectos(m, puntos, {{a, b}}), "");
}

namespace {

// A model whose node heights a test may set afterwards.
struct ModeloRetocable : prueba::ModeloAbierto {
  ModeloRetocable() : prueba::ModeloAbierto(true) {}
  void Altura(int x, int y, int z) {
    for (unsigned int i = 0; i < Triangulos.size(); ++i)
      for (Nodera::CCoor3D<int>* p : {T(i).P1(), T(i).P2(), T(i).P3()})
        if (p->x == x && p->y == y) p->z = z;
  }
};

}  // namespace

// The checker holds a node of the break lines to the heights of the lines it
// lies on and of those they meet, not to every height given: two lines
// crossing between spot heights far higher and lower.
TEST(TriangulacionValidez, ANodeOfBreakLinesKeepsTheHeightsOfItsLines) {
  const std::vector<Pt> puntos = {{-100, -100, 100}, {200, -100, 9000}, {-100, 200, 500}, {200, 200, 700}};
  const Lineas lineas = {{{0, 0, 1000}, {100, 100, 2000}}, {{0, 100, 5000}, {100, 0, 6000}}};
  const std::string fuera = "lies outside the heights of its break lines";
  const struct {
    const char* nombre;
    Pt nodo;
    std::optional<int> altura;
    bool falla;
  } casos[] = {
      {"the model as built", {50, 50}, std::nullopt, false},
      {"the crossing within its lines' heights", {50, 50}, 5500, false},
      {"the crossing above its lines", {50, 50}, 8000, true},
      {"a guard below its lines", {49, 49}, 200, true},
  };
  for (const auto& c : casos) {
    ModeloRetocable m;
    ASSERT_EQ(m.Construye(puntos, lineas), kMdtOk);
    if (c.altura) m.Altura(c.nodo.x, c.nodo.y, *c.altura);
    const std::string d = prueba::Defectos(m, puntos, lineas);
    EXPECT_EQ(d.find(fuera) != std::string::npos, c.falla) << c.nombre << ": " << d;
  }
}

// A sheet anywhere in the 32-bit range builds: a span of a thousand million
// units, also where a job lies, a span of nearly 2^31, and nodes at the
// range's very ends, with and without break lines. A span beyond 2^31 - 1,
// which the model's extents cannot hold, has a status of its own.
TEST(TriangulacionValidez, SheetsAnywhereIn32BitsBuild) {
  EXPECT_EQ(Construye(Extensa(), {}), kMdtOk);
  EXPECT_EQ(Construye({{-1000000000, 0, 1000}, {1100000000, 0, 1000}, {0, 1000000000, 1000}}, {}), kMdtOk);
  for (const int signo : {1, -1}) {
    const int borde = signo > 0 ? INT_MAX : INT_MIN;
    auto p = [&](int dx, int dy, int z) { return Pt{borde - signo * dx, borde - signo * dy, z}; };
    const std::vector<Pt> esquina = {p(0, 0, 1000), p(1000, 0, 1100), p(0, 1000, 1200), p(700, 900, 1300), p(3, 5, 900)};
    EXPECT_EQ(Construye(esquina, {}), kMdtOk) << borde;
    EXPECT_EQ(Construye(esquina, {{p(0, 0, 1000), p(700, 900, 1300)}, {p(1000, 0, 1100), p(700, 900, 1300), p(0, 1000, 1200)}}), kMdtOk)
        << borde;
  }
  EXPECT_EQ(Construye({{-2000000000, 0, 1000}, {2000000000, 0, 1000}, {0, 1000000000, 1000}}, {}),
            kMdtMarcoFueraDeRango & 0xFF);
  // A span of 1e9 from a job's corner.
  EXPECT_EQ(Construye({{430000000, 580000000, 100000}, {1430000000, 580000000, 110000}, {930000000, 1580000000, 120000}},
                      {}),
            kMdtOk);
}

namespace {

// Sign of the turn p -> q -> r (positive counter-clockwise), exactly.
int Giro(const Pt& p, const Pt& q, const Pt& r) {
  const __int128 g = (static_cast<__int128>(q.x) - p.x) * (static_cast<__int128>(r.y) - p.y) -
                     (static_cast<__int128>(q.y) - p.y) * (static_cast<__int128>(r.x) - p.x);
  return (g > 0) - (g < 0);
}

bool SeCortan(const Pt& a, const Pt& b, const Pt& c, const Pt& d) {
  auto enCaja = [](const Pt& p, const Pt& q, const Pt& r) {
    return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
           r.y <= std::max(p.y, q.y);
  };
  const int g1 = Giro(a, b, c), g2 = Giro(a, b, d), g3 = Giro(c, d, a), g4 = Giro(c, d, b);
  if (g1 * g2 < 0 && g3 * g4 < 0) return true;
  return (g1 == 0 && enCaja(a, b, c)) || (g2 == 0 && enCaja(a, b, d)) || (g3 == 0 && enCaja(c, d, a)) ||
         (g4 == 0 && enCaja(c, d, b));
}

struct Caja {
  int x0, y0, x1, y1;
};

// The points' box.
Caja CajaDe(const std::vector<Pt>& puntos) {
  Caja c{puntos[0].x, puntos[0].y, puntos[0].x, puntos[0].y};
  for (const Pt& p : puntos) {
    c.x0 = std::min(c.x0, p.x);
    c.y0 = std::min(c.y0, p.y);
    c.x1 = std::max(c.x1, p.x);
    c.y1 = std::max(c.y1, p.y);
  }
  return c;
}

// Two-point break lines inside the box, none touching another.
Lineas NoSeCortan(std::mt19937& g, int cuantas, const Caja& caja) {
  std::uniform_int_distribution<int> cx(caja.x0, caja.x1), cy(caja.y0, caja.y1), z(50000, 150000);
  Lineas v;
  for (int intento = 0; static_cast<int>(v.size()) < cuantas && intento < 50 * cuantas; ++intento) {
    const Pt a{cx(g), cy(g), z(g)}, b{cx(g), cy(g), z(g)};
    if (a.x == b.x && a.y == b.y) continue;
    bool corta = false;
    for (const auto& l : v) corta = corta || SeCortan(a, b, l[0], l[1]);
    if (!corta) v.push_back({a, b});
  }
  return v;
}

struct Familia {
  const char* nombre;
  // Spot heights of case k.
  std::vector<Pt> (*puntos)(std::mt19937&);
  // Its break lines, drawn after the spot heights.
  Lineas (*lineas)(std::mt19937&, const std::vector<Pt>&);
  // Spot heights at one plan position are all given to the build (else only
  // the first); the model keeps the first.
  bool repetidos = false;
  // Cases run: fewer where one build walks the many empty search bands of a
  // huge span.
  int casos = 200;
};

Lineas Ninguna(std::mt19937&, const std::vector<Pt>&) { return {}; }
Lineas TresQueNoSeCortan(std::mt19937& g, const std::vector<Pt>&) { return NoSeCortan(g, 3, {0, 0, 100000, 100000}); }
Lineas DosDiminutas(std::mt19937& g, const std::vector<Pt>&) { return NoSeCortan(g, 2, {0, 0, 30, 30}); }
Lineas TresEnLaCaja(std::mt19937& g, const std::vector<Pt>& puntos) { return NoSeCortan(g, 3, CajaDe(puntos)); }

// Two tiny break lines, each with a vertical step (two heights at one plan
// place, as walls are digitised) at its end or at a vertex halfway.
Lineas DiminutasConEscalon(std::mt19937& g, const std::vector<Pt>&) {
  std::uniform_int_distribution<int> z(50000, 150000), donde(0, 1);
  Lineas v = NoSeCortan(g, 2, {0, 0, 30, 30});
  for (auto& l : v) {
    const Pt a = l[0], b = l[1];
    if (donde(g) == 0) {
      l = {a, b, {b.x, b.y, z(g)}};
    } else {
      const Pt m{(a.x + b.x) / 2, (a.y + b.y) / 2, z(g)};
      l = {a, m, {m.x, m.y, z(g)}, b};
    }
  }
  return v;
}

// Four two-point lines at random heights, crossing as they fall.
Lineas QueSeCortan(std::mt19937& g, const std::vector<Pt>&) {
  std::uniform_int_distribution<int> c(0, 100000), z(50000, 150000);
  Lineas v;
  for (int k = 0; k < 4; ++k) v.push_back({{c(g), c(g), z(g)}, {c(g), c(g), z(g)}});
  return v;
}

// Three lines, each between two spot heights, at heights of their own.
Lineas EntrePuntos(std::mt19937& g, const std::vector<Pt>& puntos) {
  std::uniform_int_distribution<std::size_t> i(0, puntos.size() - 1);
  std::uniform_int_distribution<int> z(50000, 150000);
  Lineas v;
  while (v.size() < 3) {
    const Pt a = puntos[i(g)], b = puntos[i(g)];
    if (a.x == b.x && a.y == b.y) continue;
    bool corta = false;
    for (const auto& l : v) corta = corta || SeCortan(a, b, l[0], l[1]);
    if (!corta) v.push_back({{a.x, a.y, z(g)}, {b.x, b.y, z(g)}});
  }
  return v;
}

// A closed polyline round the points' box, one unit out, at one height.
Lineas AlrededorDelCasco(std::mt19937&, const std::vector<Pt>& puntos) {
  const Caja c = CajaDe(puntos);
  const int x0 = c.x0 - 1, y0 = c.y0 - 1, x1 = c.x1 + 1, y1 = c.y1 + 1;
  return {{{x0, y0, 100000}, {x1, y0, 100000}, {x1, y1, 100000}, {x0, y1, 100000}, {x0, y0, 100000}}};
}

// Two polylines of random walks of 8 vertices, which may cross themselves
// and each other.
Lineas Polilineas(std::mt19937& g, const std::vector<Pt>&) {
  std::uniform_int_distribution<int> c(10000, 90000), paso(-15000, 15000), z(50000, 150000);
  Lineas v(2);
  for (auto& l : v) {
    Pt p{c(g), c(g), z(g)};
    for (int k = 0; k < 8; ++k) {
      l.push_back(p);
      p = {p.x + paso(g), p.y + paso(g), z(g)};
    }
  }
  return v;
}

// 28 spot heights on one row, 18 units apart in x.
std::vector<Pt> Fila(std::mt19937& g) {
  std::uniform_int_distribution<int> z(5000, 400000);
  std::vector<Pt> v;
  for (int k = 0; k < 28; ++k) v.push_back({32711 + 18 * k, 96710, z(g)});
  return v;
}

// Five lines from about 30000 units away, nearly along the row, ending on
// its line between or beyond its points.
Lineas HaciaLaFila(std::mt19937& g) {
  std::uniform_int_distribution<int> lejosX(1600, 3100), lejosY(97300, 98300), cerca(32700, 33300), z(5000, 400000);
  Lineas v;
  for (int k = 0; k < 5; ++k) v.push_back({{lejosX(g), lejosY(g), z(g)}, {cerca(g), 96710, z(g)}});
  return v;
}

Lineas HaciaLaFilaDe(std::mt19937& g, const std::vector<Pt>&) { return HaciaLaFila(g); }

// 8 to 12 two-point lines, every other one through a spot within 20 units of
// a common centre (crossings a few units apart) and the others anywhere, and
// one or two polylines of random walks from near the centre.
Lineas MuchasQueSeCortan(std::mt19937& g, const std::vector<Pt>&) {
  std::uniform_int_distribution<int> c(0, 100000), centro(30000, 70000), d(-20, 20), z(50000, 150000), n(8, 12),
      polilineas(1, 2), paso(-15000, 15000);
  std::uniform_real_distribution<double> rumbo(0, 3.141592653589793);
  const int cx = centro(g), cy = centro(g), cuantas = n(g);
  Lineas v;
  for (int k = 0; k < cuantas; ++k) {
    if (k % 2 == 1) {
      v.push_back({{c(g), c(g), z(g)}, {c(g), c(g), z(g)}});
      continue;
    }
    const double r = rumbo(g);
    const int px = cx + d(g), py = cy + d(g);
    const int dx = static_cast<int>(std::lround(25000 * std::cos(r)));
    const int dy = static_cast<int>(std::lround(25000 * std::sin(r)));
    v.push_back({{px + dx, py + dy, z(g)}, {px - dx, py - dy, z(g)}});
  }
  const int np = polilineas(g);
  for (int k = 0; k < np; ++k) {
    std::vector<Pt> l;
    Pt p{cx + d(g), cy + d(g), z(g)};
    for (int j = 0; j < 6; ++j) {
      l.push_back(p);
      p = {p.x + paso(g), p.y + paso(g), z(g)};
    }
    v.push_back(l);
  }
  return v;
}

// n points scattered over [0, lado]^2.
std::vector<Pt> Dispersos(std::mt19937& g, int n, int lado) {
  std::uniform_int_distribution<int> c(0, lado), z(50000, 150000);
  std::vector<Pt> v;
  for (int k = 0; k < n; ++k) v.push_back({c(g), c(g), z(g)});
  return v;
}

std::vector<Pt> Aleatorios(std::mt19937& g) { return Dispersos(g, 30, 100000); }

std::vector<Pt> Rejilla(std::mt19937& g) {
  std::uniform_int_distribution<int> z(50000, 150000);
  std::vector<Pt> v;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) v.push_back({i * 20000, j * 20000, z(g)});
  return v;
}

std::vector<Pt> AMenosDeUnaUnidad(std::mt19937& g) {
  std::uniform_int_distribution<int> c(0, 100000), z(50000, 150000), d(-1, 1);
  std::vector<Pt> v;
  for (int k = 0; k < 15; ++k) {
    const Pt p{c(g), c(g), z(g)};
    v.push_back(p);
    const Pt q{p.x + d(g), p.y + d(g), z(g)};
    if (q.x != p.x || q.y != p.y) v.push_back(q);
  }
  return v;
}

// Five clusters of eight points within 50 units of their centres.
std::vector<Pt> Racimos(std::mt19937& g) {
  std::uniform_int_distribution<int> c(0, 100000), d(-50, 50), z(50000, 150000);
  std::vector<Pt> v;
  for (int k = 0; k < 5; ++k) {
    const int cx = c(g), cy = c(g);
    for (int i = 0; i < 8; ++i) v.push_back({cx + d(g), cy + d(g), z(g)});
  }
  return v;
}

std::vector<Pt> Diminutos(std::mt19937& g) { return Dispersos(g, 20, 30); }

// n tight clusters (5 to 15 points within 4 units of a centre), their
// centres within [c0, c1] in x and y.
std::vector<Pt> RacimosEntre(std::mt19937& g, int n0, int n1, int c0, int c1) {
  std::uniform_int_distribution<int> c(c0, c1), n(n0, n1), m(5, 15), d(-4, 4), z(50000, 150000);
  std::vector<Pt> v;
  const int racimos = n(g);
  for (int k = 0; k < racimos; ++k) {
    const int cx = c(g), cy = c(g), cuantos = m(g);
    for (int i = 0; i < cuantos; ++i) v.push_back({cx + d(g), cy + d(g), z(g)});
  }
  return v;
}

// Three to five clusters far apart over a span of a million units.
std::vector<Pt> RacimosLejanos(std::mt19937& g) { return RacimosEntre(g, 3, 5, 0, 1000000); }

// Two to five clusters over a span of up to 2^31 - 1 units in x and y.
std::vector<Pt> RacimosEnTodoElRango(std::mt19937& g) { return RacimosEntre(g, 2, 5, -1073741800, 1073741800); }

std::vector<Pt> CurvaEmpinada(std::mt19937& g) {
  std::uniform_int_distribution<int> n(3, 60), e(1, 50);
  const int cuantos = n(g), escala = e(g);
  std::vector<Pt> v;
  for (int i = 0; i < cuantos; ++i) v.push_back({i * escala, i * i * escala, 100000});
  return v;
}

// Points of one case without repeats of a plan position (the first kept).
std::vector<Pt> SinRepetidos(std::vector<Pt> v) {
  std::set<std::pair<int, int>> vistos;
  std::erase_if(v, [&](const Pt& p) { return !vistos.insert({p.x, p.y}).second; });
  return v;
}

// 3 to 60 points on a flat parabola, k from 20 to 2000: exactly,
// (i k s, i^2 s), or with y rounded down, (i s, i^2 s / k), which gives
// collinear runs and, for a few points, a single row.
std::vector<Pt> CurvaPlana(std::mt19937& g) {
  std::uniform_int_distribution<int> n(3, 60), s(1, 50), k(20, 2000), z(50000, 150000), moneda(0, 1);
  const int cuantos = n(g), escala = s(g), plano = k(g);
  const bool exacta = moneda(g) == 1;
  std::vector<Pt> v;
  for (long i = 0; i < cuantos; ++i)
    v.push_back(exacta ? Pt{static_cast<int>(i * plano * escala), static_cast<int>(i * i * escala), z(g)}
                       : Pt{static_cast<int>(i * escala), static_cast<int>(i * i * escala / plano), z(g)});
  return v;
}

// 3 to 60 points on an arc of radius 1e5 to 1e8 with a chord of up to
// 100,000 units (a rise from about 12,000 units down to none), rounded to
// whole units.
std::vector<Pt> ArcoPlano(std::mt19937& g) {
  std::uniform_int_distribution<int> n(3, 60), z(50000, 150000);
  std::uniform_real_distribution<double> e(5, 8), cuerda(1000, 100000), u(0, 1);
  const int cuantos = n(g);
  const double r = std::pow(10.0, e(g)), abierto = cuerda(g) / r;
  std::vector<double> angulos;
  for (int i = 0; i < cuantos; ++i) angulos.push_back(abierto * u(g));
  std::vector<Pt> v;
  for (double t : angulos) {
    const double s = std::sin(t / 2);
    v.push_back(
        {static_cast<int>(std::lround(r * std::sin(t))), static_cast<int>(std::lround(-2 * r * s * s)), z(g)});
  }
  return v;
}

// What a build of these points and lines gives: a model, or, when all of
// them lie on one line, the status that says so (on one y the search bands
// cannot be built).
int Esperado(const std::vector<Pt>& puntos, const Lineas& lineas) {
  std::vector<Pt> v = puntos;
  for (const auto& l : lineas) v.insert(v.end(), l.begin(), l.end());
  const auto otro = std::find_if(v.begin(), v.end(), [&](const Pt& p) { return p.x != v[0].x || p.y != v[0].y; });
  bool unaY = true;
  for (const Pt& p : v) {
    if (otro != v.end() && Giro(v[0], *otro, p) != 0) return kMdtOk;
    unaY = unaY && p.y == v[0].y;
  }
  return (unaY ? kMdtSinRejilla : kMdtSinTriangulacion) & 0xFF;
}

// The 108 whole-unit points on the circle of radius 1105 = 5 * 13 * 17
// about the origin.
const std::vector<std::pair<int, int>>& PuntosDelCirculo() {
  static const std::vector<std::pair<int, int>> v = [] {
    std::vector<std::pair<int, int>> r;
    const long radio = 1105;
    for (long x = -radio; x <= radio; ++x) {
      const long y2 = radio * radio - x * x;
      const long y = std::lround(std::sqrt(static_cast<double>(y2)));
      if (y * y != y2) continue;
      r.push_back({static_cast<int>(x), static_cast<int>(y)});
      if (y != 0) r.push_back({static_cast<int>(x), static_cast<int>(-y)});
    }
    return r;
  }();
  return v;
}

// One to three concentric circles (radius 1105 times 1 to 20), each with 4
// to 30 points exactly on it, so that many empty-circle tests are ties; the
// centre half of the time.
std::vector<Pt> Circulos(std::mt19937& g) {
  const auto& base = PuntosDelCirculo();
  std::uniform_int_distribution<int> c(30000, 70000), n(1, 3), m(4, 30), s(1, 20), z(50000, 150000), moneda(0, 1);
  std::uniform_int_distribution<std::size_t> i(0, base.size() - 1);
  const int cx = c(g), cy = c(g), circulos = n(g);
  std::vector<Pt> v;
  for (int k = 0; k < circulos; ++k) {
    const int escala = s(g), cuantos = m(g);
    for (int j = 0; j < cuantos; ++j) {
      const auto& [x, y] = base[i(g)];
      v.push_back({cx + escala * x, cy + escala * y, z(g)});
    }
  }
  if (moneda(g) == 1) v.push_back({cx, cy, z(g)});
  return v;
}

// Two to five runs of 3 to 15 collinear points (a step of (dx, dy) times
// 100 to 3000 units, dx and dy within 3), parallel half of the time, and up
// to four points off them.
std::vector<Pt> Hileras(std::mt19937& g) {
  std::uniform_int_distribution<int> c(0, 100000), n(2, 5), m(3, 15), d(-3, 3), s(100, 3000), z(50000, 150000),
      sueltos(0, 4), moneda(0, 1);
  const int hileras = n(g);
  const bool paralelas = moneda(g) == 1;
  int dx = 0, dy = 0;
  std::vector<Pt> v;
  for (int k = 0; k < hileras; ++k) {
    if (k == 0 || !paralelas)
      do {
        dx = d(g), dy = d(g);
      } while (dx == 0 && dy == 0);
    const int x = c(g), y = c(g), paso = s(g), cuantos = m(g);
    for (int j = 0; j < cuantos; ++j) v.push_back({x + j * dx * paso, y + j * dy * paso, z(g)});
  }
  const int extra = sueltos(g);
  for (int j = 0; j < extra; ++j) v.push_back({c(g), c(g), z(g)});
  return v;
}

// 30 random points and 10 more at the places of some of them (a place may
// take three or more), each at a height of its own.
std::vector<Pt> Repetidos(std::mt19937& g) {
  std::vector<Pt> v = Dispersos(g, 30, 100000);
  std::uniform_int_distribution<std::size_t> i(0, 29);
  std::uniform_int_distribution<int> z(50000, 150000);
  for (int k = 0; k < 10; ++k) {
    const Pt p = v[i(g)];
    v.push_back({p.x, p.y, z(g)});
  }
  return v;
}

// 30 points over a span of 1e6 to 1e9 units anywhere within [-1e9, 1e9].
std::vector<Pt> Enormes(std::mt19937& g) {
  std::uniform_real_distribution<double> e(6, 9);
  const long lado = std::lround(std::pow(10.0, e(g)));
  std::uniform_int_distribution<long> o(-1000000000L, 1000000000L - lado), c(0, lado);
  std::uniform_int_distribution<int> z(50000, 150000);
  const long x0 = o(g), y0 = o(g);
  std::vector<Pt> v;
  for (int k = 0; k < 30; ++k) v.push_back({static_cast<int>(x0 + c(g)), static_cast<int>(y0 + c(g)), z(g)});
  return v;
}

}  // namespace

// A row of spot heights with break lines running from far away to its line
// once sent the linking round the same splits without end: every build ends
// in time, the input that once looped with a valid model.
TEST(TriangulacionValidez, BreakLinesOntoARowEndInTime) {
  std::vector<Pt> fila;
  for (const auto& [x, z] : std::vector<std::pair<int, int>>{
           {33125, 265293}, {33197, 67317},  {32819, 169136}, {32891, 261121}, {33089, 366481}, {32873, 8099},
           {32747, 129875}, {32711, 391718}, {33233, 231266}, {33035, 390468}, {32801, 256443}, {32927, 217924},
           {32837, 267800}, {32981, 238689}, {32945, 124480}, {33251, 65637},  {33071, 200007}, {33143, 286747},
           {33215, 177538}, {33269, 49307},  {32909, 131978}, {33017, 110289}, {32765, 265646}, {32783, 134030},
           {32999, 223628}, {33053, 184389}, {33161, 265215}, {33179, 134481}})
    fila.push_back({x, 96710, z});
  const Lineas lineas = {{{2857, 97481, 297274}, {32855, 96710, 138826}},
                         {{33287, 96710, 159154}, {1635, 98287, 269110}},
                         {{1729, 98225, 210190}, {32963, 96710, 239542}},
                         {{32729, 96710, 62872}, {3045, 97357, 119207}},
                         {{33107, 96710, 388736}, {1682, 98256, 352364}}};
  EXPECT_EQ(Construye(fila, lineas), kMdtOk);
  for (int k = 0; k < 60; ++k) {
    std::mt19937 g(static_cast<unsigned>(1000 * k + 17));
    const std::vector<Pt> puntos = Fila(g);
    EXPECT_NE(Construye(puntos, HaciaLaFila(g)), -1) << "case " << k;
  }
}

// Lines from afar that run within 2 units of each other for about 4,000
// units near the row: each split half is kept against its own digitised
// line, not drawn onto its neighbour's through a shared split node.
TEST(TriangulacionValidez, NearlyParallelBreakLinesKeepTheirOwnCourse) {
  const int alturas[] = {368342, 191790, 259173, 229748, 342006, 313729, 263832, 273932, 106614, 125583,
                         125107, 69622,  54759,  377985, 79339,  252793, 212211, 190627, 305760, 276973,
                         375538, 308197, 368077, 268841, 277036, 292603, 205613, 262798};
  std::vector<Pt> fila;
  for (int k = 0; k < 28; ++k) fila.push_back({32711 + 18 * k, 96710, alturas[k]});
  const Lineas lineas = {{{2442, 98063, 151643}, {32901, 96710, 191272}},
                         {{2073, 97716, 259882}, {33006, 96710, 242157}},
                         {{1945, 97958, 378570}, {32912, 96710, 147996}},
                         {{2593, 98033, 372249}, {33034, 96710, 234246}},
                         {{2975, 98048, 274702}, {32811, 96710, 66310}}};
  EXPECT_EQ(Construye(fila, lineas), kMdtOk);
}

namespace {

// Under the address sanitizer each family runs a quarter of its cases (the
// first ones), so that the sanitized run stays within its time.
#ifdef CON_ASAN
constexpr int kDivisorDeCasos = 4;
#else
constexpr int kDivisorDeCasos = 1;
#endif

// The case of a family the generator gives next: the status of its build
// and of the build moved (ConstruyeYMueve), and the status it should give.
int CasoDeFamilia(const Familia& f, std::mt19937& g, int& esperado) {
  const std::vector<Pt> dados = f.puntos(g);
  const std::vector<Pt> puntos = SinRepetidos(dados);
  const Lineas lineas = f.lineas(g, puntos);
  // Moved as far as to a job's coordinates, or, for a span too large for
  // that, to the origin.
  const Caja caja = CajaDe(puntos);
  const bool cabe = caja.x1 < 1000000000 - 430000000 && caja.y1 < 1000000000 - 580000000;
  const int dx = cabe ? 430000000 : -(caja.x0 / 2 + caja.x1 / 2), dy = cabe ? 580000000 : -(caja.y0 / 2 + caja.y1 / 2);
  esperado = Esperado(puntos, lineas);
  return ConstruyeYMueve(f.repetidos ? dados : puntos, lineas, puntos, dx, dy);
}

// A few hundred generated inputs per family, each build in a child with a
// time limit: every one gives a valid model, or the status that says its
// points all lie on one line, and the input moved by a whole offset gives
// the same model moved.
void CompruebaFamilias(const std::vector<Familia>& familias) {
  for (const Familia& f : familias) {
    int fallos = 0;
    const int casos = f.casos / kDivisorDeCasos;
    for (int k = 0; k < casos; ++k) {
      std::mt19937 g(static_cast<unsigned>(1000 * k + 17));
      int esperado = 0;
      const int r = CasoDeFamilia(f, g, esperado);
      if (r != esperado) {
        ++fallos;
        ADD_FAILURE() << f.nombre << ", case " << k << ": " << r;
      }
    }
    std::printf("%s: %d of %d fail\n", f.nombre, fallos, casos);
  }
}

}  // namespace

// The families in three tests, which the test shards run side by side.
TEST(TriangulacionValidez, GeneratedInputsGiveValidModels) {
  CompruebaFamilias({
      {"random", Aleatorios, TresQueNoSeCortan},
      {"grid", Rejilla, TresQueNoSeCortan},
      {"within a unit", AMenosDeUnaUnidad, TresQueNoSeCortan},
      {"clusters", Racimos, TresQueNoSeCortan},
      {"tiny spans", Diminutos, DosDiminutas},
      {"random, crossing break lines", Aleatorios, QueSeCortan},
      {"random, break lines between spot heights", Aleatorios, EntrePuntos},
      {"random, a break line round the hull", Aleatorios, AlrededorDelCasco},
      {"random, polylines", Aleatorios, Polilineas},
      {"random, no break line", Aleatorios, Ninguna},
      {"tiny spans, no break line", Diminutos, Ninguna},
      {"tiny spans, vertical steps", Diminutos, DiminutasConEscalon},
  });
}

TEST(TriangulacionValidez, GeneratedCurvesAndTiesGiveValidModels) {
  CompruebaFamilias({
      {"steep convex curve", CurvaEmpinada, Ninguna},
      {"flat convex curve", CurvaPlana, Ninguna},
      {"flat convex curve, break lines", CurvaPlana, TresEnLaCaja},
      {"flat arc", ArcoPlano, Ninguna},
      {"flat arc, break lines", ArcoPlano, TresEnLaCaja},
      {"circles", Circulos, Ninguna},
      {"circles, break lines", Circulos, TresEnLaCaja},
      {"collinear runs", Hileras, Ninguna},
      {"collinear runs, break lines", Hileras, TresEnLaCaja},
  });
}

TEST(TriangulacionValidez, GeneratedSpansAndClustersGiveValidModels) {
  CompruebaFamilias({
      {"repeated places", Repetidos, Ninguna, true},
      {"repeated places, break lines", Repetidos, TresEnLaCaja, true},
      {"huge spans", Enormes, Ninguna, false, 40},
      {"huge spans, break lines", Enormes, TresEnLaCaja, false, 40},
      {"row, lines from afar", Fila, HaciaLaFilaDe},
      {"random, many crossing break lines", Aleatorios, MuchasQueSeCortan},
      {"clusters far apart", RacimosLejanos, Ninguna, false, 100},
      {"clusters far apart, break lines between them", RacimosLejanos, EntrePuntos, false, 100},
      {"tiny spans, break lines through spot heights", Diminutos, EntrePuntos, false, 100},
      {"clusters across the 32-bit range", RacimosEnTodoElRango, Ninguna, false, 100},
  });
}

// Generated cases that once failed, beyond the seeds of the families above:
// crossings of nearly parallel segments that touch were moved to where
// their lines cross, far beyond the segments' ends.
TEST(TriangulacionValidez, GeneratedCasesThatOnceFailed) {
  const struct {
    Familia familia;
    unsigned semilla;
  } casos[] = {
      {{"random, many crossing break lines", Aleatorios, MuchasQueSeCortan}, 78107},
      {{"row, lines from afar", Fila, HaciaLaFilaDe}, 195107},
  };
  for (const auto& c : casos) {
    std::mt19937 g(c.semilla);
    int esperado = 0;
    EXPECT_EQ(CasoDeFamilia(c.familia, g, esperado), esperado) << c.familia.nombre << ", seed " << c.semilla;
  }
}

// A large model without break lines takes its triangles from the
// triangulation filed by vertex; asked to estimate heights, the build reads
// every node's ring instead. Where no height is to be estimated both give
// the same model: triangles in order, each from the same vertex, and the
// same boundary.
TEST(TriangulacionValidez, ALargeModelIsTheSameFromFiledTrianglesAsFromRings) {
  struct Caso {
    const char* nombre;
    unsigned semilla;
    bool rejilla;
  };
  for (const Caso& c : {Caso{"scattered spot heights", 4247, false}, Caso{"a grid", 4248, true}}) {
    std::mt19937 g(c.semilla);
    std::vector<Pt> puntos;
    if (c.rejilla) {
      std::uniform_int_distribution<int> z(50000, 150000);
      for (int i = 0; i < 300; ++i)
        for (int j = 0; j < 250; ++j) puntos.push_back({430000000 + i * 1500, 580000000 + j * 1500, z(g)});
    } else {
      puntos = SinRepetidos(Dispersos(g, 70000, 4000000));
    }
    std::vector<prueba::Tri> triangulos[2];
    std::vector<std::vector<Pt>> limites[2];
    for (int k = 0; k < 2; ++k) {
      prueba::Modelo m;
      m.mdt.Data().InterpolaCotas = k;
      ASSERT_EQ(m.Run(puntos), kMdtOk) << c.nombre;
      triangulos[k] = prueba::Triangulos(m.mdt);
      for (unsigned int i = 0; i < m.mdt.Limites().CantidadTotal(); ++i) {
        const auto* l = dynamic_cast<const Nodera::CLinea<int>*>(m.mdt.Limites()[i]);
        ASSERT_NE(l, nullptr);
        limites[k].emplace_back();
        for (unsigned int j = 0; j < l->NPuntos(); ++j)
          limites[k].back().push_back({l->Punto(static_cast<int>(j)).x, l->Punto(static_cast<int>(j)).y,
                                       l->Punto(static_cast<int>(j)).z});
      }
    }
    EXPECT_GT(triangulos[0].size(), 130000u) << c.nombre;
    EXPECT_TRUE(triangulos[0] == triangulos[1]) << c.nombre;
    ASSERT_EQ(limites[0].size(), 1u) << c.nombre;
    EXPECT_TRUE(limites[0] == limites[1]) << c.nombre;
  }
}

// Many points all on one slanting line make no triangle: the build says so
// and keeps no vertex of the model it could not make, also where the
// vertices were made beside the triangulation.
TEST(TriangulacionValidez, ManyPointsOnOneLineLeaveNoModel) {
  std::vector<Pt> puntos;
  for (int i = 0; i < 70000; ++i) puntos.push_back({430000000 + 3 * i, 580000000 + 2 * i, 1000 + i % 97});
  prueba::Modelo m;
  EXPECT_EQ(m.Run(puntos), kMdtSinTriangulacion);
  EXPECT_EQ(m.mdt.CantidadPuntos(), 0u);
  EXPECT_TRUE(prueba::Triangulos(m.mdt).empty());
}

// A model of more vertices than one thread makes is made in stretches side
// by side: whole (the exact checks), its triangles in vertex order, each
// stored from its lowest vertex, and its boundary one line; the same model
// when the sheet moves to a job's coordinates. Scattered points with and
// without break lines (rings read from the nodes and from the
// triangulation), and a grid, where every four points share a circle.
TEST(TriangulacionValidezHilos, AModelMadeInStretchesIsWholeAndInVertexOrder) {
  struct Caso {
    const char* nombre;
    unsigned semilla;
    bool rejilla, conLineas;
  };
  for (const Caso& c : {Caso{"scattered spot heights", 4243, false, false},
                        Caso{"scattered, break lines", 4242, false, true},
                        Caso{"a grid", 4241, true, false}}) {
    const int r = testsupport::run_in_child([&] {
      std::mt19937 g(c.semilla);
      std::vector<Pt> puntos;
      if (c.rejilla) {
        std::uniform_int_distribution<int> z(50000, 150000);
        for (int i = 0; i < 270; ++i)
          for (int j = 0; j < 270; ++j) puntos.push_back({i * 1500, j * 1500, z(g)});
      } else {
        puntos = SinRepetidos(Dispersos(g, 70000, 4000000));
      }
      const Lineas lineas = c.conLineas ? TresEnLaCaja(g, puntos) : Lineas{};
      std::set<prueba::Tri> modelos[2];
      for (int k = 0; k < 2; ++k) {
        const int dx = k == 0 ? 0 : 430000000, dy = k == 0 ? 0 : 580000000;
        const std::vector<Pt> p = Mueve(puntos, dx, dy);
        const Lineas l = Mueve(lineas, dx, dy);
        prueba::Modelo m(c.conLineas);
        if (m.Run(p, l) != kMdtOk) return 1;
        if (const std::string d = prueba::Defectos(m.mdt, p, l); !d.empty()) {
          std::fprintf(stderr, "%s\n", d.c_str());
          return 2;
        }
        Pt antes{INT_MIN, INT_MIN, INT_MIN};
        for (prueba::Tri t : prueba::Triangulos(m.mdt)) {
          if (t[0] != *std::min_element(t.begin(), t.end()) || t[0] < antes) return 3;
          antes = t[0];
          for (Pt& v : t) v = {v.x - dx, v.y - dy, v.z};
          modelos[k].insert(prueba::Normal(t));
        }
        if (m.mdt.Limites().CantidadTotal() != 1) return 4;
      }
      return modelos[0] == modelos[1] ? 0 : 5;
    }, false, 300);  // the exact checks of so many points take long under the sanitizers
    EXPECT_EQ(r, 0) << c.nombre;
  }
}

// Break lines of more vertices than one thread reads are listed, recorded
// and chained on several threads at once: a meander digitised twice with a
// jitter of up to a unit, and long wavy lines at one height crossed by two
// straight ones. The model is built, and is the same model when the sheet
// moves to a job's coordinates.
TEST(TriangulacionValidezHilos, LongBreakLinesGiveTheSameModelWhereverTheSheetLies) {
  struct Caso {
    const char* nombre;
    unsigned semilla;
    bool meandro;
  };
  for (const Caso& c : {Caso{"a meander digitised twice", 4251, true}, Caso{"long lines, crossed", 4252, false}}) {
    std::mt19937 g(c.semilla);
    auto unidad = [&] { return static_cast<double>(g()) / 4294967296.0; };
    std::vector<Pt> puntos = SinRepetidos(Dispersos(g, 60000, 4000000));
    Lineas lineas;
    if (c.meandro) {
      std::vector<std::pair<double, double>> base;
      double x = 100000, y = 2000000, rumbo = 0;
      for (int k = 0; k < 36000; ++k) {
        base.emplace_back(x, y);
        rumbo += 0.4 * (unidad() - 0.5);
        x += 30 + 60 * unidad() * std::cos(rumbo);
        y += 60 * unidad() * std::sin(rumbo);
      }
      for (int copia = 0; copia < 2; ++copia) {
        const double a = 0.1 + 0.9 * unidad();
        std::vector<Pt> l;
        for (const auto& [bx, by] : base)
          l.push_back({static_cast<int>(std::lround(bx + a * (2 * unidad() - 1))),
                       static_cast<int>(std::lround(by + a * (2 * unidad() - 1))), 60000 + 200 * copia});
        lineas.push_back(l);
      }
    } else {
      for (int k = 1; k <= 8; ++k) {
        std::vector<Pt> l;
        for (int i = 0; i < 8500; ++i)
          l.push_back({static_cast<int>(4000000.0 * i / 8499), 444444 * k + static_cast<int>(200 * unidad()) - 100, 100000});
        lineas.push_back(l);
      }
      for (int k = 1; k <= 2; ++k) lineas.push_back({{1333333 * k, 0, 100000}, {1333333 * k + 1000, 4000000, 100000}});
    }
    std::set<prueba::Tri> modelos[2];
    for (int k = 0; k < 2; ++k) {
      const int dx = k == 0 ? 0 : 430000000, dy = k == 0 ? 0 : 580000000;
      prueba::Modelo m(true);
      const int r = m.Run(Mueve(puntos, dx, dy), Mueve(lineas, dx, dy));
      ASSERT_EQ(r, kMdtOk) << c.nombre;
      for (prueba::Tri t : prueba::Triangulos(m.mdt)) {
        for (Pt& v : t) v = {v.x - dx, v.y - dy, v.z};
        modelos[k].insert(prueba::Normal(t));
      }
    }
    EXPECT_GT(modelos[0].size(), 200000u) << c.nombre;
    EXPECT_TRUE(modelos[0] == modelos[1]) << c.nombre;
  }
}
