// DGN V7 fixtures: design files built from the 3-D seed that GDAL ships,
// with elements and linkages added, and the elements as GDAL's ogrinfo reads
// them back.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "dgn7/codec.h"
#include "ogr_dgn.h"
#include "test_support.h"

namespace dgn_prueba {

using testsupport::ElementoOgr;
using testsupport::lee_con_ogrinfo;
using testsupport::tipos;

using Elemento = std::vector<unsigned char>;
using Vinculo = std::array<unsigned char, dgn7::kAppLinkageSize>;

inline const char* kSemilla3D = "/usr/share/gdal/seed_3d.dgn";
inline const char* kSemilla2D = "/usr/share/gdal/seed_2d.dgn";

// The seed's bytes (control block and the two setting elements).
inline std::string semilla(const char* ruta = kSemilla3D) {
  std::string s = testsupport::read_file(ruta);
  // A non-fatal check, since gtest's ASSERT_ macros need a function returning void; the test is
  // marked failed and goes on with the empty string.
  EXPECT_FALSE(s.empty()) << ruta << " missing (package gdal-data)";
  return s;
}

// A design file: the seed, the elements, the end-of-design word.
class Dgn {
 public:
  explicit Dgn(const char* seed = kSemilla3D) : bytes_(semilla(seed)) {}
  // Overwrites the seed's own origin in place, three consecutive 8-byte VAX doubles in the order
  // x, y, z, so the file's length and the elements after it don't move.
  Dgn& origen(double x, double y, double z) {
    auto* p = reinterpret_cast<unsigned char*>(&bytes_[dgn7::kOffGlobalOrigin]);
    dgn7::double_to_vax(x, p);
    dgn7::double_to_vax(y, p + 8);
    dgn7::double_to_vax(z, p + 16);
    return *this;
  }
  // Appends the bytes as they are, in call order. A group's header must therefore already carry
  // its final size, as celda and complejo leave it.
  Dgn& mas(const Elemento& e) {
    bytes_.append(e.begin(), e.end());
    return *this;
  }
  // The end word goes on the returned copy and never into bytes_, so more elements can be added
  // after a call. With `fin` false the file stops right after its last element.
  std::string bytes(bool fin = true) const { return fin ? bytes_ + "\xFF\xFF" : bytes_; }
  void escribe(const std::string& ruta, bool fin = true) const {
    testsupport::write_file(ruta, bytes(fin));
  }

 private:
  std::string bytes_;
};

// `componente` marks an element as part of a group. Neither celda nor complejo sets it on what
// they receive, so the caller must pass true when building each component.
inline dgn7::Symbology en_nivel(int nivel, bool componente = false) {
  dgn7::Symbology s;
  s.level = nivel;
  s.complex = componente;
  return s;
}

// Works on its own copy of the element; the linkages are added in list order.
inline Elemento con(Elemento e, std::initializer_list<Vinculo> vinculos) {
  for (const Vinculo& v : vinculos) dgn7::add_linkage(e, v);
  return e;
}

inline Elemento linea(int nivel, dgn7::Vertex a, dgn7::Vertex b,
                      std::initializer_list<Vinculo> v = {}, bool componente = false) {
  return con(dgn7::new_element(dgn7::kLine, en_nivel(nivel, componente), dgn7::line_data(a, b),
                               {a, b}),
             v);
}

// The caller picks `tipo`, so this serves any element type whose data is laid out like a line
// string's.
inline Elemento cadena(int tipo, int nivel, const std::vector<dgn7::Vertex>& p,
                       std::initializer_list<Vinculo> v = {}, bool componente = false) {
  return con(dgn7::new_element(tipo, en_nivel(nivel, componente), dgn7::line_string_data(p), p),
             v);
}

inline Elemento texto(int nivel, dgn7::Vertex origen, const std::string& chars, int just,
                      int32_t alto, double angulo, std::initializer_list<Vinculo> v = {},
                      bool componente = false) {
  dgn7::Text t;
  t.justification = just;
  t.length_mult = alto;
  // One value feeds both multipliers, so length and height always scale together.
  t.height_mult = alto;
  t.quaternion = dgn7::quaternion_for(angulo);
  t.origin = origen;
  t.chars = chars;
  return con(dgn7::new_element(dgn7::kText, en_nivel(nivel, componente), dgn7::text_data(t),
                               {origen}),
             v);
}

// A cell header with its components; the group length is set from them.
inline Elemento celda(int nivel, dgn7::Vertex origen, const std::vector<Elemento>& componentes,
                      std::initializer_list<Vinculo> v = {}) {
  // The linkages go on the header alone, and before its size is taken below, so their bytes count
  // in the group length.
  Elemento h = con(dgn7::new_element(dgn7::kCellHeader, en_nivel(nivel),
                                     dgn7::cell_data("CELDA", origen, origen, origen, 0),
                                     {origen}),
                   v);
  // The total covers header and components: a 100-byte header with two components of 60 gives 220.
  // It has to be summed while `h` is still only the header, because the components are then
  // appended to that same vector.
  std::size_t total = h.size();
  for (const Elemento& c : componentes) total += c.size();
  dgn7::set_group_size(h, total);
  for (const Elemento& c : componentes) h.insert(h.end(), c.begin(), c.end());
  return h;
}

// A complex chain or shape header with its components.
inline Elemento complejo(int tipo, int nivel, const std::vector<Elemento>& componentes) {
  // The count written is the number of vector entries, so a whole celda passed as one entry counts
  // once, though all its bytes enter the total. The header itself is not marked as a component.
  Elemento h = dgn7::new_element(tipo, en_nivel(nivel),
                                 dgn7::complex_data(0, static_cast<uint16_t>(componentes.size())),
                                 {});
  std::size_t total = h.size();
  for (const Elemento& c : componentes) total += c.size();
  dgn7::set_group_size(h, total);
  for (const Elemento& c : componentes) h.insert(h.end(), c.begin(), c.end());
  return h;
}

}  // namespace dgn_prueba
