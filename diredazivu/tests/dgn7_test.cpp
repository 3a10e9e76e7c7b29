// DGN V7 import (DGNBIN), copy with re-coding (DGNaDGN) and regrouping
// (OrdenarFicheroDGN), on files built from GDAL's 3-D seed.
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cambios/cambios.h"
#include "dgn/dgn7.h"
#include "dgn_prueba.h"
#include "vexo/codec.h"
#include "vexo_prueba.h"
#include "vexotext/vexotext.h"

namespace {

using namespace dgn_prueba;
using testsupport::read_file;
using testsupport::write_file;

Vinculo codigo(int32_t v) { return dgn7::app_linkage(dgn7::kKindCode, v); }
Vinculo atributo(int tabla, int32_t mslink) { return dgn7::app_linkage(tabla, mslink); }

// The text lines of a log, without their CR LF ends.
std::vector<std::string> lineas(const std::string& texto) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < texto.size()) {
    std::size_t j = texto.find("\r\n", i);
    if (j == std::string::npos) j = texto.size();
    out.push_back(texto.substr(i, j - i));
    i = j + 2;
  }
  return out;
}

class Importacion : public ::testing::Test {
 protected:
  int32_t importa(const Dgn& dgn, int32_t desplazamiento = 0, int32_t ancho = 5,
                  int32_t num = 1, int32_t den = 1) {
    dgn.escribe(ruta_dgn);
    std::string ruta = ruta_dgn;
    return DGNBIN(ruta.data(), desplazamiento, ancho, num, den);
  }
  std::string volcado() const { return vexotext::dump_file(dir.file("hoja.bin")); }
  std::string log() const { return read_file(dir.file("hoja.inf")); }

  vexo_prueba::ConRelojFijo reloj;
  testsupport::TempDir dir;
  std::string ruta_dgn = dir.file("hoja.dgn");
};

TEST_F(Importacion, LinesTextsAndCellsBecomeRecordsWithTheirCodesAndLinks) {
  Dgn dgn;
  dgn.origen(-1000, 2000, 0)
      .mas(cadena(dgn7::kLineString, 3, {{0, 0, 10}, {4000, 0, 20}, {4000, 3000, 30}},
                  {codigo(123), atributo(7, 555)}))
      .mas(cadena(dgn7::kShape, 4, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}}))
      .mas(linea(5, {500, 600, 7}, {500, 600, 9}, {atributo(9, 4242)}))
      .mas(linea(5, {500, 600, 7}, {500, 600, 9}, {codigo(77)}))
      .mas(linea(5, {500, 600, 7}, {500, 600, 9}))
      .mas(texto(6, {1000, 1000, 0}, "AB", 7, 100000, 0, {codigo(5)}))
      .mas(celda(7, {3000, 4000, 5}, {linea(7, {0, 0, 0}, {1, 1, 1}, {}, true)},
                 {codigo(88888888)}));
  ASSERT_EQ(importa(dgn, /*desplazamiento=*/2, 5, 1000, 1000), 0);
  // gx = 1000, gy = -2000 - 2 * 1000, gz = 0; scale 1.
  // The text: size 600, d = 600, e = 600 * 2 * 0.6 = 720; centre-centre puts
  // the insertion point 360 right and 300 up from the origin.
  EXPECT_EQ(volcado(), R"(# drawing file of 564 bytes
record offset=0 index=0 kind=C status="=" code="00123" links=1 points=3
  extents 1000 -4000 10 5000 -1000 30
  words 1100315 140509 0
  point 1000 -4000 10
  point 5000 -4000 20
  point 5000 -1000 30
  link 7 555 ""
end
record offset=96 index=1 kind=C status="=" code="nuevo" links=0 points=4
  extents 1000 -4000 0 1010 -3990 0
  words 1100315 140509 0
  point 1000 -4000 0
  point 1010 -4000 0
  point 1010 -3990 0
  point 1000 -4000 0
end
record offset=192 index=2 kind=T status="=" code="nuevo" links=1 points=2
  extents 1500 -3400 7 5500 -2400 7
  words 1000 8 0
  point 1500 -3400 7
  text "4242"
  link 9 4242 ""
end
record offset=276 index=3 kind=T status="=" code="00077" links=0 points=2
  extents 1500 -3400 7 6500 -2400 7
  words 1000 8 0
  point 1500 -3400 7
  text "00077"
end
record offset=348 index=4 kind=T status="=" code="nuevo" links=0 points=3
  extents 1500 -3400 7 22500 -2400 7
  words 1000 8 0
  point 1500 -3400 7
  text "Centroide desconocido"
end
record offset=432 index=5 kind=T status="=" code="00005" links=0 points=2
  extents 2360 -2700 0 3560 -2100 0
  words 600 8 0
  point 2360 -2700 0
  text "AB"
end
record offset=504 index=6 kind=C status="=" code="888888" links=0 points=1
  extents 4000 0 5 4000 0 5
  words 1100315 140509 0
  point 4000 0 5
end
# end of file at offset 564: every record loaded
)");
  const auto l = lineas(log());
  ASSERT_GE(l.size(), 6u);
  EXPECT_EQ(l[0], "Fichero DGN en 3D = " + ruta_dgn);
  EXPECT_EQ(l[1], "Fichero BIN = " + dir.file("hoja.bin"));
  EXPECT_EQ(l[2], "GOX=1000.000000 GOY=-2000.000000 GOZ=-0.000000");
  EXPECT_EQ(l[3], "C=00123 3 1");
  EXPECT_EQ(l[4], "      1.000      -4.000      0.010");
  EXPECT_EQ(l[7], "A 7 555 ");
  const std::string todo = log();
  EXPECT_NE(todo.find("T=00005 2 0\r\n600 8 0\r\n      2.360      -2.700      0.000\r\nAB\r\n"),
            std::string::npos)
      << todo;
}

// The import pads codes to the code length it is given, a negative code
// after its sign as every writer of six-figure codes does; a code change on
// the imported drawing then writes in that form.
TEST_F(Importacion, CodesTakeTheGivenLengthAndLaterChangesKeepTheirForm) {
  Dgn dgn;
  dgn.mas(linea(1, {0, 0, 0}, {10, 0, 0}, {codigo(30101)}))
      .mas(linea(1, {0, 0, 0}, {0, 10, 0}, {codigo(20101), codigo(5)}))
      .mas(linea(1, {0, 0, 0}, {10, 10, 0}, {codigo(0)}))
      .mas(linea(1, {0, 0, 0}, {20, 10, 0}, {codigo(-42)}));
  const struct {
    int32_t ancho;
    std::vector<std::string> importados;
    std::string secundario;
    std::string cambiado;
  } casos[] = {
      {6, {"030101", "020101", "000000", "-00042"}, "000005", "000042"},
      {5, {"30101", "20101", "00000", "-0042"}, "00005", "42"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.ancho);
    ASSERT_EQ(importa(dgn, 0, c.ancho), 0);
    const std::string bin = dir.file("hoja.bin");
    auto lee = [&] {
      const std::string b = read_file(bin);
      return vexo::read_records(std::span(reinterpret_cast<const unsigned char*>(b.data()), b.size()));
    };
    auto registros = lee();
    ASSERT_EQ(registros.size(), 4u);
    for (std::size_t i = 0; i < registros.size(); ++i) EXPECT_EQ(vexo::code_text(registros[i].header), c.importados[i]);
    ASSERT_EQ(registros[1].links.size(), 1u);
    EXPECT_EQ(vexo::code_text(registros[1].links[0]), c.secundario);

    const std::string tabla = dir.file("cambios.txt");
    write_file(tabla, "30101 42\n");
    ASSERT_EQ(CambCod(bin.c_str(), tabla.c_str()), 0);
    registros = lee();
    ASSERT_EQ(registros.size(), 4u);
    EXPECT_EQ(vexo::code_text(registros[0].header), c.cambiado);
  }
}

// A code width far past the code's six characters gives what the widest
// width that still matters gives, and the import returns at once: a few
// seconds of processor time (far more than three short lines take) end the
// child, as formatting the whole width did.
TEST_F(Importacion, AHugeCodeWidthGivesTheCodesOfTheWidestThatMatters) {
  Dgn dgn;
  dgn.mas(linea(1, {0, 0, 0}, {10, 0, 0}, {codigo(30101)}))
      .mas(linea(1, {0, 0, 0}, {0, 10, 0}, {codigo(-42)}))
      .mas(linea(1, {0, 0, 0}, {10, 10, 0}, {codigo(2147483647)}));
  auto codigos = [&](int32_t ancho) {
    dgn.escribe(ruta_dgn);
    std::string ruta = ruta_dgn;
    const int r = testsupport::run_in_child(
        [&] {
          const rlimit cpu{3, 3};
          ::setrlimit(RLIMIT_CPU, &cpu);
          return static_cast<int>(DGNBIN(ruta.data(), 0, ancho, 1, 1));
        },
        false, 120);
    std::vector<std::string> salida{std::to_string(r)};
    const std::string b = read_file(dir.file("hoja.bin"));
    for (const auto& reg : vexo::read_records(std::span(reinterpret_cast<const unsigned char*>(b.data()), b.size())))
      salida.push_back(vexo::code_text(reg.header));
    return salida;
  };
  const std::vector<std::string> anchos = {"0", "000000", "-00000", "000000"};
  EXPECT_EQ(codigos(17), anchos);
  for (int32_t ancho : {100000000, 2147483647}) EXPECT_EQ(codigos(ancho), anchos) << ancho;
  const std::vector<std::string> negativo = codigos(-17);
  for (int32_t ancho : {-100000000, -2147483647 - 1}) EXPECT_EQ(codigos(ancho), negativo) << ancho;
}

// The points of each record of a drawing-file dump, in record order.
std::vector<std::vector<dgn7::Vertex>> puntos_por_registro(const std::string& volcado) {
  std::vector<std::vector<dgn7::Vertex>> out;
  std::istringstream in(volcado);
  std::string l;
  while (std::getline(in, l)) {
    if (l.rfind("record ", 0) == 0) out.emplace_back();
    dgn7::Vertex v;
    if (!out.empty() && std::sscanf(l.c_str(), "  point %d %d %d", &v.x, &v.y, &v.z) == 3)
      out.back().push_back(v);
  }
  return out;
}

std::string wkt(const char* tipo, const std::vector<dgn7::Vertex>& v, bool anillo) {
  std::string t = std::string(tipo) + (anillo ? " ((" : " (");
  for (std::size_t i = 0; i < v.size(); ++i)
    t += (i ? "," : "") + std::to_string(v[i].x) + " " + std::to_string(v[i].y);
  return t + (anillo ? "))" : ")");
}

// A DGN V7 line string holds at most 101 vertices: GDAL writes every longer
// line as a complex chain and every longer polygon as a complex shape (of 38
// vertex pieces). Each imports as one line with all its vertices, each
// shared end once, at 1000 units a metre as at 10000 with scale 1/10.
TEST_F(Importacion, ComplexChainsAndShapesWrittenByGdalImportAsOneLineEach) {
  std::vector<dgn7::Vertex> linea_larga, poligono;
  for (int i = 0; i < 250; ++i) linea_larga.push_back({1000 + 2 * i, 2000 + i % 7, 0});
  for (int i = 0; i < 75; ++i) poligono.push_back({500 + i, 600 + i % 3, 0});
  for (int i = 74; i >= 0; --i) poligono.push_back({500 + i, 700 - i % 3, 0});
  poligono.push_back(poligono.front());
  const struct {
    int uor;
    int32_t num, den;
  } casos[] = {{1000, 1, 1}, {10000, 1, 10}};
  for (const auto& c : casos) {
    ASSERT_TRUE(testsupport::escribe_con_ogr2ogr(
        ruta_dgn, {{wkt("LINESTRING", linea_larga, false), ""}, {wkt("POLYGON", poligono, true), ""}},
        true, c.uor));
    ASSERT_EQ(tipos(lee_con_ogrinfo(ruta_dgn)), (std::vector<int>{12, 14})) << c.uor;
    write_file(dir.file("hoja.bin"), "previous drawing");
    std::string ruta = ruta_dgn;
    ASSERT_EQ(DGNBIN(ruta.data(), 0, 5, c.num, c.den), 0) << c.uor;
    const auto r = puntos_por_registro(volcado());
    ASSERT_EQ(r.size(), 2u) << c.uor << "\n" << volcado();
    const std::vector<dgn7::Vertex>* esperados[] = {&linea_larga, &poligono};
    for (std::size_t k = 0; k < 2; ++k) {
      ASSERT_EQ(r[k].size(), esperados[k]->size()) << c.uor << " record " << k;
      for (std::size_t i = 0; i < r[k].size(); ++i) {
        EXPECT_NEAR(r[k][i].x, (*esperados[k])[i].x * 1000, 1) << c.uor << " " << k << " " << i;
        EXPECT_NEAR(r[k][i].y, (*esperados[k])[i].y * 1000, 1) << c.uor << " " << k << " " << i;
      }
    }
    EXPECT_EQ(log().find("no importado"), std::string::npos) << log();
  }
}

// Whatever is left out gets its own log line: the elements without a drawing
// record, a complex chain holding an arc, components outside any group,
// construction-class elements. Settings elements, deleted elements and the
// components of cells are no content of their own and are passed over.
TEST_F(Importacion, EveryElementLeftOutGetsItsLogLine) {
  const Elemento arco = dgn7::new_element(dgn7::kArc, en_nivel(2), std::vector<unsigned char>(64, 0), {});
  const Elemento elipse = dgn7::new_element(dgn7::kEllipse, en_nivel(2), std::vector<unsigned char>(64, 0), {});
  Elemento clase = linea(1, {0, 0, 0}, {9, 9, 9});
  clase[32] = 4;  // construction class
  Elemento borrado = linea(1, {0, 0, 0}, {9, 9, 9});
  borrado[1] |= dgn7::kDeletedBit;
  Elemento arco_componente = arco;
  arco_componente[0] |= dgn7::kComplexBit;
  const Elemento con_arco = complejo(
      dgn7::kComplexChain, 3,
      {cadena(dgn7::kLineString, 3, {{0, 0, 0}, {5, 0, 0}}, {}, true), arco_componente});
  Elemento cadena_en_celda = complejo(
      dgn7::kComplexChain, 4, {cadena(dgn7::kLineString, 4, {{0, 0, 0}, {5, 0, 0}}, {}, true)});
  cadena_en_celda[0] |= dgn7::kComplexBit;
  const Elemento en_celda = celda(4, {100, 100, 0}, {cadena_en_celda});
  Dgn dgn;
  dgn.mas(arco).mas(elipse).mas(clase).mas(borrado).mas(con_arco)
      .mas(linea(1, {0, 0, 0}, {7, 7, 0}, {}, true))  // a component outside any group
      .mas(en_celda)
      .mas(linea(1, {1, 2, 3}, {4, 5, 6}));
  ASSERT_EQ(importa(dgn), 0);
  const auto r = puntos_por_registro(volcado());
  ASSERT_EQ(r.size(), 2u) << volcado();
  EXPECT_EQ(r[0], (std::vector<dgn7::Vertex>{{100, 100, 0}}));
  EXPECT_EQ(r[1], (std::vector<dgn7::Vertex>{{1, 2, 3}, {4, 5, 6}}));
  std::vector<std::string> omitidos;
  for (const std::string& l : lineas(log()))
    if (l.find(" no importado: ") != std::string::npos) omitidos.push_back(l.substr(l.find(": ") + 2));
  EXPECT_EQ(omitidos, (std::vector<std::string>{
                          "elemento de tipo 16 sin equivalente",
                          "elemento de tipo 15 sin equivalente",
                          "elemento de clase 4",
                          "componente de tipo 16 en un elemento complejo",
                          "componente fuera de su elemento complejo o celda",
                      }))
      << log();
}

TEST_F(Importacion, ScaleShiftsAndTextAnglesFollowTheUnits) {
  Dgn dgn;
  // Scale 1/10 (1000 units a metre from 10000): coordinates and text sizes in
  // tenths, the northing less one metre; a text at 180 degrees justified
  // left top moves d = 60 * 0.1 = 6 across its baseline, i.e. to -y.
  dgn.mas(texto(1, {10000, 20000, 300}, "X", 0, 10000, 180))
      .mas(linea(1, {-7, -7, 0}, {15, 15, 0}));
  ASSERT_EQ(importa(dgn, 1, 3, 1000, 10000), 0);
  const std::string d = volcado();
  EXPECT_NE(d.find("words 6 2 18000\n  point 1000 994 30\n"), std::string::npos) << d;
  EXPECT_NE(d.find("point 0 -1000 0\n  point 1 -998 0\n"), std::string::npos) << d;
}

// A 2.5 m text and a line at northing 1002 m written by ogr2ogr at 1000 and
// at 10000 units a metre, imported into a drawing of 1000 units a metre with
// a northing shift of 1000 m: the same text size and place either way.
TEST_F(Importacion, TextSizesAndTheNorthingShiftAreInTheDrawingsUnits) {
  for (const int uor : {1000, 10000}) {
    ASSERT_TRUE(testsupport::escribe_con_ogr2ogr(
        ruta_dgn,
        {{"LINESTRING (100 1002,110 1002)", ""},
         {"POINT (100 1002)", "LABEL(t:\"Calle\",s:2.5g)"}},
        true, uor));
    const auto e = lee_con_ogrinfo(ruta_dgn);
    ASSERT_EQ(tipos(e), (std::vector<int>{4, 17})) << uor;
    ASSERT_NE(e[1].estilo.find("s:2.500g"), std::string::npos) << e[1].estilo;
    std::string ruta = ruta_dgn;
    ASSERT_EQ(DGNBIN(ruta.data(), 1000, 5, 1000, uor), 0) << uor;
    const std::string d = volcado();
    const auto r = puntos_por_registro(d);
    ASSERT_EQ(r.size(), 2u) << d;
    EXPECT_EQ(r[0], (std::vector<dgn7::Vertex>{{100000, 2000, 0}, {110000, 2000, 0}})) << uor;
    int tam = 0, just = 0, angulo = 0;
    const std::size_t w = d.find("kind=T");
    ASSERT_NE(w, std::string::npos) << d;
    ASSERT_EQ(std::sscanf(d.c_str() + d.find("words ", w), "words %d %d %d", &tam, &just, &angulo), 3);
    EXPECT_NEAR(tam, 2500, 1) << uor << "\n" << d;
    EXPECT_NEAR(r[1][0].y, 2000, 2500) << uor << "\n" << d;
  }
}

// The global origin comes off before the scale: int32((c - origin) x scale).
TEST_F(Importacion, TheGlobalOriginIsTakenOffBeforeScaling) {
  struct Caso {
    int32_t num, den;
    double ox, oy, oz;
    const char* punto;
  };
  const Caso casos[] = {
      {1, 10, 1000, 2000, 100, "point 1000 2000 40\n"},
      {1, 1, 1000, 2000, 100, "point 10000 20000 400\n"},
      {1, 10, 0, 0, 0, "point 1100 2200 50\n"},
  };
  for (const Caso& c : casos) {
    Dgn dgn;
    dgn.origen(c.ox, c.oy, c.oz).mas(linea(1, {11000, 22000, 500}, {11000, 22000, 500}));
    ASSERT_EQ(importa(dgn, 0, 5, c.num, c.den), 0);
    const std::string d = volcado();
    EXPECT_NE(d.find(c.punto), std::string::npos) << c.punto << "\n" << d;
  }
}

TEST_F(Importacion, RefusalsLeaveTheDrawingFileAsItWas) {
  struct Caso {
    const char* what;
    std::string dgn;  // empty: no DGN file
    int32_t den;
    int32_t status;
    const char* log_line;  // first line of the log; nullptr: no log
  };
  const Caso casos[] = {
      {"2-D file", Dgn(kSemilla2D).bytes(), 1, 3, "Fichero DGN en 2D = "},
      {"not a design file", std::string(4000, '\x11'), 1, 4,
       "ERROR El fichero DGN no es 2D ni 3D = "},
      {"empty file", std::string(), 1, 4, "ERROR El fichero DGN no es 2D ni 3D = "},
      {"missing file", "-", 1, 1, "No se pudo abrir el fichero DGN "},
      {"scale denominator 0", Dgn().bytes(), 0, 5, nullptr},
      {"negative scale denominator", Dgn().bytes(), -1000, 5, nullptr},
      // Elements there, none representable: no empty drawing replaces the old one.
      {"nothing importable",
       [] {
         Elemento mal = cadena(dgn7::kLineString, 1, {{0, 0, 0}, {1, 1, 1}});
         dgn7::put_u16(&mal[36], 40);  // more vertices than the element holds
         return Dgn().mas(mal).bytes();
       }(),
       1, 6, "Fichero DGN en 3D = "},
  };
  for (const Caso& c : casos) {
    testsupport::TempDir d;
    const std::string bin = d.file("m.bin");
    write_file(bin, "previous drawing");
    if (c.dgn != "-") write_file(d.file("m.dgn"), c.dgn);
    std::string ruta = d.file("m.DGN");
    if (c.dgn != "-") {
      ASSERT_EQ(::rename(d.file("m.dgn").c_str(), d.file("m.DGN").c_str()), 0);
    }
    EXPECT_EQ(DGNBIN(ruta.data(), 0, 5, 1, c.den), c.status) << c.what;
    EXPECT_EQ(read_file(bin), "previous drawing") << c.what;
    const std::string log = read_file(d.file("m.inf"));
    if (c.log_line == nullptr) {
      struct stat st;
      EXPECT_NE(::stat(d.file("m.inf").c_str(), &st), 0) << c.what;
    } else {
      EXPECT_EQ(log.rfind(c.log_line, 0), 0u) << c.what << ": " << log;
    }
  }
}

// A log that cannot be created, or that a full disk cuts short, fails the
// import with 7 and the drawing stays as it was.
TEST_F(Importacion, ALogNotWrittenWholeFailsTheImportAndKeepsTheDrawing) {
  std::vector<dgn7::Vertex> puntos;
  for (int32_t i = 0; i < 20; ++i) puntos.push_back({i * 1000, i * 500, 7});
  Dgn dgn;
  dgn.mas(cadena(dgn7::kLineString, 1, puntos, {codigo(100)}));
  ASSERT_EQ(importa(dgn), 0);
  const std::string bin = dir.file("hoja.bin"), inf = dir.file("hoja.inf");
  const auto tam_bin = static_cast<rlim_t>(std::filesystem::file_size(bin));
  // A line a point in the log, 12 bytes a point in the drawing: the log is
  // the larger, so a disk with room for the drawing cuts only the log.
  ASSERT_LT(tam_bin, std::filesystem::file_size(inf));
  write_file(bin, "previous drawing");
  EXPECT_EQ(testsupport::run_in_child([&] {
              std::signal(SIGXFSZ, SIG_IGN);
              const rlimit limite{tam_bin, tam_bin};
              if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) return -1;
              std::string ruta = ruta_dgn;
              return static_cast<int>(DGNBIN(ruta.data(), 0, 5, 1, 1));
            }),
            7);
  EXPECT_EQ(read_file(bin), "previous drawing");
  // A log path that is a folder.
  std::filesystem::remove(inf);
  std::filesystem::create_directory(inf);
  std::string ruta = ruta_dgn;
  EXPECT_EQ(DGNBIN(ruta.data(), 0, 5, 1, 1), 7);
  EXPECT_EQ(read_file(bin), "previous drawing");
}

// A DGN file without elements (GDAL's seed, a file ogr2ogr wrote with no
// feature, one whose elements are all deleted) never wipes a drawing: over
// a drawing that holds something it is refused with 8, its own status, and
// a log line that says the DGN holds no element; with no drawing there yet
// it gives an empty one. A DGN whose every element is refused is 6.
TEST_F(Importacion, ADgnWithoutElementsLeavesTheDrawingAsItWas) {
  const std::string vacio_gdal = dir.file("vacio.dgn");
  ASSERT_TRUE(testsupport::escribe_con_ogr2ogr(vacio_gdal, {}, true, 1000));
  ASSERT_TRUE(lee_con_ogrinfo(vacio_gdal).empty());
  Elemento borrado = linea(1, {0, 0, 0}, {9, 9, 9});
  borrado[1] |= dgn7::kDeletedBit;
  Elemento clase = linea(1, {0, 0, 0}, {9, 9, 9});
  clase[32] = 1;
  const std::string sin_elementos = "El fichero DGN " + ruta_dgn + " no tiene ning\xC3\xBAn elemento: el fichero BIN " +
                                    dir.file("hoja.bin") + " no se ha cambiado\r\n";
  const struct {
    const char* what;
    std::string dgn;
    std::string antes;  // the drawing before; "-" none
    int32_t estado;
    std::string despues;
    std::string log;  // the log's last line ("" none checked)
  } casos[] = {
      {"seed over a drawing", Dgn().bytes(), "previous drawing", 8, "previous drawing", sin_elementos},
      {"ogr2ogr file over a drawing", read_file(vacio_gdal), "previous drawing", 8, "previous drawing",
       sin_elementos},
      {"deleted elements only over a drawing", Dgn().mas(borrado).bytes(), "previous drawing", 8, "previous drawing",
       sin_elementos},
      {"every element refused over a drawing", Dgn().mas(clase).bytes(),
       "previous drawing", 6, "previous drawing",
       "Ning\xC3\xBAn elemento importado de 1: el fichero BIN " + dir.file("hoja.bin") + " no se ha cambiado\r\n"},
      {"seed, no drawing", Dgn().bytes(), "-", 0, "", ""},
      {"seed over an empty drawing", Dgn().bytes(), "", 0, "", ""},
  };
  for (const auto& c : casos) {
    const std::string bin = dir.file("hoja.bin");
    std::remove(bin.c_str());
    if (c.antes != "-") write_file(bin, c.antes);
    write_file(ruta_dgn, c.dgn);
    std::string ruta = ruta_dgn;
    EXPECT_EQ(DGNBIN(ruta.data(), 0, 5, 1, 1), c.estado) << c.what;
    EXPECT_TRUE(std::filesystem::exists(bin)) << c.what;
    EXPECT_EQ(read_file(bin), c.despues) << c.what;
    const std::string registro = log();
    if (!c.log.empty()) {
      EXPECT_EQ(registro.substr(registro.size() - std::min(registro.size(), c.log.size())), c.log) << c.what;
    }
  }
}

TEST_F(Importacion, DamagedAndUnrepresentableElementsAreSkippedWithALogLine) {
  Elemento largo = cadena(dgn7::kLineString, 1, {{0, 0, 0}, {1, 1, 1}});
  dgn7::put_u16(&largo[36], 40);  // more vertices than the element holds
  Elemento fuera = linea(1, {2000000000, 0, 0}, {2100000000, 5, 0});
  Elemento texto_raro = texto(2, {0, 0, 0}, "J", 3, 1000, 0);
  Elemento borrado = linea(1, {0, 0, 0}, {9, 9, 9});
  borrado[1] |= dgn7::kDeletedBit;
  Elemento clase = linea(1, {0, 0, 0}, {9, 9, 9});
  clase[32] = 1;
  Dgn dgn;
  dgn.mas(largo).mas(fuera).mas(texto_raro).mas(borrado).mas(clase)
      .mas(linea(1, {0, 0, 0}, {9, 9, 9}));
  write_file(ruta_dgn, dgn.bytes());
  std::string ruta = ruta_dgn;
  ASSERT_EQ(DGNBIN(ruta.data(), 0, 5, 2, 1), 0);
  const std::string d = volcado();
  EXPECT_EQ(std::count(d.begin(), d.end(), '\n') > 0, true);
  EXPECT_NE(d.find("index=0 kind=T"), std::string::npos) << d;
  // Unknown justification: 4; size 1000 x 0.006 at scale 2.
  EXPECT_NE(d.find("words 12 4 0"), std::string::npos) << d;
  EXPECT_NE(d.find("index=1 kind=C"), std::string::npos) << d;
  EXPECT_EQ(d.find("index=2"), std::string::npos) << d;
  const std::string l = log();
  EXPECT_NE(l.find("Elemento DGN en el byte 2048 no importado: elemento mal formado"),
            std::string::npos) << l;
  EXPECT_NE(l.find("no importado: coordenadas fuera de rango"), std::string::npos) << l;
  EXPECT_NE(l.find("Justificación DGN 3 sin equivalente"), std::string::npos) << l;
}

// A file that ends inside an element, or between elements without the
// end-of-design word every writer puts there, is cut: the import fails with
// 9, the drawing stays as it was and the log names the byte where the file
// stops being whole. Bytes after the word (a block's zeros) are no part of
// the design: such a file is whole.
TEST_F(Importacion, ACutFileIsDamagedAndLeavesTheDrawing) {
  Dgn dgn;
  for (int32_t i = 0; i < 5; ++i) dgn.mas(linea(1, {i, 0, 0}, {i, 9, 9}, {codigo(100 + i)}));
  const std::string entero = dgn.bytes(false);
  const Elemento ultima = linea(1, {7, 0, 0}, {7, 9, 9}, {codigo(107)});
  const std::string bin = dir.file("hoja.bin");
  const auto danado = [&](const std::string& motivo, std::size_t byte) {
    return "ERROR El fichero DGN " + ruta_dgn + " est\xC3\xA1 da\xC3\xB1" "ado: " + motivo + " en el byte " +
           std::to_string(byte) + "; el fichero BIN " + bin + " no se ha cambiado\r\n";
  };
  const std::string dentro = "termina dentro del elemento que empieza";
  const std::string sin_marca = "termina sin la marca de fin de dise\xC3\xB1o";
  const struct {
    const char* what;
    std::string dgn;
    int32_t estado;
    std::string log;  // the log's last line
  } casos[] = {
      {"cut inside an element", entero + std::string(ultima.begin(), ultima.begin() + 20), 9,
       danado(dentro, entero.size())},
      {"cut inside an element's header", entero + std::string(ultima.begin(), ultima.begin() + 3), 9,
       danado(dentro, entero.size())},
      {"cut between elements, no end-of-design word", entero, 9, danado(sin_marca, entero.size())},
      {"end-of-design word, then a block's zeros", dgn.bytes() + std::string(1022, '\0'), 0, ""},
      {"end-of-design word, then other bytes", dgn.bytes() + "\x01\x02\x03", 0, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.what);
    write_file(bin, "previous drawing");
    write_file(ruta_dgn, c.dgn);
    std::string ruta = ruta_dgn;
    EXPECT_EQ(DGNBIN(ruta.data(), 0, 5, 1, 1), c.estado);
    const std::string registro = log();
    EXPECT_EQ(registro.substr(registro.size() - std::min(registro.size(), c.log.size())), c.log) << registro;
    if (c.estado != 0) {
      EXPECT_EQ(read_file(bin), "previous drawing");
      continue;
    }
    EXPECT_EQ(registro.find("ERROR"), std::string::npos) << registro;
    const std::string b = read_file(bin);
    const auto registros = vexo::read_records(std::span(reinterpret_cast<const unsigned char*>(b.data()), b.size()));
    EXPECT_EQ(registros.size(), 5u);
    EXPECT_EQ(registros.size(), lee_con_ogrinfo(ruta_dgn).size());
  }
}

// The family of cut designs: designs of random elements, each cut at every
// element boundary after its control block (the boundaries found by adding
// up the elements' own lengths, not by the reader): each is refused with
// the boundary named, and the drawing is left.
TEST_F(Importacion, ADesignCutAtAnyElementBoundaryIsRefused) {
  const std::string bin = dir.file("hoja.bin");
  for (uint32_t semilla : {2024u, 31337u, 777777u}) {
    std::mt19937 azar(semilla);
    Dgn dgn;
    std::vector<std::size_t> limites;
    std::size_t fin = Dgn().bytes(false).size();
    const int n = 3 + static_cast<int>(azar() % 6);
    for (int i = 0; i < n; ++i) {
      const int32_t x = static_cast<int32_t>(azar() % 1000);
      const Elemento e = azar() % 2 ? linea(1, {x, 0, 0}, {x, 9, 9}, {codigo(100 + i)})
                                    : cadena(dgn7::kLineString, 1, {{x, 0, 0}, {x, 5, 5}, {x + 3, 9, 9}});
      dgn.mas(e);
      limites.push_back(fin);
      fin += e.size();
    }
    limites.push_back(fin);
    const std::string entero = dgn.bytes(false);
    ASSERT_EQ(entero.size(), fin);
    for (std::size_t limite : limites) {
      SCOPED_TRACE(std::to_string(semilla) + " cut at " + std::to_string(limite));
      write_file(bin, "previous drawing");
      write_file(ruta_dgn, entero.substr(0, limite));
      std::string ruta = ruta_dgn;
      EXPECT_EQ(DGNBIN(ruta.data(), 0, 5, 1, 1), 9);
      EXPECT_NE(log().find("sin la marca de fin de dise\xC3\xB1o en el byte " + std::to_string(limite) + ";"),
                std::string::npos)
          << log();
      EXPECT_EQ(read_file(bin), "previous drawing");
    }
  }
}

// A text whose size at the import scale does not fit the record's 32 bits
// is left out with its log line, as a point that does not fit is: alone in
// the DGN, nothing is imported and the drawing stays as it was.
TEST_F(Importacion, ATextSizeThatDoesNotFitIsLeftOut) {
  struct Caso {
    const char* what;
    int32_t alto, num, den;
    bool con_linea;
    int32_t estado;
  };
  const Caso casos[] = {
      {"largest scale", 1000, 2147483647, 1, false, 6},
      {"largest scale beside a line", 1000, 2147483647, 1, true, 0},
      {"one over 2^31 - 1", 1000, 357913942, 1, false, 6},  // 6 x 357913942 = 2^31 + 4
      {"the largest that fits", 1000, 357913941, 1, false, 0},  // 6 x 357913941 = 2^31 - 2
      {"negative, one under -2^31", -1000, 357913942, 1, false, 6},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.what);
    std::remove(dir.file("hoja.bin").c_str());
    Dgn dgn;
    dgn.mas(texto(1, {0, 0, 0}, "R", 7, c.alto, 0));
    if (c.con_linea) dgn.mas(linea(1, {0, 0, 0}, {1, 1, 0}));
    EXPECT_EQ(importa(dgn, 0, 5, c.num, c.den), c.estado);
    const bool cabe = c.estado == 0 && !c.con_linea;
    const std::string l = log();
    EXPECT_EQ(l.find("no importado: tamaño de texto fuera de rango") != std::string::npos, !cabe) << l;
    if (c.estado != 0) continue;
    const std::string d = volcado();
    EXPECT_EQ(d.find("kind=T") != std::string::npos, cabe) << d;
  }
}

TEST_F(Importacion, ElementsBeyondTheRecordLimitsAreSkipped) {
  // 5000 vertices read whole; 256 attribute links are one too many.
  std::vector<dgn7::Vertex> v(5000);
  for (int i = 0; i < 5000; ++i) v[i] = {i, i % 7, 0};
  Elemento muchos_enlaces = linea(1, {0, 0, 0}, {5, 5, 5});
  for (int i = 0; i < 256; ++i) dgn7::add_linkage(muchos_enlaces, atributo(3, i + 1));
  Dgn dgn;
  dgn.mas(cadena(dgn7::kLineString, 1, v)).mas(muchos_enlaces);
  ASSERT_EQ(importa(dgn), 0);
  const std::string d = volcado();
  EXPECT_NE(d.find("points=5000"), std::string::npos);
  EXPECT_EQ(d.find("index=1"), std::string::npos);
  EXPECT_NE(log().find("no importado: más de 255 enlaces"), std::string::npos);
}

}  // namespace

namespace {

// The elements after the control block, one string of bytes each, in file
// order; a group header and its components stay one string.
// The seed's own elements (the first 2048 bytes) are left out.
std::vector<std::string> unidades(const std::string& fichero) {
  std::vector<std::string> out;
  std::size_t i = 2048;
  bool primero = false;
  while (i + 4 <= fichero.size()) {
    const auto* p = reinterpret_cast<const unsigned char*>(fichero.data() + i);
    if (p[0] == 0xFF && p[1] == 0xFF) break;
    std::size_t n = dgn7::element_size(p);
    const int t = p[1] & 0x7F;
    if (!primero && (t == 2 || t == 7 || t == 12 || t == 14 || t == 34))
      n = dgn7::group_size(dgn7::Bytes(p, n));
    if (!primero) out.push_back(fichero.substr(i, n));
    primero = false;
    i += n;
  }
  return out;
}

class CopiaDgn : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  std::string origen = dir.file("a.dgn");
  std::string destino = dir.file("b.dgn");
  std::string tabla = dir.file("tabla.txt");
  int32_t copia() {
    std::string o = dir.file("a.DGN"), d = dir.file("b.x"), t = tabla;
    return DGNaDGN(o.data(), d.data(), t.data());
  }
};

TEST_F(CopiaDgn, CodeLinkagesAreRecodedThroughTheTableAndReadByOgrinfo) {
  Elemento protegido = linea(4, {0, 0, 0}, {5, 5, 5}, {codigo(123)});
  dgn7::put_u16(&protegido[60], 0x9107);  // this header is left alone
  Elemento modificado = linea(4, {0, 0, 0}, {5, 5, 5}, {codigo(123)});
  dgn7::put_u16(&modificado[60], 0x9007);
  Elemento borrado = linea(9, {0, 0, 0}, {5, 5, 5}, {codigo(123)});
  borrado[1] |= dgn7::kDeletedBit;
  Dgn dgn;
  dgn.mas(linea(3, {0, 0, 0}, {1000, 1000, 0}, {codigo(123), atributo(12, 40)}))
      .mas(cadena(dgn7::kLineString, 5, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {codigo(9)}))
      .mas(protegido)
      .mas(modificado)
      .mas(borrado)
      .mas(texto(6, {0, 0, 0}, "T", 2, 1000, 0, {atributo(12, 123), codigo(77)}));
  dgn.escribe(origen);
  // First pair of a code wins; a line without a second field maps to 0.
  write_file(tabla, "123 456\r\n123 999\n9\n\n40 41\n");
  ASSERT_EQ(copia(), 0);
  const auto e = lee_con_ogrinfo(destino);
  ASSERT_EQ(e.size(), 5u);  // ogrinfo leaves out the deleted element
  EXPECT_EQ(tipos(e), (std::vector<int>{3, 4, 3, 3, 17}));
  EXPECT_EQ(e[0].nivel, 3);
  EXPECT_EQ(e[0].entidad, 2);
  EXPECT_EQ(e[0].mslink, 456);
  EXPECT_EQ(e[1].mslink, 0);
  EXPECT_EQ(e[2].mslink, 123);
  EXPECT_EQ(e[3].mslink, 456);
  // The first linkage of the text is an attribute link, not a code.
  EXPECT_EQ(e[4].entidad, 12);
  EXPECT_EQ(e[4].mslink, 123);
  // Everything else is copied as it was, deleted elements included.
  const std::string a = read_file(origen), b = read_file(destino);
  ASSERT_EQ(a.size(), b.size());
  std::size_t diferencias = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diferencias += a[i] != b[i];
  // 456 in two bytes, 0 in one, 456 in two bytes for the 0x9007 linkage and
  // for the deleted line.
  EXPECT_EQ(diferencias, 7u);
  EXPECT_EQ(unidades(b)[5].substr(0, 60), unidades(a)[5].substr(0, 60));
}

TEST_F(CopiaDgn, MalformedElementsAreCopiedByteForByte) {
  Elemento malo = cadena(dgn7::kLineString, 1, {{0, 0, 0}, {1, 1, 1}}, {codigo(123)});
  dgn7::put_u16(&malo[36], 50);
  Dgn dgn;
  dgn.mas(malo).mas(linea(1, {0, 0, 0}, {1, 1, 1}, {codigo(123)}));
  dgn.escribe(origen);
  write_file(tabla, "123 456\n");
  ASSERT_EQ(copia(), 0);
  const auto a = unidades(read_file(origen)), b = unidades(read_file(destino));
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0], a[0]);
  EXPECT_NE(b[1], a[1]);
  EXPECT_EQ(read_file(destino).substr(read_file(destino).size() - 2), "\xFF\xFF");
  // The well-formed line after the damaged one is re-coded.
  const auto e = lee_con_ogrinfo(destino);
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e.back().tipo, 3);
  EXPECT_EQ(e.back().mslink, 456);
}

TEST_F(CopiaDgn, RefusalsWriteNothing) {
  Dgn().mas(linea(1, {0, 0, 0}, {1, 1, 1})).escribe(origen);
  write_file(destino, "target before");
  write_file(tabla, "1 2\n");
  std::string o = origen, t = tabla, same = dir.file("A.dgn");
  EXPECT_EQ(DGNaDGN(o.data(), same.data(), t.data()), 2);
  EXPECT_EQ(read_file(origen), Dgn().mas(linea(1, {0, 0, 0}, {1, 1, 1})).bytes());
  std::string d = destino, falta = dir.file("no.txt");
  EXPECT_EQ(DGNaDGN(o.data(), d.data(), falta.data()), 3);
  EXPECT_EQ(read_file(destino), "target before");
  std::string nada = dir.file("nada.dgn");
  EXPECT_EQ(DGNaDGN(nada.data(), d.data(), t.data()), 1);
  std::string sin_carpeta = dir.file("no/b.dgn");
  EXPECT_EQ(DGNaDGN(o.data(), sin_carpeta.data(), t.data()), 2);
  // A target without a name is not the file ".dgn" of the folder.
  for (const std::string& sin_nombre : {std::string(), dir.file(".dgn"), dir.file("")}) {
    std::string s = sin_nombre;
    EXPECT_EQ(DGNaDGN(o.data(), s.data(), t.data()), 2) << sin_nombre;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file(".dgn")));
  EXPECT_FALSE(std::filesystem::exists(".dgn"));
}

// A damaged source (empty, without its control block, cut inside an
// element) is refused with 4 and the target keeps what it held.
TEST_F(CopiaDgn, DamagedSourceIsRefused) {
  const Elemento recta = linea(1, {0, 0, 0}, {1, 1, 1}, {codigo(123)});
  const std::string sin_control = Dgn().mas(recta).bytes().substr(dgn7::kControlBlockSize);
  const struct {
    const char* what;
    std::string bytes;
  } casos[] = {
      {"empty", ""},
      {"no control block", sin_control},
      {"cut inside an element", Dgn().mas(recta).bytes(false) + std::string(recta.begin(), recta.end() - 4)},
      {"cut inside the control block", Dgn().bytes().substr(0, 100)},
  };
  write_file(tabla, "123 456\n");
  for (const auto& c : casos) {
    write_file(origen, c.bytes);
    write_file(destino, "target before");
    EXPECT_EQ(copia(), 4) << c.what;
    EXPECT_EQ(read_file(destino), "target before") << c.what;
    EXPECT_EQ(read_file(origen), c.bytes) << c.what;
  }
}

class OrdenDgn : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  std::string ruta = dir.file("h.dgn");
  int32_t ordena() {
    std::string r = dir.file("h.DGN");
    return OrdenarFicheroDGN(r.data());
  }
};

TEST_F(OrdenDgn, EveryElementIsKeptOnceAndGroupsMoveWhole) {
  const Elemento celda1 =
      celda(10, {0, 0, 0},
            {linea(10, {0, 0, 0}, {1, 1, 1}, {}, true),
             texto(10, {0, 0, 0}, "EN CELDA", 2, 1000, 0, {}, true)},
            {atributo(20, 1)});
  const Elemento cadena_compleja = complejo(
      dgn7::kComplexChain, 11,
      {cadena(dgn7::kLineString, 11, {{0, 0, 0}, {5, 0, 0}}, {}, true),
       cadena(dgn7::kLineString, 11, {{5, 0, 0}, {5, 5, 0}}, {}, true)});
  Elemento arco = dgn7::new_element(dgn7::kArc, en_nivel(12), std::vector<unsigned char>(64, 0),
                                    {});
  Elemento borrado = linea(1, {0, 0, 0}, {9, 9, 9});
  borrado[1] |= dgn7::kDeletedBit;
  const Elemento forma = cadena(dgn7::kShape, 13, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}},
                                {atributo(30, 3)});
  const Elemento suelto = texto(14, {0, 0, 0}, "SUELTO", 2, 1000, 0, {atributo(31, 4)});
  const Elemento recta = linea(15, {0, 0, 0}, {2, 2, 2}, {codigo(5)});
  Dgn dgn;
  dgn.mas(celda1).mas(recta).mas(arco).mas(borrado).mas(suelto).mas(cadena_compleja)
      .mas(forma);
  dgn.escribe(ruta);
  ASSERT_EQ(ordena(), 0);
  const std::string nuevo = read_file(ruta);
  EXPECT_EQ(nuevo.substr(0, 2048), Dgn().bytes().substr(0, 2048));  // control block first
  const auto u = unidades(nuevo);
  auto bytes = [](const Elemento& e) { return std::string(e.begin(), e.end()); };
  EXPECT_EQ(u, (std::vector<std::string>{bytes(cadena_compleja), bytes(forma), bytes(recta),
                                         bytes(arco), bytes(suelto), bytes(celda1)}));
  const auto e = lee_con_ogrinfo(ruta);
  // ogrinfo reports a complex chain as one feature and a cell as its
  // components.
  EXPECT_EQ(tipos(e), (std::vector<int>{12, 6, 3, 16, 17, 3, 17}));
  EXPECT_EQ(e.back().nivel, 10);
  EXPECT_EQ(e[1].entidad, 30);
  EXPECT_EQ(e[1].mslink, 3);
  std::map<int, int> por_nivel;
  for (const auto& x : e) por_nivel[x.nivel]++;
  EXPECT_EQ(por_nivel[1], 0) << "the deleted line is gone";
  EXPECT_EQ(por_nivel[14], 1);
  EXPECT_EQ(por_nivel[13], 1);
}

TEST_F(OrdenDgn, AMalformedFileIsLeftByteIdentical) {
  struct Caso {
    const char* what;
    std::string bytes;
  };
  Elemento malo = cadena(dgn7::kLineString, 1, {{0, 0, 0}, {1, 1, 1}});
  dgn7::put_u16(&malo[36], 50);
  Elemento grupo_largo = celda(1, {0, 0, 0}, {linea(1, {0, 0, 0}, {1, 1, 1}, {}, true)});
  dgn7::put_u16(&grupo_largo[36], dgn7::get_u16(&grupo_largo[36]) + 3);
  const Elemento recta = linea(1, {0, 0, 0}, {1, 1, 1});
  const Caso casos[] = {
      {"vertex count beyond the element", Dgn().mas(recta).mas(malo).bytes()},
      {"cut at the end", Dgn().mas(recta).bytes(false) + std::string(recta.begin(),
                                                                     recta.begin() + 30)},
      {"group length off the element bounds",
       Dgn().mas(grupo_largo).mas(recta).mas(recta).bytes()},
      {"empty", ""},
      {"only the end-of-design word", "\xFF\xFF"},
      {"no control block", Dgn().mas(recta).bytes().substr(dgn7::kControlBlockSize)},
  };
  for (const Caso& c : casos) {
    write_file(ruta, c.bytes);
    EXPECT_EQ(ordena(), 3) << c.what;
    EXPECT_EQ(read_file(ruta), c.bytes) << c.what;
  }
  std::string falta = dir.file("falta.dgn");
  EXPECT_EQ(OrdenarFicheroDGN(falta.data()), 1);
}

}  // namespace

#include "dgn/dgn8.h"
#include "libreria_prueba.h"

namespace {

using DgnExports = LibreriaDiredazivu;

TEST_F(DgnExports, TheLibraryExportsTheDgnEntryPoints) {
  for (const char* nombre : {"DGNBIN", "DGNaDGN", "OrdenarFicheroDGN", "DGN8BIN"})
    EXPECT_NE(simbolo<void*>(nombre), nullptr) << nombre;
  using Dgn8bin = int32_t (*)(char*, int32_t, int32_t, int32_t);
  testsupport::TempDir dir;
  std::string ruta = dir.file("h.dgn");
  EXPECT_EQ(simbolo<Dgn8bin>("DGN8BIN")(ruta.data(), 1, 2, 3), 0);
  EXPECT_EQ(DGN8BIN(nullptr, 0, 0, 0), 0);
  struct stat st;
  EXPECT_NE(::stat(ruta.c_str(), &st), 0);
  EXPECT_NE(::stat(dir.file("h.bin").c_str(), &st), 0);
}

}  // namespace
