/*
 * Reads a drawing into memory and hands out its records one at a time. abre and abre_descriptor
 * load the whole file or refuse it; desde_datos takes bytes without that test. siguiente then
 * moves posicion_ on until a record is rejected or the data ends.
 */
#include "redtopo/lector_registros.h"

#include <fcntl.h>
#include <unistd.h>

#include "vfs/paths.h"

namespace redtopo {

bool LectorRegistros::abre(std::string_view ruta) {
  fin_ = vexo::LoadEnd{};
  // A reader of the drawing: shared lock, kept off a drawing being edited.
  const int fd = vfs::open_drawing(ruta, vfs::Access::ReadShared, avisos_);
  if (fd < 0) return false;
  const bool leido = abre_descriptor(fd);
  ::close(fd);
  return leido;
}

bool LectorRegistros::abre_descriptor(int fd) {
  vexo::FileBytes datos;
  const vexo::LoadEnd fin = vexo::read_whole_drawing(fd, datos);
  desde_datos(fin.damaged() ? vexo::FileBytes() : std::move(datos));
  // desde_datos resets fin_, so the real ending must be stored after it.
  fin_ = fin;
  return !fin.damaged();
}

void LectorRegistros::desde_datos(vexo::FileBytes datos) {
  datos_ = std::move(datos);
  posicion_ = 0;
  resultado_final_ = vexo::kNothingRead;
  terminado_ = false;
  fin_ = vexo::LoadEnd{};
}

bool LectorRegistros::siguiente(vexo::Record& registro) {
  if (terminado_) return false;
  const vexo::ReadInfo info = vexo::read_record(datos_, posicion_, registro);
  if (info.result != vexo::kRead) {
    resultado_final_ = info.result;
    terminado_ = true;
    return false;
  }
  posicion_ += info.size;
  return true;
}

}  // namespace redtopo
