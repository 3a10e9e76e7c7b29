// demojob [--ajustes] [CARPETA]
//
// Generates the demonstration job in CARPETA (by default the folder "demo"
// of the program's per-user data folder) unless it is already there. The job
// is built in a temporary folder beside it and moved into place at the end,
// so a job that is there is a whole one. With --ajustes, when the program has
// no map database set yet, its settings are pointed at the job's map
// database and first sheet.
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ajustes.h"
#include "module1.h"
#include "trabajo_demo.h"

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(Module1::kTituloAplicacion);
  bool ajustes = false;
  std::string carpeta;
  for (int i = 1; i < argc; ++i) {
    const std::string argumento = argv[i];
    if (argumento == "--ajustes") {
      ajustes = true;
    } else if (!argumento.empty() && argumento[0] != '-' && carpeta.empty()) {
      carpeta = argumento;
    } else {
      std::fprintf(stderr, "uso: demojob [--ajustes] [CARPETA]\n");
      return 2;
    }
  }
  if (carpeta.empty()) {
    carpeta = (QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/demo").toStdString();
  }
  namespace fs = std::filesystem;
  carpeta = fs::absolute(carpeta).lexically_normal().string();
  if (!carpeta.empty() && carpeta.back() == '/') carpeta.pop_back();

  std::error_code ec;
  if (fs::exists(carpeta, ec)) {
    std::printf("El trabajo de demostración ya está en %s\n", carpeta.c_str());
  } else {
    fs::create_directories(fs::path(carpeta).parent_path(), ec);
    const std::string temporal = carpeta + ".generando-" + std::to_string(QCoreApplication::applicationPid());
    std::string error;
    if (!demo::GenerarTrabajo(temporal, carpeta, error)) {
      std::fprintf(stderr, "demojob: %s\n", error.c_str());
      return 1;
    }
    fs::rename(temporal, carpeta, ec);
    if (ec) {
      fs::remove_all(temporal, ec);
      std::fprintf(stderr, "demojob: no se puede crear %s\n", carpeta.c_str());
      return 1;
    }
    std::printf("Trabajo de demostración generado en %s\n", carpeta.c_str());
  }

  if (ajustes && Ajustes::Leer(Ajustes::kSettings, "BDMapas").isEmpty()) {
    Ajustes::Guardar(Ajustes::kSettings, "BDMapas", QString::fromStdString(carpeta + "/Mapas.mdb"));
    if (Ajustes::Leer(Ajustes::kSettings, "FicheroVexo").isEmpty()) {
      Ajustes::Guardar(Ajustes::kSettings, "FicheroVexo", QString::fromStdString(carpeta + "/hojas/" + demo::Hojas().front().nombre + ".bin"));
    }
    std::printf("Ajustes de %s apuntan al trabajo de demostración\n", Module1::kTituloAplicacion);
  }
  return 0;
}
