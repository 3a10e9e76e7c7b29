// The DGN V8 translation of enclosure polygons: shapes and complex shapes
// with their enclosure's symbology, centroid texts in the index file, areas
// written back, arc heights, and topology failures.
#include <gtest/gtest.h>

#include "dgn8_prueba.h"

namespace {

using dgn8_prueba::Ejecucion;
using dgn8_prueba::Fila;
using dgn8_prueba::TrabajoDGN8;
using topologia_prueba::poligono;

class RecintosDGN8 : public TrabajoDGN8 {
 protected:
  RecintosDGN8() {
    jet_fixtures::execute(atributos, {"ALTER TABLE [Geo Edificios] ADD COLUMN Dummy LONG",
                                      "INSERT INTO [Geo Edificios] (mslink) VALUES (7)",
                                      "INSERT INTO [Geo Edificios] (mslink) VALUES (8)"});
  }
  // Offset + 1 of each record of the drawing.
  std::vector<int32_t> referencias() const {
    const std::string b = testsupport::read_file(dibujo);
    std::vector<int32_t> r;
    for (const auto& x : vexo::read_records(std::span(reinterpret_cast<const unsigned char*>(b.data()), b.size())))
      r.push_back(static_cast<int32_t>(x.offset) + 1);
    return r;
  }
  std::vector<std::vector<dgn7::Vertex>> componentes(const std::string& ruta, int& tipo_cabecera) {
    std::vector<std::vector<dgn7::Vertex>> c;
    for (const auto& e : elementos(ruta)) {
      const dgn7::Bytes b(e.data(), e.size());
      if (!dgn7::complex_component(b)) {
        tipo_cabecera = dgn7::type(b);
        continue;
      }
      std::vector<dgn7::Vertex> v;
      dgn7::vertices(b, v);
      c.push_back(v);
    }
    return c;
  }
};

// A square of four arcs (code 42) around a centroid (code 43, linked to
// table 20 row 7) and a second centroid text "*oculto" (row 8).
const char* kParcela = R"(
record code="42"
  point 0 0 0
  point 10000 0 0
end
record code="42"
  point 10000 0 0
  point 10000 10000 0
end
record code="42"
  point 10000 10000 0
  point 0 10000 0
end
record code="42"
  point 0 10000 0
  point 0 0 0
end
record kind=T code="43"
  point 5000 5000 0
  text "P1"
  link 20 7 ""
end
record kind=T code="43"
  point 5000 5000 0
  text "*oculto"
  link 20 8 ""
end
)";

std::vector<Fila> filas_parcela(int tipo_recinto) {
  Fila arco{42, "4", 1};
  arco.tipo_grafico = 3;
  Fila centroide{43, "5", 2};
  centroide.tipo_grafico = 17;
  centroide.tabla = 20;
  Fila recinto{1, "10", 5};
  recinto.tipo_grafico = tipo_recinto;
  recinto.relleno = "3";
  return {arco, centroide, recinto};
}

TEST_F(RecintosDGN8, EnclosuresBecomeShapesAndTheirAreasGoToTheTable) {
  catalogo(filas_parcela(6));
  dibuja(kParcela);
  const auto r = referencias();
  topologia_prueba::escribe_topologia(dir.file("H1001.top"),
                                      {poligono(1, 250.0, {r[0], r[1], r[2], r[3]}, r[4]),
                                       poligono(2, 40.0, {r[0], r[1], r[2], r[3]}, r[5])});
  struct Caso {
    double unidades;
    std::string areas, total;
  };
  const Caso casos[] = {{100, "7|250.0\n8|40.0\n", "Area total = 290.0"},
                        {1000, "7|2.5\n8|0.4\n", "Area total = 2.9"}};
  for (const Caso& c : casos) {
    copia_semilla(dgn);
    Ejecucion e;
    e.flags = 8;
    e.unidades = c.unidades;
    e.recintos = {"42 \"" + dir.file("H1001.top") + "\" \"" + dir.file("Relvo.tab") + "\""};
    ASSERT_EQ(ejecuta(e), 0) << lee_log();
    EXPECT_EQ(bd_prueba::sqlite(atributos, "SELECT mslink, Area FROM [Geo Edificios] ORDER BY mslink"), c.areas);
    const std::string log = lee_log();
    EXPECT_NE(log.find("Escribiendo el topologico=" + dir.file("H1001.top") + "\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(c.total + "\r\n"), std::string::npos) << log;
    // One shape: the "*" centroid's polygon is counted but not written.
    const auto ogr = testsupport::lee_con_ogrinfo(dgn);
    ASSERT_EQ(testsupport::tipos(ogr), (std::vector<int>{6})) << log;
    EXPECT_EQ(ogr[0].nivel, 10);
    EXPECT_EQ(ogr[0].entidad, 20);
    EXPECT_EQ(ogr[0].mslink, 7);
    EXPECT_NE(ogr[0].estilo.find("BRUSH"), std::string::npos) << ogr[0].estilo;
  }
}

// An island polygon inside another is counted once, in the total and in the
// areas written back: the outer polygon's area is taken net of its hole.
TEST_F(RecintosDGN8, TheTotalAreaCountsAnIslandOnce) {
  catalogo(filas_parcela(6));
  dibuja(kParcela);
  const auto r = referencias();
  topologia_prueba::escribe_topologia(dir.file("H1001.top"),
                                      {poligono(1, 250.0, {r[0], r[1], r[2], r[3]}, r[4], 1),
                                       topologia_prueba::hueco(2, -40.0, {-r[3], -r[2], -r[1], -r[0]}),
                                       poligono(3, 40.0, {r[0], r[1], r[2], r[3]}, r[5])});
  Ejecucion e;
  e.flags = 8;
  e.unidades = 100;
  e.recintos = {"42 \"" + dir.file("H1001.top") + "\" \"" + dir.file("Relvo.tab") + "\""};
  ASSERT_EQ(ejecuta(e), 0) << lee_log();
  const std::string log = lee_log();
  EXPECT_NE(log.find("Area total = 250.0\r\n"), std::string::npos) << log;
  EXPECT_EQ(bd_prueba::sqlite(atributos, "SELECT mslink, Area FROM [Geo Edificios] ORDER BY mslink"),
            "7|210.0\n8|40.0\n");
}

// With multi-coding a shape carries (2, enclosure) and its attribute link
// as they are, like a complex shape; a negative table number names the same
// table, whose Area is written.
TEST_F(RecintosDGN8, ShapesKeepTheirAttributeLinksWhateverTheSignOfTheTable) {
  for (const int tabla : {20, -20}) {
    jet_fixtures::execute(modelo, {"DELETE FROM Catalogo"});
    jet_fixtures::execute(atributos, {"UPDATE [Geo Edificios] SET Area = NULL"});
    auto filas = filas_parcela(6);
    filas[1].tabla = tabla;
    catalogo(filas);
    dibuja(kParcela);
    const auto r = referencias();
    topologia_prueba::escribe_topologia(dir.file("H1001.top"), {poligono(1, 250.0, {r[0], r[1], r[2], r[3]}, r[4])});
    copia_semilla(dgn);
    Ejecucion e;
    e.flags = 8;
    e.multicodificacion = 1;
    e.unidades = 100;
    e.recintos = {"42 \"" + dir.file("H1001.top") + "\""};
    ASSERT_EQ(ejecuta(e), 0) << lee_log();
    EXPECT_EQ(bd_prueba::sqlite(atributos, "SELECT mslink, Area FROM [Geo Edificios] ORDER BY mslink"),
              "7|250.0\n8|\n")
        << tabla;
    const auto el = elementos(dgn);
    ASSERT_EQ(el.size(), 1u) << tabla;
    EXPECT_EQ(vinculos(el[0]), (std::vector<std::pair<int, int32_t>>{{2, 1}, {20, 7}})) << tabla;
    const auto ogr = testsupport::lee_con_ogrinfo(dgn);
    ASSERT_EQ(testsupport::tipos(ogr), (std::vector<int>{6})) << tabla;
    // ogrinfo shows the first link: the enclosure's code.
    EXPECT_EQ(ogr[0].entidad, 2) << tabla;
    EXPECT_EQ(ogr[0].mslink, 1) << tabla;
  }
}

TEST_F(RecintosDGN8, TheIndexFileGetsTheListedBordersWithTheirCentroidTexts) {
  catalogo(filas_parcela(6));
  dibuja(kParcela);
  const auto r = referencias();
  topologia_prueba::escribe_topologia(dir.file("H1001.top"), {poligono(1, 250.0, {r[0], r[1], r[2], r[3]}, r[4])});
  struct Caso {
    std::string linea3;
    std::vector<int> tipos;
  };
  const Caso casos[] = {{"* 42", {17, 6}}, {"*", {}}, {"* 7 42", {17, 6}}};
  for (const Caso& c : casos) {
    copia_semilla(idx);
    Ejecucion e;
    e.flags = 2;
    e.linea3 = c.linea3;
    e.recintos = {"42 \"" + dir.file("H1001.top") + "\""};
    ASSERT_EQ(ejecuta(e), 0);
    EXPECT_TRUE(reescrito(idx)) << c.linea3;
    EXPECT_FALSE(reescrito(dgn));
    EXPECT_EQ(testsupport::tipos(testsupport::lee_con_ogrinfo(idx)), c.tipos) << c.linea3;
    EXPECT_EQ(lee_log().find("Area total"), std::string::npos);
    EXPECT_EQ(lee_log().find("Escribiendo el fichero IDX=") != std::string::npos, !c.tipos.empty());
  }
}

TEST_F(RecintosDGN8, ATopologyThatDoesNotLoadGives100PlusItsResultAndSavesWhatWasWritten) {
  catalogo(filas_parcela(6));
  dibuja(kParcela);
  const auto r = referencias();
  topologia_prueba::escribe_topologia(dir.file("H1001.top"), {poligono(1, 250.0, {r[0], r[1], r[2], r[3]}, r[4])});
  Ejecucion e;
  e.flags = 2 + 8;
  e.linea3 = "* 42";
  e.recintos = {"42 \"" + dir.file("H1001.top") + "\"", "43 \"" + dir.file("falta.top") + "\""};
  EXPECT_EQ(ejecuta(e), 103);
  EXPECT_EQ(testsupport::tipos(testsupport::lee_con_ogrinfo(idx)), (std::vector<int>{17, 6}));
  EXPECT_EQ(testsupport::tipos(testsupport::lee_con_ogrinfo(dgn)), (std::vector<int>{6}));
  // The area of the polygon written before the failure is committed.
  EXPECT_EQ(bd_prueba::sqlite(atributos, "SELECT mslink, Area FROM [Geo Edificios] ORDER BY mslink"), "7|2.5\n8|\n");
}

TEST_F(RecintosDGN8, CentroidsWithoutRowOrEnclosureAreReported) {
  auto filas = filas_parcela(6);
  filas[1].codigo = 44;  // the centroid code 43 has no row
  catalogo(filas);
  dibuja(kParcela);
  const auto r = referencias();
  topologia_prueba::escribe_topologia(dir.file("H1001.top"), {poligono(1, 250.0, {r[0], r[1], r[2], r[3]}, r[4])});
  Ejecucion e;
  e.flags = 8;
  e.unidades = 100;
  e.recintos = {"42 \"" + dir.file("H1001.top") + "\""};
  ASSERT_EQ(ejecuta(e), 0);
  std::string log = lee_log();
  EXPECT_NE(log.find("El centroide 43 del recinto 1 no tiene simbología en el modelo de datos: no se escribe\r\n"
                     "Area total = 250.0\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(bd_prueba::sqlite(atributos, "SELECT mslink, Area FROM [Geo Edificios] ORDER BY mslink"), "7|\n8|\n");
  EXPECT_TRUE(testsupport::lee_con_ogrinfo(dgn).empty());

  // A centroid code that no enclosure names: the polygon keeps the centroid's row.
  jet_fixtures::execute(modelo, {"DELETE FROM Recinto"});
  filas = filas_parcela(6);
  filas[1].tipo_grafico = 6;
  jet_fixtures::execute(modelo, {"DELETE FROM Catalogo"});
  catalogo(filas);
  copia_semilla(dgn);
  ASSERT_EQ(ejecuta(e), 0);
  log = lee_log();
  EXPECT_NE(log.find("El código 43 del centroide no está en la tabla RECINTO del modelo de datos\r\n"), std::string::npos)
      << log;
  const auto ogr = testsupport::lee_con_ogrinfo(dgn);
  ASSERT_EQ(testsupport::tipos(ogr), (std::vector<int>{6}));
  EXPECT_EQ(ogr[0].nivel, 5);
}

// A polygon whose centroid reference is 0 has no centroid text: the log says
// so and names no symbology fault.
TEST_F(RecintosDGN8, APolygonWithoutCentroidTextIsReportedAsSuch) {
  catalogo(filas_parcela(6));
  dibuja(kParcela);
  const auto r = referencias();
  topologia_prueba::escribe_topologia(dir.file("H1001.top"), {poligono(1, 250.0, {r[0], r[1], r[2], r[3]}, 0)});
  Ejecucion e;
  e.flags = 8;
  e.unidades = 100;
  e.recintos = {"42 \"" + dir.file("H1001.top") + "\""};
  ASSERT_EQ(ejecuta(e), 0);
  const std::string log = lee_log();
  EXPECT_NE(log.find("El recinto 1 no tiene texto de centroide: no se escribe\r\nArea total = 250.0\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("simbolog"), std::string::npos) << log;
  EXPECT_TRUE(testsupport::lee_con_ogrinfo(dgn).empty());
}

TEST_F(RecintosDGN8, ComplexShapesCloseTheirHeightsAndCarryTheSavedLinks) {
  catalogo(filas_parcela(14));
  struct Caso {
    int z_final;  // height at which the last arc ends
    std::size_t vertices_ultimo;
  };
  for (const Caso& c : {Caso{2, 3}, Caso{0, 2}}) {
    dibuja(R"(
record code="42"
  point 0 0 0
  point 10000 0 0
end
record code="42"
  point 10000 10000 0
  point 10000 0 0
end
record code="42"
  point 10000 10000 0
  point 0 10000 0
end
record code="42"
  point 0 10000 0
  point 0 0 )" + std::to_string(c.z_final) + R"(
end
record kind=T code="43"
  point 5000 5000 0
  text "P1"
  link 20 7 ""
end
)");
    const auto r = referencias();
    topologia_prueba::escribe_topologia(dir.file("H1001.top"),
                                        {poligono(1, 250.0, {r[0], -r[1], r[2], r[3]}, r[4])});
    copia_semilla(dgn);
    Ejecucion e;
    e.flags = 8;
    e.multicodificacion = 1;
    e.recintos = {"42 \"" + dir.file("H1001.top") + "\""};
    ASSERT_EQ(ejecuta(e), 0) << lee_log();
    int tipo = 0;
    const auto comp = componentes(dgn, tipo);
    EXPECT_EQ(tipo, dgn7::kComplexShape);
    ASSERT_EQ(comp.size(), 4u);
    // The reversed arc runs in ring order.
    EXPECT_EQ(comp[1], (std::vector<dgn7::Vertex>{{10000, 0, 0}, {10000, 10000, 0}}));
    ASSERT_EQ(comp[3].size(), c.vertices_ultimo) << c.z_final;
    EXPECT_EQ(comp[3].back(), (dgn7::Vertex{0, 0, 0}));
    // The complex shape carries the saved links, its first the enclosure number.
    const auto el = elementos(dgn);
    EXPECT_EQ(vinculos(el[0]), (std::vector<std::pair<int, int32_t>>{{2, 1}, {20, 7}}));
    const auto ogr = testsupport::lee_con_ogrinfo(dgn);
    ASSERT_EQ(testsupport::tipos(ogr), (std::vector<int>{14}));
    EXPECT_EQ(ogr[0].nivel, 10);
  }
}

// An enclosure of 12,001 vertices (three arcs of 4,001 points) is more than
// one shape or one complex shape can hold: it is refused whole, with a log
// line and a marker at its centroid, and the small enclosure after it and the
// file are still written; the map says an entity was left out (16), counted
// with the entities no pass writes.
TEST_F(RecintosDGN8, AnEnclosureTooLargeForOneElementIsRefusedWholeAndTheRestWritten) {
  std::string grande;
  auto arco = [&](dgn7::Vertex a, dgn7::Vertex b) {
    grande += "record code=\"42\"\n";
    for (int i = 0; i <= 4000; ++i)
      grande += "  point " + std::to_string(a.x + (b.x - a.x) / 4000 * i) + " " +
                std::to_string(a.y + (b.y - a.y) / 4000 * i) + " 0\n";
    grande += "end\n";
  };
  arco({0, 0, 0}, {40000, 0, 0});
  arco({40000, 0, 0}, {40000, 40000, 0});
  arco({40000, 40000, 0}, {0, 0, 0});
  grande += R"(record kind=T code="43"
  point 30000 10000 0
  text "G"
  link 20 7 ""
end
)";
  const std::string pequeno = R"(record code="42"
  point 100000 0 0
  point 110000 0 0
  point 110000 10000 0
  point 100000 0 0
end
record kind=T code="43"
  point 107000 3000 0
  text "P"
  link 20 8 ""
end
)";
  for (const int tipo : {6, 14}) {
    jet_fixtures::execute(modelo, {"DELETE FROM Catalogo"});
    catalogo(filas_parcela(tipo));
    dibuja(grande + pequeno);
    const auto r = referencias();
    topologia_prueba::escribe_topologia(dir.file("H1001.top"), {poligono(1, 800.0, {r[0], r[1], r[2]}, r[3]),
                                                                poligono(2, 50.0, {r[4]}, r[5])});
    copia_semilla(dgn);
    Ejecucion e;
    e.flags = 8;
    e.recintos = {"42 \"" + dir.file("H1001.top") + "\""};
    ASSERT_EQ(ejecuta(e), 16) << tipo << "\n" << lee_log();
    EXPECT_TRUE(reescrito(dgn)) << tipo;
    const std::string log = lee_log();
    EXPECT_NE(log.find("Error: No se puede escribir el recinto 1 cod=43 en el fichero DGN ("), std::string::npos)
        << tipo << "\n" << log;
    EXPECT_NE(log.find("Error: 1 entidades no se escriben en el fichero DGN\r\n"), std::string::npos) << tipo << "\n" << log;
    EXPECT_EQ(log.find("recinto 2"), std::string::npos) << tipo << "\n" << log;
    EXPECT_NE(vexotext::dump_file(err_bin).find("  point 30000 10000 0\n"), std::string::npos) << tipo;
    // Only the small enclosure, whole, with its own link.
    const auto ogr = testsupport::lee_con_ogrinfo(dgn);
    ASSERT_EQ(testsupport::tipos(ogr), (std::vector<int>{tipo})) << log;
    EXPECT_EQ(ogr[0].mslink, 8);
    // The areas of both still go to the table.
    EXPECT_EQ(bd_prueba::sqlite(atributos, "SELECT mslink, Area FROM [Geo Edificios] ORDER BY mslink"),
              "7|8.0\n8|0.5\n");
  }
}

TEST_F(RecintosDGN8, AFillNamingACellGivesTheComplexShapeASymbolPattern) {
  auto filas = filas_parcela(14);
  filas[2].relleno = "arbol";
  catalogo(filas);
  dibuja(kParcela);
  const auto r = referencias();
  topologia_prueba::escribe_topologia(dir.file("H1001.top"), {poligono(1, 250.0, {r[0], r[1], r[2], r[3]}, r[4])});
  Ejecucion e;
  e.flags = 8;
  e.recintos = {"42 \"" + dir.file("H1001.top") + "\""};
  ASSERT_EQ(ejecuta(e), 0) << lee_log();
  const auto el = elementos(dgn);
  // The definition and its two components, the complex shape and its four.
  ASSERT_EQ(el.size(), 8u);
  // The shared cell definition comes first, then the complex shape with its
  // dependency linkage (user data 16: application 10004, definition 1) and
  // its pattern linkage (user data 9).
  EXPECT_EQ(dgn7::type(dgn7::Bytes(el[0].data(), el[0].size())), dgn7::kSharedCellDefinition);
  const auto salida = testsupport::run_command({"ogrinfo", "-ro", "-al", "-q", dgn});
  EXPECT_NE(salida.output.find("\"16\": [ { \"size\": 12, \"raw\": [ \"0x1005\", \"0x0010\", \"0x2714\", \"0x0001\", "
                               "\"0x0000\", \"0x0001\" ]"),
            std::string::npos)
      << salida.output;
  EXPECT_NE(salida.output.find("\"9\": [ { \"size\": "), std::string::npos);
}

TEST_F(RecintosDGN8, ArcsCoded5932TakeTheHeightsOfTheirNeighbours) {
  auto filas = filas_parcela(14);
  Fila interpolado{5932, "4", 1};
  interpolado.tipo_grafico = 3;
  filas.push_back(interpolado);
  catalogo(filas);
  // A ends at 100, B and C (5932) between, D starts at 110.
  dibuja(R"(
record code="42"
  point 0 0 50
  point 10000 0 100
end
record code="5932"
  point 10000 0 0
  point 10000 5000 0
end
record code="42"
  point 10000 5000 0
  point 10000 10000 0
  link 1 0 "5932"
end
record code="42"
  point 10000 10000 110
  point 0 0 50
end
record kind=T code="43"
  point 5000 5000 0
  text "P1"
end
)");
  const auto r = referencias();
  topologia_prueba::escribe_topologia(dir.file("H1001.top"), {poligono(1, 250.0, {r[0], r[1], r[2], r[3]}, r[4])});
  Ejecucion e;
  e.flags = 8;
  e.recintos = {"42 \"" + dir.file("H1001.top") + "\""};
  ASSERT_EQ(ejecuta(e), 0) << lee_log();
  int tipo = 0;
  const auto comp = componentes(dgn, tipo);
  ASSERT_EQ(comp.size(), 4u);
  EXPECT_EQ(comp[1], (std::vector<dgn7::Vertex>{{10000, 0, 100}, {10000, 5000, 105}}));
  EXPECT_EQ(comp[2], (std::vector<dgn7::Vertex>{{10000, 5000, 100}, {10000, 10000, 110}}));
  EXPECT_EQ(comp[3], (std::vector<dgn7::Vertex>{{10000, 10000, 110}, {0, 0, 50}}));
}

TEST_F(RecintosDGN8, ModelRowsTakeTheirHeightsFromTheTerrainModel) {
  // The model covers the southern half of the square; points north of it
  // keep their stored height 33.
  mdt_prueba::escribe(ruta_mdt, mdt_prueba::modelo({{0, 0, 700}, {10000, 0, 800}, {10000, 5000, 900}, {0, 5000, 1000}},
                                                   {{1, 2, 3}, {1, 3, 4}}));
  dibuja(R"(
record code="42"
  point 0 0 33
  point 5000 0 33
  point 10000 0 33
end
record code="42"
  point 10000 0 33
  point 10000 10000 33
end
record code="42"
  point 10000 10000 33
  point 0 10000 33
end
record code="42"
  point 0 10000 33
  point 0 0 33
end
record kind=T code="43"
  point 5000 5000 0
  text "P1"
  link 20 7 ""
end
)");
  const auto r = referencias();
  topologia_prueba::escribe_topologia(dir.file("H1001.top"), {poligono(1, 250.0, {r[0], r[1], r[2], r[3]}, r[4])});
  using V = std::vector<dgn7::Vertex>;
  // On an edge the model gives the plane's height (plus 0.1, truncated).
  const V sur = {{0, 0, 700}, {5000, 0, 750}, {10000, 0, 800}};
  for (int tipo : {6, 14}) {
    jet_fixtures::execute(modelo, {"DELETE FROM Catalogo"});
    auto filas = filas_parcela(tipo);
    filas[2].tipo_3d = "MDT";
    catalogo(filas);
    copia_semilla(dgn);
    Ejecucion e;
    e.flags = 8;
    e.recintos = {"42 \"" + dir.file("H1001.top") + "\""};
    ASSERT_EQ(ejecuta(e), 0) << lee_log();
    if (tipo == 6) {
      const auto el = elementos(dgn);
      ASSERT_EQ(el.size(), 1u);
      V v;
      ASSERT_TRUE(dgn7::vertices(dgn7::Bytes(el[0].data(), el[0].size()), v));
      V esperado = sur;
      esperado.insert(esperado.end(), {{10000, 10000, 33}, {0, 10000, 33}, {0, 0, 700}});
      EXPECT_EQ(v, esperado);
    } else {
      int cabecera = 0;
      EXPECT_EQ(componentes(dgn, cabecera),
                (std::vector<V>{sur, {{10000, 0, 800}, {10000, 10000, 33}}, {{10000, 10000, 33}, {0, 10000, 33}},
                                {{0, 10000, 33}, {0, 0, 700}}}));
    }
  }
}

}  // namespace
