// Fixtures of the drawing-file utility, change-table and label tests:
// drawings built from the text form of vexotext and read back as compact
// dumps.
#pragma once
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "vexo/reloj_vexo.h"
#include "vexo_prueba.h"
#include "vexotext/vexotext.h"

namespace dibujo_prueba {

// A small drawing the exports run on: an open line and a line coded 100 that
// meet at (1000, 1000), and a text coded 200.
inline constexpr char kDibujoPequeno[] = R"(
record code="100"
  point 0 0 100
  point 1000 0 200
  point 1000 1000 300
end
record code="100"
  point 1000 1000 300
  point 0 1000 250
end
record kind=T code="200"
  point 500 500 0
  text "12"
end
)";

// The dump of a drawing without its comment lines and without the
// informative offset and index of each record; with `geometria` false also
// without extents and words.
inline std::string resumen_de(const std::string& volcado, bool geometria = false) {
  static const std::regex kPosicion(" offset=[0-9]+ index=[0-9]+");
  std::istringstream entrada(volcado);
  std::string linea, salida;
  while (std::getline(entrada, linea)) {
    if (linea.empty() || linea[0] == '#') continue;
    if (!geometria && (linea.rfind("  extents", 0) == 0 || linea.rfind("  words", 0) == 0)) continue;
    salida += std::regex_replace(linea, kPosicion, "") + "\n";
  }
  return salida;
}

// The same normalisation for an expected text written in the builder's form.
inline std::string resumen_de_texto(const std::string& texto, bool geometria = false) {
  return resumen_de(vexotext::dump(vexotext::build(texto)), geometria);
}

// A drawing in a fresh folder, built from text.
struct Dibujo {
  explicit Dibujo(const std::string& texto, const std::string& nombre = "hoja.bin")
      : ruta(dir.file(nombre)) {
    vexotext::build_file(texto, ruta);
  }
  std::string bytes() const { return testsupport::read_file(ruta); }
  std::string volcado() const { return vexotext::dump_file(ruta); }
  std::string resumen(bool geometria = false) const { return resumen_de(volcado(), geometria); }
  std::string escribe(const std::string& nombre, const std::string& contenido) const {
    const std::string ruta_fichero = dir.file(nombre);
    testsupport::write_file(ruta_fichero, contenido);
    return ruta_fichero;
  }
  // Names in the folder, sorted.
  std::vector<std::string> ficheros() const {
    std::vector<std::string> nombres;
    if (DIR* d = opendir(dir.path().c_str())) {
      while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") nombres.push_back(n);
      }
      closedir(d);
    }
    std::sort(nombres.begin(), nombres.end());
    return nombres;
  }

  testsupport::TempDir dir;
  std::string ruta;
};

// A fixed clock: 15 March 2010, 14:05:09 (date word 1100315).
using vexo_prueba::ConRelojFijo;
using vexo_prueba::reloj_fijo;

// While it lives, no file of the process can grow beyond `bytes`: a write
// that would make one longer fails (as on a full disk).
class LimiteDeTamano {
 public:
  explicit LimiteDeTamano(rlim_t bytes) {
    anterior_senal_ = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &anterior_);
    rlimit nuevo = anterior_;
    nuevo.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &nuevo);
  }
  ~LimiteDeTamano() {
    setrlimit(RLIMIT_FSIZE, &anterior_);
    signal(SIGXFSZ, anterior_senal_);
  }

 private:
  rlimit anterior_{};
  sighandler_t anterior_senal_{};
};

// A writable copy of a text for the exports that take char*, with room to
// spare for those that change it in place.
struct Texto {
  explicit Texto(const std::string& s) : v(s.begin(), s.end()) { v.resize(s.size() + 64, '\0'); }
  char* p() { return v.data(); }
  std::vector<char> v;
};

}  // namespace dibujo_prueba
