// The test side of ficheros_prueba.cpp, preloaded into a test's own child
// process (precarga.h with FICHEROS_PRUEBA_SO): what the folder lacks, and
// the call before which the process is killed.
#pragma once
#include <dlfcn.h>

namespace testsupport {

enum FicherosPrueba {
  kConTodo = 0,
  kSinEnlaces = 1,    // link/linkat: EPERM
  kSinTmpfile = 2,    // O_TMPFILE: EOPNOTSUPP
  kSinRenameat2 = 4,  // renameat2: EINVAL
  kSinBloqueos = 8,   // flock: EOPNOTSUPP
};

// From now on the calls that change files count from 1 and the process is
// killed right before call `mata_antes` (0: never).
inline void ficheros_prueba_arma(int sin_rasgos, long mata_antes) {
  using Arma = void (*)(int, long);
  reinterpret_cast<Arma>(dlsym(RTLD_DEFAULT, "ficheros_prueba_arma"))(sin_rasgos, mata_antes);
}

// The calls counted since the last ficheros_prueba_arma.
inline long ficheros_prueba_cuenta() {
  using Cuenta = long (*)();
  return reinterpret_cast<Cuenta>(dlsym(RTLD_DEFAULT, "ficheros_prueba_cuenta"))();
}

}  // namespace testsupport
