// Drawing-file fixtures for the tests of the entity model: files built from
// the text form of vexotext, opened as low-level descriptors.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "test_support.h"
#include "vexo/reloj_vexo.h"
#include "vexotext/vexotext.h"

namespace vexo_prueba {

// A line (offset 0, 84 bytes), a text (offset 84, 72 bytes) and an 'A'
// record (offset 156, 48 bytes): 204 bytes.
inline const std::string kBase = R"(
record code="100"
  words 1 2 3
  point 0 0 0
  point 10 10 0
  link 1 0 "200"
end
record kind=T code="7"
  words 100 0 0
  point 0 0 0
  text "abc"
end
record kind=A code="9" links=1 points=2
end
)";


// A drawing file in a fresh folder, built from text; `fd` is open read/write.
class Dibujo {
 public:
  explicit Dibujo(const std::string& texto, const std::string& nombre = "hoja.bin")
      : ruta(dir.file(nombre)) {
    vexotext::build_file(texto, ruta);
    fd = ::open(ruta.c_str(), O_RDWR);
  }
  ~Dibujo() {
    if (fd >= 0) ::close(fd);
  }
  Dibujo(const Dibujo&) = delete;
  Dibujo& operator=(const Dibujo&) = delete;

  std::string bytes() const { return testsupport::read_file(ruta); }
  std::string volcado() const { return vexotext::dump_file(ruta); }

  testsupport::TempDir dir;
  std::string ruta;
  int fd = -1;
};

// A fixed clock: 15 March 2010, 14:05:09.
inline FechaHoraVexo reloj_fijo() { return {2010, 3, 15, 14, 5, 9}; }
inline constexpr int32_t kFechaFija = 1100315;
inline constexpr int32_t kHoraFija = 140509;

// Sets the fixed clock for the lifetime of the object.
class ConRelojFijo {
 public:
  ConRelojFijo() : anterior_(pon_reloj_vexo(reloj_fijo)) {}
  ~ConRelojFijo() { pon_reloj_vexo(anterior_); }

 private:
  RelojVexo anterior_;
};

}  // namespace vexo_prueba
