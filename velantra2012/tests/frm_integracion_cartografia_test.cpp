// The sheet integration control: segmaru.txt, Tren1, the calls and the
// report, with the stand-ins and on the real libraries.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include "control/frm_integracion_cartografia.h"
#include "trabajo_prueba.h"

using testsupport::read_file;

namespace {

// The fixture puts a small catalogue and one enclosure into the model database before the dialog
// opens. The tests then press cmdOK and read the files it leaves in the job's folder.
class Integracion : public TrabajoGui {
 protected:
  void SetUp() override {
    TrabajoGui::SetUp();
    // The catalogue is not in numeric order, so a test can see that segmaru.txt keeps the table's
    // order. Border 99 of the one enclosure is the code that appears as 000099 in the names of the
    // topology files.
    Ejecutar(modelo,
             "INSERT INTO Catalogo (MSLINK) VALUES (1930), (5935), (42), (99);"
             "INSERT INTO Recinto ([ID Recinto], Borde, Centroide, Recinto, Orden) VALUES (1, 99, 1099, 1, 1);"
             "INSERT INTO [Lineas Recinto] (MSLINK, IDC_R) VALUES (99, 1);");
    forma = Abrir<FrmIntegracionCartografia>("mnuIntegracionCartografia", "frmIntegracionCartografia1000_5000");
    ASSERT_NE(forma, nullptr);
  }
  // The file expected with the boxes untouched: the map, the task file, eight codes and two
  // numbers written with blanks around them. The codes stand in box order counted from 0, so box 2
  // is 1010 and box 6 is 5935.
  std::string Tren1() {
    return "\"" + Mapa(2) + "\"\r\n\"" + Fichero("Integracion.task.xml") + "\"\r\n" +
           "1930\r\n1011\r\n1010\r\n5011\r\n5010\r\n5932\r\n5935\r\n1013\r\n 1000 \r\n 4000000 \r\n";
  }
  FrmIntegracionCartografia* forma = nullptr;
};

TEST_F(Integracion, DefaultBoxesWithoutTopology) {
  Falsa falsa;
  // The result and the number of errors are set separately, 5 and 12, so the report shows whether
  // each lands in its own place.
  falsa.Resultado("ControlDeCases", 5);
  falsa.Resultado("ControlDeCasesErrores", 12);
  Pulsar(forma, "cmdOK");
  // The catalogue in its order, 5935 left out, 1930 a second time.
  EXPECT_EQ(read_file(Fichero("segmaru.txt")), "1930\r\n 1930 \r\n 42 \r\n 99 \r\n");
  EXPECT_EQ(read_file(Fichero("Tren1")), Tren1());
  // The log also fixes the order: the split with segmaru.txt comes first, then the case control on
  // Tren1.
  EXPECT_EQ(falsa.Registro(), "TRAMIFICAR " + Mapa(2) + " " + Fichero("segmaru.txt") + " -2\nControlDeCases " +
                                  Fichero("Tren1") + " 0\n");
  EXPECT_EQ(read_file(Fichero("Integracion.txt")), "Control De Cases: ret = 5 Nº errores = 12\r\n"
                                                   "Error interno en el control de cases\r\nFichero de errores: " +
                                                       Fichero("Integracion.task.xml") + "\r\n");
  EXPECT_EQ(Titulo(), QString::fromStdString(Fichero("Integracion.txt")));
  for (const char* nombre : {"segmaru.txt", "Tren1", "Integracion.txt", "Integracion.task.xml"}) {
    EXPECT_TRUE(Registrado(Fichero(nombre))) << nombre;
  }
  EXPECT_TRUE(forma->findChild<QPushButton*>("cmdOK")->isEnabled());
  EXPECT_TRUE(w->TextoEstado().isEmpty());
}

// Both long calls seen from the status bar: what it shows during each.
TEST_F(Integracion, TheStatusBarNamesEachStep) {
  Falsa falsa;
  // The delays keep both calls running long enough for the status bar to be sampled during each.
  // The comparison is with a whole set, so any further text would fail the test too.
  falsa.Resultado("TRAMIFICAREspera", 150);
  falsa.Resultado("ControlDeCasesEspera", 150);
  EXPECT_EQ(TextosVistos(EstadosAlPulsar(forma, "cmdOK")),
            std::set<std::string>({"Ejecutando Segmaru", "Ejecutandio el control de cases"}));
  EXPECT_TRUE(w->TextoEstado().isEmpty());
}

TEST_F(Integracion, BoxesTopologyAndAFailedSplit) {
  // Box 6 is the code left out of segmaru.txt. With 42 in it, 42 disappears from the list and
  // 5935, left out by default, comes back. Box 2 is typed with blanks, and Tren1 keeps them.
  Escribir(forma, "txtCod_6", "42");
  Escribir(forma, "txtCod_2", " 1010 ");
  forma->findChild<QCheckBox*>("chkTopologicos")->setChecked(true);
  Falsa falsa;
  // A split that returns 98 does not stop the run: the report opens with that result and goes on
  // to the topology, and Tren1 is still written.
  falsa.Resultado("TRAMIFICAR", 98);
  Pulsar(forma, "cmdOK");
  EXPECT_EQ(read_file(Fichero("segmaru.txt")), "1930\r\n 1930 \r\n 5935 \r\n 99 \r\n");
  std::string tren = Tren1();
  // The search text includes the line end, so it matches the whole of box 2's line and not part of
  // 5010 or 1011. Both replacements cover six characters, the four digits and the CR LF.
  tren.replace(tren.find("1010\r\n"), 6, " 1010 \r\n");
  tren.replace(tren.find("5935\r\n"), 6, "42\r\n");
  // The topology box adds one line for the enclosure: border code 99 padded to six digits, then
  // its two files, whose names carry the same padded code.
  tren += "000099\"" + Fichero("h2.000099.top") + "\"\"" + Fichero("h2.R000099.TAB") + "\"\r\n";
  EXPECT_EQ(read_file(Fichero("Tren1")), tren);
  const std::string informe = read_file(Fichero("Integracion.txt"));
  // rfind with position 0 can match only at the start, so this is a prefix test. The rest of the
  // report is left open.
  EXPECT_EQ(informe.rfind("TRAMIFICAR ret=98\r\nNodalex " + Fichero("h2.000099.top") + " ret=0\r\n", 0), 0u) << informe;

  // Box 6 must hold a code.
  Escribir(forma, "txtCod_6", "marco");
  Falsa otra;
  Pulsar(forma, "cmdOK");
  EXPECT_EQ(otra.Registro(), "");
  EXPECT_EQ(UltimoMensaje(), "El código de \"Marco de hoja 5000\" no es un número: marco");
  EXPECT_TRUE(forma->findChild<QPushButton*>("cmdOK")->isEnabled());
}

// A failed case control is worded under its result: a topology that did not
// load (100 + n) is told apart from a task file not created (3).
TEST_F(Integracion, TheReportWordsAFailedCaseControl) {
  // A result of 0 adds no line, 3 has a text of its own, and from 100 upwards the remainder is the
  // error shown: 103 gives "Error=3".
  const struct {
    int32_t ret;
    std::string linea;
  } casos[] = {{0, ""},
               {3, "No se pudo crear el fichero de errores\r\n"},
               {103, "No se pudo cargar la topología de recintos (Error=3)\r\n"}};
  for (const auto& c : casos) {
    Falsa falsa;
    falsa.Resultado("ControlDeCases", c.ret);
    falsa.Resultado("ControlDeCasesErrores", 2);
    Pulsar(forma, "cmdOK");
    const std::string informe = read_file(Fichero("Integracion.txt"));
    // The text searched runs from the result to the line of the error file, so a missing,
    // additional or misplaced explanation breaks the match.
    EXPECT_NE(informe.find("Control De Cases: ret = " + std::to_string(c.ret) + " Nº errores = 2\r\n" + c.linea +
                           "Fichero de errores: "),
              std::string::npos)
        << informe;
  }
}

TEST_F(Integracion, TheRealLibrariesWriteATaskFileXmllintAccepts) {
  ASSERT_TRUE(testsupport::have_program("xmllint"));
  Dll::ReiniciarEnlaces();
  Dll::PonerCarpetaBibliotecas(CARPETA_BIBLIOTECAS);
  Pulsar(forma, "cmdOK");
  const std::string informe = read_file(Fichero("Integracion.txt"));
  // The blank after the 0 closes the number. How many errors the real control finds is left open.
  EXPECT_EQ(informe.rfind("Control De Cases: ret = 0 ", 0), 0u) << informe;
  const testsupport::CommandResult r =
      testsupport::run_command({"xmllint", "--noout", Fichero("Integracion.task.xml")});
  EXPECT_EQ(r.status, 0) << r.output;
}

}  // namespace
