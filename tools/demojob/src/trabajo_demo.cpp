/*
 * Runs the steps that build the job in a new folder, stopping at the first failure, and provides
 * the whole-file write those steps share.
 */
#include "trabajo_demo.h"

#include <filesystem>

#include "vfs/atomic_file.h"

namespace demo {

bool EscribirFichero(const std::string& ruta, std::string_view bytes, std::string& error) {
  vfs::AtomicFile fichero(ruta);
  vfs::put_lines(fichero.notices(), stdout);  // the tool's log is the console
  if (!fichero.ok() || !fichero.write(bytes) || !fichero.commit()) {
    error = "No se puede escribir " + ruta;
    return false;
  }
  return true;
}

bool GenerarTrabajo(const std::string& carpeta, const std::string& destino, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The clean-up below deletes the whole folder, so one that already exists must be turned away
  // first.
  if (fs::exists(carpeta, ec)) {
    error = "Ya existe " + carpeta;
    return false;
  }
  if (!fs::create_directories(fs::path(carpeta) / "hojas", ec)) {
    error = "No se puede crear la carpeta " + carpeta + ": " + ec.message();
    return false;
  }
  const std::string nuevo = destino.empty() ? carpeta : destino;
  // The && chain leaves in error the reason of the step that failed; CrearHojas follows
  // CrearAtributos because it adds rows to that database.
  const bool ok = CrearModelo(carpeta + "/Modelo.mdb", error) && CrearAtributos(carpeta + "/Atributos.mdb", error) &&
                  CrearMapas(carpeta + "/Mapas.mdb", nuevo, error) && CrearFicherosDeTraduccion(carpeta, error) &&
                  CrearHojas(carpeta, carpeta + "/Atributos.mdb", error);
  if (!ok) fs::remove_all(carpeta, ec);
  return ok;
}

}  // namespace demo
