// Fixtures of the polygon topology builder's tests: drawings written from
// lists of lines and texts, the call of Nodalex2004, and readable dumps of
// the topology file and the error drawing.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "test_support.h"
#include "nodalex2004.h"
#include "topo/codec.h"
#include "vexo/codec.h"
#include "vfs/numbers.h"

namespace fixtures {

struct Elemento {
  char tipo = 'C';             // 'C' line, 'T' text, 'A' header-only record
  std::string codigo = "100";
  std::vector<vexo::Point> puntos;  // a text: its insertion point
  char estado = '=';
  std::vector<vexo::Link> enlaces;
};

Elemento linea(std::vector<vexo::Point> puntos, std::string codigo = "100");
// A line through the points (x, y) at z 0.
Elemento linea_xy(std::initializer_list<std::pair<int32_t, int32_t>> xy, std::string codigo = "100");
Elemento texto(int32_t x, int32_t y, std::string codigo = "200");

// The drawing file's bytes; lines carry the date words 1100315 140509.
std::vector<unsigned char> dibujo(const std::vector<Elemento>& elementos);
void escribe_dibujo(const std::string& ruta, const std::vector<Elemento>& elementos);

struct Llamada {
  int32_t resultado = -1;
  int32_t noarea = 0;
  int32_t nocen = 0;
  int32_t errcen = 0;
};

// A job folder: the drawing hoja.bin and the code list borde.tab ("100" and
// "200" unless told otherwise); the topology file borde.TOP and the error
// drawing borde.BIN are named from the code list's path, as the GUI does.
struct Trabajo {
  testsupport::TempDir dir;
  std::string dibujo() const { return dir.file("hoja.bin"); }
  std::string lista() const { return dir.file("borde.tab"); }
  std::string topologia() const { return dir.file("borde.TOP"); }
  std::string errores() const { return dir.file("borde.BIN"); }

  void prepara(const std::vector<Elemento>& elementos, const std::string& lista_texto = "100\r\n200\r\n");
  // Calls the export with the code list's path as topology, error drawing
  // and list path; switches NOAREA, NOCEN, ERRCEN.
  Llamada ejecuta(int32_t noarea, int32_t nocen, int32_t errcen, int32_t medio_lado = 1);
};

// One line per record of the topology file; references and the centroid
// named by the 0-based index of their record in the drawing (L3, -L3, T5):
//   P 1 int=500,500 ext=0,0,1000,1000 test=500,500 area=100.0000 v=5 cen=T2 holes=0 refs=+L0
std::vector<std::string> vuelca_topologia(const std::string& ruta_top, const std::string& ruta_dibujo);
// One line per record of a drawing (error drawings):
//   ERRCEN n=6 ext=.. first=x,y,z last=x,y,z words=0,0,0 links=0
std::vector<std::string> vuelca_errores(const std::string& ruta);

// ---- implementation ----




inline Elemento linea(std::vector<vexo::Point> puntos, std::string codigo) {
  Elemento e;
  e.tipo = 'C';
  e.codigo = std::move(codigo);
  e.puntos = std::move(puntos);
  return e;
}

inline Elemento linea_xy(std::initializer_list<std::pair<int32_t, int32_t>> xy, std::string codigo) {
  std::vector<vexo::Point> puntos;
  for (const auto& [x, y] : xy) puntos.push_back({x, y, 0});
  return linea(std::move(puntos), std::move(codigo));
}

inline Elemento texto(int32_t x, int32_t y, std::string codigo) {
  Elemento e;
  e.tipo = 'T';
  e.codigo = std::move(codigo);
  e.puntos = {{x, y, 7}};
  return e;
}

inline std::vector<unsigned char> dibujo(const std::vector<Elemento>& elementos) {
  std::vector<unsigned char> datos;
  for (const Elemento& e : elementos) {
    vexo::Header h;
    h.kind = e.tipo;
    h.status = e.estado;
    vexo::set_code(h, e.codigo);
    h.link_count = static_cast<uint8_t>(e.enlaces.size());
    std::vector<vexo::Point> puntos = e.puntos;
    if (e.tipo == 'T') {
      vexo::put_text(puntos, "C");
      h.words[0] = 100;
    } else if (e.tipo == 'C') {
      h.words[0] = 1100315;
      h.words[1] = 140509;
    }
    h.point_count = static_cast<uint16_t>(e.tipo == 'A' ? 1 : puntos.size());
    h.extents = vexo::point_extents(puntos);
    vexo::encode_record(h, puntos, e.enlaces, datos);
  }
  return datos;
}

inline void escribe_dibujo(const std::string& ruta, const std::vector<Elemento>& elementos) {
  const auto datos = dibujo(elementos);
  testsupport::write_file(ruta, std::string(reinterpret_cast<const char*>(datos.data()), datos.size()));
}

inline void Trabajo::prepara(const std::vector<Elemento>& elementos, const std::string& lista_texto) {
  escribe_dibujo(dibujo(), elementos);
  testsupport::write_file(lista(), lista_texto);
}

inline Llamada Trabajo::ejecuta(int32_t noarea, int32_t nocen, int32_t errcen, int32_t medio_lado) {
  std::string bin = dibujo();
  std::string tab = lista();
  std::string top = tab;
  std::string err = tab;
  std::string lis = tab;
  Llamada l;
  l.noarea = noarea;
  l.nocen = nocen;
  l.errcen = errcen;
  l.resultado = Nodalex2004(bin.data(), top.data(), err.data(), lis.data(), &medio_lado, &l.noarea,
                            &l.nocen, &l.errcen);
  return l;
}

namespace detalle {

inline std::map<int64_t, std::size_t> indices_de(const std::string& ruta_dibujo) {
  const std::string bytes = testsupport::read_file(ruta_dibujo);
  const auto registros = vexo::read_records(
      std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
  std::map<int64_t, std::size_t> indices;
  for (std::size_t i = 0; i < registros.size(); ++i) indices[static_cast<int64_t>(registros[i].offset) + 1] = i;
  return indices;
}

inline std::string nombre(const std::map<int64_t, std::size_t>& indices, int64_t ref, char letra) {
  const auto it = indices.find(ref < 0 ? -ref : ref);
  const std::string n = it == indices.end() ? "?" + std::to_string(ref) : std::string(1, letra) + std::to_string(it->second);
  return ref < 0 ? "-" + n : n;
}

}  // namespace detalle

inline std::vector<std::string> vuelca_topologia(const std::string& ruta_top, const std::string& ruta_dibujo) {
  const auto indices = detalle::indices_de(ruta_dibujo);
  const std::string bytes = testsupport::read_file(ruta_top);
  topo::Reader lector(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
  std::vector<std::string> lineas;
  topo::CabeceraPoligono c;
  std::vector<int32_t> refs;
  for (;;) {
    const auto r = lector.record(c, refs);
    if (r == topo::Reader::Result::kEnd) break;
    if (r != topo::Reader::Result::kRead) {
      lineas.push_back("CUT");
      break;
    }
    std::string s = c.type == 1 ? "P" : c.type == 2 ? "H" : "?" + std::to_string(c.type);
    s += vfs::cformat(" %d int=%d,%d ext=%d,%d,%d,%d test=%d,%d area=%.4f v=%u", c.id, c.interior_x,
                      c.interior_y, c.xmin, c.ymin, c.xmax, c.ymax, c.test_x, c.test_y, c.area,
                      static_cast<unsigned>(c.vertex_count));
    if (c.type == 1) {
      s += " cen=" + (c.centroid == -1 ? std::string("-") : detalle::nombre(indices, c.centroid, 'T'));
      s += " holes=" + std::to_string(c.hole_count);
    } else if (c.centroid != -1 || c.hole_count != 0) {
      s += " BAD-HOLE-FIELDS";
    }
    s += " refs=";
    for (std::size_t i = 0; i < refs.size(); ++i) {
      if (i) s += ",";
      s += (refs[i] > 0 ? "+" : "") + detalle::nombre(indices, refs[i], 'L');
    }
    lineas.push_back(s);
  }
  return lineas;
}

inline std::vector<std::string> vuelca_errores(const std::string& ruta) {
  const std::string bytes = testsupport::read_file(ruta);
  vexo::LoadEnd fin;
  const auto registros = vexo::read_records(
      std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), &fin);
  std::vector<std::string> lineas;
  for (const vexo::Record& r : registros) {
    const auto& e = r.header.extents;
    const auto& a = r.points.front();
    const auto& b = r.points.back();
    lineas.push_back(vfs::cformat(
        "%s%s n=%zu ext=%d,%d,%d,%d,%d,%d first=%d,%d,%d last=%d,%d,%d words=%d,%d,%d links=%d",
        r.header.status == '=' ? "" : "DELETED ", vexo::code_text(r.header).c_str(), r.points.size(),
        e.min_x, e.min_y, e.min_z, e.max_x, e.max_y, e.max_z, a.x, a.y, a.z, b.x, b.y, b.z,
        r.header.words[0], r.header.words[1], r.header.words[2], r.header.link_count));
  }
  if (fin.damaged()) lineas.push_back("DAMAGED");
  return lineas;
}

}  // namespace fixtures
