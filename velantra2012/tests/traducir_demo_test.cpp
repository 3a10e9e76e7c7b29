// The windows of the "&Traducir" menu end to end on the demonstration job
// against the real libraries, their outputs read back with the peer tools
// (xmllint for the BTA task file).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTableWidget>

#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "cambiar/bucle_de_mapas.h"
#include "traducir/frm_bin_bcn.h"
#include "traducir/frm_bin_bta.h"
#include "traducir/frm_bin_dgnv7.h"
#include "traducir/frm_bin_dgnv8.h"
#include "jet/connection.h"
#include "lector_bcn.h"
#include "trabajo_demo_gui.h"
#include "vfs/numbers.h"
#include "vfs/paths.h"

using testsupport::read_file;
using testsupport::write_file;

namespace {

// The job as generated: its own seed and cell library and its BCN header.
class TraducirDemo : public TrabajoDemoGui {
 protected:
  void SetUp() override {
    TrabajoDemoGui::SetUp();
    semilla = carpeta + "/semilla.dgn";
    celulas = carpeta + "/celulas.cel";
    cabecera = carpeta + "/cabecera.bcn";
  }
  // The maps' terrain models were built by the real library.
  void ModelosConstruidos(const std::vector<std::string>& hojas) {
    for (const std::string& hoja : hojas) {
      EXPECT_EQ(read_file(EnHojas(hoja + ".MDT")).substr(0, 8), "RELVO003") << hoja;
    }
  }
  std::string semilla, celulas, cabecera;
};

TEST_F(TraducirDemo, DGNv7WritesEachMapsFilesAndStartsTheCadProgram) {
  // A stand-in for the CAD program that logs its arguments, kept outside
  // the job's folder.
  const testsupport::TempDir fuera;
  const std::string cad = fuera.file("cad.sh");
  const std::string registro = fuera.file("cad.log");
  write_file(cad, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + registro + "'\n");
  ::chmod(cad.c_str(), 0755);
  Module1::RutaUstation = Q(cad);
  auto* forma = Abrir<FrmBinDGNv7>("mnuDGNv7", "frmBinDGNv7");
  ASSERT_NE(forma, nullptr);
  Pulsar(forma, "cmdTraducir_1");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  QElapsedTimer reloj;
  reloj.start();
  while (CadenaCAD::EnCurso() > 0 && reloj.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_EQ(CadenaCAD::EnCurso(), 0);

  const std::vector<std::string> hojas = {"E1-43000-58000-11", "E1-43040-58000-12", "E1-43000-58030-21", "E1-43040-58030-22"};
  std::string cadena, maestro = "REM  BAT de Velantra\r\n", informe;
  for (const std::string& hoja : hojas) {
    SCOPED_TRACE(hoja);
    cadena += "-waulmeda\n" + EnHojas(hoja + ".TREN") + "\n";
    maestro += "call \"" + EnHojas(hoja + ".DGN.BAT") + "\"\r\n";
    // Every border of the map with its topology, built without errors.
    const std::string tren = read_file(EnHojas(hoja + ".TREN"));
    for (const char* borde : {"090101", "020101", "030101", "010102"}) {
      const std::string top = EnHojas(hoja + "." + borde + ".top");
      EXPECT_NE(tren.find(std::string(borde) + "\"" + top + "\""), std::string::npos) << borde;
      // The tool names it .TOP; the system finds it whatever the case.
      const std::string escrito = EnHojas(hoja + "." + borde + ".TOP");
      ASSERT_TRUE(std::filesystem::exists(escrito)) << escrito;
      EXPECT_GT(std::filesystem::file_size(escrito), 64u) << borde;
    }
    for (const char* copia : {".DGN", "AMDT.DGN", "DMDT.DGN"}) {
      EXPECT_EQ(read_file(EnHojas(hoja + copia)), read_file(semilla)) << copia;
    }
  }
  EXPECT_EQ(read_file(registro), cadena);
  EXPECT_EQ(read_file(EnHojas("DGNs.BAT")), maestro);
  const std::string texto = read_file(EnHojas("BINaDGNv7.txt"));
  // Each map's lines: its name, its four borders' topology, its model's
  // build; the builds have nothing to warn of (the sheets' 3-D lines agree
  // with their contours where they cross).
  EXPECT_EQ(texto.find("Avisos del MDT"), std::string::npos) << texto;
  EXPECT_EQ(std::count(texto.begin(), texto.end(), '\n'), 4 * (1 + 4 * 2 + 2)) << texto;
  EXPECT_EQ(texto.find("!!!ERROR"), std::string::npos) << texto;
  const std::regex resultado("ret=(\\d+)");
  for (std::sregex_iterator it(texto.begin(), texto.end(), resultado), fin; it != fin; ++it) {
    EXPECT_EQ((*it)[1], "0") << texto;
  }
  EXPECT_EQ(read_file(EnHojas("cel.cel")), read_file(celulas));
  for (const char* tabla : {"Ulmeda.TAB", "Recintos.TAB", "Colores.TAB"}) {
    EXPECT_TRUE(std::filesystem::exists(EnHojas(tabla))) << tabla;
  }
  ModelosConstruidos(hojas);
}

// The DGN V8 run: control file naming the seed, the byte copy of the cells,
// the map's model, and the progress bar moved by the library and reset.
TEST_F(TraducirDemo, DGNv8PreparesTheMapAndRunsTheTranslation) {
  const std::string rsc = carpeta + "/estilos.rsc";  // as the job ships it
  auto* forma = Abrir<FrmBinDGNv8>("mnuDGNv8", "frmBinDGNv8");
  ASSERT_NE(forma, nullptr);
  std::vector<int> posiciones;
  QObject::connect(forma->ProgressBar1(), &QProgressBar::valueChanged,
                   [&posiciones](int valor) { posiciones.push_back(valor); });
  for (int fila = 0; fila < forma->msflex()->rowCount(); ++fila) RejillaDeSeleccion::Marcar(forma->msflex(), fila, true);
  Pulsar(forma, "cmdTraducir_0");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  ModelosConstruidos({"E1-43000-58000-11"});
  const std::string tren = read_file(EnHojas("E1-43000-58000-11.TREN"));
  EXPECT_EQ(tren.substr(0, tren.find('\n') + 1), "VELANTRA2012_TRADUCIR 4000000 1 100 1000 15 6\r\n");
  EXPECT_NE(tren.find("* 90101 20101 30101 10102 \r\n"), std::string::npos) << tren;
  EXPECT_EQ(read_file(EnHojas("E1-43000-58000-11.RSCs")), "\"" + rsc + "\"\r\n");
  EXPECT_EQ(read_file(EnHojas("cel.cel")), read_file(celulas));
  EXPECT_FALSE(posiciones.empty());
  EXPECT_EQ(forma->ProgressBar1()->value(), 0);
  const std::string registro = read_file(EnHojas("E1-43000-58000-11.err"));
  EXPECT_NE(registro.find("Fichero DGN IDX=" + EnHojas("E1-43000-58000-11IDX.DGN")), std::string::npos) << registro;
  const std::string informe = read_file(EnHojas("BinDGNv8.txt"));
  EXPECT_TRUE(informe.ends_with(EnHojas("E1-43000-58000-11.bin") + ": traducido (ret=0)\r\n")) << informe;
  // The map's DGN file, read back by GDAL: every element of the sheet within
  // its frame (the parcel boundaries as lines from node to node, the spot
  // heights as points), the 24 buildings and 24 parcels as shapes, a street
  // name where it was put.
  ASSERT_TRUE(testsupport::have_program("ogrinfo")) << "ogrinfo (gdal-bin) is needed";
  // A first run, read from the job's seed, names the map's files as the
  // dialog does.
  const std::string mapa = "E1-43000-58000-11";
  for (const char* salida : {".DGN", "IDX.DGN", "MDT.DGN"}) {
    EXPECT_EQ(vfs::resolve(EnHojas(mapa + salida)), EnHojas(mapa + salida));
  }
  const std::string dgn = EnHojas("E1-43000-58000-11.DGN");
  const auto resumen = testsupport::run_command({"ogrinfo", "-so", "-al", dgn});
  ASSERT_EQ(resumen.status, 0) << resumen.output;
  const std::size_t cotas = Vivos(Hoja("E1-43000-58000-11"), "050201").size();
  EXPECT_EQ(cotas, 9u);
  EXPECT_NE(resumen.output.find("Feature Count: " + std::to_string(269 + cotas) + "\n"), std::string::npos)
      << resumen.output;
  EXPECT_NE(resumen.output.find("Extent: (430000.000000, 4580000.000000) - (430400.000000, 4580300.000000)"),
            std::string::npos)
      << resumen.output;
  const auto todo = testsupport::run_command({"ogrinfo", "-al", "-q", dgn});
  ASSERT_EQ(todo.status, 0);
  const std::string& elementos = todo.output;
  int formas = 0;
  for (std::size_t at = 0; (at = elementos.find("  Type (Integer) = 6\n", at)) != std::string::npos; ++at) ++formas;
  EXPECT_EQ(formas, 48);  // buildings and parcels
  const std::size_t calle = elementos.find("  Text (String) = Calle Mayor\n");
  ASSERT_NE(calle, std::string::npos);
  EXPECT_NE(elementos.find("POINT Z (430215.0 4580041.2 70.91)", calle), std::string::npos)
      << elementos.substr(calle, 400);
}

// The spot heights of a sheet (one-point lines of a point code) are in its
// DGN file, read back by GDAL: as many points on their level as the drawing
// has, and the run says it translated everything.
TEST_F(TraducirDemo, DGNv8WritesTheSpotHeightsOfTheSheet) {
  const std::string hoja = "E1-43000-58030-21";
  ActivarHoja(hoja);
  auto* forma = Abrir<FrmBinDGNv8>("mnuDGNv8", "frmBinDGNv8");
  ASSERT_NE(forma, nullptr);
  Pulsar(forma, "cmdTraducir_0");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  const std::string informe = read_file(EnHojas("BinDGNv8.txt"));
  EXPECT_TRUE(informe.ends_with(Hoja(hoja) + ": traducido (ret=0)\r\n")) << informe;
  const auto cotas = Vivos(Hoja(hoja), "050201");
  ASSERT_FALSE(cotas.empty());
  for (const auto& r : cotas) ASSERT_EQ(r.points.size(), 1u);
  ASSERT_TRUE(testsupport::have_program("ogrinfo")) << "ogrinfo (gdal-bin) is needed";
  const auto todo = testsupport::run_command({"ogrinfo", "-ro", "-al", "-q", vfs::resolve(EnHojas(hoja + ".DGN"))});
  ASSERT_EQ(todo.status, 0) << todo.output;
  // Each feature: its level, then its geometry; a point is a line of one
  // position repeated, as GDAL reads it back.
  std::size_t puntos = 0;
  std::istringstream in(todo.output);
  std::string linea;
  int nivel = -1;
  const std::regex punto(R"(  LINESTRING Z \(([^,]+),\1\))");
  while (std::getline(in, linea)) {
    if (linea.rfind("  Level (Integer) = ", 0) == 0) nivel = std::atoi(linea.c_str() + 20);
    if (nivel == 53 && std::regex_match(linea, punto)) ++puntos;
  }
  EXPECT_EQ(puntos, cotas.size()) << todo.output.substr(0, 2000);
}

// BCN on every active sheet as the job ships it: each sheet's set is
// written (no failure in the report, nothing logged but the sheet's form),
// its header numbered from the sheet's name with the corners of its frame,
// its lines those of the drawing that the catalogue translates, with their
// points, and its surfaces one a centroid of the enclosures.
TEST_F(TraducirDemo, BCNTranslatesEverySheetOfTheJob) {
  auto* forma = Abrir<FrmBinBCN>("mnuBinBCN", "frmBinBCN");
  ASSERT_NE(forma, nullptr);
  Pulsar(forma, "cmdTraducir_1");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  const std::string informe = read_file(EnHojas("BinBCN.txt"));
  EXPECT_EQ(informe.find("Error="), std::string::npos) << informe;
  EXPECT_TRUE(Documentos().contains(Q(EnHojas("BinBCN.txt"))));

  std::map<int, std::string> tipo_grafico;
  {
    jet::Connection modelo;
    ASSERT_TRUE(modelo.open_file(carpeta + "/Modelo.mdb"));
    for (auto rs = modelo.query("SELECT MSLINK, [Tipo grafico] FROM Catalogo"); !rs.eof(); rs.move_next()) {
      tipo_grafico[static_cast<int>(rs.field(0).value.to_integer())] = rs.field(1).value.to_text();
    }
  }
  int sheets = 0;
  for (const demo::Hoja& hoja : demo::Hojas()) {
    if (!hoja.activa) continue;
    ++sheets;
    SCOPED_TRACE(hoja.nombre);
    const std::string m = Hoja(hoja.nombre);
    EXPECT_NE(informe.find("FICHERO VEXO:  " + m + "\r\n"), std::string::npos) << informe;
    EXPECT_EQ(read_file(EnHojas(hoja.nombre + ".BCN.err")), "Fichero=" + hoja.nombre + ".bin  Mil antiguo\r\n");

    // Every entity, attribute value and surface against the drawing, the
    // translation table, the attribute database and the topologies.
    const testsupport::bcn::ConjuntoBcn conjunto = testsupport::bcn::comprueba_conjunto(EnHojas(hoja.nombre + ".TREN"));
    // The job's origin (430000, 4580000) less the northing offset, at a
    // centimetre a unit: north-west, north-east, south-east, south-west.
    const long oeste = std::lround((430000 + hoja.x0) * 100), este = oeste + 400 * 100;
    const long sur = std::lround((580000 + hoja.y0) * 100), norte = sur + 300 * 100;
    const std::string esquinas = vfs::cformat("       %08ld%08ld|       %08ld%08ld|       %08ld%08ld|       %08ld%08ld",
                                              oeste, norte, este, norte, este, sur, oeste, sur);
    // "E1-43040-58000-12": the last two figures, row and column, number the
    // header file's line 2 in its columns 4 and 5.
    const std::string numero = "0000" + hoja.nombre.substr(15, 2) + "00";
    for (const auto& [letra, cabecera] : conjunto.cabeceras) {
      ASSERT_EQ(cabecera.size(), 6u) << letra;
      EXPECT_EQ(cabecera[0], "CABECERA TRABAJO DEMO   ");
      EXPECT_EQ(cabecera[1], numero + " HOJA DEMO     " + letra);
      EXPECT_EQ(cabecera[2] + "|" + cabecera[3] + "|" + cabecera[4] + "|" + cabecera[5], esquinas) << letra;
    }

    std::vector<testsupport::bcn::RegistroBcn> esperadas;
    int centroides = 0;
    for (const auto& r : Registros(m)) {
      if (r.header.status != vexo::kStatusLive) continue;
      const int codigo = vexo::code_number(r.header);
      centroides += codigo == 90102 || codigo == 20102 || codigo == 30102 || codigo == 10104;
      if (r.header.kind != vexo::kKindLine || r.points.size() < 2 || tipo_grafico.at(codigo) == "0") continue;
      testsupport::bcn::RegistroBcn linea{vexo::code_text(r.header), {}, {}, {}};
      for (const auto& p : r.points) linea.puntos.push_back({p.z, p.x, p.y});
      esperadas.push_back(linea);
    }
    ASSERT_EQ(conjunto.lineas.size(), esperadas.size());
    for (std::size_t i = 0; i < esperadas.size(); ++i) {
      EXPECT_EQ(conjunto.lineas[i].codigo, esperadas[i].codigo) << i;
      EXPECT_EQ(conjunto.lineas[i].puntos, esperadas[i].puntos) << i;
      for (const auto& p : conjunto.lineas[i].puntos) {
        EXPECT_TRUE(p.x >= oeste && p.x <= este && p.y >= sur && p.y <= norte) << i << ": " << p.x << " " << p.y;
      }
    }
    // The street axes carry their street's row.
    const auto calle =
        std::ranges::find(conjunto.lineas, std::string("010101"), &testsupport::bcn::RegistroBcn::codigo);
    ASSERT_NE(calle, conjunto.lineas.end());
    EXPECT_EQ(calle->valores.size(), 1u);
    EXPECT_EQ(std::ranges::count(conjunto.anillos, '1', &testsupport::bcn::Anillo::clase), centroides);
  }
  EXPECT_EQ(sheets, 4);
}

// The BTA run builds the enclosure topologies and leaves its log and a
// well-formed task file.
TEST_F(TraducirDemo, BTABuildsTheTopologiesAndLeavesItsLogAndTasks) {
  ASSERT_TRUE(testsupport::have_program("xmllint")) << "xmllint (libxml2-utils) is needed";
  auto* forma = Abrir<FrmBINBTA>("mnuBINBTA", "frmBINBTA");
  ASSERT_NE(forma, nullptr);
  Pulsar(forma, "cmdTraducir_0");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  const std::string informe = read_file(EnHojas("BinBTA.txt"));
  for (const char* borde : {"020101", "030101", "010102"}) {
    EXPECT_NE(informe.find("Nodalex " + EnHojas(std::string("E1-43000-58000-11.") + borde + ".top") + " ret=0\r\n"),
              std::string::npos)
        << informe;
  }
  const std::string tren = read_file(EnHojas("E1-43000-58000-11.TREN"));
  EXPECT_EQ(tren.substr(0, tren.find('\n') + 1), "4000000  100 6\r\n");
  EXPECT_NE(tren.find("\" 1 1 1 1\r\n"), std::string::npos) << tren;
  EXPECT_NE(read_file(EnHojas("E1-43000-58000-11.BTA.err")).find("Escribiendo los recintos en BTA"), std::string::npos);
  const auto r = testsupport::run_command({"xmllint", "--noout", EnHojas("E1-43000-58000-11.BTA.task.xml")});
  EXPECT_EQ(r.status, 0) << r.output;
  // The shapefile and dBASE sets, read back by shapelib's tools: the sheet's
  // 24 buildings and 24 parcels as polygons from their enclosures, its 15
  // street axes (cut where streets meet) as lines.
  for (const char* herramienta : {"shpdump", "dbfdump"}) ASSERT_TRUE(testsupport::have_program(herramienta)) << herramienta;
  auto salida = [](const std::vector<std::string>& orden) {
    const auto r = testsupport::run_command(orden);
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output;
  };
  const std::string edificios = salida({"shpdump", EnHojas("Edificios.shp")});
  EXPECT_NE(edificios.find("Shapefile Type: PolygonZ   # of Shapes: 24\n"), std::string::npos) << edificios;
  EXPECT_NE(edificios.find("(430118.33,4580049, 72.02, 0) Ring"), std::string::npos) << edificios.substr(0, 800);
  const std::string parcelas = salida({"shpdump", EnHojas("Parcelas.shp")});
  EXPECT_NE(parcelas.find("Shapefile Type: PolygonZ   # of Shapes: 24\n"), std::string::npos) << parcelas.substr(0, 300);
  const std::string calles = salida({"shpdump", EnHojas("Calles.shp")});
  EXPECT_NE(calles.find("Shapefile Type: ArcZ   # of Shapes: 15\n"), std::string::npos) << calles.substr(0, 300);
  // Each record carries its own entity's attributes as the attribute
  // database holds them: the sheet's buildings (floors, use, sheet) and
  // parcels (reference, area, sheet, label) each once, and the street names.
  ASSERT_TRUE(testsupport::have_program("sqlite3"));
  auto palabras = [](const std::string& texto, bool sin_cabecera) {
    std::vector<std::string> filas;
    std::istringstream lineas(texto);
    std::string linea;
    if (sin_cabecera) std::getline(lineas, linea);
    while (std::getline(lineas, linea)) {
      std::istringstream es(linea);
      std::string fila, palabra;
      while (es >> palabra) fila += (fila.empty() ? "" : " ") + palabra;
      filas.push_back(fila);
    }
    std::sort(filas.begin(), filas.end());
    return filas;
  };
  const struct {
    const char* tabla;
    const char* columnas;
    const char* fila;  // one record as dbfdump shows it
  } atributos[] = {{"Edificios", "Plantas, Uso, Hoja", "4 Residencial E1-43000-58000-11"},
                   {"Parcelas", "Referencia, Superficie, Hoja, tmapa", "P-0001 1856.0 E1-43000-58000-11 P-0001"}};
  for (const auto& a : atributos) {
    const auto filas = palabras(salida({"dbfdump", EnHojas(std::string(a.tabla) + ".dbf")}), true);
    const auto en_bd = palabras(salida({"sqlite3", "-separator", " ", carpeta + "/Atributos.mdb",
                                        std::string("SELECT ") + a.columnas + " FROM " + a.tabla +
                                            " WHERE Hoja = 'E1-43000-58000-11' AND mslink > 0"}),
                                false);
    EXPECT_EQ(filas.size(), 24u) << a.tabla;
    EXPECT_EQ(filas, en_bd) << a.tabla;
    EXPECT_TRUE(std::binary_search(filas.begin(), filas.end(), std::string(a.fila))) << a.tabla;
  }
  // Floor counts and areas are numbers in the sets, with the decimals their
  // columns declare (an area "@10 1": ten characters, one decimal).
  ASSERT_TRUE(testsupport::have_program("ogrinfo")) << "ogrinfo (gdal-bin) is needed";
  const struct {
    const char* tabla;
    const char* campo;  // as ogrinfo describes it
  } numericos[] = {{"Edificios", "Plantas: Integer (6.0)\n"}, {"Parcelas", "Superficie: Real (10.1)\n"}};
  for (const auto& n : numericos) {
    const std::string esquema = salida({"ogrinfo", "-ro", "-so", "-al", EnHojas(std::string(n.tabla) + ".dbf")});
    EXPECT_NE(esquema.find(n.campo), std::string::npos) << esquema;
  }
  const std::string calles_dbf = salida({"dbfdump", EnHojas("Calles.dbf")});
  EXPECT_NE(calles_dbf.find("Calle Mayor"), std::string::npos) << calles_dbf;
  EXPECT_EQ(calles_dbf.find("@"), std::string::npos) << calles_dbf;
  EXPECT_EQ(read_file(EnHojas("E1-43000-58000-11.BTA.err")).find("ERROR"), std::string::npos);
}

// "Todos los Mapas" on the job's four active sheets, which share a folder:
// one set per table holds every sheet's buildings, parcels and streets (as
// many as the sheets have centroids and axes), in map order, and the report
// names the sheets each set holds.
TEST_F(TraducirDemo, BTAOfAllMapsKeepsEverySheetsFeatures) {
  for (const char* herramienta : {"ogrinfo", "shpdump", "dbfdump"})
    ASSERT_TRUE(testsupport::have_program(herramienta)) << herramienta;
  auto* forma = Abrir<FrmBINBTA>("mnuBINBTA", "frmBINBTA");
  ASSERT_NE(forma, nullptr);
  Pulsar(forma, "cmdTraducir_1");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  const std::vector<std::string> hojas = {"E1-43000-58000-11", "E1-43040-58000-12", "E1-43000-58030-21", "E1-43040-58030-22"};
  const struct {
    const char* tabla;
    const char* codigo;  // the centroid or axis code of its features
    const char* tipo;
  } tablas[] = {{"Edificios", "020102", "PolygonZ"}, {"Parcelas", "030102", "PolygonZ"}, {"Calles", "010101", "ArcZ"}};
  const std::string informe = read_file(EnHojas("BinBTA.txt"));
  std::string mapas;
  for (const std::string& hoja : hojas) mapas += (mapas.empty() ? "" : ", ") + Hoja(hoja);
  for (const auto& t : tablas) {
    SCOPED_TRACE(t.tabla);
    std::size_t esperadas = 0;
    for (const std::string& hoja : hojas) esperadas += Vivos(Hoja(hoja), t.codigo).size();
    const auto forma_shp = testsupport::run_command({"shpdump", EnHojas(std::string(t.tabla) + ".shp")});
    ASSERT_EQ(forma_shp.status, 0) << forma_shp.output;
    EXPECT_NE(forma_shp.output.find(std::string("Shapefile Type: ") + t.tipo + "   # of Shapes: " +
                                    std::to_string(esperadas) + "\n"),
              std::string::npos)
        << forma_shp.output.substr(0, 300);
    const auto resumen = testsupport::run_command({"ogrinfo", "-ro", "-so", "-al", EnHojas(std::string(t.tabla) + ".shp")});
    ASSERT_EQ(resumen.status, 0) << resumen.output;
    EXPECT_NE(resumen.output.find("Feature Count: " + std::to_string(esperadas) + "\n"), std::string::npos)
        << resumen.output;
    const auto filas = testsupport::run_command({"dbfdump", EnHojas(std::string(t.tabla) + ".dbf")});
    ASSERT_EQ(filas.status, 0) << filas.output;
    EXPECT_EQ(static_cast<std::size_t>(std::count(filas.output.begin(), filas.output.end(), '\n')), esperadas + 1)
        << filas.output.substr(0, 300);
    EXPECT_NE(informe.find("Juego BTA " + EnHojas(t.tabla) + ".shp: " + mapas + "\r\n"), std::string::npos)
        << informe;
  }
  EXPECT_EQ(Vivos(Hoja("E1-43000-58000-11"), "020102").size(), 24u);
  // E1-43000-58000-11 first: its first building leads the set.
  const auto edificios = testsupport::run_command({"shpdump", EnHojas("Edificios.shp")});
  const std::size_t primera = edificios.output.find("Shape:0 ");
  EXPECT_EQ(edificios.output.find(" Ring", primera),
            edificios.output.find("(430118.33,4580049, 72.02, 0) Ring", primera) +
                std::string("(430118.33,4580049, 72.02, 0)").size())
      << edificios.output.substr(0, 1200);
  EXPECT_EQ(informe.find(".bin ret="), std::string::npos) << informe;  // no map failed
  for (const std::string& hoja : hojas) {
    EXPECT_NE(read_file(EnHojas(hoja + ".BTA.err")).find("Juego BTA " + EnHojas("Edificios.shp: ")), std::string::npos)
        << hoja;
  }
}

}  // namespace
