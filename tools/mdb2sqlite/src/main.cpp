// mdb2sqlite: converts a Jet (.mdb) database into this system's SQLite form.
//
//   mdb2sqlite FICHERO.mdb            converts in place; the original is kept
//                                     as FICHERO.mdb.jet
//   mdb2sqlite ORIGEN.mdb DESTINO     writes a new file DESTINO
#include <cstdio>
#include <exception>

#include "mdb2sqlite/conversion.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr,
                 "uso: mdb2sqlite FICHERO.mdb           (convierte en su sitio; el original queda como "
                 "FICHERO.mdb.jet)\n"
                 "     mdb2sqlite ORIGEN.mdb DESTINO\n");
    return 2;
  }
  try {
    if (argc == 2) {
      mdb2sqlite::convert_in_place(argv[1]);
      std::printf("%s convertido; el original se guarda como %s.jet\n", argv[1], argv[1]);
    } else {
      mdb2sqlite::convert(argv[1], argv[2]);
      std::printf("%s convertido en %s\n", argv[1], argv[2]);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mdb2sqlite: %s\n", e.what());
    return 1;
  }
  return 0;
}
