// The enclosure window against the recording stand-ins: its grid and
// selection, the code tables and display filters, and the topology-based
// commands with their reports, control files and calls.
#include <gtest/gtest.h>

#include <QCheckBox>

#include "cambiar/bucle_de_mapas.h"
#include "herramientas/ejecucion.h"
#include "herramientas/frm_recintos.h"
#include "trabajo_herramientas.h"

using testsupport::read_file;
using testsupport::write_file;

namespace {

namespace R = Herramientas::Rejilla;

class Recintos_ : public TrabajoHerramientas {
 protected:
  // EXPECT is used instead of ASSERT because gtest's fatal assertions need a function returning
  // void, and this one returns the window.
  FrmRecintos* Forma() {
    auto* forma = Abrir<FrmRecintos>("mnuRecintos", "frmRecintos");
    EXPECT_NE(forma, nullptr);
    return forma;
  }
  // Takes grid positions counted from 0, not enclosure ids: with the job's data row 0 is Parcelas
  // (id 1) and row 1 is Edificios (id 2). It adds marks and leaves those of other rows as they
  // are.
  void Selecciona(FrmRecintos* forma, std::initializer_list<int> filas) {
    for (int fila : filas) RejillaDeSeleccion::Marcar(forma->msfRecintos(), fila, true);
  }
};

TEST_F(Recintos_, TablesAndFiltersOfTheSelectedKinds) {
  Falsa falsa(CARPETA_FALSA_MDT);
  FrmRecintos* forma = Forma();
  ASSERT_EQ(forma->msfRecintos()->rowCount(), 2);
  EXPECT_EQ(R::Texto(forma->msfRecintos(), 1, 7), "2");
  Selecciona(forma, {0});
  Pulsar(forma, "CmdSegmaru_0");
  // The filter is read by the digitising program: Windows-1252.
  EXPECT_EQ(read_file(Fichero("@L1.ON")),
            "OFF=*\r\nON=000042L\xEDmite de parcela\r\nON=001042Centroide de parcela\r\n"
            "ON=000042L\xEDmite de parcela\r\nON=000043Muro\r\nON=NO*\r\nON=ERR*\r\nREGENERA\r\n");
  // Code 42 is both the kind's own line and one of its [Lineas Recinto] rows, so the filter above
  // names it twice. The table holds it once, sorted by number: 42, 43, 1042. The accented letter
  // also differs: it is the single byte ED in the filter, but in this file it is encoded as in the
  // source text.
  EXPECT_EQ(read_file(Fichero("L1.TAB")), "000042 Límite de parcela\r\n000043 Muro\r\n001042 Centroide de parcela\r\n");
  EXPECT_EQ(Documentos(), QStringList({Q(Fichero("@L1.ON")), Q(Fichero("L1.TAB"))}));
  // This button leaves out the [Lineas Recinto] codes: 43 (Muro) is missing from both files, and
  // 42 appears once in the filter.
  Pulsar(forma, "CmdSegmaru_1");
  EXPECT_EQ(read_file(Fichero("@B1.ON")),
            "OFF=*\r\nON=000042L\xEDmite de parcela\r\nON=001042Centroide de parcela\r\nON=NO*\r\nON=ERR*\r\n"
            "REGENERA\r\n");
  EXPECT_EQ(read_file(Fichero("B1.TAB")), "000042 Límite de parcela\r\n001042 Centroide de parcela\r\n");
  // The box starts ticked, since the first press logged a split without the test touching it. With
  // it cleared, the same button must add no call, so after three presses the log still holds one
  // TRAMIFICAR line.
  forma->chkSegmaru()->setChecked(false);
  Pulsar(forma, "CmdSegmaru_0");
  // Arcs are split only by "Entidades geo" with "segmaru" ticked.
  EXPECT_EQ(falsa.Registro(), "TRAMIFICAR " + h1 + " " + Fichero("L1.TAB") + " -1\n");
  for (const char* nombre : {"@L1.ON", "L1.TAB", "@B1.ON", "B1.TAB"}) EXPECT_TRUE(Registrado(Fichero(nombre))) << nombre;
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
}

TEST_F(Recintos_, PlainCodesWithoutSixDigits) {
  // The width of the codes comes from the map database. With nDigitos 0 they are written without
  // padding, so 000007 becomes 7 and 001007 becomes 1007.
  Ejecutar(bdMapas, "UPDATE Config999 SET nDigitos = 0");
  FrmRecintos* forma = Forma();
  Selecciona(forma, {1});
  forma->chkSegmaru()->setChecked(false);
  Pulsar(forma, "CmdSegmaru_0");
  // The file name carries the kind's id, 2, not its row, 1. Code 7 is repeated here because the
  // kind lists its own line in [Lineas Recinto].
  EXPECT_EQ(read_file(Fichero("@L2.ON")),
            "OFF=*\r\nON=7Edificio\r\nON=1007Centroide de edificio\r\nON=7Edificio\r\nON=NO*\r\nON=ERR*\r\nREGENERA\r\n");
  EXPECT_EQ(read_file(Fichero("L2.TAB")), "7 Edificio\r\n1007 Centroide de edificio\r\n");
}

TEST_F(Recintos_, SelectionButtons) {
  FrmRecintos* forma = Forma();
  QTableWidget* rejilla = forma->msfRecintos();
  Pulsar(forma, "cmdSel");
  EXPECT_TRUE(RejillaDeSeleccion::Elegida(rejilla, 0) && RejillaDeSeleccion::Elegida(rejilla, 1));
  Pulsar(forma, "cmdNoSel");
  EXPECT_FALSE(RejillaDeSeleccion::Elegida(rejilla, 0) || RejillaDeSeleccion::Elegida(rejilla, 1));
  // Row 1 is marked first so the test also proves that cmdCen clears marks. h1 holds a 001042
  // centroid and no 001007, so the mark must move from row 1 to row 0.
  RejillaDeSeleccion::Marcar(rejilla, 1, true);
  // Exactly the kinds whose centroid code the drawing holds.
  Pulsar(forma, "cmdCen");
  EXPECT_TRUE(RejillaDeSeleccion::Elegida(rejilla, 0));
  EXPECT_FALSE(RejillaDeSeleccion::Elegida(rejilla, 1));
  Pulsar(forma, "cmdAtributosDiredazivuBCN");
  EXPECT_EQ(UltimoMensaje(), "En construcción");
}

TEST_F(Recintos_, CentroidsAndTheirAttributeTable) {
  Falsa falsa(CARPETA_FALSA_MDT);
  FrmRecintos* forma = Forma();
  // With no row selected the command must reach the end without calling the library.
  Pulsar(forma, "cmdDiredazivu");
  EXPECT_EQ(falsa.Registro(), "");
  Selecciona(forma, {0, 1});
  Pulsar(forma, "cmdDiredazivu");
  // The status bar names each row's map only while it is worked on.
  EXPECT_TRUE(w->TextoEstado().isEmpty()) << w->TextoEstado().toStdString();
  Pulsar(forma, "cmdNoSel");
  // Every row with a table number, selected or not, 199 included.
  Pulsar(forma, "cmdAtrDiredazivu");
  EXPECT_EQ(read_file(Fichero("Diredazivu.TAB")), " 1042  5 \r\n 1007  199 \r\n");
  EXPECT_EQ(falsa.Registro(), "PonerDiredazivu " + h1 + " 42 001042 5000 5\nPonerDiredazivu " + h1 +
                                  " 7 001007 5000 199\nPonerAtributosADiredazivu " + h1 + " " + Fichero("Diredazivu.TAB") +
                                  "\n");
  EXPECT_EQ(UltimoMensaje(), "Trabajo terminado");
}

TEST_F(Recintos_, BorderCodesSkipAKindWithRepeatedCentroids) {
  Ejecutar(bdMapas, "UPDATE Config999 SET nDigitos = 0");
  Falsa falsa(CARPETA_FALSA_MDT);
  FrmRecintos* forma = Forma();
  Selecciona(forma, {0});
  // The count of repeated centroids is set apart from Nodalex's return value. Quintara runs here
  // because it is 0; the later presses change it to 2 while the return value stays 0 at first.
  falsa.Resultado("NodalexErrCen", 0);
  Pulsar(forma, "CmdSegmaru_2");
  const std::string tabla = Fichero("L1.TAB");
  const std::string nodalex = "Nodalex2004 " + h1 + " " + tabla + " " + tabla + " " + tabla + " 1 0 0 1\n";
  // Four digits at least without nDigitos 6.
  EXPECT_EQ(falsa.Registro(), nodalex + "Quintara 0 " + h1 + " " + Fichero("L1.top") + " 0042 0042\n");
  EXPECT_EQ(read_file(Fichero("Quintara.txt")),
            "Recinto 1Parcelas\r\nNodalex ret=0\r\nQUINTARA ret=0\r\nTrabajo terminado con éxito\r\n");
  EXPECT_EQ(Titulo(), Q(Fichero("Quintara.txt")));

  falsa.Resultado("NodalexErrCen", 2);
  Pulsar(forma, "CmdSegmaru_2");
  EXPECT_EQ(read_file(Fichero("Quintara.txt")), "Recinto 1Parcelas\r\nNodalex ret=0\r\n!!!ERROR Diredazivu duplicados=2\r\n");
  // The return value 5 adds its own line to the report, and the count of 2 set earlier still
  // applies, so both messages appear.
  falsa.Resultado("Nodalex2004", 5);
  Pulsar(forma, "CmdSegmaru_2");
  EXPECT_EQ(read_file(Fichero("Quintara.txt")),
            "Recinto 1Parcelas\r\nNodalex ret=5\r\nSe encontraron puntos dobles\r\n!!!ERROR Diredazivu duplicados=2\r\n");
  // The log keeps the calls of all three presses: three Nodalex2004 but one Quintara, from the run
  // without repeated centroids.
  EXPECT_EQ(falsa.Registro(), nodalex + "Quintara 0 " + h1 + " " + Fichero("L1.top") + " 0042 0042\n" + nodalex + nodalex);
}

TEST_F(Recintos_, AttributesByMembershipSkipTables199And599) {
  Falsa falsa(CARPETA_FALSA_MDT);
  FrmRecintos* forma = Forma();
  // Row 1 is the kind whose centroid has table 199. It must leave no trace in the log or the
  // report, which hold row 0 alone.
  Selecciona(forma, {0, 1});
  falsa.Resultado("NodalexErrCen", 0);
  // A Quintara result of 3 gives the message about the topology file, yet the command goes on to
  // its closing message.
  falsa.Resultado("Quintara", 3);
  Pulsar(forma, "cmdAtributos");
  const std::string topologia = Fichero("B1.TOP");
  // This command writes bare codes into B1.TAB, without the descriptions that CmdSegmaru_1 puts in
  // the file of the same name.
  EXPECT_EQ(read_file(Fichero("B1.TAB")), "000042\r\n001042\r\n");
  EXPECT_EQ(falsa.Registro(), "Nodalex2004 " + h1 + " " + topologia + " " + topologia + " " + Fichero("B1.TAB") +
                                  " 10 0 0 1\nQuintara 2 " + h1 + " " + topologia + " 000042 000042\n");
  EXPECT_EQ(read_file(Fichero("Atributos.txt")),
            "Recinto 1Parcelas\r\nNodalex ret=0\r\nPoligonos sin area= 0 \r\nDiredazivu duplicados= 0 \r\n"
            "Quintara 2  000042\r\n");
  ASSERT_EQ(mensajes.size(), 2u);
  EXPECT_EQ(mensajes[0].texto, Q("No se pudo abrir el fichero topologico " + topologia));
  EXPECT_EQ(mensajes[1].texto, "Trabajo terminado");
  EXPECT_TRUE(Registrado(Fichero("B1.bin")) && Registrado(Fichero("B1.top")));

  // This value alone must block the attributes: the return value and both counts printed in the
  // report are still 0, as in the run before.
  falsa.Resultado("NodalexNoCen", 1);
  Pulsar(forma, "cmdAtributos");
  EXPECT_EQ(read_file(Fichero("Atributos.txt")),
            "Recinto 1Parcelas\r\nNodalex ret=0\r\nPoligonos sin area= 0 \r\nDiredazivu duplicados= 0 \r\n"
            "Error: No se pueden poner atributos porque Nodalex detecto errores\r\n");
}

TEST_F(Recintos_, AttributesByMembershipSkipAKindWhoseTopologyFailed) {
  const struct {
    const char* caso;
    const char* salida;
    int32_t valor;
    std::string informe;
  } casos[] = {
      {"a one-point line", "Nodalex2004", 6, "Nodalex ret=6\r\nError hay una línea de un solo punto\r\n"},
      {"repeated centroids", "NodalexErrCen", 2,
       "Nodalex ret=0\r\nPoligonos sin area= 0 \r\nDiredazivu duplicados= 2 \r\n!!!ERROR Diredazivu duplicados=2\r\n"},
  };
  FrmRecintos* forma = Forma();
  Selecciona(forma, {0});
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.caso);
    Falsa falsa(CARPETA_FALSA_MDT);
    falsa.Resultado(caso.salida, caso.valor);
    Pulsar(forma, "cmdAtributos");
    EXPECT_EQ(read_file(Fichero("Atributos.txt")), "Recinto 1Parcelas\r\n" + caso.informe +
                                                     "Error: No se pueden poner atributos porque Nodalex detecto "
                                                     "errores\r\n");
    EXPECT_EQ(falsa.Registro().find("Quintara"), std::string::npos) << falsa.Registro();
  }
}

TEST_F(Recintos_, HeaderButtonsSortNumbersAsNumbers) {
  // Id 10 tells the two orders apart: as text it would fall between 1 and 2, as a number it comes
  // last. Orden 0 places the row at the top when the window opens.
  Ejecutar(modelo, "INSERT INTO Recinto VALUES (10, 'Huertas', 43, 1042, 3, 0);");
  Falsa falsa(CARPETA_FALSA_MDT);
  FrmRecintos* forma = Forma();
  QTableWidget* rejilla = forma->msfRecintos();
  ASSERT_EQ(rejilla->rowCount(), 3);
  RejillaDeSeleccion::Marcar(rejilla, 0, true);  // Huertas, first by Orden
  Pulsar(forma, "cmd_0");
  QStringList ids;
  for (int fila = 0; fila < 3; ++fila) ids << R::Texto(rejilla, fila, 1);
  EXPECT_EQ(ids, QStringList({"1", "2", "10"}));
  // The mark travels with its row: Huertas was marked in row 0 and is now in row 2.
  EXPECT_TRUE(RejillaDeSeleccion::Elegida(rejilla, 2));
  EXPECT_FALSE(RejillaDeSeleccion::Elegida(rejilla, 0) || RejillaDeSeleccion::Elegida(rejilla, 1));
  // Commands take the rows in the grid's order.
  RejillaDeSeleccion::MarcarTodas(rejilla, true);
  Pulsar(forma, "cmdDiredazivu");
  EXPECT_EQ(falsa.Registro(), "PonerDiredazivu " + h1 + " 42 001042 5000 5\nPonerDiredazivu " + h1 +
                                  " 7 001007 5000 199\nPonerDiredazivu " + h1 + " 43 001042 5000 5\n");
  // A text column sorts as text.
  Pulsar(forma, "cmd_1");
  ids.clear();
  for (int fila = 0; fila < 3; ++fila) ids << R::Texto(rejilla, fila, 2);
  EXPECT_EQ(ids, QStringList({"Edificios", "Huertas", "Parcelas"}));
}

TEST_F(Recintos_, CentroidsStopWhenTheLibraryIsMissing) {
  // The folder is never created, so loading the library must fail when the command first needs it.
  Dll::PonerCarpetaBibliotecas(Q(Fichero("sin_bibliotecas")));
  FrmRecintos* forma = Forma();
  Selecciona(forma, {0, 1});
  Pulsar(forma, "cmdDiredazivu");
  // One message for two selected rows: the command stops at the first failure instead of repeating
  // it for each row, and gives no closing message.
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_TRUE(mensajes[0].texto.startsWith("No se puede cargar la biblioteca " + Q(Fichero("sin_bibliotecas"))))
      << mensajes[0].texto.toStdString();
}

TEST_F(Recintos_, SplittingNeedsACodeAndItsBackup) {
  Falsa falsa(CARPETA_FALSA_MDT);
  FrmRecintos* forma = Forma();
  // One answer is used per press. Neither an empty text nor a word is accepted as a code, so
  // nothing is called and no control file is written.
  Contestar({"", "abc"});
  Pulsar(forma, "cmdPartirRecintos");
  Pulsar(forma, "cmdPartirRecintos");
  EXPECT_EQ(entradas, QStringList({"Código de la línea de corte|Partir recintos|0",
                                   "Código de la línea de corte|Partir recintos|0"}));
  EXPECT_EQ(falsa.Registro(), "");
  EXPECT_FALSE(std::filesystem::exists(Fichero("segmaru.txt")));

  // A backup that cannot be made stops the command before the drawing changes.
  falsa.Resultado("CopiarFicheroFalla", 1);
  Contestar({"77"});
  Pulsar(forma, "cmdPartirRecintos");
  const std::string copia = Fichero("Old/Original.bin");
  EXPECT_EQ(falsa.Registro(), "CopiarFichero " + h1 + " " + copia + "\n");
  EXPECT_EQ(UltimoMensaje(), Q("No se pudo hacer la copia de seguridad " + copia + "; los recintos no se han partido"));
  EXPECT_FALSE(std::filesystem::exists(Fichero("PartirRecintos.txt")));
}

TEST_F(Recintos_, SplittingWritesBothControlFilesAndReportsBothResults) {
  Falsa falsa(CARPETA_FALSA_MDT);
  falsa.Resultado("NodalexErrCen", 0);
  falsa.Resultado("NodalexNoArea", 0);
  // A result other than 0 shows that the report carries this step's own value, beside the border
  // step's ret=0.
  falsa.Resultado("PartirPoligonosDuplicarDiredazivu", 6);
  FrmRecintos* forma = Forma();
  Contestar({"77"});
  Pulsar(forma, "cmdPartirRecintos");
  const std::string copia = Fichero("Old/Original.bin");
  EXPECT_EQ(read_file(copia), read_file(h1));
  // The typed cut code comes first, followed by the Catalogo codes in the order the job inserted
  // them, not sorted and not limited to enclosure codes.
  EXPECT_EQ(read_file(Fichero("segmaru.txt")), " 77 \r\n 42 \r\n 43 \r\n 1042 \r\n 50 \r\n 51 \r\n 60 \r\n 7 \r\n 1007 \r\n");
  // The backup's enclosure lines, then the split drawing's.
  const std::string o = Fichero("Old/Original.");
  const std::string d = Fichero("h1.");
  EXPECT_EQ(read_file(Fichero("Tren1")), "\"" + h1 + "\"\r\n\"" + copia + "\"\r\n 77 \r\n000042\"" + o + "000042.top\"\"" + o +
                                       "R000042.TAB\"\r\n");
  // Unlike Tren1, this file has no line for the backup or the cut code, and its topology and table
  // paths start from h1 instead of Old/Original.
  EXPECT_EQ(read_file(Fichero("Tren2")), "\"" + h1 + "\"\r\n000042\"" + d + "000042.top\"\"" + d + "R000042.TAB\"\r\n");
  const std::string a(18, '*');
  EXPECT_EQ(read_file(Fichero("PartirRecintos.txt")),
            "Nodalex " + o + "000042.top ret=0\r\n\r\n" + a + "\r\n" + a +
                "\r\nPartir Poligonos Poner Codigo De Borde: ret=0\r\n" + a + "\r\n" + a + "\r\nNodalex " + d +
                "000042.top ret=0\r\n\r\n" + a + "\r\n" + a + "\r\nPartir Poligonos Duplicar Diredazivu: ret=6\r\n" +
                a + "\r\n" + a + "\r\n");
  const std::string registro = falsa.Registro();
  EXPECT_EQ(registro.substr(0, registro.find('\n') + 1), "CopiarFichero " + h1 + " " + copia + "\n");
  // The searched texts run across a line break, so they also prove order: the split comes directly
  // before the backup's topology, and the border codes directly before that of h1.
  EXPECT_NE(registro.find("TRAMIFICAR " + h1 + " " + Fichero("segmaru.txt") + " -2\nNodalex2004 " + copia), std::string::npos);
  EXPECT_NE(registro.find("PartirPoligonosPonerCodigoDeBorde " + Fichero("Tren1") + "\nNodalex2004 " + h1),
            std::string::npos);
  EXPECT_NE(registro.find("PartirPoligonosDuplicarDiredazivu " + Fichero("Tren1") + " " + Fichero("Tren2") + "\n"),
            std::string::npos);
  // Working on the backup must not leave it as the active drawing.
  EXPECT_EQ(Module1::FicheroVexoActivo, Q(h1));
  for (const char* nombre : {"Old/Original.bin", "segmaru.txt", "Tren1", "Tren2", "PartirRecintos.txt"}) {
    EXPECT_TRUE(Registrado(Fichero(nombre))) << nombre;
  }
  EXPECT_EQ(Titulo(), Q(Fichero("PartirRecintos.txt")));
}

TEST_F(Recintos_, GroupingRunsWhateverTheTopologySays) {
  Falsa falsa(CARPETA_FALSA_MDT);
  // With cmdAtributos a failed topology blocks the next step; here the result 3 is reported and
  // AgruparPoligonos is still called.
  falsa.Resultado("Nodalex2004", 3);
  falsa.Resultado("AgruparPoligonos", 4);
  FrmRecintos* forma = Forma();
  Selecciona(forma, {0});
  Contestar({"0"});
  Pulsar(forma, "cmdAgruparRecintosContiguos");
  EXPECT_EQ(entradas, QStringList({"Código de resolver islas|Agrupar recintos|0"}));
  const std::string topologia = Fichero("B1.TOP");
  // The line and centroid codes go to AgruparPoligonos as plain numbers, 42 and 1042, and the
  // typed 0 goes last.
  EXPECT_EQ(falsa.Registro(), "Nodalex2004 " + h1 + " " + topologia + " " + topologia + " " + Fichero("B1.TAB") +
                                  " 10 1 0 1\nAgruparPoligonos " + h1 + " " + topologia + " 42 1042 0\n");
  EXPECT_EQ(read_file(Fichero("Agrupar.txt")), "Recinto 1Parcelas\r\nNodalex ret=3\r\nNo se pudo abrir el fichero de Vexo\r\n"
                                         "Agrupar poligonos terminó con ret=4\r\n");
  EXPECT_EQ(UltimoMensaje(), "Trabajo terminado");
}

}  // namespace
