// The block data model and centroid heights dialogs: MANZANAS.TAB, the
// calls of the topology tool and of Pelmar2008 per map with the report
// lines of each outcome; the grid of 3-D centroids, Diredazivu.txt, Tren and
// the report of the centroid heights, with the stand-ins and with the real
// libraries.
#include <gtest/gtest.h>

#include <QTableWidget>

#include <filesystem>

#include "cambiar/bucle_de_mapas.h"
#include "cambiar/frm_cambiar_modelo_datos_manzanas.h"
#include "cambiar/frm_cambiar_za_diredazivu.h"
#include "trabajo_prueba.h"
#include "vexo/codec.h"

using testsupport::read_file;

namespace {

// Tests two dialogs that turn a filled form into text files and library calls. Each fixture
// prepares its input on top of TrabajoGui; a test then presses a button and compares the log Falsa
// keeps of the calls, the files written and the report. Manzanas opens its dialog in SetUp, while
// AlturaDeDiredazivu fills the model database first and leaves the opening to its tests. Results
// have to be given to Falsa before the press they are meant for. The last test uses no Falsa and
// checks the height stored in the drawing itself.
class Manzanas : public TrabajoGui {
 protected:
  void SetUp() override {
    TrabajoGui::SetUp();
    forma = Abrir<FrmCambiarModeloDatosManzanas>("mnuCambiarModeloDatosManzanas", "frmCambiarModeloDatosManzanas");
    ASSERT_NE(forma, nullptr);
    etiquetas = Fichero("etiquetas.txt");
    testsupport::write_file(etiquetas, "301\r\n302\r\n");
    // The answer is set before the press, because cmbBuscar asks for the labels file while the
    // press runs.
    Responder({QString::fromStdString(etiquetas)});
    Pulsar(forma, "cmbBuscar");
    // In box order: 4000 and 4001 end up in MANZANAS.TAB, the other three in the Pelmar2008 call.
    // The blanks around 17 check trimming, as the call is expected to carry a bare 17.
    const char* textos[] = {"4000", "4001", "4100", "4101", " 17 "};
    for (int i = 0; i < 5; ++i) Escribir(forma, QString("txt_%1").arg(i), textos[i]);
  }
  // Builds the expected log of one map. The table path fills three arguments of Nodalex2004; the
  // Pelmar2008 line is added only when the first step lets the map go on.
  std::string Llamadas(int i, bool pelmar) {
    const std::string tabla = Fichero("MANZANAS.TAB");
    std::string texto = "Nodalex2004 " + Mapa(i) + " " + tabla + " " + tabla + " " + tabla + " 1 0 0 1\n";
    if (pelmar) {
      texto += "Pelmar2008 " + Mapa(i) + " " + Fichero("MANZANAS.top") + " 4100 4101 17 " + etiquetas + "\n";
    }
    return texto;
  }
  FrmCambiarModeloDatosManzanas* forma = nullptr;
  std::string etiquetas;
};

TEST_F(Manzanas, EachOutcomeOfTheTwoStepsInTheReport) {
  // Each row gives the results of the two steps and the report lines they lead to. In the row with
  // result 7 the count is 3, yet no duplicates line is expected: the count matters only when
  // Nodalex2004 itself returned 0.
  const struct {
    const char* caso;
    int32_t nodalex, duplicados, pelmar;
    bool llama_pelmar;
    std::string lineas;
  } casos[] = {
      {"both succeed", 0, 0, 0, true, "Nodalex ret=0\r\nPELMAR2008 ret=0\r\nTrabajo terminado con éxito\r\n"},
      {"duplicate centroids stop the map", 0, 2, 0, false, "Nodalex ret=0\r\n!!!ERROR Diredazivu duplicados=2\r\n"},
      {"no lines: the count is no count", 7, 3, 0, false,
       "Nodalex ret=7\r\nError NO hay líneas para procesar, pero SI diredazivu\r\n"},
      {"topology failure", 4, 0, 0, false, "Nodalex ret=4\r\nNo se pudo crear el fichero topológico\r\n"},
      {"damaged topology file", 0, 0, 6, true, "Nodalex ret=0\r\nPELMAR2008 ret=6\r\nerror en el fichero topológico\r\n"},
      {"topology file not opened", 0, 0, 3, true,
       "Nodalex ret=0\r\nPELMAR2008 ret=3\r\nNo se puede abrir el fichero topológico\r\n"},
      {"the drawing not written", 0, 0, 90, true,
       "Nodalex ret=0\r\nPELMAR2008 ret=90\r\nNo se pudo escribir el fichero de Vexo\r\n"},
      {"other results have no text", 0, 0, 98, true, "Nodalex ret=0\r\nPELMAR2008 ret=98\r\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.caso);
    // A new Falsa for each row, so that neither the log nor a result carries over from the row
    // before.
    Falsa falsa;
    falsa.Resultado("Nodalex2004", caso.nodalex);
    falsa.Resultado("Nodalex2004Duplicados", caso.duplicados);
    falsa.Resultado("Pelmar2008", caso.pelmar);
    Pulsar(forma, "cmdOK_0");
    EXPECT_EQ(falsa.Registro(), Llamadas(2, caso.llama_pelmar));
    // The whole file is compared, so each press must start the report afresh; lines left by an
    // earlier row would fail here.
    EXPECT_EQ(read_file(Fichero("Pelmar2008.txt")), Mapa(2) + "\r\n" + caso.lineas);
  }
  // Failures of either step go to the report only: after all the rows no message box has appeared.
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  EXPECT_EQ(read_file(Fichero("MANZANAS.TAB")), "4000\r\n4001\r\n");
  for (const char* nombre : {"Pelmar2008.txt", "MANZANAS.TAB", "MANZANAS.bin", "MANZANAS.top"}) {
    EXPECT_TRUE(Registrado(Fichero(nombre))) << nombre;
  }
  // Registered once a map and run.
  const std::string registro = read_file(tmp.file("Basura.bat"));
  const std::string linea = "del \"" + Fichero("MANZANAS.TAB") + "\"\r\n";
  std::size_t veces = 0;
  // Counts whole delete lines, resuming one character after each match. Every row runs one map, so
  // the total must equal the number of rows, including those that stopped before Pelmar2008.
  for (std::size_t p = registro.find(linea); p != std::string::npos; p = registro.find(linea, p + 1)) ++veces;
  EXPECT_EQ(veces, std::size(casos));
  EXPECT_EQ(Titulo(), QString::fromStdString(Fichero("Pelmar2008.txt")));
}

TEST_F(Manzanas, AllMapsGoOnAfterAFailedOne) {
  Falsa falsa;
  // The result holds for every call of this Falsa, so all three maps fail with one duplicate. The
  // expected log has three Nodalex2004 lines and no Pelmar2008 line.
  falsa.Resultado("Nodalex2004Duplicados", 1);
  Pulsar(forma, "cmdOK_1");
  EXPECT_EQ(falsa.Registro(), Llamadas(1, false) + Llamadas(2, false) + Llamadas(3, false));
  std::string informe;
  // One report serves the whole press: a block for each map, in map order, headed by the map's
  // path.
  for (int i = 1; i <= 3; ++i) informe += Mapa(i) + "\r\nNodalex ret=0\r\n!!!ERROR Diredazivu duplicados=1\r\n";
  EXPECT_EQ(read_file(Fichero("Pelmar2008.txt")), informe);
}

class AlturaDeDiredazivu : public TrabajoGui {
 protected:
  void SetUp() override {
    TrabajoGui::SetUp();
    // Three recintos with centroids 1234, 55 and 77. Only 1234 and 77 are '3D' in Catalogo, so 55
    // must stay out of the grid. Code 99 is there as the border of recinto 1 and has its row in
    // Lineas Recinto.
    Ejecutar(modelo,
             "INSERT INTO Catalogo (MSLINK, Descripcion, [Tipo 3-D]) VALUES (1234, 'Edificio', '3D'),"
             " (55, 'Jardín', '2D'), (77, 'Torre', '3D'), (99, 'Manzana', '2D');"
             "INSERT INTO Recinto ([ID Recinto], Borde, Centroide, Recinto, Orden) VALUES"
             " (1, 99, 1234, 1, 1), (2, 98, 55, 2, 2), (3, 97, 77, 3, 3);"
             "INSERT INTO [Lineas Recinto] (MSLINK, IDC_R) VALUES (99, 1);");
  }
  // Hides the template of the same name in TrabajoGui, hence the qualified call. Opening from the
  // test lets the drawing and the library folder be set up first.
  FrmCambiarZaDiredazivu* Abrir() {
    return TrabajoGui::Abrir<FrmCambiarZaDiredazivu>("mnuCambiarZaDiredazivu", "frmCambiarZaDiredazivu");
  }
};

TEST_F(AlturaDeDiredazivu, PickedCodesTopologyAndCall) {
  auto* forma = Abrir();
  ASSERT_NE(forma, nullptr);
  QTableWidget* rejilla = forma->msfRecintos();
  ASSERT_EQ(rejilla->rowCount(), 2);
  // nDigitos is 6: codes with leading zeros; every row starts picked.
  EXPECT_EQ(rejilla->item(0, 1)->text(), "001234");
  EXPECT_EQ(rejilla->item(0, 2)->text(), "Edificio");
  EXPECT_EQ(rejilla->item(0, 3)->text(), "3D");
  EXPECT_EQ(rejilla->item(1, 1)->text(), "000077");
  EXPECT_TRUE(RejillaDeSeleccion::Elegida(rejilla, 0) && RejillaDeSeleccion::Elegida(rejilla, 1));
  // Emits the signal of a click on row 1, which unpicks 000077 and leaves 001234 as the only code.
  emit rejilla->cellClicked(1, 2);

  Falsa falsa;
  falsa.Resultado("CambiarZaDiredazivu", 3);
  Pulsar(forma, "cmdOK");
  EXPECT_EQ(read_file(Fichero("Diredazivu.txt")), "001234\r\n");
  // The active drawing holds border 99: its topology and recinto line.
  const std::string lista = Fichero("h2.000099.TAB");
  const std::string topologia = Fichero("h2.000099.top");
  // Tren names the drawing in quotes on its first line. The second has the six-digit border
  // followed directly by two quoted paths, the topology and the recinto table, with no separator
  // between them.
  EXPECT_EQ(read_file(Fichero("Tren")), "\"" + Mapa(2) + "\"\r\n000099\"" + topologia + "\"\"" +
                                            Fichero("h2.R000099.TAB") + "\"\r\n");
  // The topology has to be made before the heights call, whose Tren file refers to it. The list of
  // border 99 takes the three table arguments of Nodalex2004.
  EXPECT_EQ(falsa.Registro(), "Nodalex2004 " + Mapa(2) + " " + lista + " " + lista + " " + lista + " 1 1 0 1\n" +
                                  "CambiarZaDiredazivu " + Fichero("Tren") + " " + Fichero("Diredazivu.txt") + "\n");
  const std::string informe = read_file(Fichero("CambiarZaDiredazivu.txt"));
  EXPECT_NE(informe.find("Nodalex " + topologia + " ret=0\r\n"), std::string::npos) << informe;
  // The expected line is 31 characters long with its CR and LF, so this also checks that it closes
  // the report.
  EXPECT_EQ(informe.substr(informe.size() - 31), "Cambiar Z a Diredazivu: ret=3\r\n");
  EXPECT_EQ(Titulo(), QString::fromStdString(Fichero("CambiarZaDiredazivu.txt")));
  EXPECT_TRUE(Registrado(Fichero("Tren")) && Registrado(Fichero("CambiarZaDiredazivu.txt")));
  EXPECT_FALSE(Registrado(Fichero("Diredazivu.txt")));

  // Nothing picked: an empty list, and the call is still made.
  Pulsar(forma, "cmdOK");
  // Row 1 is already unpicked, so this click removes the last pick.
  emit rejilla->cellClicked(0, 0);
  // The newer Falsa starts with an empty log, so the call found below can only come from the last
  // press.
  Falsa otra;
  Pulsar(forma, "cmdOK");
  EXPECT_EQ(read_file(Fichero("Diredazivu.txt")), "");
  EXPECT_NE(otra.Registro().find("CambiarZaDiredazivu "), std::string::npos);
}

TEST_F(AlturaDeDiredazivu, TheRealLibrariesGiveTheCentroidTheHeightOfItsPolygon) {
  // A square of border 99 with corners up to 7000 high and a text of the
  // 3-D centroid code 1234 inside it, in the active drawing h2.
  fixtures::escribe_dibujo(
      Fichero("h2.bin"),
      {fixtures::linea({{0, 0, 5000}, {1000, 0, 7000}, {1000, 1000, 6000}, {0, 1000, 5000}, {0, 0, 5000}}, "000099"),
       fixtures::texto(500, 500, "001234")});
  // From here the calls go to the libraries in CARPETA_BIBLIOTECAS, so the outcome is read from
  // the drawing instead of a log.
  Dll::ReiniciarEnlaces();
  Dll::PonerCarpetaBibliotecas(CARPETA_BIBLIOTECAS);
  auto* forma = Abrir();
  ASSERT_NE(forma, nullptr);
  // No click is needed before this press, as every row starts picked.
  Pulsar(forma, "cmdOK");
  const std::string informe = read_file(Fichero("CambiarZaDiredazivu.txt"));
  EXPECT_NE(informe.find("Cambiar Z a Diredazivu: ret=0\r\n"), std::string::npos) << informe;
  std::vector<unsigned char> datos;
  const std::string bytes = read_file(Fichero("h2.bin"));
  datos.assign(bytes.begin(), bytes.end());
  // Without this flag the test would pass with no text record found, since the check sits inside
  // the loop.
  bool visto = false;
  for (const vexo::Record& r : vexo::read_records(datos)) {
    // Only text records with status '=' are checked; the border line and records in any other
    // status are skipped.
    if (r.header.kind != 'T' || r.header.status != '=') continue;
    visto = true;
    // The corners are 5000, 7000, 6000 and 5000 high: the centroid takes the highest, not an
    // average or the first.
    EXPECT_EQ(r.points.at(0).z, 7000);
  }
  EXPECT_TRUE(visto);
}

}  // namespace
