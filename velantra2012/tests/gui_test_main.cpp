// Test main for the GUI tests: one QApplication for the whole run, with the
// settings and the per-user data folder in a temporary folder of their own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>

#include <clocale>

#include "module1.h"
#include "test_support.h"

int main(int argc, char** argv) {
  testsupport::TempDir casa;
  // The offscreen platform, with the options a test run gives it (a screen
  // of another size); the X server's for the tests that run on one.
  const QByteArray plataforma = qgetenv("QT_QPA_PLATFORM");
  if (!plataforma.startsWith("offscreen") && plataforma != "xcb") qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(casa.file("config")));
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(casa.file("data")));
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName(Module1::kTituloAplicacion);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(casa.file("config")));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
