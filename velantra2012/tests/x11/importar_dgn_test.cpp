// "Importar DGNv7" on the demonstration job, on a real X server with a window
// manager (run through con_gestor_de_ventanas.sh): a drawing that is there is
// replaced only after the program's own question, which a user who just
// presses Enter answers "No".
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <filesystem>

#include "servidor_x.h"
#include "trabajo_demo_gui.h"
#include "traducir/frm_bin_dgnv8.h"
#include "vfs/paths.h"

using servidor_x::Esperar;
using servidor_x::Herramienta;
using testsupport::read_file;

namespace {

class ImportarDGNDemo : public TrabajoDemoGui {
 protected:
  void SetUp() override {
    TrabajoDemoGui::SetUp();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run through con_gestor_de_ventanas.sh";
  }

  struct Vista {
    QString texto;
    QString por_defecto;
  };
  // Runs the import of dgn while a timer answers the question box once the
  // window manager has framed and focused it: with the Return key, or by
  // clicking "Sí". What the box showed.
  Vista Importar(const std::string& dgn, bool si) {
    Vista vista;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
      auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!caja || !vista.texto.isEmpty() || QApplication::activeWindow() != caja) return;
      vista.texto = caja->text();
      vista.por_defecto = caja->defaultButton() ? caja->defaultButton()->text() : QString();
      if (!si) {
        Herramienta("xdotool key --clearmodifiers Return");
        return;
      }
      for (QAbstractButton* boton : caja->buttons()) {
        if (boton->text() == "Sí") boton->click();
      }
    });
    vigia.start(50);
    Responder({Q(dgn)});
    Disparar(w, "mnuImportarDGN");
    return vista;
  }
};

// The sheet is translated to DGN v8 ("Sólo Mapa activo") and its DGN file
// then imported: the question names the drawing; Enter keeps it whole; "Sí"
// imports.
TEST_F(ImportarDGNDemo, ADrawingIsReplacedOnlyAfterAQuestionWhoseDefaultIsNo) {
  const std::string hoja = "E1-43000-58060-31";
  ASSERT_NO_FATAL_FAILURE(ActivarHoja(hoja));
  auto* forma = Abrir<FrmBinDGNv8>("mnuDGNv8", "frmBinDGNv8");
  ASSERT_NE(forma, nullptr);
  Pulsar(forma, "cmdTraducir_0");
  // The run names the file as it made it, in whatever case.
  const std::string dgn = vfs::resolve(EnHojas(hoja + ".DGN"));
  ASSERT_TRUE(std::filesystem::exists(dgn)) << read_file(EnHojas("BinDGNv8.txt"));
  const std::string dibujo = read_file(Hoja(hoja));
  mensajes.clear();
  PreguntasReales();
  ASSERT_TRUE(Esperar([&] { return w->isActiveWindow(); })) << "the window manager focused no window";

  const Vista no = Importar(dgn, false);
  EXPECT_EQ(no.texto, Q("El dibujo " + EnHojas(hoja + ".bin") + " se reemplazará con lo que tenga el fichero:\n" + dgn +
                        "\n¿Importarlo?"));
  EXPECT_EQ(no.por_defecto, "No");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  EXPECT_TRUE(read_file(Hoja(hoja)) == dibujo) << "the drawing was replaced after Enter";

  const Vista si = Importar(dgn, true);
  EXPECT_EQ(si.texto, no.texto);
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].texto, Q(EnHojas(hoja + ".bin") + ": importado (ret=0)"));
  EXPECT_TRUE(read_file(Hoja(hoja)) != dibujo) << "the drawing was not replaced after \"Sí\"";
}

}  // namespace
