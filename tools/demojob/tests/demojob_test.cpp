// The demonstration job: its databases checked with sqlite3, its drawing
// files read back with the drawing-file codec, and the job as the program's
// map-database module sees it.
#include <gtest/gtest.h>

#include <QSettings>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "jet/connection.h"
#include "module1.h"
#include "modulo_de_mapas.h"
#include "test_support.h"
#include "trabajo_demo.h"
#include "vexo/codec.h"
#include "vfs/codepage.h"

using testsupport::read_file;
using testsupport::run_command;

namespace {

std::string Sqlite(const std::string& bd, const std::string& orden) {
  const auto r = run_command({"sqlite3", bd, orden});
  EXPECT_EQ(r.status, 0) << r.output;
  return r.output;
}

std::vector<vexo::Record> Leer(const std::string& ruta, vexo::LoadEnd& fin) {
  const std::string bytes = read_file(ruta);
  const std::vector<unsigned char> datos(bytes.begin(), bytes.end());
  return vexo::read_records(datos, &fin);
}

bool Dentro(const vexo::Point& p, const std::vector<vexo::Point>& anillo) {
  bool dentro = false;
  for (std::size_t i = 0, j = anillo.size() - 1; i < anillo.size(); j = i++) {
    const auto& a = anillo[i];
    const auto& b = anillo[j];
    if ((a.y > p.y) != (b.y > p.y) &&
        p.x < static_cast<double>(b.x - a.x) * (p.y - a.y) / static_cast<double>(b.y - a.y) + a.x) {
      dentro = !dentro;
    }
  }
  return dentro;
}

class Demo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    carpeta_ = new testsupport::TempDir;
    std::string error;
    ASSERT_TRUE(demo::GenerarTrabajo(Carpeta(), "", error)) << error;
  }
  static void TearDownTestSuite() { delete carpeta_; }
  static std::string Carpeta() { return carpeta_->file("demo"); }
  static testsupport::TempDir* carpeta_;
};
testsupport::TempDir* Demo::carpeta_ = nullptr;

}  // namespace

TEST_F(Demo, Databases) {
  const std::string mapas = Carpeta() + "/Mapas.mdb";
  EXPECT_EQ(Sqlite(mapas, "SELECT Estado, FicheroVexo FROM Mapas"),
            "-1|C:\\Trabajos\\Demo\\hojas\\E1-43000-58000-11.bin\n-1|C:\\Trabajos\\Demo\\hojas\\E1-43040-58000-12.bin\n"
            "-1|C:\\Trabajos\\Demo\\hojas\\E1-43000-58030-21.bin\n-1|C:\\Trabajos\\Demo\\hojas\\E1-43040-58030-22.bin\n"
            "0|C:\\Trabajos\\Demo\\hojas\\E1-43000-58060-31.bin\n");
  EXPECT_EQ(Sqlite(mapas, "SELECT DirectorioAntiguo, DirectorioNuevo, nDigitos, UnidadesVEXO, DesplazamientoDGN "
                          "FROM Config999"),
            "C:\\Trabajos\\Demo|" + Carpeta() + "|6|100|4000000\n");
  const std::string modelo = Carpeta() + "/Modelo.mdb";
  EXPECT_EQ(Sqlite(modelo, "SELECT count(*) FROM Catalogo; SELECT count(*) FROM TiposGraficos"), "28\n7\n");
  // The mapped zone first.
  EXPECT_EQ(Sqlite(modelo, "SELECT [ID Recinto], Borde, Centroide, Orden FROM Recinto ORDER BY Orden"),
            "4|90101|90102|0\n1|20101|20102|1\n2|30101|30102|2\n3|10102|10104|3\n");
  const std::string atributos = Carpeta() + "/Atributos.mdb";
  EXPECT_EQ(Sqlite(atributos, "SELECT * FROM mscatalog"), "3|Edificios|3\n4|Parcelas|3\n5|Calles|2\n");
  // Each attribute table has an index on mslink, which a look-up uses.
  EXPECT_EQ(Sqlite(atributos, "SELECT l.name, i.name FROM mscatalog AS m, pragma_index_list(m.tablename) AS l, "
                              "pragma_index_info(l.name) AS i ORDER BY m.entitynum"),
            "Edificios_mslink|mslink\nParcelas_mslink|mslink\nCalles_mslink|mslink\n");
  EXPECT_NE(Sqlite(atributos, "EXPLAIN QUERY PLAN SELECT * FROM Parcelas WHERE mslink = 7").find("USING INDEX"),
            std::string::npos);
  // 72 parcels with their buildings and the planted sheet's building and its
  // parcel, 11 streets, and each table's default record 0.
  EXPECT_EQ(Sqlite(atributos, "SELECT count(*), min(mslink), max(mslink) FROM Parcelas"), "74|0|73\n");
  EXPECT_EQ(Sqlite(atributos, "SELECT count(*), max(mslink) FROM Edificios; SELECT count(*) FROM Calles"),
            "74|73\n12\n");
  // The streets' default record names a stored query that gives each
  // axis's value from its own row.
  EXPECT_EQ(Sqlite(atributos, "SELECT Nombre FROM Calles WHERE mslink = 0"), "@Calles.Nombre\n");
  EXPECT_EQ(Sqlite(atributos, "SELECT ConsultaSQL FROM TablaSQL"), "SELECT [Nombre] FROM [Calles] WHERE mslink =\n");
  EXPECT_EQ(Sqlite(modelo, "SELECT count(*) FROM Catalogo WHERE [Tabla DBF] > 0 AND RegDef <> 0"), "0\n");
  // Building and parcel centroids link to their own rows of the table that
  // is their geographics table, and plant-count labels to their building's
  // row: their numbers are stored as numbers.
  EXPECT_EQ(Sqlite(modelo, "SELECT MSLINK, [Tabla DBF], [Tabla Geographics] FROM Catalogo WHERE [Tabla DBF] > 0 "
                           "OR [Tabla Geographics] > 0 ORDER BY MSLINK"),
            "10101|5|5\n20102|3|3\n20103|0|3\n30102|4|4\n30103|0|4\n");
  EXPECT_EQ(Sqlite(atributos, "SELECT DISTINCT typeof(Plantas) FROM Edificios WHERE mslink > 0;"
                              "SELECT DISTINCT typeof(Superficie) FROM Parcelas WHERE mslink > 0;"
                              "SELECT Superficie FROM Parcelas WHERE mslink = 1"),
            "integer\nreal\n1856.0\n");
}

TEST_F(Demo, DrawingFilesAreWholeAndConsistentWithTheDatabases) {
  jet::Connection modelo, atributos;
  ASSERT_TRUE(modelo.open_file(Carpeta() + "/Modelo.mdb"));
  ASSERT_TRUE(atributos.open_file(Carpeta() + "/Atributos.mdb"));
  std::map<int, std::string> tipo_grafico;
  std::map<int, int16_t> tabla_geo;
  for (auto rs = modelo.query("SELECT MSLINK, [Tipo grafico], [Tabla Geographics] FROM Catalogo"); !rs.eof();
       rs.move_next()) {
    tipo_grafico[static_cast<int>(rs.field(0).value.to_integer())] = rs.field(1).value.to_text();
    tabla_geo[static_cast<int>(rs.field(0).value.to_integer())] = static_cast<int16_t>(rs.field(2).value.to_integer());
  }
  const std::map<int, std::string> tablas{{3, "Edificios"}, {4, "Parcelas"}, {5, "Calles"}};
  std::set<std::string> textos;
  for (const demo::Hoja& hoja : demo::Hojas()) {
    const std::string ruta = Carpeta() + "/hojas/" + hoja.nombre + ".bin";
    vexo::LoadEnd fin;
    const auto registros = Leer(ruta, fin);
    EXPECT_FALSE(fin.damaged()) << ruta;
    // The inactive sheet lies north of the districts: contours, its zone and
    // name, and its planted errors.
    ASSERT_GT(registros.size(), hoja.activa ? 100u : 30u) << ruta;
    std::vector<std::pair<int, std::vector<vexo::Point>>> anillos;  // code, closed ring
    // Parcel boundaries are one network: each piece drawn once, from node
    // to node, where three pieces or more end (no two pieces continue each
    // other: the geometric control has nothing to join).
    using XY = std::pair<int32_t, int32_t>;
    std::map<XY, int> extremos_de_parcela;
    std::set<std::pair<XY, XY>> tramos_de_parcela;
    // Entities without the link to their code's geographics table.
    int sin_enlace = 0;
    for (const auto& r : registros) {
      const int codigo = vexo::code_number(r.header);
      ASSERT_TRUE(tipo_grafico.count(codigo)) << hoja.nombre << " code " << codigo;
      EXPECT_EQ(vexo::code_text(r.header).size(), 6u);  // nDigitos 6
      const std::string& tipo = tipo_grafico[codigo];
      // Centroids are texts, the polygon-topology tool's form: their row's
      // mslink when linked, else their code; but the planted building's,
      // which reads the key of the row it is to be linked to.
      const bool centroide = codigo == 20102 || codigo == 30102 || codigo == 10104 || codigo == 90102;
      if (tipo == "17" || centroide) {
        EXPECT_EQ(r.header.kind, 'T') << codigo;
        const std::string texto = vexo::text_of(r.points);
        textos.insert(vfs::cp1252_to_utf8(texto));
        EXPECT_EQ(r.header.extents, vexo::text_extents(r.points[0], r.header.words[0], r.header.words[2],
                                                       texto.size(), false));
        if (centroide && tabla_geo[codigo] == 0) {
          EXPECT_EQ(texto, vexo::code_text(r.header));
          EXPECT_TRUE(r.links.empty()) << codigo;
        } else if (centroide && r.links.empty()) {
          EXPECT_FALSE(hoja.activa) << codigo;
          auto rs = atributos.query("SELECT count(*) FROM Edificios WHERE mslink = ?1", {std::stoi(texto)});
          EXPECT_EQ(codigo, 20102);
          EXPECT_EQ(rs.field(0).value.to_integer(), 1) << texto;
        } else if (centroide) {
          EXPECT_EQ(texto, std::to_string(r.links[0].mslink));
          EXPECT_EQ(r.links.size(), 1u) << codigo;
        }
      } else {
        EXPECT_EQ(r.header.kind, 'C');
        EXPECT_EQ(r.header.extents, vexo::point_extents(r.points));
        if (tipo == "1") {
          EXPECT_EQ(r.points.size(), 1u) << codigo;
        }
      }
      if (tipo == "6" || codigo == 10102 || codigo == 90101) {
        EXPECT_EQ(r.points.front(), r.points.back()) << codigo;  // closed
        anillos.push_back({codigo, r.points});
      }
      if (codigo == 30101) {
        EXPECT_LE(r.points.size(), 3u);  // a side, or a corner of the block
        const XY a{r.points.front().x, r.points.front().y}, b{r.points.back().x, r.points.back().y};
        ++extremos_de_parcela[a];
        ++extremos_de_parcela[b];
        EXPECT_TRUE(tramos_de_parcela.insert(std::minmax(a, b)).second) << hoja.nombre << " parcel line drawn twice";
      }
      const int16_t geo = tabla_geo[codigo];
      sin_enlace += geo > 0 && std::none_of(r.links.begin(), r.links.end(),
                                            [geo](const vexo::Link& l) { return l.table == geo; });
      for (const auto& enlace : r.links) {
        ASSERT_TRUE(tablas.count(enlace.table)) << enlace.table;
        auto rs = atributos.query("SELECT count(*) FROM " + tablas.at(enlace.table) + " WHERE mslink = ?1",
                                  {enlace.mslink});
        EXPECT_EQ(rs.field(0).value.to_integer(), 1) << tablas.at(enlace.table) << " " << enlace.mslink;
      }
    }
    for (const auto& [punto, n] : extremos_de_parcela) EXPECT_GE(n, 3) << hoja.nombre << " parcel line end not a node";
    // Every building and block centroid lies inside one ring of its
    // enclosure's border code, every parcel centroid inside one block.
    for (const auto& r : registros) {
      const int codigo = vexo::code_number(r.header);
      const int borde = codigo == 20102 ? 20101 : codigo == 30102 || codigo == 10104 ? 10102 : 0;
      if (!borde) continue;
      int dentro = 0;
      for (const auto& [c, anillo] : anillos) dentro += c == borde && Dentro(r.points[0], anillo);
      EXPECT_EQ(dentro, 1) << hoja.nombre << " centroid " << codigo;
    }
    // Every entity of a geographics table has its link, but the planted
    // sheet's misplaced plant-count text, its building's centroid and
    // plant-count text, and its two parcel references.
    EXPECT_EQ(sin_enlace, hoja.activa ? 0 : 5) << hoja.nombre;
    // A plant-count text in a building has the links of the building's
    // centroid, as the enclosure tools give them.
    int en_edificio = 0;
    for (const auto& [c, anillo] : anillos) {
      if (c != 20101) continue;
      std::vector<std::vector<vexo::Link>> centroides, plantas;
      for (const auto& r : registros) {
        const int codigo = vexo::code_number(r.header);
        if ((codigo == 20102 || codigo == 20103) && Dentro(r.points[0], anillo)) {
          (codigo == 20102 ? centroides : plantas).push_back(r.links);
        }
      }
      ASSERT_EQ(centroides.size(), 1u) << hoja.nombre;
      ASSERT_EQ(plantas.size(), 1u) << hoja.nombre;
      EXPECT_EQ(plantas[0], centroides[0]) << hoja.nombre;
      ++en_edificio;
    }
    // Each lies in its building, but the planted misplaced one.
    const auto textos_de_plantas = std::count_if(registros.begin(), registros.end(), [](const vexo::Record& r) {
      return vexo::code_number(r.header) == 20103;
    });
    EXPECT_EQ(textos_de_plantas, en_edificio + (hoja.activa ? 0 : 1)) << hoja.nombre;
  }
  EXPECT_TRUE(textos.count("Río Verde"));
  EXPECT_TRUE(textos.count("Calle Mayor"));
}

// The BCN header has the line that the translation numbers and letters:
// at least two lines, none longer than the 24 columns of the set.
TEST_F(Demo, TheBcnHeaderHasTheSheetNumberLine) {
  const std::string cabecera = read_file(Carpeta() + "/cabecera.bcn");
  std::vector<std::string> lineas;
  for (std::size_t i = 0, fin; (fin = cabecera.find("\r\n", i)) != std::string::npos; i = fin + 2) {
    lineas.push_back(cabecera.substr(i, fin - i));
  }
  ASSERT_GE(lineas.size(), 2u) << cabecera;
  for (const std::string& l : lineas) EXPECT_LE(l.size(), 24u) << l;
  EXPECT_GE(lineas[1].size(), 8u) << lineas[1];
}

TEST_F(Demo, TheProgramFindsItsMapsAndSettings) {
  Module1::RutaBDMapas = QString::fromStdString(Carpeta() + "/Mapas.mdb");
  ModuloDeMapas::CargarMapas();
  ASSERT_EQ(ModuloDeMapas::ListaMapas.size(), 5u);
  for (std::size_t i = 1; i < ModuloDeMapas::ListaMapas.size(); ++i) {
    EXPECT_TRUE(std::filesystem::exists(ModuloDeMapas::ListaMapas[i].FicheroVexo.toStdString()))
        << ModuloDeMapas::ListaMapas[i].FicheroVexo.toStdString();
  }
  EXPECT_EQ(ModuloDeMapas::LeerBaseDatosModelo().toStdString(), Carpeta() + "/Modelo.mdb");
  EXPECT_EQ(ModuloDeMapas::LeerBaseDatosAtributos("x").toStdString(), Carpeta() + "/Atributos.mdb");
  EXPECT_EQ(ModuloDeMapas::LeerUnidadesVexo(), 100);
  Module1::RutaBDMapas.clear();
}

TEST(DemoPrograma, GeneratesOnceAndSetsEmptySettings) {
  testsupport::TempDir casa;
  setenv("XDG_CONFIG_HOME", casa.file("config").c_str(), 1);
  setenv("XDG_DATA_HOME", casa.file("data").c_str(), 1);
  auto r = run_command({DEMOJOB_PROGRAM, "--ajustes"});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string demo = casa.file("data/Velantra2012/demo");
  EXPECT_TRUE(std::filesystem::exists(demo + "/hojas/E1-43040-58030-22.bin")) << r.output;
  const std::string ini = casa.file("config/Velantra2012.ini");
  QSettings ajustes(QString::fromStdString(ini), QSettings::IniFormat);
  EXPECT_EQ(ajustes.value("Settings/BDMapas").toString().toStdString(), demo + "/Mapas.mdb");
  EXPECT_EQ(ajustes.value("Settings/FicheroVexo").toString().toStdString(), demo + "/hojas/E1-43000-58000-11.bin");

  // A second run changes nothing, and settings that are set stay.
  const std::string antes = read_file(demo + "/Mapas.mdb");
  {
    QSettings otros(QString::fromStdString(ini), QSettings::IniFormat);
    otros.setValue("Settings/BDMapas", "/otra/Mapas.mdb");
  }
  r = run_command({DEMOJOB_PROGRAM, "--ajustes"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(read_file(demo + "/Mapas.mdb"), antes);
  QSettings despues(QString::fromStdString(ini), QSettings::IniFormat);
  EXPECT_EQ(despues.value("Settings/BDMapas").toString(), "/otra/Mapas.mdb");
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_DATA_HOME");
}
