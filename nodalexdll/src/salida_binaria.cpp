/*
 * Keeps calling write until all n bytes are out, resuming after partial writes and EINTR; any
 * other result of zero or less returns false.
 */
#include "salida_binaria.h"

#include <unistd.h>

#include <cerrno>

namespace nodalex {

bool escribe_todo(int fd, const void* datos, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(datos);
  std::size_t hecho = 0;
  while (hecho < n) {
    const ssize_t k = ::write(fd, p + hecho, n - hecho);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    hecho += static_cast<std::size_t>(k);
  }
  return true;
}

}  // namespace nodalex
