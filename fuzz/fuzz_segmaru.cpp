// Segmaru2004 on any drawing file. Oracles: a documented result; the error
// drawing, when written, reads whole; a drawing refused as damaged (3) is
// left byte for byte as it was. After a completed call, checked on the files
// themselves: the error drawing holds only markers (six points, the centre,
// the square of the half side around it in the order of its kind, the
// centre), as many of each kind as the counts say; in the drawing, a record
// that is no line of a listed code is byte for byte where it was, a listed
// line is left, marked deleted or has only its end points moved (snapping);
// every record appended is a line with the code and links of a listed line
// of the input, and each of its points lies on a listed line of the input
// of that code and those links (in any order), within the snapping and
// rounding tolerances, so that a split or a join never mixes lines of
// other codes or links; and no vertex of a listed line is lost: each lies,
// within the snapping and short-line tolerances, on a live listed line of
// the result. A second call on the same input, split mode 2 alone (free
// ends snapped onto a listed line within tolerance B, the others marked),
// is judged by a search of the target's own over every line: no end is
// marked that a vertex of another listed line, left as it was, lies within
// B of, as its stored extents say too.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "fuzz_comun.h"
#include "segmaru2004.h"
#include "vexo/codec.h"

namespace {

using fuzz::comprueba;

constexpr int32_t kMedio = 2;
// Snapping moves an end by up to tolerance B (1 unit); the writer of split
// and joined lines drops a point closer than 2 units to the one kept.
constexpr int64_t kHolgura = 3;

std::vector<vexo::Record> registros(const std::string& datos, bool& entero) {
  vexo::LoadEnd fin;
  auto r = vexo::read_records(std::span(reinterpret_cast<const unsigned char*>(datos.data()), datos.size()), &fin);
  entero = !fin.damaged();
  return r;
}

std::string bytes_de(const std::string& datos, const vexo::Record& r) {
  return datos.substr(r.offset, std::min(vexo::record_size(r.header), datos.size() - r.offset));
}

// The code list is "1*" and "2*": a code text that could match one of them
// starts with '1', '2' or a wild card. Judged loosely, so that only records
// the call can never touch count as not listed.
bool listado(const vexo::Record& r) {
  const auto puede = [](const std::string& c) {
    return !c.empty() && (c[0] == '1' || c[0] == '2' || c[0] == '*' || c[0] == '?');
  };
  if (puede(vexo::code_text(r.header))) return true;
  for (const vexo::Link& l : r.links) {
    if (puede(vexo::code_text(l))) return true;
  }
  return false;
}

bool linea_viva(const vexo::Record& r) {
  return r.header.kind == vexo::kKindLine && r.header.status == vexo::kStatusLive;
}

// ---- the error drawing ----------------------------------------------------------

void comprueba_marcas(const std::string& err, const int32_t esperadas[3]) {
  bool entero = false;
  int32_t cuenta[3] = {0, 0, 0};
  for (const vexo::Record& m : registros(err, entero)) {
    const std::string codigo = vexo::code_text(m.header);
    comprueba(linea_viva(m) && codigo.size() == 6 && codigo.compare(0, 5, "ERROR") == 0 && codigo[5] >= '1' &&
                  codigo[5] <= '3',
              "the error drawing holds a record that is no marker");
    const int tipo = codigo[5] - '1';
    ++cuenta[tipo];
    comprueba(m.points.size() == 6 && m.points[0] == m.points[5], "a marker is not six points around its centre");
    const vexo::Point c = m.points[0];
    if (std::llabs(c.x) > (1 << 30) || std::llabs(c.y) > (1 << 30)) continue;
    // The corners clockwise from the one of the marker's kind.
    static constexpr int kEsquinas[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (int i = 0; i < 4; ++i) {
      const int* s = kEsquinas[(i + tipo) % 4];
      const vexo::Point& p = m.points[1 + i];
      comprueba(p.x == c.x + s[0] * kMedio && p.y == c.y + s[1] * kMedio && p.z == m.points[1].z,
                "a marker's corners are not its square");
    }
  }
  comprueba(entero, "the error drawing reads whole");
  for (int t = 0; t < 3; ++t) comprueba(cuenta[t] == esperadas[t], "the marker counts differ from the markers written");
}

// ---- the drawing ----------------------------------------------------------------

bool extremos_movidos(const vexo::Record& a, const vexo::Record& d) {
  if (a.points.size() != d.points.size() || a.links != d.links) return false;
  vexo::Header ha = a.header, hd = d.header;
  ha.extents = hd.extents = {};
  if (!(ha == hd)) return false;
  for (std::size_t i = 0; i < a.points.size(); ++i) {
    const vexo::Point& p = a.points[i];
    const vexo::Point& q = d.points[i];
    const bool extremo = i == 0 || i + 1 == a.points.size();
    if (p.z != q.z) return false;
    if (!extremo && !(p == q)) return false;
    if (std::llabs(int64_t{p.x} - q.x) > 1 || std::llabs(int64_t{p.y} - q.y) > 1) return false;
  }
  return true;
}

bool cerca(const vexo::Point& p, const std::vector<vexo::Record>& lineas) {
  for (const vexo::Record& r : lineas) {
    for (const vexo::Point& q : r.points) {
      if (std::llabs(int64_t{p.x} - q.x) <= kHolgura && std::llabs(int64_t{p.y} - q.y) <= kHolgura) return true;
    }
  }
  return false;
}

// A line's code text and its links in a fixed order: lines that may be
// joined share it.
std::pair<std::string, std::vector<vexo::Link>> clave(const vexo::Record& r) {
  std::vector<vexo::Link> enlaces = r.links;
  std::sort(enlaces.begin(), enlaces.end(), [](const vexo::Link& a, const vexo::Link& b) {
    return std::tie(a.table, a.mslink) < std::tie(b.table, b.mslink) ||
           (a.table == b.table && a.mslink == b.mslink &&
            std::string_view(a.code, sizeof a.code) < std::string_view(b.code, sizeof b.code));
  });
  return {vexo::code_text(r.header), enlaces};
}

// The point lies within the tolerance of a segment (or the only point) of
// the line.
bool sobre(const vexo::Point& p, const vexo::Record& r) {
  using R = long double;
  const auto junto = [&](R x, R y) {
    return (x - p.x) * (x - p.x) + (y - p.y) * (y - p.y) <= R{kHolgura * kHolgura};
  };
  if (r.points.size() == 1) return junto(r.points[0].x, r.points[0].y);
  for (std::size_t i = 0; i + 1 < r.points.size(); ++i) {
    const vexo::Point& a = r.points[i];
    const vexo::Point& b = r.points[i + 1];
    const R dx = R(b.x) - a.x, dy = R(b.y) - a.y, l2 = dx * dx + dy * dy;
    const R t = l2 == 0 ? 0 : std::clamp(((R(p.x) - a.x) * dx + (R(p.y) - a.y) * dy) / l2, R{0}, R{1});
    if (junto(a.x + t * dx, a.y + t * dy)) return true;
  }
  return false;
}

// Every point of the line within a box too small for the writer to keep it.
bool diminuta(const vexo::Record& r) {
  const vexo::Extents e = vexo::point_extents(r.points);
  return int64_t{e.max_x} - e.min_x < 2 * kHolgura && int64_t{e.max_y} - e.min_y < 2 * kHolgura;
}

void comprueba_dibujo(const std::string& antes, const std::string& despues) {
  bool entero = false;
  const std::vector<vexo::Record> viejos = registros(antes, entero);
  if (!entero) return;
  const std::vector<vexo::Record> nuevos = registros(despues, entero);
  comprueba(entero && nuevos.size() >= viejos.size(), "the drawing reads whole after the call");

  std::vector<const vexo::Record*> listadas;  // live listed lines of the input
  for (std::size_t i = 0; i < viejos.size(); ++i) {
    const vexo::Record& v = viejos[i];
    const vexo::Record& n = nuevos[i];
    comprueba(n.offset == v.offset, "a record of the drawing moved");
    const bool tocable = linea_viva(v) && listado(v);
    if (tocable) listadas.push_back(&v);
    const std::string bv = bytes_de(antes, v), bn = bytes_de(despues, n);
    if (bv == bn) continue;
    comprueba(tocable, "a record that is no listed line changed");
    std::string marcado = bv;
    marcado[vexo::kStatusOffset] = vexo::kStatusDeleted;
    comprueba(bn == marcado || extremos_movidos(v, n), "a listed line changed other than by deletion or snapping");
  }

  // Appended lines come from listed lines: their code and links.
  std::vector<vexo::Record> vivas;
  for (std::size_t i = viejos.size(); i < nuevos.size(); ++i) {
    const vexo::Record& n = nuevos[i];
    bool de_una_listada = false;
    for (const vexo::Record* v : listadas) {
      de_una_listada = de_una_listada || (std::equal(std::begin(v->header.code), std::end(v->header.code),
                                                     std::begin(n.header.code)) &&
                                          v->links == n.links);
    }
    comprueba(n.header.kind == vexo::kKindLine && de_una_listada,
              "an appended record is not a line of a listed line's code and links");
    const auto suya = clave(n);
    for (const vexo::Point& p : n.points) {
      comprueba(std::any_of(listadas.begin(), listadas.end(),
                            [&](const vexo::Record* v) { return clave(*v) == suya && sobre(p, *v); }),
                "an appended line leaves the listed lines of its code and links");
    }
  }
  for (const vexo::Record& n : nuevos) {
    if (linea_viva(n) && listado(n)) vivas.push_back(n);
  }
  for (const vexo::Record* v : listadas) {
    if (diminuta(*v)) continue;
    for (const vexo::Point& p : v->points) comprueba(cerca(p, vivas), "a vertex of a listed line was lost");
  }
}

// ---- free ends in split mode 2 ------------------------------------------------

// Listed for certain: a live line whose code the list's patterns ("1*",
// "2*") take, a '1' or '2' and at least one character more.
bool listada_seguro(const vexo::Record& r) {
  const std::string c = vexo::code_text(r.header);
  return linea_viva(r) && c.size() >= 2 && (c[0] == '1' || c[0] == '2');
}

// Every marker of a mode-2 run stands on a free end of the input; none on
// an end that a vertex of another listed line reaches (within B, inside
// that line's stored extents) when that line is still byte for byte as it
// was, so that it was there, as stored, when the ends were snapped.
void comprueba_extremos_libres(const std::string& antes, const std::string& despues, const std::string& err,
                               int32_t tol_b) {
  bool entero = false;
  const std::vector<vexo::Record> viejos = registros(antes, entero);
  if (!entero) return;
  const std::vector<vexo::Record> nuevos = registros(despues, entero);
  comprueba(entero && nuevos.size() == viejos.size(), "mode 2 appended to the drawing");
  std::vector<const vexo::Record*> fijas;
  for (std::size_t i = 0; i < viejos.size(); ++i) {
    if (listada_seguro(viejos[i]) && viejos[i].points.size() >= 2 && bytes_de(antes, viejos[i]) == bytes_de(despues, nuevos[i]))
      fijas.push_back(&viejos[i]);
  }
  for (const vexo::Record& m : registros(err, entero)) {
    if (m.points.empty()) continue;
    const vexo::Point c = m.points[0];
    for (const vexo::Record* l : fijas) {
      const vexo::Point& a = l->points.front();
      const vexo::Point& b = l->points.back();
      if ((a.x == c.x && a.y == c.y) || (b.x == c.x && b.y == c.y)) continue;  // its own end
      const vexo::Extents& e = l->header.extents;
      for (const vexo::Point& p : l->points) {
        const bool alcanza = std::llabs(int64_t{p.x} - c.x) <= tol_b && std::llabs(int64_t{p.y} - c.y) <= tol_b;
        const bool guardado = p.x >= e.min_x && p.x <= e.max_x && p.y >= e.min_y && p.y <= e.max_y;
        comprueba(!(alcanza && guardado), "a free end within B of a listed line's vertex was marked, not snapped");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string lista = [] {
    const std::string r = fuzz::ruta("lineas.tab");
    fuzz::escribe(r, std::string("1*\n2*\n"));
    return r;
  }();
  const std::string dibujo = fuzz::ruta("red.Bin");
  const std::string errores = fuzz::ruta("errores.Bin");
  const std::string entrada(reinterpret_cast<const char*>(data), size);
  fuzz::escribe(dibujo, entrada);
  // An earlier run's error drawing, which a drawing not read whole leaves.
  const std::string anterior = "una corrida anterior";
  fuzz::escribe(errores, anterior);
  const int32_t medio = kMedio;
  const double tol_a = 0.5, tol_b = 1.0;
  const int16_t uno = 1, cero = 0;
  int32_t n[3] = {0, 0, 0};
  std::fflush(stdout);
  const int32_t r = Segmaru2004(dibujo.c_str(), errores.c_str(), lista.c_str(), &medio, &tol_a, &tol_b, &uno, &uno,
                                &uno, &uno, &cero, &n[0], &n[1], &n[2], "NULL");
  comprueba(r == 0 || r == 2 || r == 3 || r == 7 || r == 8, "Segmaru2004 result");
  if (r == 3) {
    comprueba(fuzz::lee(dibujo) == entrada, "a refused drawing is untouched");
    comprueba(fuzz::lee(errores) == anterior, "a refused drawing leaves the earlier error drawing");
  } else {
    const std::string err = fuzz::lee(errores);
    vexo::LoadEnd fin;
    vexo::read_records(std::span(reinterpret_cast<const unsigned char*>(err.data()), err.size()), &fin);
    comprueba(!fin.damaged(), "the error drawing reads whole");
    if (r == 0) {
      comprueba_marcas(err, n);
      comprueba_dibujo(entrada, fuzz::lee(dibujo));
    }
  }

  fuzz::escribe(dibujo, entrada);
  std::remove(errores.c_str());
  const int16_t dos = 2;
  int32_t m[3] = {0, 0, 0};
  std::fflush(stdout);
  const int32_t r2 = Segmaru2004(dibujo.c_str(), errores.c_str(), lista.c_str(), &medio, &tol_a, &tol_b, &cero, &dos,
                                 &cero, &cero, &cero, &m[0], &m[1], &m[2], "NULL");
  comprueba(r2 == 0 || r2 == 2 || r2 == 3 || r2 == 7 || r2 == 8, "Segmaru2004 result in mode 2");
  if (r2 == 0) {
    const std::string err2 = fuzz::lee(errores);
    comprueba_marcas(err2, m);
    comprueba_extremos_libres(entrada, fuzz::lee(dibujo), err2, static_cast<int32_t>(tol_b));
  }
  return 0;
}
