// ErroresZ2 and BuscarArcosColgantes: heights at nodes and dangling arcs,
// their drawings, task files and counts.
#include <gtest/gtest.h>

#include <cstdio>

#include "libreria_prueba.h"
#include "red/tramificador.h"
#include "red_prueba.h"

namespace {

using red_prueba::Dibujo;
using red_prueba::goto_point;
using red_prueba::linea;
using red_prueba::lista;
using red_prueba::resumen;

using red_prueba::kUnidades;
// Added to y after the division by the units: a drawing y of 50 is written as 50 / 1000 + 4000000
// = 4000000.050 in the task files. x and z get no offset, so x = 50 is written as 0.050.
constexpr int32_t kDesplazamiento = 4000000;

// A drawing, its code list and the last count, ready for ErroresZ2. d must stay declared before
// codigos, whose initialiser writes the list file through it. cuenta starts at -7, which no
// completed call here yields, so a call that leaves the count alone can be told from one that
// stores 0.
struct ErroresZ {
  Dibujo d;
  std::string codigos;
  int32_t cuenta = -7;
  explicit ErroresZ(const std::string& texto) : d(texto), codigos(lista(d, {200, 300})) {}
  // At the default 1000 units per metre a tolerance of 200 covers 0.2 m. The interval of 5000
  // makes 10000 a multiple, as a contour's height is, while 10100 and 10200 are not.
  int32_t ejecuta(double correccion, double error, int32_t equidistancia = 5000, int32_t unidades = kUnidades) {
    return ErroresZ2(d.ruta.c_str(), codigos.c_str(), "errZalti1", &correccion, &error, &cuenta, &unidades,
                     &kDesplazamiento, &equidistancia);
  }
  // The task file lies beside the drawing and takes its name from the drawing's path and the third
  // argument, so the suffix here has to match the one passed in ejecuta.
  std::string tareas() const { return d.ruta + ".errZalti1.task.xml"; }
  std::string items() const { return red_prueba::items(tareas(), d.ruta); }
};

// A contour at 10 m (index 0) crossed at (50, 50) by a 3-D line whose own
// height there is 10.1 m (index 1).
const std::string kCurva = linea("200", {"0 50 10000", "100 50 10000"});
// The crossing at y = 50 is halfway along, so the height there is 9000 + (11200 - 9000) / 2 =
// 10100, 100 units above the contour. The tolerances of the tests are chosen around that 100.
const std::string kLinea3D = linea("300", {"50 0 9000", "50 100 11200"});

TEST(RedErroresZ, CorrectsSmallDifferencesToTheContourAndReportsLargeOnesOnce) {
  {
    SCOPED_TRACE("correction tolerance 0: only the higher line reports, nothing is written");
    ErroresZ e(kCurva + kLinea3D);
    const std::string antes = e.d.bytes();
    EXPECT_EQ(e.ejecuta(0, 50), 0);
    EXPECT_EQ(e.cuenta, 1);
    EXPECT_EQ(e.d.bytes(), antes);
    EXPECT_EQ(e.items(), goto_point(2, "SEGMARU", "ErrorZ=1 (I=1 Z=10.100) (I2=0 Z2=10.000) ",
                                    "0.050 4000000.050 10.100", {1, 0}));
    red_prueba::valida_xml(e.tareas());
  }
  {
    SCOPED_TRACE("within the correction tolerance: a vertex at the contour's height");
    ErroresZ e(kCurva + kLinea3D);
    // 100 also exceeds the error limit of 50 here, but it lies within the correction tolerance of
    // 200. The correction wins: its item has severity 0 and the count stays 0.
    EXPECT_EQ(e.ejecuta(200, 50), 0);
    EXPECT_EQ(e.cuenta, 0);
    // The line is not edited in place: record 1 keeps its points with status " ", and a full copy
    // with the added vertex (50, 50, 10000) goes to the end as record 2. The item checked below
    // names index 1, the old record.
    EXPECT_EQ(e.d.resumen(), resumen(kCurva + linea("300", {"50 0 9000", "50 100 11200"}, " ") +
                                     linea("300", {"50 0 9000", "50 50 10000", "50 100 11200"})));
    EXPECT_EQ(e.items(), goto_point(0, "SEGMARU", "CORREGIDA=1 diferencia en Z. DE Z=10.100 a Zm=10.000 ",
                                    "0.050 4000000.050 10.100", {1}));
    red_prueba::valida_xml(e.tareas());
  }
  {
    SCOPED_TRACE("both off the interval with one other line: the mean is the line's own height");
    ErroresZ e(linea("200", {"0 50 10200", "100 50 10200"}) + kLinea3D);
    const std::string antes = e.d.bytes();
    EXPECT_EQ(e.ejecuta(200, 50), 0);
    EXPECT_EQ(e.cuenta, 1);
    EXPECT_EQ(e.d.bytes(), antes);
    EXPECT_EQ(e.items(), goto_point(2, "SEGMARU", "ErrorZ=1 (I=0 Z=10.200) (I2=1 Z2=10.100) ",
                                    "0.050 4000000.050 10.200", {0, 1}));
  }
}

// A closed line of one height (index 0) crossed at its closing point by a
// lower line (index 1): the crossing is found on the ring's first and last
// segments and is one crossing, so the ring's node holds one other height;
// also when a line of the ring's own height (index 2) crosses its second
// side, a crossing that sorts between the two finds of the joint.
TEST(RedErroresZ, ACrossingAtAClosedLinesJointIsOneCrossing) {
  // The first side leaves (0, 0) and the last one returns to it. The line from (-10, 10) to (10,
  // -10) passes through that point 3 units lower, so it meets both sides there. The extra line at
  // y = 50 meets the side x = 100 at (100, 50) at the ring's own height.
  const std::string anillo = linea("200", {"0 0 1005", "100 0 1005", "100 100 1005", "0 0 1005"});
  const std::string cruce = linea("300", {"-10 10 1002", "10 -10 1002"});
  const std::string a_su_altura = linea("300", {"90 50 1005", "110 50 1005"});
  // At 100 units per metre 1005 is written as 10.050 and 1002 as 10.020. The title holds a single
  // I2 group: the lower line is listed once although two sides of the ring find it.
  const std::string error_en_la_junta =
      goto_point(2, "SEGMARU", "ErrorZ=1 (I=0 Z=10.050) (I2=1 Z2=10.020) ", "0.000 4000000.000 10.050", {0, 1});
  struct Caso {
    const char* nombre;
    std::string otras;
    double correccion, error;
    int32_t cuenta;
    std::string items;
  } casos[] = {
      {"within the correction tolerance: the mean is the ring's own height", "", 10, 100, 0, ""},
      {"only errors: the lower line is named once", "", 0, 1, 1, error_en_la_junta},
      {"another crossing on the ring, only errors", a_su_altura, 0, 1, 1, error_en_la_junta},
      {"another crossing on the ring, within the tolerance", a_su_altura, 10, 100, 0, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ErroresZ e(anillo + cruce + c.otras);
    const std::string antes = e.d.bytes();
    // The difference is 3 units. Tolerances 10 and 100 allow a correction and hide the error; 0
    // and 1 forbid the correction and report it. With interval 1000 neither 1005 nor 1002 is a
    // multiple.
    EXPECT_EQ(e.ejecuta(c.correccion, c.error, 1000, 100), 0);
    EXPECT_EQ(e.cuenta, c.cuenta);
    EXPECT_EQ(e.d.bytes(), antes);
    EXPECT_EQ(e.items(), c.items);
  }
}

// The result tells which input stopped the call: 96 an argument, 99 the task file, 100 the
// drawing, 101 the code list. A caller may count on its count variable keeping its value in these
// cases.
TEST(RedErroresZ, ResultsAndTheTaskFileOfCallsThatStopEarly) {
  struct Caso {
    const char* nombre;
    double correccion;
    int32_t equidistancia, unidades;
    bool sin_dibujo, sin_lista;
    int32_t resultado;
  } casos[] = {
      {"a correction with interval 0", 200, 0, kUnidades, false, false, 96},
      {"a correction with a negative interval", 200, -5, kUnidades, false, false, 96},
      {"units 0", 0, 5000, 0, false, false, 96},
      {"negative units", 0, 5000, -1000, false, false, 96},
      {"no drawing", 200, 5000, kUnidades, true, false, 100},
      {"no code list", 200, 5000, kUnidades, false, true, 101},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ErroresZ e(kCurva + kLinea3D);
    // Read before the removals below, since the row without a drawing has no file left to read
    // afterwards.
    const std::string antes = e.d.bytes();
    if (c.sin_dibujo) std::remove(e.d.ruta.c_str());
    if (c.sin_lista) std::remove(e.codigos.c_str());
    // Known text stands in for the result of an earlier run, so a call that truncated or replaced
    // the file before stopping would show in the comparison below.
    testsupport::write_file(e.tareas(), "anterior");
    EXPECT_EQ(e.ejecuta(c.correccion, 50, c.equidistancia, c.unidades), c.resultado);
    EXPECT_EQ(e.cuenta, -7);  // left as the caller set it
    // A bad argument is refused before anything is created; a drawing or
    // code list that is not read leaves the earlier task file as it was.
    EXPECT_EQ(testsupport::read_file(e.tareas()), "anterior");
    if (!c.sin_dibujo) {
      EXPECT_EQ(e.d.bytes(), antes);
    }
  }
  for (const int32_t unidades : {0, -1000}) {
    SCOPED_TRACE("BuscarArcosColgantes, units " + std::to_string(unidades));
    // This fixture lends its drawing and list to the other function. The task path is built by
    // hand because tareas() carries the suffix of ErroresZ2.
    ErroresZ e(kCurva + kLinea3D);
    const std::string tareas = e.d.ruta + ".ext1.task.xml";
    testsupport::write_file(tareas, "anterior");
    int32_t cuenta = -7;
    double fleco = 200, busqueda = 50;
    EXPECT_EQ(BuscarArcosColgantes(e.d.ruta.c_str(), e.codigos.c_str(), "ext1", &fleco, &busqueda, &cuenta, &unidades,
                                   &kDesplazamiento),
              96);
    EXPECT_EQ(testsupport::read_file(tareas), "anterior");
  }
  {
    SCOPED_TRACE("only errors: interval 0 divides nothing");
    ErroresZ e(kCurva + kLinea3D);
    // The interval matters only for corrections: 0 together with a correction of 200 gives 96 in
    // the table above, while with correction 0 the same interval is accepted and the crossing is
    // reported as usual.
    EXPECT_EQ(e.ejecuta(0, 50, 0), 0);
    EXPECT_EQ(e.cuenta, 1);
  }
  {
    SCOPED_TRACE("a task file that cannot be created");
    ErroresZ e(kCurva + kLinea3D);
    const std::string carpeta = e.d.dir.file("sub");
    int32_t cuenta = -7, unidades = kUnidades, equidistancia = 5000;
    double correccion = 200, error = 50;
    const std::string dibujo = carpeta + "/hoja.bin";  // the folder does not exist
    // Drawing and task file would both lie in the missing folder, yet the result is 99 and not
    // 100: the task file that cannot be created is what the caller hears of, not the absent
    // drawing.
    EXPECT_EQ(ErroresZ2(dibujo.c_str(), e.codigos.c_str(), "errZalti1", &correccion, &error, &cuenta, &unidades,
                        &kDesplazamiento, &equidistancia),
              99);
    EXPECT_EQ(cuenta, -7);
  }
}

TEST(RedErroresZ, ALineThatWouldPassTheFormatsPointLimitStaysAsItIs) {
  // The task file is ISO-8859-1. 15000 points along the 3-D line; the contour crosses it inside a segment.
  std::vector<std::string> puntos;
  // The points run from y = 0 to y = 149990 in steps of 10. The contour at y = 55 falls between
  // those at 50 and 60, so correcting the height needs a new vertex, which would be point 15001.
  for (int i = 0; i < 15000; ++i) puntos.push_back("50 " + std::to_string(i * 10) + " 10100");
  const std::string larga = linea("300", puntos);
  ErroresZ e(linea("200", {"0 55 10000", "100 55 10000"}) + larga);
  const std::string antes = e.d.bytes();
  // The error limit of 500 is above the difference of 100, so the count of 1 comes from the
  // refused correction and not from the heights.
  EXPECT_EQ(e.ejecuta(200, 500), 0);
  EXPECT_EQ(e.d.bytes(), antes);
  EXPECT_EQ(e.cuenta, 1);
  // The crossing's CORREGIDA item is listed even though the line stays as it is; the item after
  // it, placed at the line's first point, says so. The literal is cut after \xed because the next
  // letter, a, is a hexadecimal digit and would be read as part of the escape.
  EXPECT_EQ(e.items(),
            goto_point(0, "SEGMARU", "CORREGIDA=1 diferencia en Z. DE Z=10.100 a Zm=10.000 ",
                       "0.050 4000000.055 10.100", {1}) +
                goto_point(2, "SEGMARU", "ErrorZ=1 no corregido: la entidad tendr\xed" "a m\xe1s de 15000 puntos",
                           "0.050 4000000.000 10.100", {1}));
  red_prueba::valida_xml(e.tareas());
}

// ---- BuscarArcosColgantes ----------------------------------------------------

struct Colgantes {
  Dibujo d;
  std::string codigos;
  int32_t cuenta = -7;
  explicit Colgantes(const std::string& texto) : d(texto), codigos(lista(d, {100})) {}
  // fleco bounds what may be deleted or trimmed: 5 takes the 3-unit pieces and overshoots below.
  // busqueda is how near another line must be for an end to count as free; with 0 that filter is
  // off and unconnected ends are reported however far other lines are.
  int32_t ejecuta(double fleco, double busqueda) {
    return BuscarArcosColgantes(d.ruta.c_str(), codigos.c_str(), "ext1", &fleco, &busqueda, &cuenta, &kUnidades,
                                &kDesplazamiento);
  }
  std::string tareas() const { return d.ruta + ".ext1.task.xml"; }
  std::string items() const { return red_prueba::items(tareas(), d.ruta); }
};

// 0: a line along y = 0; 1: a line crossing it at (50, 0) with a 3-unit
// overshoot; 2: a 3-unit piece near line 0; 3: the same with a link.
const std::string kPrincipal = linea("100", {"0 0 0", "100 0 0"});
const std::string kRebasa = linea("100", {"50 -3 0", "50 60 0"});
const std::string kFleco = linea("100", {"30 2 0", "30 5 0"});
const std::string kFlecoEnlazado = linea("100", {"70 2 0", "70 5 0"}, "=", {"5 12 \"\""});

TEST(RedArcosColgantes, DeletesShortPiecesTrimsOvershootsAndReportsWhatStaysFree) {
  Colgantes c(kPrincipal + kRebasa + kFleco + kFlecoEnlazado);
  EXPECT_EQ(c.ejecuta(5, 10), 0);
  // Only the two ERROR items count. The trimmed overshoot and the deleted piece are reported with
  // severity 0 and leave the count alone.
  EXPECT_EQ(c.cuenta, 2);
  // Arc order (lowest y): 1, 0, 2, 3. Line 1's far end and line 0's ends
  // have no other line near: not free. The linked piece is kept and both its
  // ends reported.
  EXPECT_EQ(c.d.resumen(), resumen(kPrincipal + linea("100", {"50 -3 0", "50 60 0"}, " ") +
                                   linea("100", {"30 2 0", "30 5 0"}, " ") + kFlecoEnlazado +
                                   linea("100", {"50 0 0", "50 60 0"})));
  // CORREGIDO, BORRADO and ERROR are numbered separately, each from 1. A trimmed end is placed at
  // its new position, (50, 0), but names the old record 1; the deleted piece names no entity.
  EXPECT_EQ(c.items(), goto_point(0, "SEGMARU", "CORREGIDO=1 error dentro tolmin", "0.050 4000000.000 0.000", {1}) +
                           goto_point(0, "SEGMARU", "BORRADO=1 fleco dentro tolmin", "0.030 4000000.002 0.000") +
                           goto_point(2, "SEGMARU", "ERROR=1 extremo libre ", "0.070 4000000.002 0.000", {3}) +
                           goto_point(2, "SEGMARU", "ERROR=2 extremo libre ", "0.070 4000000.005 0.000", {3}));
  red_prueba::valida_xml(c.tareas());
}

TEST(RedArcosColgantes, ALineTrimmedAtBothEndsIsWrittenOnce) {
  const std::string arriba = linea("100", {"0 100 0", "100 100 0"});
  const std::string entre = linea("100", {"50 -3 0", "50 103 0"});
  Colgantes c(kPrincipal + arriba + entre);
  // Both overshoots are 3 units, within 5. The two trims end in one new record from (50, 0) to
  // (50, 100), not in a copy for each end, and both items name the old record 2.
  EXPECT_EQ(c.ejecuta(5, 10), 0);
  EXPECT_EQ(c.cuenta, 0);
  EXPECT_EQ(c.d.resumen(), resumen(kPrincipal + arriba + linea("100", {"50 -3 0", "50 103 0"}, " ") +
                                   linea("100", {"50 0 0", "50 100 0"})));
  EXPECT_EQ(c.items(), goto_point(0, "SEGMARU", "CORREGIDO=1 error dentro tolmin", "0.050 4000000.000 0.000", {2}) +
                           goto_point(0, "SEGMARU", "CORREGIDO=2 error dentro tolmin", "0.050 4000000.100 0.000", {2}));
}

TEST(RedArcosColgantes, WithoutTolerancesEveryFreeEndIsReportedAndNothingChanges) {
  Colgantes c(kPrincipal + kRebasa + kFleco);
  const std::string antes = c.d.bytes();
  EXPECT_EQ(c.ejecuta(0, 0), 0);
  EXPECT_EQ(c.d.bytes(), antes);
  EXPECT_EQ(c.cuenta, 6);
  EXPECT_EQ(c.items(), goto_point(2, "SEGMARU", "ERROR=1 extremo libre ", "0.050 3999999.997 0.000", {1}) +
                           goto_point(2, "SEGMARU", "ERROR=2 extremo libre ", "0.050 4000000.060 0.000", {1}) +
                           goto_point(2, "SEGMARU", "ERROR=3 extremo libre ", "0.000 4000000.000 0.000", {0}) +
                           goto_point(2, "SEGMARU", "ERROR=4 extremo libre ", "0.100 4000000.000 0.000", {0}) +
                           goto_point(2, "SEGMARU", "ERROR=5 extremo libre ", "0.030 4000000.002 0.000", {2}) +
                           goto_point(2, "SEGMARU", "ERROR=6 extremo libre ", "0.030 4000000.005 0.000", {2}));
}

// ---- the library's interface ---------------------------------------------------

class LibreriaRed : public LibreriaDiredazivu {};

TEST_F(LibreriaRed, ExportsTheNetworkAndTheControls) {
  for (const char* nombre : {"TRAMIFICAR", "ErroresZ2", "BuscarArcosColgantes", "ControlEjes", "InsertarVertices",
                             "Folquet", "ControlPuntoYTextoDeCota", "ZFija2", "BajaZ"}) {
    EXPECT_NE(lib_.symbol(nombre), nullptr) << nombre;
  }
  // The cast is unchecked, so this signature has to follow the exported function by hand. The null
  // check comes before the call because calling a null pointer would end the whole test program.
  auto tramificar = simbolo<int32_t (*)(const char*, const char*, const int32_t*)>("TRAMIFICAR");
  ASSERT_NE(tramificar, nullptr);
  Dibujo d(linea("100", {"0 0 0", "10 10 0"}) + linea("100", {"0 10 0", "10 0 0"}));
  const std::string codigos = lista(d, {100});
  const int32_t modo = -1;
  // The lines cross at (5, 5). Both have lowest y 0, and their pieces follow in file order.
  EXPECT_EQ(tramificar(d.ruta.c_str(), codigos.c_str(), &modo), 0);
  EXPECT_EQ(d.resumen(), resumen(linea("100", {"0 0 0", "10 10 0"}, " ") + linea("100", {"0 10 0", "10 0 0"}, " ") +
                                 linea("100", {"0 0 0", "5 5 0"}) + linea("100", {"5 5 0", "10 10 0"}) +
                                 linea("100", {"0 10 0", "5 5 0"}) + linea("100", {"5 5 0", "10 0 0"})));
}

}  // namespace
