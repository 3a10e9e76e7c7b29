#include "frm_main.h"

#include <QMdiArea>
#include <QMenuBar>

FrmMain::FrmMain(QWidget* parent) : QMainWindow(parent), mdi_(new QMdiArea(this)) {
  setCentralWidget(mdi_);
  setWindowTitle("VEXO=");
  crearMenus();
}

void FrmMain::crearMenus() {
  const char* titulos[] = {"&Archivo", "&Edición", "&Ver", "&Configuración", "&Cambiar",
                           "&Herramientas", "Control de calidad", "&Traducir", "Ve&ntana",
                           "Ay&uda"};
  for (const char* titulo : titulos) menuBar()->addMenu(QString::fromUtf8(titulo));
}
