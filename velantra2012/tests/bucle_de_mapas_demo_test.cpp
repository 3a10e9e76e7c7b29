// "Sólo Mapa activo" on the demonstration job when the active drawing takes
// no part in the runs: every window with the two map buttons says so, and
// runs nothing.
#include <gtest/gtest.h>

#include <QAbstractButton>

#include <filesystem>
#include <functional>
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
  // A change table for the dialogs that take one.
  const testsupport::TempDir fuera;
  const QString tabla = Q(fuera.file("tabla.txt"));
  write_file(tabla.toStdString(), "100 200\r\n");
  auto conTabla = [&](QWidget* forma) {
    Responder({tabla});
    Pulsar(forma, "cmbBuscar");
  };
  const struct {
    const char* opcion;
    const char* formulario;
    const char* boton;
    std::function<void(QWidget*)> preparar;
  } ventanas[] = {
      {"mnuControlCodificación", "frmCod", "Command1_0", {}},
      {"mnuControlTopologico", "frmNodalexs", "Command1_0", {}},
      {"mnuBuscarDup", "frmControlGeometrico", "Command1_0", {}},
      {"mnuOrdenarAtr", "frmOrdenarAtr", "Command1_0", {}},
      {"mnuInsertarVertices", "frmInsertarVertices", "Command1_0", {}},
      {"mnuCambCod", "frmCambCod", "cmdOK_0", conTabla},
      {"mnuAnadirCodBorde", "frmAnadirCodigoDeBorde", "cmdOK_0", conTabla},
      {"mnuBorrarCodigoSecundario", "frmBorrarCodigoSecundario", "cmdOK_0", conTabla},
      {"mnuCambCodxAtr", "frmCambCodxAtr", "cmdOK_0", conTabla},
      {"mnuCambMslinks", "frmCambMslinks", "cmdOK_0", conTabla},
      {"mnuCambTextos", "frmCambTextos", "cmdOK_0", conTabla},
      {"mnuCambTextoxmslink", "frmCambTextoxMSlink", "cmdOK_0", {}},
      {"mnuBorrarAtr", "frmBorrarAtr", "cmdOK_0", conTabla},
      {"mnuCambiarModeloDatosManzanas", "frmCambiarModeloDatosManzanas", "cmdOK_0", conTabla},
      {"mnuMDT", "frmGenerarMDTs", "cmdGenerarMdt_0", {}},
      {"mnuProyectarMDT", "frmProyectarSobreMDT", "cmdProyectar_0", {}},
      {"mnuEtiquetas", "frmPonerAtrAEtiquetas", "cmdOK_0", {}},
      {"mnuBinBCN", "frmBinBCN", "cmdTraducir_0", {}},
      {"mnuDGNv7", "frmBinDGNv7", "cmdTraducir_0", {}},
      {"mnuDGNv8", "frmBinDGNv8", "cmdTraducir_0", {}},
      {"mnuBINBTA", "frmBINBTA", "cmdTraducir_0", {}},
  };
  const auto antes = Dibujos();
  for (const auto& v : ventanas) {
    SCOPED_TRACE(v.formulario);
    QWidget* forma = Abrir(v.opcion, v.formulario);
    ASSERT_NE(forma, nullptr);
    if (v.preparar) v.preparar(forma);
    const QStringList documentos = Documentos();
    mensajes.clear();
    Pulsar(forma, v.boton);
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].texto, aviso);
    EXPECT_EQ(Documentos(), documentos) << "a report was opened";
    EXPECT_TRUE(w->TextoEstado().isEmpty());
    forma->window() == forma ? forma->close() : w->mdiArea()->activeSubWindow()->close();
    QApplication::processEvents();
  }
  EXPECT_EQ(Dibujos(), antes);
  // No map ran: no task file, topology or translation beside the sheet.
  for (const char* resto : {".COD.task.xml", ".TREN", ".MDT", ".BTA.err", ".DGN"}) {
    EXPECT_FALSE(std::filesystem::exists(EnHojas(hoja + resto))) << resto;
  }
}

}  // namespace
