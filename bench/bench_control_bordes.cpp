// ControlDeBordes on two sheets of 30,000 lines each sharing a vertical
// edge of 500 lines (every kind of finding asked for), and the mapped-zone
// check of one of them (600,000 points and segment middles against a zone
// ring of 2,000 vertices).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "control/control_de_bordes.h"
#include "jet_fixtures/sample_databases.h"
#include "test_support.h"
#include "topo/codec.h"
#include "vexo/codec.h"

namespace {

constexpr int kLineas = 30000;
constexpr int kTramos = 500;       // edge lines
constexpr int kLado = 200000;      // sheet side in drawing units
// 200000 / 500 gives 400 units exactly, so the pieces cover the whole edge with no remainder.
constexpr int kPasoTramo = kLado / kTramos;

// Collects the encoded records of one sheet and the byte offset at which each starts. The methods
// return an index into offsets, which Ref later turns into a topology reference.
struct Dibujo {
  std::vector<unsigned char> bytes;
  std::vector<int32_t> offsets;

  int Linea(const std::vector<vexo::Point>& puntos, const std::string& codigo, int16_t tabla = 0, int32_t mslink = 0,
            char tipo = vexo::kKindLine) {
    vexo::Record r;
    r.header.kind = tipo;
    vexo::set_code(r.header, codigo);
    r.points = puntos;
    if (tabla > 0) {
      vexo::Link l;
      l.table = tabla;
      l.mslink = mslink;
      r.links.push_back(l);
    }
    r.header.point_count = static_cast<uint16_t>(r.points.size());
    r.header.link_count = static_cast<uint8_t>(r.links.size());
    r.header.extents = vexo::point_extents(r.points);
    // The offset is taken before encoding, while the buffer's size is still the position where
    // this record will start.
    offsets.push_back(static_cast<int32_t>(bytes.size()));
    vexo::encode_record(r, bytes);
    return static_cast<int>(offsets.size()) - 1;
  }
  int Texto(const vexo::Point& p, const std::string& codigo) {
    return Linea({p, vexo::Point{}}, codigo, 0, 0, vexo::kKindText);
  }
  // References are the byte offset plus one, negative when the line is run backwards. Without the
  // added one, the record at offset 0 could not carry a sign; with it, that record gives 1 or -1.
  int32_t Ref(int i, bool inversa = false) const { return inversa ? -(offsets[i] + 1) : offsets[i] + 1; }
};

struct Poligono {
  std::vector<int32_t> refs;
  int32_t centroide = -1;
  double area = 0;
  int32_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

// Encodes the polygons one after another, with ids counting from 1 in the order of the vector.
std::string bytes_topologia(const std::vector<Poligono>& poligonos) {
  std::vector<unsigned char> b;
  int32_t id = 0;
  for (const Poligono& p : poligonos) {
    topo::CabeceraPoligono c;
    c.id = ++id;
    c.type = topo::kTypePolygon;
    c.area = p.area;
    c.centroid = p.centroide;
    c.reference_count = static_cast<uint16_t>(p.refs.size());
    c.xmin = p.xmin;
    c.ymin = p.ymin;
    c.xmax = p.xmax;
    c.ymax = p.ymax;
    topo::encode_record(c, p.refs, b);
  }
  return std::string(b.begin(), b.end());
}

// One sheet: x0 is its west side; the edge is x = kLado for the west sheet
// (este false) and its west side for the east one.
std::string hoja(const testsupport::TempDir& dir, const std::string& nombre, bool este) {
  Dibujo d;
  // Both sheets share x = 200000. The west one spans 0 to 200000 and the east one 200000 to
  // 400000, so lejos is the side away from the shared edge.
  const int32_t x0 = este ? kLado : 0;
  const int32_t borde = kLado;
  const int32_t lejos = este ? 2 * kLado : 0;
  // Edge lines, up the edge, 5 points each.
  std::vector<int> tramos;
  for (int t = 0; t < kTramos; ++t) {
    std::vector<vexo::Point> puntos;
    // Both ends are included, so neighbouring pieces share a vertex: piece 3 runs from y = 1200 to
    // 1600 in steps of 100, and piece 4 starts at 1600.
    for (int k = 0; k <= 4; ++k) puntos.push_back({borde, t * kPasoTramo + k * kPasoTramo / 4, 1000});
    // The east sheet departs from the west one on purpose: code 101 on every 50th piece and mslink
    // 2 on every 70th. Piece 0 has both differences.
    tramos.push_back(d.Linea(puntos, t % 50 == 0 ? (este ? "101" : "100") : "100", 3, t % 70 == 0 && este ? 2 : 1));
  }
  // Runs from the top of the edge round the far side to its foot, closing the ring that the edge
  // pieces begin.
  const int cierre = d.Linea({{borde, kLado, 1000}, {lejos, kLado, 1000}, {lejos, 0, 1000}, {borde, 0, 1000}}, "900");
  const int centro_zona = d.Texto({x0 + kLado / 2, kLado / 2, 0}, "1930");
  std::vector<int> centroides;
  for (int t = 0; t < kTramos; ++t) {
    const int32_t x = este ? borde + 10 : borde - 10;
    // Each text lies 10 units inside its sheet at mid-height of its piece. In the east, every 30th
    // is 7 units higher and every 40th has code 44 instead of 43.
    centroides.push_back(d.Texto({x, t * kPasoTramo + kPasoTramo / 2, 1000 + (t % 30 == 0 && este ? 7 : 0)},
                                 t % 40 == 0 && este ? "44" : "43"));
  }
  // Lines arriving at the edge vertices from inside the sheet, two out of
  // three with a partner on the other side.
  int lineas = kTramos + 1;
  for (int t = 0; t < kTramos && lineas < kLineas; ++t) {
    for (int k = 1; k <= 3; ++k, ++lineas) {
      const int32_t y = t * kPasoTramo + k * kPasoTramo / 4;
      const int32_t x = este ? borde + 300 : borde - 300;
      // The third line of each east piece stays 300 units off the edge, which leaves its west
      // counterpart without a partner. The continue still advances both k and lineas.
      if (este && k == 3) {
        d.Linea({{x, y + 7, 1000}, {x + 50, y + 90, 1000}}, "500");
        continue;
      }
      // The second line of each piece reaches the edge at height 1003 in the east and 1000 in the
      // west.
      d.Linea({{x, y, 1000}, {borde, y, 1000 + (k == 2 && este ? 3 : 0)}}, "500");
    }
  }
  // The rest: short lines of 10 points spread over the sheet.
  uint32_t semilla = este ? 7u : 3u;
  // A small generator with a fixed seed per sheet, so the filler is the same in every run.
  // Unsigned overflow wraps by definition, and the shift drops the low bits, which vary least in
  // such a sequence. Results go from 0 to n - 1.
  auto aleatorio = [&semilla](int32_t n) {
    semilla = semilla * 1664525u + 1013904223u;
    return static_cast<int32_t>((semilla >> 8) % static_cast<uint32_t>(n));
  };
  for (; lineas < kLineas; ++lineas) {
    // With the 900 units the line adds, x ends at most 198899 from the sheet's west side, so the
    // filler never reaches the shared edge.
    const int32_t x = x0 + 1000 + aleatorio(kLado - 3000);
    const int32_t y = 1000 + aleatorio(kLado - 3000);
    std::vector<vexo::Point> puntos;
    for (int k = 0; k < 10; ++k) puntos.push_back({x + k * 100, y + aleatorio(200), 1000});
    d.Linea(puntos, std::to_string(600 + lineas % 50));
  }
  const std::string ruta = dir.file(nombre + ".bin");
  testsupport::write_file(ruta, std::string(d.bytes.begin(), d.bytes.end()));

  // Row 1: the mapped zone, its ring running up the edge and back.
  Poligono zona;
  zona.centroide = d.Ref(centro_zona);
  // The product is 4e10, too large for int32_t, hence the conversion to double before multiplying.
  zona.area = double{kLado} * kLado;
  zona.xmin = x0;
  zona.xmax = x0 + kLado;
  zona.ymax = kLado;
  if (este) {
    // The east ring goes down the edge, then takes the closing line backwards from the edge's
    // foot. The pieces join end to end, and the ring turns the same way as the west one.
    for (int t = kTramos - 1; t >= 0; --t) zona.refs.push_back(d.Ref(tramos[t], true));
    zona.refs.push_back(d.Ref(cierre, true));
  } else {
    for (const int t : tramos) zona.refs.push_back(d.Ref(t));
    zona.refs.push_back(d.Ref(cierre));
  }
  testsupport::write_file(dir.file(nombre + "_zona.top"), bytes_topologia({zona}));
  // Row 2: one enclosure beside each edge line.
  std::vector<Poligono> recintos;
  for (int t = 0; t < kTramos; ++t) {
    Poligono p;
    p.refs = {d.Ref(tramos[t])};
    p.centroide = d.Ref(centroides[t]);
    // Areas fall from 500 to 1, so each enclosure has a different positive value.
    p.area = kTramos - t;
    recintos.push_back(p);
  }
  testsupport::write_file(dir.file(nombre + "_recintos.top"), bytes_topologia(recintos));
  const std::string lista = dir.file(nombre + ".txt");
  // The first row gives the drawing's path; the next two give a number and the quoted path of a
  // topology file.
  testsupport::write_file(lista, " 1 " + ruta + "\r\n1930\"" + dir.file(nombre + "_zona.top") + "\"\r\n42\"" +
                                     dir.file(nombre + "_recintos.top") + "\"\r\n");
  return lista;
}

// Members are initialised in the order they are declared, so dir must stay first: the sheets and
// the model database are written into it.
struct Trabajo {
  testsupport::TempDir dir;
  std::string oeste = hoja(dir, "oeste", false);
  std::string este = hoja(dir, "este", true);
  std::string tareas = dir.file("bordes.task.xml");
  std::string modelo = [this] {
    const std::string ruta = dir.file("Modelo.mdb");
    jet_fixtures::make_model_database(ruta);
    return ruta;
  }();
};

const Trabajo& trabajo() {
  static const Trabajo t;
  return t;
}

// Runs one check and returns the number of items it reports. The strings and settings are local
// copies because the function takes writable pointers, so nothing it writes there can reach the
// shared Trabajo. Without a neighbour, the second path is empty.
int32_t ejecuta(const Trabajo& t, bool con_vecina, int32_t mascara) {
  std::string h = t.oeste, v = con_vecina ? t.este : "", ta = t.tareas, m = t.modelo;
  int32_t unidades = 1000, desplazamiento = 0, tol_xy = 20, tol_z = 20, items = 0;
  ControlDeBordes(h.data(), v.data(), ta.data(), &items, &unidades, &desplazamiento, &mascara, &tol_xy, &tol_z,
                  m.data());
  return items;
}

void BM_ControlDeBordesDosHojas(benchmark::State& state) {
  const Trabajo& t = trabajo();
  int32_t items = 0;
  // Sets bits 0 to 18 except bit 17, which BM_PuntosFueraDeZona times by itself.
  for (auto _ : state) items = ejecuta(t, true, (1 << 19) - 1 - (1 << 17));
  state.counters["items"] = items;
}
BENCHMARK(BM_ControlDeBordesDosHojas)->Unit(benchmark::kMillisecond);

void BM_PuntosFueraDeZona(benchmark::State& state) {
  const Trabajo& t = trabajo();
  int32_t items = 0;
  // Only bit 17 is set and no neighbour is passed, so the time is that of the zone check on the
  // west sheet.
  for (auto _ : state) items = ejecuta(t, false, 1 << 17);
  state.counters["items"] = items;
}
BENCHMARK(BM_PuntosFueraDeZona)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
