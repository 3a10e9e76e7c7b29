// The test side of ficheros_prueba.cpp, preloaded into a test's own child
// process (precarga.h with FICHEROS_PRUEBA_SO): what the folder lacks, and
// the numbered file call at which the process is killed or stopped.
#pragma once
#include <dlfcn.h>

namespace testsupport {

enum FicherosPrueba {
  kConTodo = 0,
  kSinEnlaces = 1,    // link/linkat: EPERM
  kSinTmpfile = 2,    // O_TMPFILE: EOPNOTSUPP
  kSinRenameat2 = 4,  // renameat2: EINVAL
};

enum CortePrueba {
  kMataAntes = 0,    // SIGKILL before the call
  kMataDespues = 1,  // SIGKILL once the call is made
  kParaAntes = 2,    // SIGSTOP before the call, which is made once continued
};

// From now on the calls that change a file whose path holds `ruta` (any
// file when null) count from 1, and at call `cortar_en` (0: never) the
// process is cut as `como` says.
inline void ficheros_prueba_arma(int sin_rasgos, long cortar_en, CortePrueba como = kMataAntes,
                                 const char* ruta = nullptr) {
  using Arma = void (*)(int, long, int, const char*);
  reinterpret_cast<Arma>(dlsym(RTLD_DEFAULT, "ficheros_prueba_arma"))(sin_rasgos, cortar_en, como, ruta);
}

// The calls counted since the last ficheros_prueba_arma.
inline long ficheros_prueba_cuenta() {
  using Cuenta = long (*)();
  return reinterpret_cast<Cuenta>(dlsym(RTLD_DEFAULT, "ficheros_prueba_cuenta"))();
}

// The folders whose path holds the armed part opened for listing (opendir,
// fdopendir) since the last ficheros_prueba_arma.
inline long ficheros_prueba_listados() {
  using Listados = long (*)();
  return reinterpret_cast<Listados>(dlsym(RTLD_DEFAULT, "ficheros_prueba_listados"))();
}

}  // namespace testsupport
