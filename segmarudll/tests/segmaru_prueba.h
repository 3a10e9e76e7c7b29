// Shared fixture of the line-network tool's tests: a temporary folder with a
// drawing built from text, a code list, a call of Segmaru2004 with named
// arguments, and compact views of the resulting drawings.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "redtopo/escritor_entidad.h"
#include "segmaru2004.h"
#include "test_support.h"
#include "vexo/codec.h"
#include "vexotext/vexotext.h"

namespace prueba {

inline int32_t fecha_fija() { return 1100315; }

// The switches and values of one call, with the defaults of a quiet call.
struct Llamada {
  std::string dibujo = "hoja.bin";
  std::string errores = "errores.err";
  std::string lista = "lista.txt";
  int32_t medio_lado = 10;
  double tol_a = 0;
  double tol_b = 0;
  int16_t cruces = 0;
  int16_t particion = 0;
  int16_t duplicadas = 0;
  int16_t union_lineas = 0;
  int16_t cruces_z = 0;
  std::string pares = "NULL";
};

struct Resultado {
  int32_t estado = -1;
  int32_t n1 = -1;
  int32_t n2 = -1;
  int32_t n3 = -1;
};

inline std::vector<vexo::Record> lee_registros(const std::string& ruta) {
  const std::string datos = testsupport::read_file(ruta);
  return vexo::read_records({reinterpret_cast<const unsigned char*>(datos.data()), datos.size()});
}

// One line per record: status, code, points "x y z" separated by commas, and
// the links as "[table mslink]".
inline std::string resumen(const std::vector<vexo::Record>& registros, bool solo_vivos = false) {
  std::ostringstream out;
  for (const vexo::Record& r : registros) {
    if (solo_vivos && r.header.status != '=') continue;
    out << (r.header.status == '=' ? "" : "borrado ") << vexo::code_text(r.header) << ":";
    const std::size_t n = r.header.kind == 'T' ? 1 : r.points.size();
    for (std::size_t i = 0; i < n; ++i) {
      out << (i ? ", " : " ") << r.points[i].x << " " << r.points[i].y << " " << r.points[i].z;
    }
    for (const vexo::Link& l : r.links) out << " [" << l.table << " " << l.mslink << "]";
    out << "\n";
  }
  return out.str();
}

class Segmaru : public testing::Test {
 protected:
  void SetUp() override { reloj_ = redtopo::pon_reloj_fecha(fecha_fija); }
  void TearDown() override { redtopo::pon_reloj_fecha(reloj_); }

  std::string ruta(const std::string& nombre) const { return dir_.file(nombre); }

  void dibujo(const std::string& texto, const std::string& nombre = "hoja.bin") {
    vexotext::build_file(texto, ruta(nombre));
  }
  void lista(const std::string& contenido, const std::string& nombre = "lista.txt") {
    testsupport::write_file(ruta(nombre), contenido);
  }

  Resultado llama(const Llamada& l) {
    const std::string dibujo = ruta(l.dibujo);
    const std::string errores = ruta(l.errores);
    const std::string lista = ruta(l.lista);
    Resultado r;
    r.estado = Segmaru2004(dibujo.c_str(), errores.c_str(), lista.c_str(), &l.medio_lado, &l.tol_a, &l.tol_b,
                           &l.cruces, &l.particion, &l.duplicadas, &l.union_lineas, &l.cruces_z, &r.n1, &r.n2,
                           &r.n3, l.pares.c_str());
    return r;
  }

  // The drawing and the error drawing after a call.
  std::vector<vexo::Record> registros(const std::string& nombre = "hoja.bin") {
    return lee_registros(ruta(nombre));
  }
  std::vector<vexo::Record> marcas() { return lee_registros(ruta("errores.Bin")); }

  testsupport::TempDir dir_;
  redtopo::RelojFecha reloj_ = nullptr;
};

}  // namespace prueba
