#include "dgn8/bloqueo_dgn8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "vfs/atomic_file.h"
#include "vfs/atomic_set.h"

namespace {

bool mismo_fichero(int fd, const std::string& ruta) {
  struct stat abierto {}, nombrado {};
  return ::fstat(fd, &abierto) == 0 && ::stat(ruta.c_str(), &nombrado) == 0 && abierto.st_dev == nombrado.st_dev &&
         abierto.st_ino == nombrado.st_ino;
}

}  // namespace

CBloqueoDGN8::Resultado CBloqueoDGN8::Toma(const std::string& ruta_dgn) {
  Suelta();
  const std::size_t barra = ruta_dgn.rfind('/');
  const std::size_t inicio = barra == std::string::npos ? 0 : barra + 1;
  ruta_ = ruta_dgn.substr(0, inicio) + "." + ruta_dgn.substr(inicio) + ".bloqueo";
  // A file left by a killed translation is taken over; one removed (its
  // holder done) between its opening and its lock is no lock: made again.
  // It records its holder, which on a folder without a lock service is
  // what tells a live translation's file from a killed one's.
  const std::string registro = vfs::owner_record();
  for (int intento = 0; intento < 100; ++intento) {
    int fd = vfs::create_locked(ruta_, 0644, registro);
    if (fd >= 0) {
      fd_ = fd;
      return Resultado::tomado;
    }
    if (errno != EEXIST) return Resultado::fallido;
    fd = ::open(ruta_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) continue;
    if (fd < 0) return Resultado::fallido;
    const vfs::LockResult bloqueo = vfs::try_lock(fd);
    vfs::LockClaim reclamo;
    if (bloqueo == vfs::LockResult::unsupported) {
      switch (vfs::take_over_lock_file(ruta_, fd, reclamo, quien_)) {
        case vfs::LockFileOwner::in_use:
          ::close(fd);
          return Resultado::en_uso;
        case vfs::LockFileOwner::gone:
          ::close(fd);
          continue;
        case vfs::LockFileOwner::taken: break;
      }
    }
    if (bloqueo == vfs::LockResult::held || bloqueo == vfs::LockResult::unsupported) {
      if (mismo_fichero(fd, ruta_) && ::ftruncate(fd, 0) == 0 &&
          ::pwrite(fd, registro.data(), registro.size(), 0) == static_cast<ssize_t>(registro.size())) {
        fd_ = fd;
        return Resultado::tomado;
      }
      ::close(fd);
      continue;
    }
    const int error = errno;
    ::close(fd);
    errno = error;
    return bloqueo == vfs::LockResult::in_use ? Resultado::en_uso : Resultado::fallido;
  }
  return Resultado::fallido;
}

void CBloqueoDGN8::Suelta() {
  if (fd_ < 0) return;
  // Removed while still held: a translation waiting on it finds it gone.
  ::unlink(ruta_.c_str());
  ::close(fd_);
  fd_ = -1;
}
