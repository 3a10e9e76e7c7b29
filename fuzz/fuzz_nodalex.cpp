// Nodalex2004 on any drawing file. Oracles: a documented result; a topology
// file is left only after success and then reads whole; the error drawing
// reads whole and holds only what it may, judged against the input's own
// records: ERRCEN markers (the square of the half side around a point of the
// input), NOAREA copies of input lines (their header and points as stored)
// and NOCEN and NOAREA rings, each closed and made of segments of the
// input's lines; after success as many NOCEN and NOAREA records as the
// counts say.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <utility>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_comun.h"
#include "nodalex2004.h"
#include "topo/codec.h"
#include "vexo/codec.h"

namespace {

bool lee_entero(const std::string& bytes, bool vexo_o_topo) {
  const std::span datos(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  if (vexo_o_topo) {
    vexo::LoadEnd fin;
    vexo::read_records(datos, &fin);
    return !fin.damaged();
  }
  topo::Reader lector(datos);
  topo::CabeceraPoligono c;
  std::vector<int32_t> referencias;
  for (;;) {
    const auto r = lector.record(c, referencias);
    if (r == topo::Reader::Result::kEnd) return true;
    if (r != topo::Reader::Result::kRead) return false;
  }
}

constexpr int32_t kMedio = 200;  // the marker half side of 2 m in drawing units

using Plano = std::pair<int32_t, int32_t>;

// Sorted, without repeats, searched by halves: cheaper to build for every
// input than a tree of nodes.
template <typename T>
struct Conjunto {
  std::vector<T> v;
  void pon(const T& x) { v.push_back(x); }
  void cierra() {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
  }
  bool tiene(const T& x) const { return std::binary_search(v.begin(), v.end(), x); }
};

struct Entrada {
  std::vector<const vexo::Record*> lineas;  // live lines, listed or not
  Conjunto<std::pair<Plano, Plano>> segmentos;  // their segments in plan, either way
  Conjunto<std::tuple<int32_t, int32_t, int32_t>> puntos;  // their vertices, texts' insertion points
};

Entrada entrada_de(const std::vector<vexo::Record>& registros) {
  Entrada e;
  for (const vexo::Record& r : registros) {
    if (r.header.status != vexo::kStatusLive || r.points.empty()) continue;
    if (r.header.kind == vexo::kKindText) e.puntos.pon({r.points[0].x, r.points[0].y, r.points[0].z});
    if (r.header.kind != vexo::kKindLine) continue;
    e.lineas.push_back(&r);
    for (std::size_t i = 0; i < r.points.size(); ++i) {
      const vexo::Point& p = r.points[i];
      e.puntos.pon({p.x, p.y, p.z});
      if (i == 0) continue;
      const Plano a{r.points[i - 1].x, r.points[i - 1].y}, b{p.x, p.y};
      e.segmentos.pon({std::min(a, b), std::max(a, b)});
    }
  }
  e.segmentos.cierra();
  e.puntos.cierra();
  return e;
}

bool marca(const vexo::Record& m, const Entrada& e) {
  if (m.points.size() != 6 || !(m.points[0] == m.points[5])) return false;
  const vexo::Point c = m.points[0];
  if (!e.puntos.tiene({c.x, c.y, c.z})) return false;
  if (std::llabs(c.x) > (1 << 30) || std::llabs(c.y) > (1 << 30)) return true;
  static constexpr int kEsquinas[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
  for (int i = 0; i < 4; ++i) {
    const vexo::Point esquina{c.x + kEsquinas[i][0] * kMedio, c.y + kEsquinas[i][1] * kMedio, c.z};
    if (!(m.points[1 + i] == esquina)) return false;
  }
  return true;
}

bool copia_de_linea(const vexo::Record& m, const Entrada& e) {
  return std::any_of(e.lineas.begin(), e.lineas.end(), [&](const vexo::Record* l) {
    vexo::Header h = l->header;
    vexo::set_code(h, "NOAREA");
    h.link_count = 0;
    return m.header == h && m.points == l->points;
  });
}

bool anillo(const vexo::Record& m, const Entrada& e) {
  const std::vector<vexo::Point>& p = m.points;
  if (p.size() < 3 || p.front().x != p.back().x || p.front().y != p.back().y) return false;
  for (std::size_t i = 1; i < p.size(); ++i) {
    const Plano a{p[i - 1].x, p[i - 1].y}, b{p[i].x, p[i].y};
    if (!e.segmentos.tiene({std::min(a, b), std::max(a, b)})) return false;
  }
  return true;
}

// The error drawing's records; the NOCEN and NOAREA ones counted.
void comprueba_errores(const std::string& bytes, const std::string& dibujo, int32_t& nocen, int32_t& noarea) {
  const auto registros = [](const std::string& b) {
    return vexo::read_records(std::span(reinterpret_cast<const unsigned char*>(b.data()), b.size()));
  };
  const std::vector<vexo::Record> errores = registros(bytes);
  if (errores.empty()) return;
  const std::vector<vexo::Record> de_entrada = registros(dibujo);
  const Entrada e = entrada_de(de_entrada);
  for (const vexo::Record& m : errores) {
    fuzz::comprueba(m.header.kind == vexo::kKindLine && m.header.status == vexo::kStatusLive && m.links.empty(),
                    "an error record is not a live line without links");
    const std::string codigo = vexo::code_text(m.header);
    if (codigo == "ERRCEN") {
      fuzz::comprueba(marca(m, e), "an ERRCEN marker is not the square around a point of the input");
    } else if (codigo == "NOCEN" || codigo == "NOAREA") {
      fuzz::comprueba((codigo == "NOAREA" && copia_de_linea(m, e)) || anillo(m, e),
                      "an error ring is not closed along the input's lines");
      ++(codigo == "NOCEN" ? nocen : noarea);
    } else {
      fuzz::falla("an error record of another code");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string lista = [] {
    const std::string r = fuzz::ruta("borde.tab");
    fuzz::escribe(r, std::string("1*\n"));
    return r;
  }();
  std::string dibujo = fuzz::ruta("hoja.BIN");
  std::string topologia = fuzz::ruta("borde.TOP");
  std::string errores = fuzz::ruta("borde.BIN");
  std::string codigos = lista;
  fuzz::escribe(dibujo, std::span(data, size));
  // Outputs of an earlier run, which a drawing not read whole leaves as
  // they are.
  const std::string anterior = "una corrida anterior";
  fuzz::escribe(topologia, anterior);
  fuzz::escribe(errores, anterior);
  int32_t medio = kMedio / 100, noarea = 1, nocen = 1, errcen = 1;
  std::fflush(stdout);
  const int32_t r =
      Nodalex2004(dibujo.data(), topologia.data(), errores.data(), codigos.data(), &medio, &noarea, &nocen, &errcen);
  fuzz::comprueba(r >= 0 && r <= 7 && r != 1, "Nodalex2004 result");
  if (r == 3) {
    fuzz::comprueba(fuzz::lee(topologia) == anterior && fuzz::lee(errores) == anterior,
                    "a drawing not read whole leaves the earlier outputs");
    return 0;
  }
  const bool hay_topologia = std::filesystem::exists(topologia);
  fuzz::comprueba(hay_topologia == (r == 0), "a topology file only after success");
  if (hay_topologia) fuzz::comprueba(lee_entero(fuzz::lee(topologia), false), "the topology file reads whole");
  if (std::filesystem::exists(errores)) {
    const std::string err = fuzz::lee(errores);
    fuzz::comprueba(lee_entero(err, true), "the error drawing reads whole");
    int32_t nocen_escritos = 0, noarea_escritos = 0;
    comprueba_errores(err, std::string(reinterpret_cast<const char*>(data), size), nocen_escritos, noarea_escritos);
    if (r == 0) {
      fuzz::comprueba(nocen_escritos == nocen && noarea_escritos == noarea,
                      "the NOCEN and NOAREA counts differ from the records written");
    }
  }
  return 0;
}
