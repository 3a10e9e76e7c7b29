#include <gtest/gtest.h>

#include <QMenuBar>

#include "frm_main.h"

TEST(FrmMain, ShowsTheTopMenusAndAnEmptyCaption) {
  FrmMain window;
  QStringList titles;
  for (QAction* action : window.menuBar()->actions()) titles << action->text();
  EXPECT_EQ(titles, (QStringList{"&Archivo", "&Edición", "&Ver", "&Configuración", "&Cambiar",
                                 "&Herramientas", "Control de calidad", "&Traducir", "Ve&ntana",
                                 "Ay&uda"}));
  EXPECT_EQ(window.windowTitle(), "VEXO=");
}
