// The coding control (ErrCod.tab, one call and one task window per map, a
// map without task file reported) and the CC calculator.
#include <gtest/gtest.h>

#include <filesystem>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "control/frm_cc.h"
#include "control/frm_cod.h"
#include "trabajo_prueba.h"

using testsupport::read_file;

namespace {

class Codificacion : public TrabajoGui {
 protected:
  void SetUp() override {
    TrabajoGui::SetUp();
    // Values beyond 16 bits in the last three fields are kept whole.
    Ejecutar(modelo,
             "INSERT INTO Catalogo (MSLINK, [Tipo grafico], [Tabla Geographics], Justificacion) VALUES"
             " (1011, '2', 0, '0'), (5, NULL, 70000, ''), (-3, '2.5x', -40000, '  7');");
  }
};

TEST_F(Codificacion, TheCodeTableAndOneTaskWindowPerMap) {
  auto* forma = Abrir<FrmCod>("mnuControlCodificación", "frmCod");
  ASSERT_NE(forma, nullptr);
  EXPECT_EQ(read_file(Fichero("ErrCod.tab")), " 1011  2  0  0 \r\n 5  0  70000  0 \r\n-3  2 -40000  7 \r\n");
  EXPECT_TRUE(Registrado(Fichero("ErrCod.tab")));
  // The status bar does not keep the step once it is done.
  EXPECT_TRUE(w->TextoEstado().isEmpty()) << w->TextoEstado().toStdString();

  Falsa falsa;
  Pulsar(forma, "Command1_1");
  std::string llamadas;
  QStringList ventanas;
  for (int i = 1; i <= 3; ++i) {
    const std::string tareas = Mapa(i) + ".COD.task.xml";
    llamadas += "GR2Cod " + Fichero(std::string("h") + "0123"[i] + ".mdb") + " " + Mapa(i) + " " + tareas + " " +
                Fichero("ErrCod.tab") + " 1000 4000000\n";
    // The task file's items as a list, not its XML.
    const std::string lista = Mapa(i) + ".COD.txt";
    ventanas << QString::fromStdString(lista);
    EXPECT_EQ(read_file(lista), "Control de codificación de " + Mapa(i) + "\r\nFichero de tareas " + tareas +
                                    "\r\n\r\nSin errores\r\n");
    EXPECT_TRUE(Registrado(tareas));
    EXPECT_TRUE(Registrado(lista));
  }
  EXPECT_EQ(falsa.Registro(), llamadas);
  EXPECT_EQ(Documentos(), ventanas);
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  EXPECT_TRUE(w->TextoEstado().isEmpty());
}

TEST_F(Codificacion, AMapWithoutTaskFileIsSaidSo) {
  auto* forma = Abrir<FrmCod>("mnuControlCodificación", "frmCod");
  // A task file of an earlier run is not taken for this run's.
  const std::string tareas = Mapa(2) + ".COD.task.xml";
  testsupport::write_file(tareas, "<tareas/>");
  Falsa falsa;
  falsa.Resultado("GR2Cod", 2);  // the stand-in then writes no task file, as the library
  Pulsar(forma, "Command1_0");
  EXPECT_TRUE(Documentos().isEmpty());
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].texto, "El control de codificación de " + QString::fromStdString(Mapa(2)) +
                                   " no se ha hecho: no se pudo leer la tabla de códigos (ret=2)");
}

// A damaged or empty drawing: the status in words and what is wrong with the
// drawing, no task window.
TEST_F(Codificacion, ADamagedDrawingIsNamedWithTheStatus) {
  auto* forma = Abrir<FrmCod>("mnuControlCodificación", "frmCod");
  std::filesystem::resize_file(Mapa(2), 100);
  Falsa falsa;
  falsa.Resultado("GR2Cod", 99);
  Pulsar(forma, "Command1_0");
  EXPECT_TRUE(Documentos().isEmpty());
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].texto, "El control de codificación de " + QString::fromStdString(Mapa(2)) +
                                   " no se ha hecho: no se pudo abrir el dibujo o está dañado (ret=99)\n"
                                   "El fichero VEXO " + QString::fromStdString(Mapa(2)) +
                                   " está dañado: sus registros se leen hasta el byte 72 de 100");
}

// The control runs off the window's thread: while a map is checked the
// window repaints and the status bar names it; the task lists come as before.
TEST_F(Codificacion, ALongCheckKeepsTheWindowAliveAndPassesOnItsResult) {
  auto* forma = Abrir<FrmCod>("mnuControlCodificación", "frmCod");
  Falsa falsa;
  falsa.Resultado("GR2CodEspera", 300);
  const std::set<QString> vistos = EstadosAlPulsar(forma, "Command1_0");
  EXPECT_EQ(vistos.count("Control de codificación: " + QString::fromStdString(Mapa(2))), 1u);
  EXPECT_EQ(Documentos(), QStringList{QString::fromStdString(Mapa(2) + ".COD.txt")});
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  EXPECT_TRUE(w->TextoEstado().isEmpty());
}

class CalculadoraCC : public TrabajoGui {
 protected:
  void SetUp() override {
    TrabajoGui::SetUp();
    forma = Abrir<FrmCC>("mnuValoresCC", "frmCC");
    ASSERT_NE(forma, nullptr);
  }
  QString Marcas() {
    QString marcas;
    for (int i = 0; i < 7; ++i) marcas += forma->findChild<QCheckBox*>(QString("chk_%1").arg(i))->isChecked() ? 'x' : '.';
    marcas += ' ';
    for (int i = 0; i < 7; ++i) marcas += forma->findChild<QRadioButton*>(QString("opt_%1").arg(i))->isChecked() ? 'o' : '.';
    return marcas;
  }
  QString Resultado() { return forma->findChild<QLineEdit*>("txtResult")->text(); }
  FrmCC* forma = nullptr;
};

TEST_F(CalculadoraCC, ATypedValueSetsTheControls) {
  EXPECT_TRUE(forma->isWindow());
  EXPECT_EQ(Marcas(), "....... .....o.");
  EXPECT_EQ(Resultado(), "");
  const struct {
    const char* valor;
    const char* marcas;
    const char* resultado;
  } casos[] = {
      {"32769", "x...... .....o.", "32769"},
      {"3072", "....... .o.....", "2048"},
      {"897", "x...... .......", "1"},  // bits 7 to 9 have no control
      {"98304", "....... ......o", "65536"},
      {"-1", "xxxxxxx ....o.o", "82047"},
      {"", "....... .......", "0"},
  };
  for (const auto& caso : casos) {
    Escribir(forma, "txtIN", caso.valor);
    EXPECT_EQ(Marcas(), caso.marcas) << caso.valor;
    EXPECT_EQ(Resultado(), caso.resultado) << caso.valor;
  }
  EXPECT_TRUE(mensajes.empty());
}

TEST_F(CalculadoraCC, ClicksAndValuesBeyond32Bits) {
  Pulsar(forma, "opt_0");
  EXPECT_EQ(Resultado(), "33792");
  Pulsar(forma, "opt_6");
  EXPECT_EQ(Marcas(), "....... o.....o");
  // A check box clears the height feature: the result loses 1024.
  Pulsar(forma, "chk_3");
  EXPECT_EQ(Marcas(), "...x... ......o");
  EXPECT_EQ(Resultado(), "65544");

  Escribir(forma, "txtIN", "4294967296");
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].texto, "Desbordamiento");
  EXPECT_EQ(Marcas(), "...x... ......o");
  EXPECT_EQ(Resultado(), "65544");
}

}  // namespace
