/*
 * Repeats read, pread, write and pwrite until the requested count is done, since one call may move
 * fewer bytes than asked. A call interrupted by a signal (EINTR) is repeated; other errors end the
 * loop. Appending builds on the plain write loop and undoes a partial result.
 */
#include "vexo/es_descriptor.h"

#include <unistd.h>

#include <cerrno>

std::size_t lee_todo(int fd, void* destino, std::size_t n) {
  auto* p = static_cast<char*>(destino);
  std::size_t hecho = 0;
  while (hecho < n) {
    ssize_t r = ::read(fd, p + hecho, n - hecho);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    hecho += static_cast<std::size_t>(r);
  }
  return hecho;
}

std::size_t lee_todo_en(int fd, void* destino, std::size_t n, int64_t posicion) {
  auto* p = static_cast<char*>(destino);
  std::size_t hecho = 0;
  while (hecho < n) {
    ssize_t r = ::pread(fd, p + hecho, n - hecho, static_cast<off_t>(posicion + static_cast<int64_t>(hecho)));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    hecho += static_cast<std::size_t>(r);
  }
  return hecho;
}

bool escribe_todo_en(int fd, const void* origen, std::size_t n, int64_t posicion) {
  const auto* p = static_cast<const char*>(origen);
  while (n > 0) {
    ssize_t r = ::pwrite(fd, p, n, static_cast<off_t>(posicion));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    posicion += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

bool escribe_todo(int fd, const void* origen, std::size_t n) {
  const auto* p = static_cast<const char*>(origen);
  while (n > 0) {
    ssize_t r = ::write(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

bool anade_todo(int fd, const void* origen, std::size_t n) {
  // The end offset is both where writing starts and the length to restore on failure.
  const off_t fin = ::lseek(fd, 0, SEEK_END);
  if (fin < 0) return false;
  if (escribe_todo(fd, origen, n)) return true;
  // Truncating does not move the descriptor, which would stay past the new end and make a later
  // write leave a gap of zeros.
  if (::ftruncate(fd, fin) == 0) ::lseek(fd, fin, SEEK_SET);
  return false;
}
