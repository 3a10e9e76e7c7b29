#include <QApplication>

#include <clocale>
#include <memory>

#include "frm_main.h"
#include "module1.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // Numbers in every file the program writes use a full stop.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName(Module1::kTituloAplicacion);
  std::unique_ptr<FrmMain> ventana(Module1::Main());
  return app.exec();
}
