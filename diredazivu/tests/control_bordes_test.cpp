// ControlDeBordes: two sheets sharing the edge x = 1000 (one case per kind of
// finding), the mapped-zone check of one sheet, and the failures.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>

#include "control/control_de_bordes.h"
#include "jet_fixtures/sample_databases.h"
#include "topologia_prueba.h"

namespace {

using topologia_prueba::extension;
using topologia_prueba::Hoja;
using topologia_prueba::poligono;

// Sheet west of the edge. Records 0-5 are the edge lines S0-S5 (y 0 to 6000,
// 1000 each); 6 and 7 close the mapped zone; 8 its centroid; 9-14 the
// centroids beside S0-S5; 15-20 lines arriving at the edge; 21 a line
// ending 3 units from one of the neighbour's.
const char* kOeste = R"(
record code="100"
  point 1000 0 0
  point 1000 500 0
  point 1000 1000 0
end
record code="100"
  point 1000 1000 0
  point 1000 1500 0
  point 1000 2000 0
  link 3 7 ""
end
record code="100"
  point 1000 2000 0
  point 1000 2500 0
  point 1000 3000 0
  link 1 0 "200"
end
record code="100"
  point 1000 3000 0
  point 1000 3500 0
  point 1000 4000 0
end
record code="100"
  point 1000 4000 0
  point 1000 4300 10
  point 1000 4600 0
  point 1000 5000 0
end
record code="100"
  point 1000 5000 0
  point 1000 5500 0
  point 1000 6000 0
end
record code="900"
  point 1000 6000 0
  point 0 6000 0
  point 0 0 0
end
record code="900"
  point 0 0 0
  point 1000 0 0
end
record kind=T code="1930"
  point 500 3000 0
end
record kind=T code="43"
  point 900 500 0
end
record kind=T code="43"
  point 900 1500 0
  link 3 1 ""
end
record kind=T code="43"
  point 900 2500 0
  link 1 0 "300"
end
record kind=T code="43"
  point 900 3500 0
end
record kind=T code="8"
  point 900 4500 100
end
record kind=T code="77"
  point 900 5500 100
end
record code="500"
  point 500 1000 0
  point 1000 1000 0
end
record code="500"
  point 500 1100 0
  point 1000 1000 0
end
record code="501"
  point 500 2000 0
  point 1000 2000 0
  link 3 1 ""
end
record code="502"
  point 500 3000 0
  point 1000 3000 0
  link 1 0 "200"
end
record code="503"
  point 500 4000 0
  point 1000 4000 0
end
record code="504"
  point 500 5000 0
  point 1000 5000 0
end
record code="600"
  point 2000 8000 0
  point 2000 9000 0
end
)";

// Sheet east of the edge, same layout: S0 has another code, S1 another
// attribute, S2 no secondary code, S3 two points, S4 is stored reversed with
// its middle 1 unit higher, S5 has its middle moved 1 unit in x and 100 in z.
// S3 has no centroid beside it.
const char* kEste = R"(
record code="101"
  point 1000 0 0
  point 1000 500 0
  point 1000 1000 0
end
record code="100"
  point 1000 1000 0
  point 1000 1500 0
  point 1000 2000 0
  link 3 8 ""
end
record code="100"
  point 1000 2000 0
  point 1000 2500 0
  point 1000 3000 0
end
record code="100"
  point 1000 3000 0
  point 1000 4000 0
end
record code="100"
  point 1000 5000 0
  point 1000 4600 0
  point 1000 4300 11
  point 1000 4000 0
end
record code="100"
  point 1000 5000 0
  point 1001 5500 100
  point 1000 6000 0
end
record code="900"
  point 1000 0 0
  point 2000 0 0
  point 2000 6000 0
end
record code="900"
  point 2000 6000 0
  point 1000 6000 0
end
record kind=T code="1930"
  point 1500 3000 0
end
record kind=T code="44"
  point 1100 500 0
end
record kind=T code="43"
  point 1100 1500 0
  link 3 2 ""
end
record kind=T code="43"
  point 1100 2500 0
end
record kind=T code="8"
  point 1100 4500 200
end
record kind=T code="77"
  point 1100 5500 200
end
record code="500"
  point 1000 1000 0
  point 1500 1000 0
end
record code="501"
  point 1000 2000 0
  point 1500 2000 0
  link 3 2 ""
end
record code="502"
  point 1000 3000 0
  point 1500 3000 0
end
record code="503"
  point 1000 4000 1
  point 1500 4000 0
end
record code="504"
  point 1500 5000 0
  point 1000 5000 50
end
record code="505"
  point 1000 6000 0
  point 1500 6000 0
end
record code="600"
  point 2003 9000 0
  point 2003 9500 0
end
)";

const std::string kCabecera =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
    "<tareas xmlns=\"http://vexora.invalid/tasks/v1.0\">\r\n";
const std::string kCierre = "</tareas>\r\n";

// The list file of a sheet: its drawing, then the zone border 1930 and the
// enclosure border 42, as the GUI writes them.
std::string lista(const Hoja& h, const std::string& zona, const std::string& recinto) {
  auto fila = [&](int codigo, const std::string& nombre) {
    return std::to_string(codigo) + "\"" + h.dir.file(nombre) + "\"\"" + h.dir.file("tabla.TAB") + "\"\r\n";
  };
  return " 1 " + h.ruta + "\r\n" + fila(1930, zona) + fila(42, recinto);
}

struct DosHojas {
  // Each drawing named as Hoja names it.
  explicit DosHojas(const std::string& nombre_oeste = "hoja.bin", const std::string& nombre_este = "hoja.bin")
      : oeste(kOeste, nombre_oeste), este(kEste, nombre_este) {
    using topologia_prueba::escribe_topologia;
    const Hoja& o = oeste;
    const Hoja& e = este;
    escribe_topologia(o.dir.file("zona.top"),
                      {poligono(1, 6e6, {o.ref(0), o.ref(1), o.ref(2), o.ref(3), o.ref(4), o.ref(5), o.ref(6),
                                         o.ref(7)},
                                o.ref(8))});
    escribe_topologia(e.dir.file("zona.top"),
                      {poligono(1, 6e6, {e.ref(6), e.ref(7), -e.ref(5), e.ref(4), -e.ref(3), -e.ref(2), -e.ref(1),
                                         -e.ref(0)},
                                e.ref(8))});
    escribe_topologia(o.dir.file("recintos.top"),
                      {poligono(1, 6, {o.ref(0)}, o.ref(9)), poligono(2, 5, {o.ref(1)}, o.ref(10)),
                       poligono(3, 4, {o.ref(2)}, o.ref(11)), poligono(4, 3, {o.ref(3)}, o.ref(12)),
                       poligono(5, 2, {o.ref(4)}, o.ref(13)), poligono(6, 1, {o.ref(5)}, o.ref(14))});
    escribe_topologia(e.dir.file("recintos.top"),
                      {poligono(1, 6, {e.ref(0)}, e.ref(9)), poligono(2, 5, {e.ref(1)}, e.ref(10)),
                       poligono(3, 4, {e.ref(2)}, e.ref(11)), poligono(5, 2, {e.ref(4)}, e.ref(12)),
                       poligono(6, 1, {e.ref(5)}, e.ref(13))});
    testsupport::write_file(ruta_oeste, lista(o, "zona.top", "recintos.top"));
    testsupport::write_file(ruta_este, lista(e, "zona.top", "recintos.top"));
    jet_fixtures::make_model_database(modelo);
  }
  int32_t ejecuta(int32_t mascara, bool con_vecina = true, int32_t tol_xy = 5, int32_t tol_z = 5) {
    std::string h = ruta_oeste, v = con_vecina ? ruta_este : "", t = tareas, m = modelo;
    int32_t desplazamiento = 4000000;
    items = -1;
    return ControlDeBordes(h.data(), v.data(), t.data(), &items, &unidades, &desplazamiento, &mascara, &tol_xy,
                           &tol_z, m.data());
  }
  std::string leidas() const { return testsupport::read_file(tareas); }
  // The titles of the items, in order.
  std::vector<std::string> titulos() const {
    std::vector<std::string> t;
    const std::string texto = leidas();
    static const std::regex titulo("title=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(texto.begin(), texto.end(), titulo); it != std::sregex_iterator(); ++it) {
      t.push_back((*it)[1]);
    }
    return t;
  }

  Hoja oeste;
  Hoja este;
  std::string ruta_oeste = oeste.dir.file("oeste.txt");
  std::string ruta_este = este.dir.file("este.txt");
  std::string modelo = oeste.dir.file("Modelo.mdb");
  std::string tareas = oeste.dir.file("oeste.bin-2.task.xml");
  int32_t unidades = 100;
  int32_t items = -1;
};

void xmllint(const std::string& ruta) {
  ASSERT_TRUE(testsupport::have_program("xmllint"));
  const auto r = testsupport::run_command({"xmllint", "--noout", ruta});
  EXPECT_EQ(r.status, 0) << r.output;
}

struct CasoClase {
  int bit;
  std::vector<std::string> titulos;  // ISO-8859-1 bytes as written
};

class BordesPorClase : public testing::TestWithParam<CasoClase> {};

TEST_P(BordesPorClase, CadaClaseEscribeSusHallazgos) {
  DosHojas d;
  EXPECT_EQ(d.ejecuta(1 << GetParam().bit), 0);
  std::vector<std::string> esperados = GetParam().titulos;
  EXPECT_EQ(d.titulos(), esperados);
  const bool correccion = GetParam().bit == 4 || GetParam().bit == 14;
  EXPECT_EQ(d.items, correccion ? 0 : static_cast<int32_t>(esperados.size()));
  xmllint(d.tareas);
}

INSTANTIATE_TEST_SUITE_P(
    Clases, BordesPorClase,
    testing::Values(
        CasoClase{0, {"Dos tramos comunes con diferentes c\xf3" "digos"}},
        CasoClase{1, {"Dos tramos comunes con diferentes atributos"}},
        CasoClase{2, {"Dos tramos comunes con diferentes codigos secundarios"}},
        CasoClase{3, {"Dos tramos comunes del borde con diferente n\xfamero de puntos"}},
        // S4 is stored reversed: it is compared point by point from its end.
        CasoClase{4, {"CORREGIDO (Z): Mismo punto de dos tramos comunes con Z diferentes (1000 4300 10)(1000 4300 11)"}},
        CasoClase{5, {"Mismo punto de dos tramos comunes con las coordenadas diferentes (1000 5500 0)(1001 5500 100)"}},
        CasoClase{6, {"Dos entidades en borde con coordenadas diferentes"}},
        CasoClase{7, {"Dos diredazivu de poligonos colindantes con diferente codigo 43 y 44"}},
        CasoClase{8, {"Dos diredazivu de poligonos colindantes con diferentes atributos"}},
        CasoClase{9, {"Dos diredazivu de poligonos con diferentes codigos secundarios"}},
        CasoClase{10, {"Centroide de poligono en el borde sin correspondiente al otro lado"}},
        CasoClase{11,
                  {"Punto de borde con n\xfamero distinto de entidades a cada lado 2 1",
                   "Punto de borde con n\xfamero distinto de entidades a cada lado 1 2"}},
        CasoClase{12, {"Dos entidades que llegan al mismo punto del borde con diferentes atributos"}},
        CasoClase{13, {"Dos entidades que llegan al mismo punto del borde con diferentes codigos secundarios"}},
        CasoClase{14,
                  {"CORREGIDO: Dos entidades que llegaban al mismo punto del borde con diferentes Z (1000 4000 0)(1000 "
                   "4000 1)"}},
        // Without bit 14 nothing is corrected, so 4000 is reported too.
        CasoClase{15,
                  {"Dos entidades que llegan al mismo punto del borde con diferentes Z (1000 4000 0)(1000 4000 1)",
                   "Dos entidades que llegan al mismo punto del borde con diferentes Z (1000 5000 0)(1000 5000 50)"}},
        CasoClase{16,
                  {"Entidad que llega al borde sin continuidad a otro lado",
                   "Entidad que llega al borde sin continuidad a otro lado"}},
        // The mapped-zone kind is never written with a neighbour.
        CasoClase{17, {}},
        // Code 8 is of class 2 ("CALC"); 77 is missing from the catalogue.
        CasoClase{18, {"Dos diredazivu de poligonos colindantes con diferentes Z 1.000000 y 2.000000"}}),
    [](const auto& info) { return "bit" + std::to_string(info.param.bit); });

TEST(ControlDeBordes, ItemsEnOrdenConSusEntidades) {
  DosHojas d;
  EXPECT_EQ(d.ejecuta((1 << 19) - 1), 0);
  const std::string t = d.leidas();
  const std::string o = d.oeste.ruta, e = d.este.ruta;
  auto item = [](int severidad, const std::string& fichero, const std::string& titulo, const std::string& punto,
                 const std::string& dibujos) {
    return "<GotoPoint severity=\"" + std::to_string(severidad) + "\" file=\"" + fichero +
           "\" module=\"Velantra Control de Bordes\" title=\"" + titulo + "\" point=\"" + punto + "\">\r\n" +
           dibujos + "</GotoPoint>\r\n";
  };
  auto en = [](const std::string& ruta, int indice) {
    return "<DrawingFile path=\"" + ruta + "\"><Entity index=\"" + std::to_string(indice) + "\" />\r\n</DrawingFile>";
  };
  // Near ends first, then the common stretches S0 to S5 in polygon order.
  const std::string esperado_inicio =
      kCabecera +
      item(2, "", "Dos entidades en borde con coordenadas diferentes", "20.000 4000090.000 0.000",
           en(o, 21) + en(e, 20)) +
      item(2, o, "Dos tramos comunes con diferentes c\xf3" "digos", "10.000 4000000.000 0.000", en(o, 0)) +
      item(2, o, "Dos tramos comunes con diferentes atributos", "10.000 4000010.000 0.000", en(o, 1)) +
      item(2, o, "Dos tramos comunes con diferentes codigos secundarios", "10.000 4000020.000 0.000", en(o, 2)) +
      item(1, o, "Dos tramos comunes del borde con diferente n\xfamero de puntos", "10.000 4000030.000 0.000",
           en(o, 3)) +
      item(2, o,
           "CORREGIDO (Z): Mismo punto de dos tramos comunes con Z diferentes (1000 4300 10)(1000 4300 11)",
           "10.000 4000043.000 0.100", en(o, 4));
  EXPECT_EQ(t.substr(0, esperado_inicio.size()), esperado_inicio);
  // Nothing but items: no progress text between them.
  EXPECT_EQ(t.find("Cargando"), std::string::npos);
  EXPECT_LT(t.find("sin continuidad"), t.find("diferente codigo 43 y 44"));
  // A centroid pair names both drawings, the sheet's first.
  EXPECT_NE(t.find(item(2, "", "Dos diredazivu de poligonos colindantes con diferente codigo 43 y 44",
                        "9.000 4000005.000 0.000", en(o, 9) + en(e, 9))),
            std::string::npos);
  // The neighbour's unmatched line names the neighbour's file.
  EXPECT_NE(t.find(item(0, e, "Entidad que llega al borde sin continuidad a otro lado", "10.000 4000060.000 0.000",
                        en(e, 19))),
            std::string::npos);
  EXPECT_NE(t.find(item(0, o, "Entidad que llega al borde sin continuidad a otro lado", "10.000 4000010.000 0.000",
                        en(o, 16))),
            std::string::npos);
  // Counted: every item but the two corrections.
  EXPECT_EQ(d.items, static_cast<int32_t>(d.titulos().size()) - 2);
  EXPECT_EQ(t.substr(t.size() - kCierre.size()), kCierre);
  xmllint(d.tareas);
}

TEST(ControlDeBordes, CorrigeLasZDeLaVecinaEnSuFichero) {
  DosHojas d;
  const std::string antes = vexotext::dump_file(d.este.ruta);
  EXPECT_EQ(d.ejecuta((1 << 4) | (1 << 14)), 0);
  const std::string despues = vexotext::dump_file(d.este.ruta);
  // S4's middle point takes the sheet's height; the line arriving at 4000
  // takes the sheet's height at its first point; nothing else changes.
  std::string esperado = antes;
  auto cambia = [&esperado](const std::string& de, const std::string& a) {
    const std::size_t p = esperado.find(de);
    ASSERT_NE(p, std::string::npos) << de;
    esperado.replace(p, de.size(), a);
  };
  cambia("point 1000 4300 11", "point 1000 4300 10");
  cambia("point 1000 4000 1\n", "point 1000 4000 0\n");
  // The rewritten records' extents follow their points.
  cambia("extents 1000 4000 0 1000 5000 11", "extents 1000 4000 0 1000 5000 10");
  cambia("extents 1000 4000 0 1500 4000 1", "extents 1000 4000 0 1500 4000 0");
  EXPECT_EQ(despues, esperado);
  EXPECT_EQ(vexotext::dump_file(d.oeste.ruta).find("4300 11"), std::string::npos);
}

// A correction that cannot be written into the neighbour drawing (files may
// not grow past the corrected record's offset): 95, the neighbour drawing as
// it was, and no item tells of a correction.
// The corrections are written once the task file is whole on the disk: a
// limit that leaves no room for the task file either refuses with 99.
TEST(ControlDeBordes, CorreccionNoEscritaDevuelve95) {
  const struct {
    int bit;
    int registro;  // the corrected record of the neighbour
    int resultado;
  } casos[] = {{4, 4, 99}, {14, 17, 95}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.bit);
    DosHojas d;
    const std::string antes = testsupport::read_file(d.este.ruta);
    const int r = testsupport::run_in_child([&] {
      std::signal(SIGXFSZ, SIG_IGN);
      struct rlimit limite;
      if (getrlimit(RLIMIT_FSIZE, &limite) != 0) return -1;
      limite.rlim_cur = static_cast<rlim_t>(d.este.offsets.at(static_cast<std::size_t>(c.registro)));
      if (setrlimit(RLIMIT_FSIZE, &limite) != 0) return -1;
      return static_cast<int>(d.ejecuta(1 << c.bit));
    });
    EXPECT_EQ(r, c.resultado);
    EXPECT_EQ(testsupport::read_file(d.este.ruta), antes);
    EXPECT_EQ(d.leidas().find("CORREGIDO"), std::string::npos);
  }
}

// A drawing in a folder whose name is not UTF-8 cannot be named by the task
// file's items: refused with 99 before the neighbour's heights are corrected.
TEST(ControlDeBordes, DibujoQueLasTareasNoNombranNoSeCorrige) {
  const struct {
    const char* nombre;
    std::string oeste, este;
  } casos[] = {
      {"the neighbour", "hoja.bin", "Ca\xf1" "a/hoja.bin"},
      {"the sheet", "Ca\xf1" "a/hoja.bin", "hoja.bin"},
      {"the neighbour, a control character", "hoja.bin", "Ca\x01" "a/hoja.bin"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    DosHojas d(c.oeste, c.este);
    const std::string antes = testsupport::read_file(d.este.ruta);
    testsupport::write_file(d.tareas, "tareas de la vez anterior");
    EXPECT_EQ(d.ejecuta((1 << 4) | (1 << 14)), 99);
    EXPECT_EQ(testsupport::read_file(d.este.ruta), antes);
    EXPECT_EQ(d.leidas(), "tareas de la vez anterior");
  }
}

TEST(ControlDeBordes, ToleranciaZMenorNoCorrigeYAvisa) {
  DosHojas d;
  const std::string antes = testsupport::read_file(d.este.ruta);
  // tolZ 1: a difference of 1 is not below it.
  EXPECT_EQ(d.ejecuta((1 << 14) | (1 << 15), true, 5, 1), 0);
  EXPECT_EQ(testsupport::read_file(d.este.ruta), antes);
  const auto t = d.titulos();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_NE(t[0].find("(1000 4000 0)(1000 4000 1)"), std::string::npos);
}

TEST(ControlDeBordes, MascaraCeroNoEscribeNiCorrige) {
  DosHojas d;
  const std::string antes = testsupport::read_file(d.este.ruta);
  EXPECT_EQ(d.ejecuta(0), 0);
  EXPECT_EQ(d.items, 0);
  EXPECT_EQ(d.leidas(), kCabecera + kCierre);
  EXPECT_EQ(testsupport::read_file(d.este.ruta), antes);
}

// Mapped zone: the square (0,0)-(1000,1000) with the hole (400,400)-(600,600).
// A stored centroid reference of 0 names no text: the polygon beside S0 on
// the west has no centroid record, so the east one's is unmatched.
TEST(ControlDeBordes, ReferenciaDeCentroideCeroNoEsCentroide) {
  DosHojas d;
  const Hoja& o = d.oeste;
  topologia_prueba::escribe_topologia(
      o.dir.file("recintos.top"),
      {poligono(1, 6, {o.ref(0)}, 0), poligono(2, 5, {o.ref(1)}, o.ref(10)), poligono(3, 4, {o.ref(2)}, o.ref(11)),
       poligono(4, 3, {o.ref(3)}, o.ref(12)), poligono(5, 2, {o.ref(4)}, o.ref(13)),
       poligono(6, 1, {o.ref(5)}, o.ref(14))});
  EXPECT_EQ(d.ejecuta(1 << 10), 0);
  const std::string titulo = "Centroide de poligono en el borde sin correspondiente al otro lado";
  EXPECT_EQ(d.titulos(), (std::vector<std::string>{titulo, titulo}));
  EXPECT_NE(d.leidas().find("<DrawingFile path=\"" + d.este.ruta + "\"><Entity index=\"9\" />"), std::string::npos);
  xmllint(d.tareas);
}

const char* kZona = R"(
record code="1930"
  point 0 0 0
  point 1000 0 0
  point 1000 1000 0
  point 0 1000 0
  point 0 0 0
end
record code="1931"
  point 400 400 0
  point 600 400 0
  point 600 600 0
  point 400 600 0
  point 400 400 0
end
record kind=T code="1930"
  point 100 100 0
end
record code="10"
  point 0 500 0
  point 1000 500 10
end
record code="11"
  point 450 450 0
end
record code="12"
  point 1500 500 0
  point 1600 500 0
end
record code="13"
  point -1 -1 1
  point -2 -2 2
end
record kind=T code="1930"
  point 500 500 0
end
)";

TEST(ControlDeBordes, PuntosFueraDeZonaCartografiada) {
  Hoja h(kZona);
  topologia_prueba::escribe_topologia(
      h.dir.file("zona.top"),
      {poligono(1, 1e6, {h.ref(0)}, h.ref(2), 1, extension(0, 0, 1000, 1000)),
       topologia_prueba::hueco(2, 4e4, {h.ref(1)}, topo::kTypeHole, extension(400, 400, 600, 600)),
       poligono(3, 4e4, {h.ref(1)}, -1, 0, extension(400, 400, 600, 600))});
  const std::string lista_hoja = h.dir.file("zona.txt");
  testsupport::write_file(lista_hoja, " 1 " + h.ruta + "\r\n1930\"" + h.dir.file("zona.top") + "\"\r\n");
  std::string l = lista_hoja, v, t = h.dir.file("zona.task.xml"), m = h.dir.file("no.mdb");
  int32_t unidades = 100, desplazamiento = 0, mascara = 1 << 17, cero = 0, items = -1;
  ASSERT_EQ(ControlDeBordes(l.data(), v.data(), t.data(), &items, &unidades, &desplazamiento, &mascara, &cero, &cero,
                            m.data()),
            0);
  const std::string texto = testsupport::read_file(t);
  // Items per entity: the hole's own line lies on the hole's edge (5 points,
  // 4 segments); the line across the hole has its middle in it; the point
  // feature lies in the hole; the line away from the zone is out whole; the
  // middle of (-1,-1)-(-2,-2) is truncated toward zero to (-1,-1).
  std::map<int, int> por_entidad;
  static const std::regex entidad("<Entity index=\"(\\d+)\"");
  for (auto it = std::sregex_iterator(texto.begin(), texto.end(), entidad); it != std::sregex_iterator(); ++it) {
    ++por_entidad[std::stoi((*it)[1])];
  }
  EXPECT_EQ(por_entidad, (std::map<int, int>{{1, 9}, {3, 1}, {4, 1}, {5, 3}, {6, 3}}));
  EXPECT_EQ(items, 17);
  EXPECT_NE(texto.find("title=\"Segmento fuera de zona cartografiada\" point=\"5.000 5.000 0.050\""),
            std::string::npos);
  EXPECT_NE(texto.find("title=\"Segmento fuera de zona cartografiada\" point=\"-0.010 -0.010 0.010\""),
            std::string::npos);
  EXPECT_NE(texto.find("severity=\"0\" file=\"" + h.ruta + "\" module=\"Velantra Control de Bordes\" title=\"Punto "
                       "fuera de zona cartografiada\" point=\"4.500 4.500 0.000\""),
            std::string::npos);
  xmllint(t);
}

TEST(ControlDeBordes, TareasSobreCualquierEntradaNoCreaNada) {
  const std::pair<const char*, std::string DosHojas::*> listas[] = {{"lista de la hoja", &DosHojas::ruta_oeste},
                                                                    {"lista vecina", &DosHojas::ruta_este},
                                                                    {"modelo", &DosHojas::modelo}};
  const std::pair<const char*, std::function<std::string(const DosHojas&)>> nombradas[] = {
      {"dibujo de la hoja", [](const DosHojas& d) { return d.oeste.ruta; }},
      {"dibujo vecino", [](const DosHojas& d) { return d.este.ruta; }},
      {"topologia de la hoja", [](const DosHojas& d) { return d.oeste.dir.file("recintos.top"); }},
      {"topologia vecina", [](const DosHojas& d) { return d.este.dir.file("zona.top"); }},
  };
  auto comprueba = [](DosHojas& d, const std::string& entrada, const char* nombre, bool con_vecina = true) {
    const std::string antes = testsupport::read_file(entrada);
    const std::string este_antes = testsupport::read_file(d.este.ruta);
    d.tareas = entrada;
    EXPECT_EQ(d.ejecuta((1 << 19) - 1, con_vecina), 99) << nombre;
    EXPECT_EQ(testsupport::read_file(entrada), antes) << nombre;
    EXPECT_EQ(testsupport::read_file(d.este.ruta), este_antes) << nombre;
  };
  for (const auto& [nombre, campo] : listas) {
    DosHojas d;
    comprueba(d, d.*campo, nombre);
  }
  for (const auto& [nombre, ruta] : nombradas) {
    DosHojas d;
    comprueba(d, ruta(d), nombre);
  }
  // The model database is a path argument like the others, even when no
  // neighbour is given and it is not read.
  DosHojas d;
  comprueba(d, d.modelo, "modelo sin vecina", false);
}

struct CasoFallo {
  const char* nombre;
  int32_t resultado;
};

class ControlDeBordesFallos : public testing::TestWithParam<CasoFallo> {};

TEST_P(ControlDeBordesFallos, ResultadoYTareasCerradas) {
  const std::string nombre = GetParam().nombre;
  DosHojas d;
  const std::string este_antes = testsupport::read_file(d.este.ruta);
  bool sin_tareas = false;
  if (nombre == "sin_lista_de_hoja") std::filesystem::remove(d.ruta_oeste);
  if (nombre == "lista_de_hoja_de_una_linea") testsupport::write_file(d.ruta_oeste, " 1 " + d.oeste.ruta + "\r\n");
  if (nombre == "lista_vecina_de_una_linea") testsupport::write_file(d.ruta_este, " 1 " + d.este.ruta + "\r\n");
  if (nombre == "sin_lista_vecina") std::filesystem::remove(d.ruta_este);
  if (nombre == "sin_dibujo_de_hoja") std::filesystem::remove(d.oeste.ruta);
  if (nombre == "dibujo_de_hoja_danado") std::filesystem::resize_file(d.oeste.ruta, 100);
  if (nombre == "sin_dibujo_vecino") std::filesystem::remove(d.este.ruta);
  if (nombre == "topologia_vecina_no_abierta") std::filesystem::remove(d.este.dir.file("recintos.top"));
  if (nombre == "tareas_no_creadas") {
    d.tareas = d.oeste.dir.file("no/hay.task.xml");
    sin_tareas = true;
  }
  if (nombre == "unidades_cero" || nombre == "unidades_negativas") {
    d.unidades = nombre == "unidades_cero" ? 0 : -100;
    sin_tareas = true;
  }
  if (nombre == "tareas_sobre_la_lista_vecina") {
    const std::string lista = testsupport::read_file(d.ruta_este);
    d.tareas = d.ruta_este;
    EXPECT_EQ(d.ejecuta((1 << 19) - 1), 99);
    EXPECT_EQ(testsupport::read_file(d.ruta_este), lista);
    return;
  }
  if (nombre == "vecina_danada") {
    // A record cut short at the end: the load stops before the end of the file.
    testsupport::write_file(d.este.ruta, este_antes + std::string("C=100", 5));
  }
  const std::string este_dado = testsupport::read_file(d.este.ruta);
  if (nombre == "sin_modelo") d.modelo = d.oeste.dir.file("no_hay.mdb");
  // A drawing not read whole checks nothing: the task file of an earlier
  // run stays as it was.
  const bool sin_dibujo = nombre == "sin_dibujo_de_hoja" || nombre == "dibujo_de_hoja_danado" ||
                          nombre == "sin_dibujo_vecino" || nombre == "vecina_danada";
  const std::string anterior = "<tareas>una corrida anterior</tareas>\r\n";
  if (sin_dibujo) testsupport::write_file(d.tareas, anterior);
  EXPECT_EQ(d.ejecuta((1 << 19) - 1), GetParam().resultado);
  if (sin_dibujo) {
    EXPECT_EQ(d.leidas(), anterior);
    EXPECT_EQ(d.items, 0);
    EXPECT_EQ(testsupport::read_file(d.este.ruta), este_dado);
    return;
  }
  if (sin_tareas) {
    EXPECT_FALSE(std::filesystem::exists(d.tareas));
    EXPECT_EQ(d.items, 0);
    return;
  }
  const std::string t = d.leidas();
  EXPECT_EQ(t.substr(0, kCabecera.size()), kCabecera);
  EXPECT_EQ(t.substr(t.size() - kCierre.size()), kCierre);
  if (nombre == "sin_modelo") {
    EXPECT_NE(t.find("Error no se pudo abrir la Base de Datos=" + d.modelo + "\r\n" + kCierre), std::string::npos);
    EXPECT_GT(d.items, 0);  // the items before the database stay
  } else {
    EXPECT_EQ(t, kCabecera + kCierre);
    EXPECT_EQ(d.items, 0);
    EXPECT_EQ(testsupport::read_file(d.este.ruta), este_dado);
  }
  xmllint(d.tareas);
}

INSTANTIATE_TEST_SUITE_P(
    Fallos, ControlDeBordesFallos,
    testing::Values(CasoFallo{"sin_lista_de_hoja", 97}, CasoFallo{"lista_de_hoja_de_una_linea", 97},
                    CasoFallo{"lista_vecina_de_una_linea", 97}, CasoFallo{"sin_lista_vecina", 98},
                    CasoFallo{"sin_dibujo_de_hoja", 98}, CasoFallo{"dibujo_de_hoja_danado", 98}, CasoFallo{"sin_dibujo_vecino", 97},
                    CasoFallo{"vecina_danada", 97}, CasoFallo{"topologia_vecina_no_abierta", 3},
                    CasoFallo{"tareas_no_creadas", 99}, CasoFallo{"tareas_sobre_la_lista_vecina", 99},
                    CasoFallo{"sin_modelo", 97}, CasoFallo{"unidades_cero", 96},
                    CasoFallo{"unidades_negativas", 96}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
