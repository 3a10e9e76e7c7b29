// "Sólo Mapa activo" on the demonstration job when the active drawing takes
// no part in the runs: every window with the two map buttons says so, and
// runs nothing.
#include <gtest/gtest.h>

#include <QAbstractButton>

#include <filesystem>
#include <map>

#include "trabajo_demo_gui.h"

using testsupport::read_file;
using testsupport::write_file;

namespace {

class MapaActivoDemo : public TrabajoDemoGui {
 protected:
  // The bytes of every drawing of the job.
  std::map<std::string, std::string> Dibujos() const {
    std::map<std::string, std::string> dibujos;
    for (const auto& hoja : demo::Hojas()) dibujos[hoja.nombre] = read_file(Hoja(hoja.nombre));
    return dibujos;
  }

  struct Ventana {
    const char* opcion;
    const char* formulario;
    const char* boton;  // the two buttons are <boton>_0 and <boton>_1
    bool conTabla;      // the dialog takes a change table first
  };
  static constexpr Ventana kVentanas[] = {
      {"mnuControlCodificación", "frmCod", "Command1", false},
      {"mnuControlTopologico", "frmNodalexs", "Command1", false},
      {"mnuBuscarDup", "frmControlGeometrico", "Command1", false},
      {"mnuOrdenarAtr", "frmOrdenarAtr", "Command1", false},
      {"mnuInsertarVertices", "frmInsertarVertices", "Command1", false},
      {"mnuCambCod", "frmCambCod", "cmdOK", true},
      {"mnuAnadirCodBorde", "frmAnadirCodigoDeBorde", "cmdOK", true},
      {"mnuBorrarCodigoSecundario", "frmBorrarCodigoSecundario", "cmdOK", true},
      {"mnuCambCodxAtr", "frmCambCodxAtr", "cmdOK", true},
      {"mnuCambMslinks", "frmCambMslinks", "cmdOK", true},
      {"mnuCambTextos", "frmCambTextos", "cmdOK", true},
      {"mnuCambTextoxmslink", "frmCambTextoxMSlink", "cmdOK", false},
      {"mnuBorrarAtr", "frmBorrarAtr", "cmdOK", true},
      {"mnuCambiarModeloDatosManzanas", "frmCambiarModeloDatosManzanas", "cmdOK", true},
      {"mnuMDT", "frmGenerarMDTs", "cmdGenerarMdt", false},
      {"mnuProyectarMDT", "frmProyectarSobreMDT", "cmdProyectar", false},
      {"mnuEtiquetas", "frmPonerAtrAEtiquetas", "cmdOK", false},
      {"mnuBinBCN", "frmBinBCN", "cmdTraducir", false},
      {"mnuDGNv7", "frmBinDGNv7", "cmdTraducir", false},
      {"mnuDGNv8", "frmBinDGNv8", "cmdTraducir", false},
      {"mnuBINBTA", "frmBINBTA", "cmdTraducir", false},
  };

  // Presses button `Index` of every window with the two map buttons and
  // requires the one message `aviso`, no report, no drawing changed and no
  // output beside the sheets.
  void CadaVentanaAvisaYNoHaceNada(int Index, const QString& aviso) {
    // A change table for the dialogs that take one.
    const testsupport::TempDir fuera;
    const QString tabla = Q(fuera.file("tabla.txt"));
    write_file(tabla.toStdString(), "100 200\r\n");
    const auto antes = Dibujos();
    for (const Ventana& v : kVentanas) {
      SCOPED_TRACE(v.formulario);
      QWidget* forma = Abrir(v.opcion, v.formulario);
      ASSERT_NE(forma, nullptr);
      if (v.conTabla) {
        Responder({tabla});
        Pulsar(forma, "cmbBuscar");
      }
      const QStringList documentos = Documentos();
      mensajes.clear();
      Pulsar(forma, (std::string(v.boton) + "_" + std::to_string(Index)).c_str());
      ASSERT_EQ(mensajes.size(), 1u);
      EXPECT_EQ(mensajes[0].texto, aviso);
      EXPECT_EQ(Documentos(), documentos) << "a report was opened";
      EXPECT_TRUE(w->TextoEstado().isEmpty());
      forma->window() == forma ? forma->close() : w->mdiArea()->activeSubWindow()->close();
      QApplication::processEvents();
    }
    EXPECT_EQ(Dibujos(), antes);
    // No map ran: no task file, topology or translation beside any sheet.
    for (const auto& hoja : demo::Hojas())
      for (const char* resto : {".COD.task.xml", ".TREN", ".MDT", ".BTA.err", ".DGN"}) {
        EXPECT_FALSE(std::filesystem::exists(EnHojas(hoja.nombre + resto))) << hoja.nombre << resto;
      }
  }
};

// The user opened the inactive sheet after ticking its Estado, then cleared
// it again: the sheet is still the active file but no active map.
TEST_F(MapaActivoDemo, TheActiveFileOutsideTheActiveMapsIsToldAndNothingRuns) {
  const std::string hoja = "E1-43000-58060-31";
  ASSERT_NO_FATAL_FAILURE(ActivarHoja(hoja));
  ASSERT_NO_FATAL_FAILURE(MarcarEstado(hoja, false));
  w->mdiArea()->closeAllSubWindows();
  QApplication::processEvents();
  const QString aviso = "El fichero VEXO activo " + Q(Hoja(hoja)) +
                        " no está entre los mapas activos de la BD de Mapas: no se ha hecho nada.\n"
                        "Marque su Estado en la tabla Mapas o active otro fichero.";
  CadaVentanaAvisaYNoHaceNada(0, aviso);
}

// The user cleared the Estado of every map: "Todos los Mapas" says there is
// none and runs nothing.
TEST_F(MapaActivoDemo, AJobWithNoActiveMapIsToldAndNothingRuns) {
  for (const auto& hoja : demo::Hojas()) ASSERT_NO_FATAL_FAILURE(MarcarEstado(hoja.nombre, false));
  w->mdiArea()->closeAllSubWindows();
  QApplication::processEvents();
  CadaVentanaAvisaYNoHaceNada(1, "No hay ningún mapa activo en la BD de Mapas " + Module1::RutaBDMapas +
                                     ": no se ha hecho nada.\nMarque el Estado de los mapas en la tabla Mapas.");
}

}  // namespace
