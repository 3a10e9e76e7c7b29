#include <QApplication>

#include <clocale>

#include "frm_main.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // Numbers in every file the program writes use a full stop.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName("Velantra2012");
  FrmMain window;
  window.show();
  return app.exec();
}
