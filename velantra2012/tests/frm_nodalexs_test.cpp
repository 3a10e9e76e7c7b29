// The topological control dialog: which maps a click processes, the names
// and bytes of its work files, the calls it makes and the report it opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <filesystem>

#include "control/frm_nodalexs.h"
#include "frm_main.h"
#include "module1.h"
#include "puntos_de_entrada.h"
#include "trabajo_prueba.h"
#include "util_bd.h"

using testsupport::read_file;

namespace {

// A job of three active maps and an inactive one in the test's folder; the
// drawings hold one line of a code that is no enclosure code, so each
// control file is its first line alone.
class Topologico : public TrabajoGui {
 protected:
  void SetUp() override {
    TrabajoGui::SetUp();
    Disparar(w, "mnuControlTopologico");
    forma = w->findChild<FrmNodalexs*>("frmNodalexs");
    ASSERT_NE(forma, nullptr);
  }
  void Pulsar(int indice) {
    forma->findChild<QPushButton*>(QString("Command1_%1").arg(indice))->click();
    QApplication::processEvents();
  }
  // The calls of both controls for map i.
  std::string Llamadas(int i) {
    const std::string n = std::to_string(i);
    return "ControlTopologico " + Fichero("Topologia-" + n + ".txt") + " " + Fichero("Topologia-" + n + ".task.xml") +
           " 0 1000 4000000\nControlDeBordes " + Fichero("Topologia-" + n + ".txt") + " [] " +
           Fichero("PuntosFueraZonaCartografiada-" + n + ".task.xml") + " 0 1000 4000000 131072 0 0 " +
           Fichero("modelo.mdb") + "\n";
  }
  // The report of map i; each status followed by its meaning.
  std::string Informe(int i, int errores, int ret, int errores_bordes, int ret_bordes,
                      const std::string& texto = "correcto", const std::string& texto_bordes = "correcto",
                      const std::string& problema = "") {
    const std::string n = std::to_string(i);
    const std::string mapa = mapas[i - 1].toStdString();
    return "FICHERO VEXO:  " + mapa + "\r\n" +
           (problema.empty() ? "" : "ERROR: el fichero VEXO " + mapa + " " + problema + "\r\n") +
           "Fichero errores del Control Topológico " + Fichero("Topologia-" + n + ".task.xml") +
           " nº de errores = " + std::to_string(errores) + "  ret=" + std::to_string(ret) + " (" + texto +
           ")\r\nFICHERO DE ERRORES de puntos fuera de zona cartografiada: " +
           Fichero("PuntosFueraZonaCartografiada-" + n + ".task.xml") + "\r\nret = " + std::to_string(ret_bordes) +
           " (" + texto_bordes + ") Nº errores = " + std::to_string(errores_bordes) + "\r\n";
  }

  FrmNodalexs* forma = nullptr;
};

TEST_F(Topologico, OnlyTheActiveMapNamesItsFilesByItsIndex) {
  Falsa falsa;
  falsa.Resultado("ControlTopologico", 95);
  falsa.Resultado("ControlTopologicoErrores", 5);
  falsa.Resultado("ControlDeBordesErrores", 7);
  // The active map is the third listed (h3, after the inactive h4 is left out).
  Module1::FicheroVexoActivo = mapas[2];
  Pulsar(0);
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  EXPECT_EQ(falsa.Registro(), Llamadas(3));
  // Token 1 of the first line is the drawing path.
  EXPECT_EQ(read_file(Fichero("Topologia-3.txt")), " 3 \"" + mapas[2].toStdString() + "\"\r\n");
  EXPECT_EQ(read_file(Fichero("ControlDeTopologia.txt")),
            Informe(3, 5, 95, 7, 0, "no se pudo leer la tabla de códigos de un recinto"));
  EXPECT_EQ(Titulo(), QString::fromStdString(Fichero("ControlDeTopologia.txt")));
  const std::string basura = read_file(Fichero("Basura.bat"));
  for (const char* nombre : {"ControlDeTopologia.txt", "Topologia-3.txt", "Topologia-3.task.xml",
                             "PuntosFueraZonaCartografiada-3.task.xml"}) {
    EXPECT_NE(basura.find("del \"" + Fichero(nombre) + "\""), std::string::npos) << nombre;
  }
  EXPECT_TRUE(w->TextoEstado().isEmpty());
}

// Every failure of loading an enclosure's topology is worded in the report.
TEST_F(Topologico, TopologyLoadFailuresAreWorded) {
  const struct {
    int ret;
    const char* texto;
  } casos[] = {
      {3, "no se pudo abrir la topología de un recinto"},
      {4, "la topología de un recinto está dañada"},
      {5, "la topología de un recinto no corresponde al dibujo"},
      {8, "la topología de un recinto no corresponde al dibujo"},
  };
  Module1::FicheroVexoActivo = mapas[2];
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.ret);
    Falsa falsa;
    falsa.Resultado("ControlTopologico", caso.ret);
    Pulsar(0);
    EXPECT_EQ(read_file(Fichero("ControlDeTopologia.txt")), Informe(3, 0, caso.ret, 0, 0, caso.texto));
  }
}

TEST_F(Topologico, WhichMapsAClickProcesses) {
  const struct {
    const char* caso;
    int indice;
    QString activo;
    std::vector<int> procesados;
  } casos[] = {
      {"all maps, in table order, inactive left out", 1, {}, {1, 2, 3}},
      {"active path matched exactly", 0, mapas[0], {1}},
      {"active path differing in case", 0, QString(mapas[0]).replace("h1.bin", "H1.bin"), {}},
      {"active path of no listed map", 0, QString::fromStdString(tmp.file("otro.bin")), {}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.caso);
    Falsa falsa;
    std::filesystem::remove(Fichero("ControlDeTopologia.txt"));
    // The report lies in the active drawing's folder, the test's folder.
    Module1::FicheroVexoActivo = caso.activo.isEmpty() ? mapas[3] : caso.activo;
    const QStringList abiertos = Documentos();
    Pulsar(caso.indice);
    std::string llamadas, informe;
    for (int i : caso.procesados) {
      llamadas += Llamadas(i);
      informe += Informe(i, 0, 0, 0, 0);
    }
    EXPECT_EQ(falsa.Registro(), llamadas);
    if (caso.procesados.empty()) {
      // A file no active map names exactly is told, and no report is shown.
      ASSERT_EQ(mensajes.size(), 1u);
      EXPECT_TRUE(mensajes[0].texto.startsWith("El fichero VEXO activo " + caso.activo + " no está entre los mapas activos"))
          << mensajes[0].texto.toStdString();
      EXPECT_EQ(Documentos(), abiertos);
      mensajes.clear();
      continue;
    }
    EXPECT_EQ(read_file(Fichero("ControlDeTopologia.txt")), informe);
    EXPECT_EQ(Titulo(), QString::fromStdString(Fichero("ControlDeTopologia.txt")));
  }
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
}

// A damaged or empty drawing is named as such in the report, and nothing
// runs on it: no control file, no control; the next map is checked.
TEST_F(Topologico, ADamagedOrEmptyDrawingIsNamedAndNotChecked) {
  Falsa falsa;
  std::filesystem::resize_file(mapas[0].toStdString(), 100);
  testsupport::write_file(mapas[1].toStdString(), "");
  Module1::FicheroVexoActivo = mapas[3];
  Pulsar(1);
  const std::string informe = read_file(Fichero("ControlDeTopologia.txt"));
  EXPECT_EQ(informe, "FICHERO VEXO:  " + mapas[0].toStdString() + "\r\nERROR: el fichero VEXO " +
                         mapas[0].toStdString() + " está dañado: sus registros se leen hasta el byte 72 de 100\r\n" +
                         "FICHERO VEXO:  " + mapas[1].toStdString() + "\r\nERROR: el fichero VEXO " +
                         mapas[1].toStdString() + " está vacío\r\n" + Informe(3, 0, 0, 0, 0));
  EXPECT_EQ(falsa.Registro(), Llamadas(3));
  EXPECT_FALSE(std::filesystem::exists(Fichero("Topologia-1.txt")));
}

TEST_F(Topologico, OneWindowWhateverTheMenuIsUsed) {
  Disparar(w, "mnuControlTopologico");
  int ventanas = 0;
  for (QMdiSubWindow* marco : w->mdiArea()->subWindowList()) ventanas += marco->widget() == forma;
  EXPECT_EQ(ventanas, 1);
  EXPECT_EQ(Titulo(), "Control topológico");
}

TEST_F(Topologico, AReportThatCannotBeCreatedStopsTheRun) {
  Falsa falsa;
  Module1::FicheroVexoActivo = QString::fromStdString(Fichero("no/existe/h1.bin"));
  Pulsar(1);
  EXPECT_EQ(UltimoMensaje(), "No se pudo crear el fichero " + QString::fromStdString(Fichero("no/existe/")) +
                                 "ControlDeTopologia.txt");
  EXPECT_EQ(falsa.Registro(), "");
  // Without an active drawing there is no folder for the report.
  Module1::FicheroVexoActivo.clear();
  Pulsar(1);
  EXPECT_EQ(UltimoMensaje(), "No hay fichero VEXO activo");
  EXPECT_EQ(falsa.Registro(), "");
  EXPECT_FALSE(std::filesystem::exists("ControlDeTopologia.txt"));
}

}  // namespace
