// ControlTopologico: border lines against the border's code table, task
// file items and results.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "precarga.h"
#include "topologia/control_topologico.h"
#include "topologia_prueba.h"

namespace {

using topologia_prueba::Hoja;
using topologia_prueba::poligono;

// 0: line coded 100; 1: deleted text; 2: line coded 300 with secondary 100;
// 3: line coded 999; 4, 5: texts.
const char* kHoja = R"(
record code="100"
  point 0 0 0
  point 0 1000 0
  point 1000 1000 0
end
record kind=T status=" " code="200"
  point 5 5 0
  text "x"
end
record code="300"
  point 1000 1000 0
  point 1000 0 0
  point 0 0 0
  link 1 0 "100"
end
record code="999"
  point 1000 0 150
  point 2000 0 0
  point 2000 -500 0
  point 1000 0 0
end
record kind=T code="200"
  point 500 500 0
end
record kind=T code="200"
  point 1500 -100 0
end
)";

struct Control {
  explicit Control(const Hoja& h) : hoja(h) {}

  // Writes the parameter file: line 1 with the drawing, then the borders.
  void parametros(const std::vector<std::string>& bordes, bool con_dibujo = true) {
    std::string texto;
    if (con_dibujo) texto += "TOPO \"" + hoja.ruta + "\" x\r\n";
    for (const auto& b : bordes) texto += b + "\r\n";
    testsupport::write_file(ruta_parametros, texto);
  }
  std::string borde(int codigo, const std::string& nombre) const {
    return std::to_string(codigo) + "\"" + hoja.dir.file(nombre + ".TAB") + "\"\"" + hoja.dir.file(nombre + ".TAB") +
           "\"";
  }
  int32_t ejecuta(int32_t unidades = 100, int32_t desplazamiento = 4000000) {
    std::string p = ruta_parametros, t = ruta_tareas;
    errores = -1;
    return ControlTopologico(p.data(), t.data(), &errores, &unidades, &desplazamiento);
  }
  std::string tareas() const { return testsupport::read_file(ruta_tareas); }

  const Hoja& hoja;
  std::string ruta_parametros = hoja.dir.file("control.txt");
  std::string ruta_tareas = hoja.dir.file("hoja.Topo.task.xml");
  int32_t errores = -1;
};

const std::string kCabecera =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
    "<tareas xmlns=\"http://vexora.invalid/tasks/v1.0\">\r\n";
const std::string kCierre = "</tareas>\r\n";

// Border 7: polygon 1 (lines 0 and 2, centroid 4) and polygon 2 (line 3,
// centroid 5); polygon 3 has no centroid. Border 8: no polygon.
void prepara_bordes(const Hoja& h) {
  using topologia_prueba::escribe_topologia;
  escribe_topologia(h.dir.file("b7.top"), {poligono(1, 100, {h.ref(0), h.ref(2)}, h.ref(4)),
                                           poligono(2, 25, {h.ref(3)}, h.ref(5)),
                                           poligono(3, 1000, {h.ref(3), h.ref(0)})});
  testsupport::write_file(h.dir.file("b7.TAB"), "100\r\n0\r\n-5\r\n");
  escribe_topologia(h.dir.file("b8.top"), {});
  testsupport::write_file(h.dir.file("b8.TAB"), "999\r\n");
}

TEST(ControlTopologico, TareasByteAByte) {
  Hoja h(kHoja);
  prepara_bordes(h);
  Control c(h);
  c.parametros({c.borde(7, "b7"), c.borde(8, "b8")});
  EXPECT_EQ(c.ejecuta(), 0);
  EXPECT_EQ(c.errores, 1);
  const std::string esperado =
      kCabecera +
      "<GotoPoint severity=\"2\" file=\"\" module=\"LineasxRecinto\" title=\"Error la entidad no tiene nig\xfan "
      "c\xf3" "digo valido para \xe9ste recinto de borde=7\" point=\"10.000 4000000.000 1.500\">\r\n"
      "<DrawingFile path=\"" + h.ruta + "\"><Entity index=\"3\" />\r\n</DrawingFile></GotoPoint>\r\n"
      "<MessageBox severity=\"0\" file=\"\" module=\"LineasxRecinto\" title=\"Area total 0.0125 del borde=7 \">"
      "</MessageBox>\r\n"
      "<MessageBox severity=\"0\" file=\"\" module=\"LineasxRecinto\" title=\"Area total 0.0000 del borde=8 \">"
      "</MessageBox>\r\n" +
      kCierre;
  EXPECT_EQ(c.tareas(), esperado);
  ASSERT_TRUE(testsupport::have_program("xmllint"));
  const auto r = testsupport::run_command({"xmllint", "--noout", c.ruta_tareas});
  EXPECT_EQ(r.status, 0) << r.output;
}

// A stored centroid reference of 0 marks a polygon with a centroid: its
// lines are checked and its area counted.
TEST(ControlTopologico, CentroideCeroCuentaComoCentroide) {
  Hoja h(kHoja);
  topologia_prueba::escribe_topologia(h.dir.file("b7.top"), {poligono(1, 100, {h.ref(3)}, 0)});
  testsupport::write_file(h.dir.file("b7.TAB"), "100\r\n");
  Control c(h);
  c.parametros({c.borde(7, "b7")});
  EXPECT_EQ(c.ejecuta(), 0);
  EXPECT_EQ(c.errores, 1);
  EXPECT_NE(c.tareas().find("Area total 0.0100 del borde=7 "), std::string::npos);
}

// The total of a border counts each polygon net of its holes, so that an
// island inside a polygon, a polygon of its own, is not counted twice.
TEST(ControlTopologico, AreaTotalRestaLosHuecos) {
  Hoja h(kHoja);
  topologia_prueba::escribe_topologia(
      h.dir.file("b7.top"), {poligono(1, 100, {h.ref(0), h.ref(2)}, h.ref(4), 1),
                             topologia_prueba::hueco(2, -25, {-h.ref(3)}), poligono(3, 25, {h.ref(3)}, h.ref(5))});
  testsupport::write_file(h.dir.file("b7.TAB"), "100\r\n999\r\n");
  Control c(h);
  c.parametros({c.borde(7, "b7")});
  EXPECT_EQ(c.ejecuta(), 0);
  EXPECT_NE(c.tareas().find("Area total 0.0100 del borde=7 "), std::string::npos) << c.tareas();
}

// A task file that is one of the inputs (by any name) is refused before
// anything is created: 99, and every input keeps its bytes.
TEST(ControlTopologico, TareasSobreUnaEntradaSeRechaza) {
  const std::vector<std::string> entradas = {"dibujo", "parametros", "enlace_al_dibujo", "topologia", "tabla"};
  for (const std::string& entrada : entradas) {
    SCOPED_TRACE(entrada);
    Hoja h(kHoja);
    prepara_bordes(h);
    Control c(h);
    c.parametros({c.borde(7, "b7")});
    if (entrada == "dibujo") c.ruta_tareas = h.ruta;
    if (entrada == "parametros") c.ruta_tareas = c.ruta_parametros;
    if (entrada == "enlace_al_dibujo") {
      c.ruta_tareas = h.dir.file("otro.task.xml");
      std::filesystem::create_hard_link(h.ruta, c.ruta_tareas);
    }
    if (entrada == "topologia") c.ruta_tareas = h.dir.file("b7.top");
    if (entrada == "tabla") c.ruta_tareas = h.dir.file("b7.TAB");
    const std::string antes = testsupport::read_file(c.ruta_tareas);
    const std::string dibujo = testsupport::read_file(h.ruta);
    EXPECT_EQ(c.ejecuta(), 99);
    EXPECT_EQ(c.errores, 0);
    EXPECT_EQ(testsupport::read_file(c.ruta_tareas), antes);
    EXPECT_EQ(testsupport::read_file(h.ruta), dibujo);
  }
}

TEST(ControlTopologico, UnaLineaQueCierraDosPoligonosSeAvisaDosVeces) {
  Hoja h(kHoja);
  topologia_prueba::escribe_topologia(h.dir.file("b7.top"), {poligono(1, 100, {h.ref(3)}, h.ref(4)),
                                                             poligono(2, 25, {-h.ref(3)}, h.ref(5))});
  testsupport::write_file(h.dir.file("b7.TAB"), "100\r\n");
  Control c(h);
  c.parametros({c.borde(7, "b7")});
  EXPECT_EQ(c.ejecuta(), 0);
  EXPECT_EQ(c.errores, 2);
}

struct CasoFallo {
  const char* nombre;
  int32_t resultado;
  int32_t errores;
  std::string tareas;  // "" when no task file is written
};

// Units of 0 or less are refused before anything is opened: an earlier
// run's task file stays as it was.
TEST(ControlTopologico, UnidadesNoValidasNoTocanNada) {
  for (const int32_t unidades : {0, -100}) {
    SCOPED_TRACE(unidades);
    Hoja h(kHoja);
    prepara_bordes(h);
    Control c(h);
    c.parametros({c.borde(7, "b7")});
    testsupport::write_file(c.ruta_tareas, "anterior");
    EXPECT_EQ(c.ejecuta(unidades), 96);
    EXPECT_EQ(c.errores, 0);
    EXPECT_EQ(c.tareas(), "anterior");
  }
}

class ControlTopologicoFallos : public testing::TestWithParam<CasoFallo> {};

TEST_P(ControlTopologicoFallos, ResultadoYTareasCerradas) {
  const std::string nombre = GetParam().nombre;
  Hoja h(kHoja);
  prepara_bordes(h);
  Control c(h);
  c.parametros({c.borde(8, "b8"), c.borde(7, "b7"), c.borde(9, "b9")});
  if (nombre == "sin_parametros") std::filesystem::remove(c.ruta_parametros);
  if (nombre == "parametros_sin_lineas") c.parametros({}, false);
  if (nombre == "solo_la_linea_del_dibujo") c.parametros({});
  if (nombre == "sin_dibujo") std::filesystem::remove(h.ruta);
  if (nombre == "dibujo_danado") std::filesystem::resize_file(h.ruta, 100);  // cut inside a record
  if (nombre == "tareas_no_creadas") c.ruta_tareas = h.dir.file("no/hay.task.xml");
  if (nombre == "tabla_de_borde_no_leida") {
    testsupport::write_file(h.dir.file("b9.top"), "");
  }
  // b9.top missing: the third border fails to load after the others.
  EXPECT_EQ(c.ejecuta(), GetParam().resultado);
  EXPECT_EQ(c.errores, GetParam().errores);
  if (GetParam().tareas.empty()) {
    EXPECT_FALSE(std::filesystem::exists(c.ruta_tareas));
  } else {
    const std::string t = c.tareas();
    EXPECT_EQ(t.substr(0, kCabecera.size()), kCabecera);
    EXPECT_EQ(t.size() - kCabecera.size() >= kCierre.size() ? t.substr(t.size() - kCierre.size()) : t, kCierre);
    EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), std::stoi(GetParam().tareas));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fallos, ControlTopologicoFallos,
    testing::Values(CasoFallo{"sin_parametros", 97, 0, ""}, CasoFallo{"tareas_no_creadas", 99, 0, ""},
                    // A drawing refused makes no task file.
                    CasoFallo{"parametros_sin_lineas", 98, 0, ""}, CasoFallo{"sin_dibujo", 98, 0, ""},
                    CasoFallo{"dibujo_danado", 98, 0, ""},
                    CasoFallo{"solo_la_linea_del_dibujo", 0, 0, "3"},
                    // The items of the borders before the failing one stay.
                    CasoFallo{"topologia_no_cargada", 3, 1, "8"},
                    CasoFallo{"tabla_de_borde_no_leida", 95, 1, "8"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// On a file system without a lock service (flock preloaded to fail with
// ENOLCK) the check opens its drawing and writes its task file all the
// same; its log, the console, says once for the check that the folder
// offers no locks, though both its drawing and its task file meet it.
TEST(ControlTopologico, SinServicioDeBloqueosLoDiceUnaVez) {
  if (!testsupport::en_hijo_con_precarga(FLOCK_PRUEBA_SO, {{"FLOCK_PRUEBA", "averia"}})) return;
  Hoja h(kHoja);
  prepara_bordes(h);
  Control c(h);
  c.parametros({c.borde(7, "b7"), c.borde(8, "b8")});
  testing::internal::CaptureStdout();
  EXPECT_EQ(c.ejecuta(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "AVISO: La carpeta " + h.dir.path() + "/ no ofrece bloqueos (" +
                                                        std::strerror(ENOLCK) + "): se trabaja en ella sin bloqueos\n");
  EXPECT_NE(c.tareas().find("Area total 0.0125 del borde=7 "), std::string::npos);
}

}  // namespace
