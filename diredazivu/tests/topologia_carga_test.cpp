// CTopologia: loading a topology file against its drawing, and the polygon
// search.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "topologia/topologia.h"
#include "topologia_prueba.h"
#include "vexo/fichero_vexo.h"

namespace {

using topologia_prueba::extension;
using topologia_prueba::Hoja;
using topologia_prueba::hueco;
using topologia_prueba::poligono;
using topologia_prueba::RegistroTopo;

// 0: line (0,0)-(0,10)-(10,10); 1: deleted text; 2: line (0,0)-(10,0)-(10,10)
// coded 300 with secondary 100; 3: text; 4: deleted text; 5: header-only.
const char* kHoja = R"(
record code="100"
  point 0 0 1
  point 0 10 2
  point 10 10 3
end
record kind=T status=" " code="200"
  point 5 5 0
  text "x"
end
record code="300"
  point 0 0 4
  point 10 0 5
  point 10 10 6
  link 1 0 "100"
end
record kind=T code="200"
  point 5 5 0
  text "a"
end
record kind=A code="9"
end
)";

// CTopologia keeps a pointer to the drawing it was loaded against, as AnilloArcosCentroideYHuecos
// checks. With fichero declared first it is destroyed last, so the pointer outlives its use.
// Copying a loaded Cargada would leave the copy pointing at the first one's drawing.
struct Cargada {
  CFicheroVexo fichero;
  CTopologia topologia;
  // Carga returns 0 or a positive code in these tests, so -1 shows that it never ran. An ASSERT
  // that fails inside carga() leaves only that helper, and the caller's check of resultado then
  // fails too.
  int resultado = -1;
};

// Writes the records beside the drawing, opens the drawing and loads the one against the other.
// The default name ends in .TOP while the path comes back ending in .top, so the load has to find
// the file whatever the case of its extension.
void carga(Cargada& c, const Hoja& h, const std::vector<RegistroTopo>& registros, int filtro = 0,
           const char* nombre_top = "hoja.TOP") {
  topologia_prueba::escribe_topologia(h.dir.file(nombre_top), registros);
  ASSERT_TRUE(c.fichero.Abre(h.ruta));
  // Carga rewrites the path it is given, so it gets a copy and h.ruta still names the drawing.
  std::string ruta = h.ruta;
  c.resultado = c.topologia.Carga(c.fichero, ruta, filtro);
  EXPECT_EQ(ruta, h.dir.file("hoja.top"));
}

TEST(TopologiaCarga, AnilloArcosCentroideYHuecos) {
  Hoja h(kHoja);
  Cargada c;
  carga(c, h,
        {poligono(1, 100, {h.ref(0), h.ref_inversa(2)}, h.ref(3), 1),
         hueco(1, -4, {h.ref(2), h.ref_inversa(0)})});
  ASSERT_EQ(c.resultado, 0);
  ASSERT_EQ(c.topologia.poligonos.size(), 1u);
  const CPoligono& p = c.topologia.poligonos[0];
  EXPECT_EQ(p.arcos, (std::vector<int>{0, 2}));
  EXPECT_EQ(p.centroide, 3);
  // Line 0 forwards, then line 2 backwards without its first point.
  EXPECT_EQ(p.anillo, (std::vector<vexo::Point>{{0, 0, 1}, {0, 10, 2}, {10, 10, 3}, {10, 0, 5}, {0, 0, 4}}));
  ASSERT_EQ(p.huecos.size(), 1u);
  EXPECT_EQ(p.huecos[0].arcos, (std::vector<int>{2, 0}));
  EXPECT_EQ(p.huecos[0].anillo,
            (std::vector<vexo::Point>{{0, 0, 4}, {10, 0, 5}, {10, 10, 6}, {0, 10, 2}, {0, 0, 1}}));
  EXPECT_EQ(c.topologia.fichero, &c.fichero);
}

// Largest area first: 7.5, 5.0000001, then the two of 5 as they stand in the file, so ids 2, 4, 1,
// 3. In single precision 5.0000001 rounds to 5 and polygon 4 would fall behind 1 and 3, so the
// areas must be compared as doubles, with a stable order for ties.
TEST(TopologiaCarga, OrdenPorAreaConIgualesEnOrdenDeFichero) {
  Hoja h(kHoja);
  Cargada c;
  carga(c, h,
        {poligono(1, 5, {h.ref(0)}), poligono(2, 7.5, {h.ref(2)}), poligono(3, 5, {h.ref(2)}),
         poligono(4, 5.0000001, {h.ref(0)})});
  ASSERT_EQ(c.resultado, 0);
  std::vector<int32_t> ids;
  for (const auto& p : c.topologia.poligonos) ids.push_back(p.cabecera.id);
  EXPECT_EQ(ids, (std::vector<int32_t>{2, 4, 1, 3}));
}

TEST(TopologiaCarga, FicheroVacioOInexistente) {
  Hoja h(kHoja);
  Cargada c;
  carga(c, h, {});
  EXPECT_EQ(c.resultado, 0);
  EXPECT_TRUE(c.topologia.poligonos.empty());
  // An empty topology file is a valid one with no polygons, but a missing one gives 3. The drawing
  // is already open, so this path serves just to find the topology, here otra.top, which nobody
  // wrote.
  std::string otra = h.dir.file("otra.bin");
  EXPECT_EQ(c.topologia.Carga(c.fichero, otra, 0), 3);
}

TEST(TopologiaCarga, SeAbreSoloParaLeer) {
  Hoja h(kHoja);
  topologia_prueba::escribe_topologia(h.dir.file("hoja.top"), {poligono(1, 5, {h.ref(0)})});
  // With the write bits gone, opening the file for reading and writing would be refused to an
  // ordinary user, and Carga would not return 0.
  ASSERT_EQ(::chmod(h.dir.file("hoja.top").c_str(), 0444), 0);
  CFicheroVexo f;
  ASSERT_TRUE(f.Abre(h.ruta));
  CTopologia t;
  std::string ruta = h.ruta;
  EXPECT_EQ(t.Carga(f, ruta, 0), 0);
  EXPECT_EQ(t.poligonos.size(), 1u);
}

TEST(TopologiaCarga, RecargaVaciaLaAnterior) {
  Hoja h(kHoja);
  Cargada c;
  carga(c, h, {poligono(1, 5, {h.ref(0)}), poligono(2, 6, {h.ref(2)})});
  ASSERT_EQ(c.topologia.poligonos.size(), 2u);
  // The same name that carga() used, so this replaces the first file instead of leaving two that
  // differ in case. Polygons 1 and 2 must be gone after the second load, not joined by 9.
  topologia_prueba::escribe_topologia(h.dir.file("hoja.TOP"), {poligono(9, 5, {h.ref(2)})});
  std::string ruta = h.ruta;
  EXPECT_EQ(c.topologia.Carga(c.fichero, ruta, 0), 0);
  ASSERT_EQ(c.topologia.poligonos.size(), 1u);
  EXPECT_EQ(c.topologia.poligonos[0].cabecera.id, 9);
}

struct CasoDefecto {
  const char* nombre;
  int resultado;
  std::size_t poligonos;  // accepted before the failure
};

class TopologiaDefectuosa : public testing::TestWithParam<CasoDefecto> {};

// References depend on the drawing written for the test, so the case table holds names and the
// records are built here once h exists. An unknown name gives no records, which loads with 0 and
// so fails against the nonzero result of its case.
std::vector<RegistroTopo> registros_de(const std::string& nombre, const Hoja& h) {
  // Put ahead of a faulty polygon to show that what was accepted before the fault stays loaded.
  const RegistroTopo bueno = poligono(1, 5, {h.ref(0)});
  if (nombre == "centroide_linea") return {bueno, poligono(2, 5, {h.ref(0)}, h.ref(0))};
  if (nombre == "centroide_sin_registro") return {poligono(2, 5, {h.ref(0)}, 7)};
  if (nombre == "arco_sin_registro") return {bueno, poligono(2, 5, {h.ref(0), 3})};
  if (nombre == "arco_cero") return {poligono(2, 5, {0})};
  if (nombre == "arco_texto") return {poligono(2, 5, {h.ref(3)})};
  // Record 4 is the last of kHoja, of kind A, with a header and no points: it exists, so the
  // result is 6 as for a text, not the 5 of a reference that finds no record.
  if (nombre == "arco_cabecera_sola") return {poligono(2, 5, {h.ref(4)})};
  if (nombre == "arco_de_hueco_sin_registro") return {poligono(2, 5, {h.ref(0)}, -1, 1), hueco(2, -1, {99})};
  if (nombre == "arco_de_hueco_texto") return {poligono(2, 5, {h.ref(0)}, -1, 1), hueco(2, -1, {h.ref(1)})};
  // Reference 99 would give 7 if it were looked up. The expected 4 shows that the record's type is
  // checked before its references are resolved.
  if (nombre == "hueco_de_tipo_1") return {poligono(2, 5, {h.ref(0)}, -1, 1), hueco(2, -1, {99}, 1)};
  if (nombre == "hueco_de_tipo_0") return {poligono(2, 5, {h.ref(0)}, -1, 1), hueco(2, -1, {h.ref(0)}, 0)};
  return {};
}

TEST_P(TopologiaDefectuosa, ParaConSuResultado) {
  Hoja h(kHoja);
  Cargada c;
  carga(c, h, registros_de(GetParam().nombre, h));
  EXPECT_EQ(c.resultado, GetParam().resultado);
  // A polygon is added only once its holes have loaded too: in the hole cases the outer ring is
  // good, yet the count is 0.
  EXPECT_EQ(c.topologia.poligonos.size(), GetParam().poligonos);
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Defectos, TopologiaDefectuosa,
    testing::Values(CasoDefecto{"centroide_linea", 4, 1}, CasoDefecto{"centroide_sin_registro", 4, 0},
                    CasoDefecto{"arco_sin_registro", 5, 1}, CasoDefecto{"arco_cero", 5, 0},
                    CasoDefecto{"arco_texto", 6, 0}, CasoDefecto{"arco_cabecera_sola", 6, 0},
                    CasoDefecto{"arco_de_hueco_sin_registro", 7, 0}, CasoDefecto{"arco_de_hueco_texto", 8, 0},
                    // The hole's references are read (and not resolved) first.
                    CasoDefecto{"hueco_de_tipo_1", 4, 0}, CasoDefecto{"hueco_de_tipo_0", 4, 0}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(TopologiaCarga, CentroideBorradoOCero) {
  Hoja h(kHoja);
  Cargada c;
  // A deleted text is a centroid; a stored 0 marks a centroid that names no
  // text; a negative reference is none.
  carga(c, h, {poligono(1, 6, {h.ref(0)}, h.ref(1)), poligono(2, 5, {h.ref(0)}, 0), poligono(3, 4, {h.ref(0)}, -1)});
  ASSERT_EQ(c.resultado, 0);
  EXPECT_EQ(c.topologia.poligonos[0].centroide, 1);
  // Stored 0 leaves centroide at -1 although the polygon counts as having a centroid. Ask
  // TieneCentroide, not the index. The areas 6, 5, 4 keep the polygons in file order, so index and
  // id run together.
  EXPECT_EQ(c.topologia.poligonos[1].centroide, -1);
  EXPECT_TRUE(c.topologia.poligonos[1].TieneCentroide());
  EXPECT_FALSE(c.topologia.poligonos[2].TieneCentroide());
}

TEST(TopologiaCarga, LecturaCortaTermina4) {
  Hoja h(kHoja);
  const std::string entero = topologia_prueba::bytes_topologia(
      {poligono(1, 5, {h.ref(0)}), poligono(2, 6, {h.ref(0), h.ref(2)})});
  // Each cut ends inside the second polygon's record, so polygon 1 survives and the result is 4. A
  // cut at the exact end of a record would pass for a normal end of file.
  for (const std::size_t quitados : {std::size_t{1}, std::size_t{4}, std::size_t{8}, std::size_t{40}}) {
    testsupport::write_file(h.dir.file("hoja.top"), entero.substr(0, entero.size() - quitados));
    CFicheroVexo f;
    ASSERT_TRUE(f.Abre(h.ruta));
    CTopologia t;
    std::string ruta = h.ruta;
    EXPECT_EQ(t.Carga(f, ruta, 0), 4) << quitados;
    EXPECT_EQ(t.poligonos.size(), 1u);
  }
}

TEST(TopologiaCarga, FicheroQueAcabaEnLaListaDeHuecos) {
  Hoja h(kHoja);
  Cargada c;
  // The header announces three holes but the file ends after one. Because it ends between records,
  // this is no error, and the polygon is kept with the hole that was read.
  carga(c, h, {poligono(1, 5, {h.ref(0)}, -1, 3), hueco(1, -1, {h.ref(2)})});
  ASSERT_EQ(c.resultado, 0);
  ASSERT_EQ(c.topologia.poligonos.size(), 1u);
  EXPECT_EQ(c.topologia.poligonos[0].huecos.size(), 1u);
}

TEST(TopologiaCarga, FiltroDeCodigo) {
  Hoja h(kHoja);
  {
    Cargada c;
    // Polygon 1 holds line 0 (code 100); polygon 2 only line 2, whose
    // secondary code is 100; polygon 3 has no reference.
    carga(c, h, {poligono(1, 5, {h.ref(0)}), poligono(2, 5, {h.ref(2)}), poligono(3, 5, {})}, 100);
    ASSERT_EQ(c.resultado, 0);
    EXPECT_EQ(c.topologia.poligonos.size(), 2u);
  }
  {
    Cargada c;
    carga(c, h, {poligono(1, 5, {h.ref(0)}), poligono(2, 5, {h.ref(2)})}, 300);
    ASSERT_EQ(c.topologia.poligonos.size(), 1u);
    EXPECT_EQ(c.topologia.poligonos[0].cabecera.id, 2);
  }
  {
    // A dropped polygon's faults are still reported.
    Cargada c;
    carga(c, h, {poligono(1, 5, {h.ref(0), h.ref(3)})}, 300);
    EXPECT_EQ(c.resultado, 6);
  }
}

TEST(TopologiaCarga, RutaEnBuferQueNoCrece) {
  Hoja h(kHoja);
  topologia_prueba::escribe_topologia(h.dir.file("hoja.top"), {poligono(1, 5, {h.ref(0)})});
  CFicheroVexo f;
  ASSERT_TRUE(f.Abre(h.ruta));
  CTopologia t;
  std::string con_extension = h.ruta;  // .bin -> .top, same length
  EXPECT_EQ(t.Carga(f, con_extension.data(), 0), 0);
  EXPECT_EQ(con_extension, h.dir.file("hoja.top"));
  std::string sin_extension = h.dir.file("hoja");  // would grow: left as it was
  // A missing topology gives 3, so the 0 shows that hoja.top was found and read even though the
  // caller's buffer had no room for the extension.
  EXPECT_EQ(t.Carga(f, sin_extension.data(), 0), 0);
  EXPECT_EQ(sin_extension, h.dir.file("hoja"));
}

// Two squares side by side (the right one larger) and an island inside the
// right one. Lines: 0 left square, 1 right square, 2 island; texts 3, 4, 5.
const char* kCuadros = R"(
record code="100"
  point 0 0 0
  point 0 100 0
  point 100 100 0
  point 100 0 0
  point 0 0 0
end
record code="100"
  point 100 0 0
  point 100 200 0
  point 300 200 0
  point 300 0 0
  point 100 0 0
end
record code="100"
  point 150 50 0
  point 150 150 0
  point 250 150 0
  point 250 50 0
  point 150 50 0
end
record kind=T code="200"
  point 50 50 0
end
record kind=T code="200"
  point 120 20 0
end
record kind=T code="200"
  point 200 100 0
end
)";

TEST(TopologiaBuscaPoligono, BordesCompartidosHuecosYCentroides) {
  Hoja h(kCuadros);
  Cargada c;
  carga(c, h,
        {poligono(1, 4, {h.ref(0)}, -1, 0, extension(0, 0, 100, 100)),
         poligono(2, 6, {h.ref(1)}, h.ref(4), 1, extension(100, 0, 300, 200)),
         hueco(2, -1, {h.ref_inversa(2)}, topo::kTypeHole, extension(150, 50, 250, 150)),
         poligono(3, 1, {h.ref(2)}, h.ref(5), 0, extension(150, 50, 250, 150))});
  ASSERT_EQ(c.resultado, 0);
  const CTopologia& t = c.topologia;
  // The expected values below are positions in poligonos, not ids. The areas 6, 4, 1 put polygon 2
  // at 0, polygon 1 at 1 and the island, polygon 3, at 2.
  ASSERT_EQ(t.poligonos[0].cabecera.id, 2);
  ASSERT_EQ(t.poligonos[1].cabecera.id, 1);
  ASSERT_EQ(t.poligonos[2].cabecera.id, 3);
  struct Caso {
    vexo::Point p;
    bool sin_centroide;
    int esperado;
    int anillo;
  };
  // anillo uses the results of punto_en_anillo: 1 inside, 2 on an edge, 3 on a vertex. With
  // sin_centroide false, polygons without a centroid are passed over before their ring is tested,
  // so 50,50 leaves anillo untouched.
  const Caso casos[] = {
      {{120, 20, 0}, false, 0, 1},  // in the right square
      {{200, 100, 0}, false, 2, 1},  // in the island: the island, not the square around it
      {{150, 100, 0}, false, 2, 2},  // on the island's edge: never the square that has the hole
      {{100, 50, 0}, true, 0, 2},    // on the shared edge: the larger polygon
      {{50, 50, 0}, false, -1, -7},  // the left square has no centroid
      {{50, 50, 0}, true, 1, 1},
      {{0, 0, 0}, true, 1, 3},       // on a vertex
      {{500, 500, 0}, true, -1, -7},  // in no extents: the ring result is left alone
  };
  for (const Caso& caso : casos) {
    // No ring result is -7, so an output that was not written can be told from one that was.
    int anillo = -7;
    EXPECT_EQ(t.BuscaPoligono(caso.p, caso.sin_centroide, &anillo), caso.esperado) << caso.p.x << "," << caso.p.y;
    EXPECT_EQ(anillo, caso.anillo) << caso.p.x << "," << caso.p.y;
  }
}

}  // namespace
