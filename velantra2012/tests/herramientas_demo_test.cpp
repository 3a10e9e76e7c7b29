// The windows of the "&Herramientas" menu end to end on the demonstration
// job against the real libraries: what each command leaves in the drawing
// file, its reports and its side files.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "cambiar/bucle_de_mapas.h"
#include "herramientas/frm_construcciones.h"
#include "herramientas/frm_poner_atr_a_etiquetas.h"
#include "herramientas/frm_poner_cota_a_calc.h"
#include "herramientas/frm_recintos.h"
#include "trabajo_demo_gui.h"
#include "vfs/numbers.h"

using testsupport::read_file;

namespace {

class HerramientasDemo : public TrabajoDemoGui {
 protected:
  void SetUp() override {
    TrabajoDemoGui::SetUp();
    h = Hoja("E1-43000-58000-11");
  }
  static void Seleccionar(QTableWidget* rejilla, std::initializer_list<int> filas) {
    RejillaDeSeleccion::MarcarTodas(rejilla, false);
    for (int fila : filas) RejillaDeSeleccion::Marcar(rejilla, fila, true);
  }
  FrmRecintos* Recintos() { return Abrir<FrmRecintos>("mnuRecintos", "frmRecintos"); }
  // The extents of the live closed lines of a code.
  std::vector<vexo::Extents> Anillos(const std::string& codigo) const {
    std::vector<vexo::Extents> anillos;
    for (const auto& r : Vivos(h, codigo)) anillos.push_back(r.header.extents);
    return anillos;
  }
  static int Contenidos(const vexo::Point& p, const std::vector<vexo::Extents>& anillos) {
    int n = 0;
    for (const auto& e : anillos) n += Dentro(p, e);
    return n;
  }
  std::string h;
};

// Buildings, parcels and blocks as the job ships them: every polygon keeps
// one centroid with its links, and every centroid now reads its code (no
// labels) where it read its row's key. Putting a centroid into a polygon
// without one is shown by the library's own tests.
TEST_F(HerramientasDemo, ConstruccionesPutsACentroidInEveryPolygon) {
  int con_clave = 0;
  for (const auto& c : Vivos(h, "020102")) con_clave += vexo::text_of(c.points) != "020102";
  EXPECT_EQ(con_clave, 24);
  auto* forma = Abrir<FrmConstrucciones>("mnuConstrucciones", "frmConstrucciones");
  ASSERT_NE(forma, nullptr);
  // Row 0 is the mapped zone.
  ASSERT_EQ(forma->msfRecintos()->rowCount(), 4);
  Seleccionar(forma->msfRecintos(), {1, 2, 3});
  Pulsar(forma, "Command1");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  const std::string bien = "Nodalex ret=0\r\nProceso de construcciones terminado\r\n";
  EXPECT_EQ(read_file(EnHojas("Construcciones.txt")),
            "Construcción 1Edificios\r\n" + bien + "Construcción 2Parcelas\r\n" + bien + "Construcción 3Manzanas\r\n" + bien);

  const auto edificios = Anillos("020101");
  ASSERT_EQ(edificios.size(), 24u);
  const auto centroides = Vivos(h, "020102");
  ASSERT_EQ(centroides.size(), 24u);
  int sin_enlace = 0;
  std::set<int> con_centroide;
  for (const auto& c : centroides) {
    EXPECT_EQ(vexo::text_of(c.points), "020102");
    sin_enlace += c.links.empty();
    for (std::size_t i = 0; i < edificios.size(); ++i) {
      if (Dentro(c.points[0], edificios[i])) con_centroide.insert(static_cast<int>(i));
    }
  }
  EXPECT_EQ(sin_enlace, 0);
  EXPECT_EQ(con_centroide.size(), 24u);
  for (const char* codigo : {"030102", "010104"}) {
    for (const auto& c : Vivos(h, codigo)) EXPECT_EQ(vexo::text_of(c.points), codigo);
  }
  EXPECT_EQ(Vivos(h, "030102").size(), 24u);
  EXPECT_EQ(Vivos(h, "010104").size(), 4u);
  // The parcel lines already end where they meet: 13 a block, a side
  // between two nodes or a corner of the block; the road edges meet no
  // other line of their kind.
  EXPECT_EQ(Vivos(h, "030101").size(), 4u * 13);
  EXPECT_EQ(Vivos(h, "010102").size(), 4u);
}

// The kinds with a centroid in the drawing, their tables and filters, and
// border codes through their topology: every kind's topology builds.
TEST_F(HerramientasDemo, RecintosTablesAndBorderCodes) {
  FrmRecintos* forma = Recintos();
  ASSERT_NE(forma, nullptr);
  Pulsar(forma, "cmdCen");
  for (int f = 0; f < 4; ++f) EXPECT_TRUE(RejillaDeSeleccion::Elegida(forma->msfRecintos(), f)) << f;
  Pulsar(forma, "CmdSegmaru_0");
  Pulsar(forma, "CmdSegmaru_1");
  EXPECT_EQ(read_file(EnHojas("L2.TAB")),
            "030101 Límite de parcela\r\n030102 Centroide de parcela\r\n");
  EXPECT_EQ(read_file(EnHojas("B3.TAB")), "010102 Borde de calzada\r\n010104 Centroide de manzana\r\n");
  EXPECT_EQ(read_file(EnHojas("@B1.ON")),
            "OFF=*\r\nON=020101Edificio\r\nON=020102Centroide de edificio\r\nON=NO*\r\nON=ERR*\r\nREGENERA\r\n");
  Pulsar(forma, "CmdSegmaru_2");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  const std::string bien = "Nodalex ret=0\r\nQUINTARA ret=0\r\nTrabajo terminado con éxito\r\n";
  EXPECT_EQ(read_file(EnHojas("Quintara.txt")),
            "Recinto 4Zona cartografiada\r\n" + bien + "Recinto 1Edificios\r\n" + bien + "Recinto 2Parcelas\r\n" + bien + "Recinto 3Manzanas\r\n" + bien);
  // The parcels are closed by their own lines: the road edges bound the
  // blocks only and take no parcel border code.
  const auto bordes = Vivos(h, "010102");
  ASSERT_EQ(bordes.size(), 4u);
  for (const auto& b : bordes) {
    for (const auto& e : b.links) EXPECT_NE(vexo::code_text(e), "030101");
  }
  EXPECT_EQ(Vivos(h, "020101").size(), 24u);
}

// "Diredazivu" puts a centroid on each closed border of the kind; "A
// diredazivu" links every centroid whose text is its row's key to that row
// of its kind's geographics table: the job's centroids already have the
// link it gives, and the building of the sheet with planted errors, whose
// centroid reads its key unlinked, gets it.
TEST_F(HerramientasDemo, RecintosCentroidsAndTheirLinks) {
  FrmRecintos* forma = Recintos();
  ASSERT_NE(forma, nullptr);
  Seleccionar(forma->msfRecintos(), {3});
  Pulsar(forma, "cmdDiredazivu");
  const auto manzanas = Anillos("010102");
  const auto centroides = Vivos(h, "010104");
  ASSERT_EQ(centroides.size(), 8u);  // four drawn, four put
  for (const auto& c : centroides) EXPECT_EQ(Contenidos(c.points[0], manzanas), 1);

  const std::string puesto = read_file(h);
  Pulsar(forma, "cmdAtrDiredazivu");
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].texto, "Trabajo terminado");
  EXPECT_EQ(read_file(EnHojas("Diredazivu.TAB")), " 20102  3 \r\n 30102  4 \r\n");
  EXPECT_EQ(read_file(h), puesto);
  for (const auto& [codigo, tabla] : {std::pair{"020102", 3}, std::pair{"030102", 4}}) {
    const auto enlazados = Vivos(h, codigo);
    ASSERT_EQ(enlazados.size(), 24u);
    for (const auto& c : enlazados) {
      ASSERT_EQ(c.links.size(), 1u);
      EXPECT_EQ(c.links[0].table, tabla);
      EXPECT_EQ(std::to_string(c.links[0].mslink), vexo::text_of(c.points));
    }
  }

  const std::string plantado = Hoja("E1-43000-58060-31");
  ASSERT_EQ(Vivos(plantado, "020102").size(), 1u);
  EXPECT_TRUE(Vivos(plantado, "020102")[0].links.empty());
  Module1::FicheroVexoActivo = Q(plantado);
  Pulsar(forma, "cmdAtrDiredazivu");
  ASSERT_EQ(mensajes.size(), 2u);
  const auto enlazado = Vivos(plantado, "020102");
  ASSERT_EQ(enlazado.size(), 1u);
  ASSERT_EQ(enlazado[0].links.size(), 1u);
  EXPECT_EQ(enlazado[0].links[0].table, 3);
  EXPECT_EQ(std::to_string(enlazado[0].links[0].mslink), vexo::text_of(enlazado[0].points));
}

// "Por pertenencia a recinto" gives the entities of a kind's geographics
// table inside an enclosure the link of its centroid: the job's plant-count
// labels already have their building's, and on the sheet with planted
// errors, once its building's centroid is linked, its label gets that link
// while the label outside any building stays without one.
TEST_F(HerramientasDemo, RecintosGivesEntitiesTheLinkOfTheirEnclosure) {
  const std::string antes = read_file(h);
  FrmRecintos* forma = Recintos();
  ASSERT_NE(forma, nullptr);
  Seleccionar(forma->msfRecintos(), {1, 2, 3});
  Pulsar(forma, "cmdAtributos");
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].texto, "Trabajo terminado");
  const std::string cuentas = "Nodalex ret=0\r\nPoligonos sin area= 0 \r\nDiredazivu duplicados= 0 \r\n";
  // Manzanas has no table: skipped. The parcel references are the labels
  // of table 4.
  EXPECT_EQ(read_file(EnHojas("Atributos.txt")), "Recinto 1Edificios\r\n" + cuentas +
                                                     "Quintara 2  020103\r\nRecinto 2Parcelas\r\n" + cuentas +
                                                     "Quintara 2  030103\r\n");
  EXPECT_EQ(read_file(h), antes);
  const auto centroides = Vivos(h, "020102");
  const auto edificios = Anillos("020101");
  const auto plantas = Vivos(h, "020103");
  ASSERT_EQ(plantas.size(), 24u);
  for (const auto& p : plantas) {
    ASSERT_EQ(p.links.size(), 1u);
    EXPECT_EQ(p.links[0].table, 3);
    int mismos = 0;
    for (const auto& c : centroides) {
      for (const auto& e : edificios) {
        mismos += Dentro(c.points[0], e) && Dentro(p.points[0], e) && c.links[0].mslink == p.links[0].mslink;
      }
    }
    EXPECT_EQ(mismos, 1) << vexo::text_of(p.points);
  }

  const std::string plantado = Hoja("E1-43000-58060-31");
  Module1::FicheroVexoActivo = Q(plantado);
  Seleccionar(forma->msfRecintos(), {1});
  Pulsar(forma, "cmdAtrDiredazivu");
  Pulsar(forma, "cmdAtributos");
  ASSERT_EQ(mensajes.size(), 3u);
  EXPECT_EQ(read_file(EnHojas("Atributos.txt")), "Recinto 1Edificios\r\n" + cuentas + "Quintara 2  020103\r\n");
  const auto centroide = Vivos(plantado, "020102");
  ASSERT_EQ(centroide.size(), 1u);
  ASSERT_EQ(centroide[0].links.size(), 1u);
  const vexo::Extents edificio = Vivos(plantado, "020101").at(0).header.extents;
  int dentro = 0;
  for (const auto& p : Vivos(plantado, "020103")) {
    if (!Dentro(p.points[0], edificio)) {
      EXPECT_TRUE(p.links.empty()) << vexo::text_of(p.points);
      continue;
    }
    ++dentro;
    ASSERT_EQ(p.links.size(), 1u);
    EXPECT_EQ(p.links[0].table, 3);
    EXPECT_EQ(p.links[0].mslink, centroide[0].links[0].mslink);
  }
  EXPECT_EQ(dentro, 1);
}

// The job's cutting line across three parcels of a block: the split keeps a
// backup, gives the cut pieces the border codes of what they cross and the
// new polygons copies of their centroids; grouping merges them back.
TEST_F(HerramientasDemo, RecintosSplitAndGroupBack) {
  ASSERT_EQ(Vivos(h, "070101").size(), 1u);
  const std::string original = read_file(h);
  Contestar({"70101", "0"});
  FrmRecintos* forma = Recintos();
  ASSERT_NE(forma, nullptr);
  Pulsar(forma, "cmdPartirRecintos");
  EXPECT_EQ(read_file(EnHojas("Old/Original.bin")), original);
  const std::string informe = read_file(EnHojas("PartirRecintos.txt"));
  EXPECT_NE(informe.find("Partir Poligonos Poner Codigo De Borde: ret=0\r\n"), std::string::npos) << informe;
  EXPECT_NE(informe.find("Partir Poligonos Duplicar Diredazivu: ret=0\r\n"), std::string::npos) << informe;
  int bordes = 0;
  for (const auto& l : Vivos(h, "070101")) {
    for (const auto& e : l.links) bordes += vexo::code_text(e) == "030101";
  }
  EXPECT_GE(bordes, 3);  // a piece within each parcel crossed
  const auto partidas = Vivos(h, "030102");
  EXPECT_GT(partidas.size(), 24u);
  EXPECT_LE(partidas.size(), 27u);
  EXPECT_GT(Vivos(h, "010104").size(), 4u);

  Seleccionar(forma->msfRecintos(), {2});
  Pulsar(forma, "cmdAgruparRecintosContiguos");
  const std::string agrupar = read_file(EnHojas("Agrupar.txt"));
  EXPECT_NE(agrupar.find("Agrupar poligonos terminó con ret=0\r\n"), std::string::npos) << agrupar;
  std::set<int32_t> claves;
  for (const auto& c : Vivos(h, "030102")) claves.insert(c.links.at(0).mslink);
  EXPECT_EQ(claves.size(), 24u);
  EXPECT_EQ(Vivos(h, "030102").size(), 24u);
  EXPECT_EQ(entradas, QStringList({"Código de la línea de corte|Partir recintos|0",
                                   "Código de resolver islas|Agrupar recintos|0"}));
}

// Parcel references are the job's labels, of table 4: each gets the link of
// the row whose tmapa it reads, on every map. The active sheets' labels
// already have theirs (their files come back unchanged); on the sheet with
// planted errors, activated, the unlinked reference of a row gets that row's
// link, and the one no row holds is reported.
TEST_F(HerramientasDemo, LabelsTakeTheRowOfTheirText) {
  const std::vector<std::string> activas = {"E1-43000-58000-11", "E1-43040-58000-12", "E1-43000-58030-21",
                                            "E1-43040-58030-22"};
  std::vector<std::string> antes;
  for (const std::string& hoja : activas) antes.push_back(read_file(Hoja(hoja)));
  ActivarHoja("E1-43000-58060-31");
  auto* forma = Abrir<FrmPonerAtrAEtiquetas>("mnuEtiquetas", "frmPonerAtrAEtiquetas");
  ASSERT_NE(forma, nullptr);
  ASSERT_EQ(forma->lstTablaEti()->count(), 1);
  EXPECT_EQ(forma->lstTablaEti()->item(0)->text(), "Parcelas");
  Pulsar(forma, "cmdOK_1");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  for (std::size_t i = 0; i < activas.size(); ++i) EXPECT_EQ(read_file(Hoja(activas[i])), antes[i]) << activas[i];
  int etiquetas = 0;
  for (const std::string& hoja : activas) {
    for (const auto& e : Vivos(Hoja(hoja), "030103")) {
      ++etiquetas;
      const std::string texto = vexo::text_of(e.points);
      ASSERT_EQ(e.links.size(), 1u) << hoja << " " << texto;
      EXPECT_EQ(e.links[0].table, 4);
      EXPECT_EQ(e.links[0].mslink, std::stoi(texto.substr(2)));
    }
  }
  EXPECT_EQ(etiquetas, 72);
  // The linked one is rewritten as a new version at the end of the drawing.
  std::map<std::string, std::vector<vexo::Link>> plantadas;
  for (const auto& e : Vivos(Hoja("E1-43000-58060-31"), "030103")) plantadas[vexo::text_of(e.points)] = e.links;
  ASSERT_EQ(plantadas.size(), 2u);
  ASSERT_EQ(plantadas["P-0073"].size(), 1u);
  EXPECT_EQ(plantadas["P-0073"][0].table, 4);
  EXPECT_EQ(plantadas["P-0073"][0].mslink, 73);
  EXPECT_TRUE(plantadas["P-0074"].empty());
  // The last map's report (every map writes it in the same folder).
  const std::string errores = read_file(EnHojas("ErroresEtiquetas4.txt"));
  EXPECT_EQ(errores.rfind("FICHERO DE ERRORES  TEXTOS QUE NO SE ENCONTRARON EN LA TABLA 4\r\n", 0), 0u) << errores;
  EXPECT_NE(errores.find("<P-0074>  ERROR\r\n"), std::string::npos) << errores;
  EXPECT_EQ(Documentos().size(), 5);
  EXPECT_EQ(Registros(EnHojas("ErroresEtiquetas4.BIN")).size(), 1u);  // one marker
}

// On the sheet with planted errors, three surveyed spot heights carry their
// height texts ("Cota") while their spot-height texts wait for their heights:
// every computed height text takes the height of the nearest height text,
// unless its text already states its height (read as millimetres: on this
// centimetre job none does); the text planted away from any spot height is
// reported and left. The geometric control then finds that text only.
TEST_F(HerramientasDemo, ComputedHeightsTakeTheNearestSpotHeight) {
  const std::string m = Hoja("E1-43000-58060-31");
  ActivarHoja("E1-43000-58060-31");
  const auto cotas = Vivos(m, "050203");
  ASSERT_EQ(cotas.size(), 3u);
  const auto antes = Vivos(m, "050202");
  ASSERT_EQ(antes.size(), 4u);
  auto* forma = Abrir<FrmPonerCotaACalc>("mnuTipoCalc", "frmPonerCotaACalc");
  ASSERT_NE(forma, nullptr);
  Pulsar(forma, "cmdOK");
  // The text too far from any spot height is no success.
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].texto, "Trabajo terminado con 1 textos sin cota; vea el fichero de errores " +
                                   Q(EnHojas("ErroresCotaCalc.txt")));
  EXPECT_EQ(mensajes[0].icono, Dialogos::Icono::Exclamacion);
  const auto despues = Vivos(m, "050202");
  ASSERT_EQ(despues.size(), antes.size());
  int cambiados = 0, lejos = 0;
  for (std::size_t i = 0; i < despues.size(); ++i) {
    const vexo::Point& p = antes[i].points[0];
    const std::string texto = vexo::text_of(antes[i].points);
    const double v = vfs::c_atof(texto.c_str());
    // The export reads a stated height as millimetres (z x 0.001).
    const bool dice_su_altura = v != 0 && std::fabs(v - p.z * 0.001) < 0.002;
    const auto d = [&](const vexo::Record& c) { return std::hypot(double(c.points[0].x - p.x), double(c.points[0].y - p.y)); };
    const vexo::Record* cerca = &cotas[0];
    for (const auto& c : cotas) {
      if (d(c) < d(*cerca)) cerca = &c;
    }
    // The job's spot-height texts lie 2.1 m from their points; the planted
    // one tens of metres from any.
    const bool demasiado_lejos = d(*cerca) > 10 * kMetro;
    lejos += demasiado_lejos;
    const int32_t z = dice_su_altura || demasiado_lejos ? p.z : cerca->points[0].z;
    EXPECT_EQ(despues[i].points[0].z, z) << texto;
    EXPECT_EQ(despues[i].header.extents.min_z, z) << texto;
    cambiados += z != p.z;
  }
  EXPECT_EQ(lejos, 1);
  EXPECT_EQ(cambiados, 3);
  const std::string errores = read_file(EnHojas("ErroresCotaCalc.txt"));
  EXPECT_NE(errores.find("<50.00>  ERROR\r\n"), std::string::npos) << errores;
  EXPECT_EQ(Registros(EnHojas("ErroresCotaCalc.BIN")).size(), 1u);
  EXPECT_EQ(Titulo(), Q(EnHojas("ErroresCotaCalc.txt")));

  Ejecutar("mnuBuscarDup", "frmControlGeometrico", "Command1_0");
  const std::string informe = read_file(EnHojas("ControlGeometrico.txt"));
  EXPECT_NE(informe.find("--->Punto y texto de cota = " + m + ".PtT1.task.xml  errores = 1; ret = 0\r\n"),
            std::string::npos)
      << informe;
  EXPECT_NE(read_file(m + ".PtT1.task.xml").find("Error texto de cota sin punto asociado"), std::string::npos);
}

// ---- Terrain models ------------------------------------------------------------

// Every map's model is built from its contours, spot heights and 3DT lines.
TEST_F(HerramientasDemo, GenerateBuildsTheModelOfEveryMap) {
  Pulsar(Abrir("mnuMDT", "frmGenerarMDTs"), "cmdGenerarMdt_1");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  std::string informe;
  for (const char* hoja : {"E1-43000-58000-11", "E1-43040-58000-12", "E1-43000-58030-21", "E1-43040-58030-22"}) {
    const std::string mdt = EnHojas(std::string(hoja) + ".MDT");
    informe += "Creando el MDT: " + mdt + "\r\nTriangulación terminó con ret=0\r\n";
    EXPECT_EQ(read_file(mdt).substr(0, 8), "RELVO003") << hoja;
    EXPECT_GT(std::filesystem::file_size(mdt), 10000u) << hoja;
  }
  // The sheets' 3-D lines agree with their contours where they cross: the
  // builds have nothing to warn of.
  EXPECT_EQ(read_file(EnHojas("GenerarMDTs.txt")), informe);
  // Every terrain line of the catalogue, the contours of the 1:1000 zone and
  // of the 1:5000 cartography around it included.
  EXPECT_EQ(read_file(EnHojas("Relvo.tab")),
            "010102\r\n040101\r\n040102\r\n050101\r\n050102\r\n050201\r\n001010\r\n001011\r\n005010\r\n005011\r\n");
  EXPECT_EQ(Titulo(), Q(EnHojas("GenerarMDTs.txt")));
}

// The street axes take their heights from the model (built first, as it is
// missing): the model's heights, within the contour interval of the ground's
// the axes were surveyed at.
TEST_F(HerramientasDemo, ProjectionGivesTheAxesTheModelsHeights) {
  std::vector<vexo::Point> originales;
  for (const auto& r : Vivos(h, "010101")) originales.insert(originales.end(), r.points.begin(), r.points.end());
  ASSERT_GT(originales.size(), 20u);
  Pulsar(Abrir("mnuProyectarMDT", "frmProyectarSobreMDT"), "cmdProyectar_0");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  const std::string mdt = EnHojas("E1-43000-58000-11.MDT");
  EXPECT_EQ(read_file(EnHojas("ProyectarSobreMDT.txt")),
            "Creando el MDT: " + mdt + "\r\nTriangulación terminó con ret=0\r\nProyectando sobre el MDT: " + mdt +
                "\r\nProyectar terminó con ret=0\r\n");
  // The projection's list: the 'MDT' codes.
  EXPECT_EQ(read_file(EnHojas("Relvo.tab")), "010101\r\n030101\r\n030102\r\n");
  std::size_t i = 0, cerca = 0, cambiados = 0;
  for (const auto& r : Vivos(h, "010101")) {
    for (const auto& p : r.points) {
      ASSERT_LT(i, originales.size());
      const vexo::Point& o = originales[i++];
      EXPECT_EQ(p.x, o.x);
      if (std::abs(p.z - o.z) <= kMetro) ++cerca;
      cambiados += p.z != o.z;
    }
  }
  EXPECT_EQ(i, originales.size());
  // Points beyond the model's hull keep no height of their own.
  EXPECT_GT(cerca, originales.size() * 8 / 10) << cerca << " of " << originales.size();
  // The model's heights between its vertices are not the ground's.
  EXPECT_GT(cambiados, originales.size() / 2) << cambiados << " of " << originales.size();
}

}  // namespace
