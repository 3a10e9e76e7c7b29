// Fixtures of the topology tests: a drawing built from vexotext text with
// the offsets of its records, and topology files written record by record.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"
#include "topo/codec.h"
#include "vexo/codec.h"
#include "vexotext/vexotext.h"

namespace topologia_prueba {

// The drawing (hoja.bin unless named; a name may hold folders) of a fresh
// folder and its records' offsets.
struct Hoja {
  explicit Hoja(const std::string& texto, const std::string& nombre = "hoja.bin") : ruta(dir.file(nombre)) {
    // A name with folders needs them made before the file is written.
    std::filesystem::create_directories(std::filesystem::path(ruta).parent_path());
    vexotext::build_file(texto, ruta);
    const std::string bytes = testsupport::read_file(ruta);
    // Offsets are read back from the finished file, so ref and the topology records built with it
    // point at real record starts.
    for (const auto& r : vexo::read_records(
             std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()))) {
      offsets.push_back(static_cast<int32_t>(r.offset));
    }
  }
  // +-(offset + 1) of record i.
  int32_t ref(int i) const { return offsets.at(static_cast<std::size_t>(i < 0 ? -i : i)) + 1; }
  // The + 1 inside ref keeps the sign meaningful for a record at offset 0, which gives -1 here.
  int32_t ref_inversa(int i) const { return -ref(i); }

  // Must stay declared before ruta: members are initialised in this order and ruta is made with
  // dir.file.
  testsupport::TempDir dir;
  std::string ruta;
  std::vector<int32_t> offsets;
};

struct RegistroTopo {
  topo::CabeceraPoligono c;
  std::vector<int32_t> refs;
};

inline RegistroTopo poligono(int32_t id, double area, std::vector<int32_t> refs, int32_t centroide = -1,
                             uint16_t huecos = 0, topo::CabeceraPoligono extension = {}) {
  RegistroTopo r;
  // The whole header is copied first for its extents; doing it later would wipe the fields set
  // below.
  r.c = extension;
  r.c.id = id;
  r.c.type = topo::kTypePolygon;
  r.c.area = area;
  r.c.centroid = centroide;
  r.c.hole_count = huecos;
  // Counted before the move on the next line empties refs.
  r.c.reference_count = static_cast<uint16_t>(refs.size());
  r.refs = std::move(refs);
  return r;
}

// Goes through poligono with no centroid and no holes, then replaces the type, which poligono has
// set to kTypePolygon.
inline RegistroTopo hueco(int32_t id, double area, std::vector<int32_t> refs, int16_t tipo = topo::kTypeHole,
                          topo::CabeceraPoligono extension = {}) {
  RegistroTopo r = poligono(id, area, std::move(refs), -1, 0, extension);
  r.c.type = tipo;
  return r;
}

inline topo::CabeceraPoligono extension(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax) {
  topo::CabeceraPoligono c;
  c.xmin = xmin;
  c.ymin = ymin;
  c.xmax = xmax;
  c.ymax = ymax;
  return c;
}

// Records are appended in the order given, so a hole must be listed after its polygon.
inline std::string bytes_topologia(const std::vector<RegistroTopo>& registros) {
  std::vector<unsigned char> b;
  for (const auto& r : registros) topo::encode_record(r.c, r.refs, b);
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

inline void escribe_topologia(const std::string& ruta, const std::vector<RegistroTopo>& registros) {
  testsupport::write_file(ruta, bytes_topologia(registros));
}

}  // namespace topologia_prueba
