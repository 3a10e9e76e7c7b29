// The about box.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "ajustes.h"
#include "entorno_prueba.h"
#include "frm_about.h"

// Adds nothing to EntornoGui; the tests use its temporary folder and its record of message boxes.
class Acerca : public EntornoGui {};

TEST_F(Acerca, ShowsTitleAndVersion) {
  FrmAbout acerca;
  EXPECT_EQ(acerca.windowTitle(), "Acerca de Proyecto1");
  EXPECT_EQ(acerca.findChild<QLabel*>("lblTitle")->text(), "Velantra2012");
  EXPECT_EQ(acerca.findChild<QLabel*>("lblVersion")->text(), "Versión 2012.0.0");
  EXPECT_EQ(acerca.findChild<QLabel*>("lblDescription")->text(),
            "Aplicación guiada para realizar los procesos de formación de cartografía");
  EXPECT_TRUE(acerca.findChild<QPushButton*>("cmdOK")->isDefault());
}

TEST_F(Acerca, SystemInformationNeedsAProgramThatIsThere) {
  FrmAbout acerca;
  // An unset program and a path with no file behind it must end in the same message.
  for (const QString& programa : {QString(), QString::fromStdString(tmp.file("no_existe"))}) {
    // Emptied in each round, so that the size of 1 below counts this click alone.
    mensajes.clear();
    Ajustes::Guardar("Settings", "InfoSistema", programa);
    acerca.findChild<QPushButton*>("cmdSysInfo")->click();
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].texto, "La información del sistema no está disponible en este momento");
  }
  mensajes.clear();
  // A program that exists and ends at once, so the start succeeds and leaves nothing running.
  Ajustes::Guardar("Settings", "InfoSistema", "/bin/true");
  acerca.StartSysInfo();
  EXPECT_TRUE(mensajes.empty());
}
