// CrearMDT: terrain models built from generated sheets and read back.
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "mdt/codec.h"
#include "mdt/lector_mdt.h"
#include "mdt/mdt.h"
#include "ficheros_prueba.h"
#include "mdt_prueba.h"
#include "precarga.h"
#include "red_prueba.h"
#include "test_support.h"
#include "vexo/fichero_vexo.h"

namespace {

using red_prueba::Dibujo;
using red_prueba::linea;
using red_prueba::lista;

using Xy = std::pair<int32_t, int32_t>;

std::string p3(int32_t x, int32_t y, int32_t z) {
  return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z);
}

mdt::Model lee_fichero(const std::string& ruta) {
  const std::string b = testsupport::read_file(ruta);
  mdt::Model m;
  mdt::Reader r(std::span(reinterpret_cast<const unsigned char*>(b.data()), b.size()));
  EXPECT_EQ(r.model(m), mdt::Reader::Result::kRead) << ruta;
  return m;
}

int64_t doble_area(const mdt::Vertex& a, const mdt::Vertex& b, const mdt::Vertex& c) {
  return int64_t(b.x - a.x) * (c.y - a.y) - int64_t(c.x - a.x) * (b.y - a.y);
}

// Twice the area of the convex hull of the points (monotone chain).
int64_t doble_area_envolvente(std::vector<mdt::Vertex> p) {
  std::sort(p.begin(), p.end(), [](auto& a, auto& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  std::vector<mdt::Vertex> h(2 * p.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && doble_area(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  for (std::size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && doble_area(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  int64_t a = 0;
  for (std::size_t i = 0; i + 1 < k; ++i) a += int64_t(h[i].x) * h[i + 1].y - int64_t(h[i + 1].x) * h[i].y;
  return a;
}

// The triangles tile the hull of the vertices: none is flat, no edge is
// shared by more than two, and their areas add up to the hull's.
void es_triangulacion(const mdt::Model& m) {
  ASSERT_GE(m.vertices.size(), 3u);
  EXPECT_LE(m.triangles.size(), 2 * m.vertices.size() - 5);
  std::map<std::pair<int32_t, int32_t>, int> lados;
  int64_t suma = 0;
  for (const mdt::Triangle& t : m.triangles) {
    ASSERT_TRUE(mdt::vertices_in_range(t, m.vertices.size()));
    const int64_t a = doble_area(m.vertices[t.vertex[0] - 1], m.vertices[t.vertex[1] - 1], m.vertices[t.vertex[2] - 1]);
    EXPECT_NE(a, 0);
    suma += std::llabs(a);
    for (int k = 0; k < 3; ++k) {
      const int32_t u = t.vertex[k], v = t.vertex[(k + 1) % 3];
      ++lados[{std::min(u, v), std::max(u, v)}];
    }
  }
  for (const auto& [lado, n] : lados) EXPECT_LE(n, 2) << lado.first << "-" << lado.second;
  EXPECT_EQ(suma, doble_area_envolvente(m.vertices));
}

// Spot heights on a jittered grid of 1000-unit cells over 30 x 30 cells.
std::map<Xy, int32_t> cotas() {
  std::mt19937 azar(5);
  std::uniform_int_distribution<int32_t> d(-300, 300);
  std::map<Xy, int32_t> r;
  for (int i = 0; i <= 30; ++i) {
    for (int j = 0; j <= 30; ++j) {
      const int32_t x = i * 1000 + (i % 30 ? d(azar) : 0), y = j * 1000 + (j % 30 ? d(azar) : 0);
      r[{x, y}] = 100000 + (x * 7 + y * 13) % 50000;
    }
  }
  return r;
}

// A point on the ground of the spot heights (off the sheet's edges).
std::string probe(std::mt19937& azar) {
  std::uniform_int_distribution<int32_t> d(1, 29999);
  return p3(d(azar), d(azar), -1);
}

TEST(CrearMdt, SpotHeightsBecomeTheVerticesOfADelaunayTiling) {
  const std::map<Xy, int32_t> puntos = cotas();
  std::string t;
  for (const auto& [xy, z] : puntos) t += linea("100", {p3(xy.first, xy.second, z)});
  // Not handed over: a text, a deleted line, an unlisted code; handed over
  // through a secondary code, under its main code.
  t += "record kind=T code=\"100\"\n  words 100 0 0\n  point 40000 40000 5000\n  text \"t\"\nend\n";
  t += linea("100", {"41000 41000 5000"}, " ") + linea("300", {"42000 42000 5000"});
  t += linea("400", {"15500 15500 120000"}, "=", {"1 0 \"100\""});
  Dibujo d(t);
  const std::string codigos = lista(d, {100}), modelo = d.dir.file("hoja.mdt");
  const int32_t unidades = 1000;
  ASSERT_EQ(CrearMDT(d.ruta.c_str(), codigos.c_str(), modelo.c_str(), &unidades), 0);

  const mdt::Model m = lee_fichero(modelo);
  std::map<Xy, int32_t> esperado = puntos;
  esperado[{15500, 15500}] = 120000;
  ASSERT_EQ(m.vertices.size(), esperado.size());
  for (const mdt::Vertex& v : m.vertices) {
    const auto it = esperado.find({v.x, v.y});
    ASSERT_NE(it, esperado.end()) << v.x << " " << v.y;
    EXPECT_EQ(v.z, it->second);
  }
  es_triangulacion(m);
  const auto [bajo, alto] = std::minmax_element(esperado.begin(), esperado.end(),
                                                [](auto& a, auto& b) { return a.second < b.second; });
  EXPECT_EQ(m.header.min_z, bajo->second);
  EXPECT_EQ(m.header.max_z, alto->second);
  // The reader takes the file, and finds the heights it holds.
  ModeloMdt leido;
  ASSERT_TRUE(lee_mdt(leido, modelo));
  EXPECT_EQ(leido.triangulos.size(), m.triangles.size());

  // Heights given by the model agree with an independent interpolation.
  std::mt19937 azar(9);
  std::string s;
  for (int i = 0; i < 300; ++i) s += linea("100", {probe(azar), probe(azar), probe(azar)});
  Dibujo sondas(s);
  const std::string l = lista(sondas, {100});
  ASSERT_EQ(ProyectarSobreMDT(sondas.ruta.c_str(), l.c_str(), modelo.c_str()), 0);
  const mdt_prueba::Barycentrica b{m};
  CFicheroVexo f;
  ASSERT_TRUE(f.Abre(sondas.ruta));
  int comprobados = 0;
  for (const auto& e : f.entidades) {
    for (const vexo::Point& p : e->puntos) {
      const std::optional<int32_t> z = b.altura(p.x, p.y);
      if (!z) continue;
      EXPECT_EQ(p.z, *z) << p.x << " " << p.y;
      ++comprobados;
    }
  }
  EXPECT_GT(comprobados, 800);
}

// The sanitizers bring an allocator of their own, which these figures do not
// describe.
#ifndef CON_ASAN
// Resident bytes of this process.
long residente() {
  long paginas = 0, residentes = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return -1;
  if (std::fscanf(f, "%ld %ld", &paginas, &residentes) != 2) residentes = -1;
  std::fclose(f);
  return residentes * sysconf(_SC_PAGESIZE);
}

// Sheets big enough for a build of some tens of megabytes: one that builds
// and one that fails (all its points on one line).
struct HojasGrandes {
  Dibujo rejilla, recta;
  std::string codigos_rejilla, codigos_recta;
  HojasGrandes() : rejilla(Puntos(false)), recta(Puntos(true)) {
    codigos_rejilla = lista(rejilla, {100});
    codigos_recta = lista(recta, {100});
  }
  static std::string Puntos(bool en_linea) {
    std::string t;
    for (int i = 0; i < 40000; ++i)
      t += en_linea ? linea("100", {p3(1000 * i, 500 * i, i)})
                    : linea("100", {p3(1000 * (i % 200), 1000 * (i / 200) + 7 * (i % 3), i)});
    return t;
  }
  // CrearMDT on one of them: its status.
  int32_t Construye(bool en_linea) {
    const Dibujo& d = en_linea ? recta : rejilla;
    const std::string& codigos = en_linea ? codigos_recta : codigos_rejilla;
    const int32_t unidades = 1000;
    return CrearMDT(d.ruta.c_str(), codigos.c_str(), d.dir.file("hoja.mdt").c_str(), &unidades);
  }
};

// The builds a host runs, in turn: one that builds, one that fails, two more
// that build. The status of each is checked.
constexpr struct {
  bool en_linea;
  int32_t estado;
} kObras[] = {{false, 0}, {true, 5}, {false, 0}, {false, 0}};

// What a host set for its allocator: to map no block (M_MMAP_MAX 0), or to
// keep its free room up to 1 GiB (M_TRIM_THRESHOLD).
enum class Ajuste { SinMapas, SinRecorte };

// Whether a 256 MB block is mapped on its own (larger than any free room the
// heap holds, so that the heap cannot serve it from that).
bool MapeaBloqueGrande() {
  const std::size_t kBloque = std::size_t{256} << 20;
  const std::size_t mapeado = mallinfo2().hblkhd;
  char* bloque = static_cast<char*>(std::malloc(kBloque));
  if (bloque == nullptr) return true;
  bloque[0] = bloque[kBloque - 1] = 1;
  const bool mapea = mallinfo2().hblkhd > mapeado;
  std::free(bloque);
  return mapea;
}

// In a host with the setting made, before and after each build of kObras:
// no large block is mapped (SinMapas), or the 256 MB the host freed stay
// resident (SinRecorte). 0 when so; else 10 x (stage + 1) plus 1 for a
// fault seen, plus 2 for a build's unexpected status.
int AjustesDelAnfitrionQuedan(Ajuste ajuste) {
  HojasGrandes hojas;
  if (ajuste == Ajuste::SinRecorte) {
    std::vector<char*> trozos;
    for (int i = 0; i < 4096; ++i) {
      trozos.push_back(static_cast<char*>(std::malloc(64 << 10)));
      std::memset(trozos.back(), 1, 64 << 10);
    }
    for (char* t : trozos) std::free(t);
  }
  const long base = residente();
  for (int etapa = 0; etapa <= static_cast<int>(std::size(kObras)); ++etapa) {
    if (etapa > 0 && hojas.Construye(kObras[etapa - 1].en_linea) != kObras[etapa - 1].estado) return 10 * etapa + 12;
    const bool falla = ajuste == Ajuste::SinMapas ? MapeaBloqueGrande() : residente() < base - (32L << 20);
    if (falla) return 10 * etapa + 11;
  }
  return 0;
}

// A host's own allocator settings, made by mallopt, hold through builds
// that succeed and fail: a build changes no process-wide setting.
TEST(CrearMdt, AHostsAllocatorSettingsHoldThroughBuilds) {
  EXPECT_EQ(testsupport::run_in_child(
                [] { return mallopt(M_MMAP_MAX, 0) == 1 ? AjustesDelAnfitrionQuedan(Ajuste::SinMapas) : 1; }, false,
                300),
            0)
      << "M_MMAP_MAX 0";
  EXPECT_EQ(testsupport::run_in_child(
                [] {
                  return mallopt(M_TRIM_THRESHOLD, 1 << 30) == 1 ? AjustesDelAnfitrionQuedan(Ajuste::SinRecorte) : 1;
                },
                false, 300),
            0)
      << "M_TRIM_THRESHOLD 1 GiB";
}

// The same settings given by the environment, which the allocator reads as
// the process starts: the test runs again in a new process with them.
TEST(CrearMdt, AllocatorSettingsFromTheEnvironmentHoldThroughBuilds) {
  if (!testsupport::en_hijo_con_precarga("", {{"MALLOC_MMAP_MAX_", "0"}, {"MALLOC_TRIM_THRESHOLD_", "1073741824"}}))
    return;
  EXPECT_EQ(AjustesDelAnfitrionQuedan(Ajuste::SinMapas), 0);
  EXPECT_EQ(AjustesDelAnfitrionQuedan(Ajuste::SinRecorte), 0);
}

// With the allocator's defaults, a large block is mapped on its own before
// and after each build, and what a build leaves resident is a small part of
// what it used: the build frees its arrays (what the heap keeps of the
// freed room is the allocator's own choice).
TEST(CrearMdt, WithDefaultSettingsLargeBlocksAreStillMapped) {
  HojasGrandes hojas;
  const long antes = residente();
  const std::size_t kBloque = std::size_t{64} << 20;
  for (const auto& obra : kObras) {
    SCOPED_TRACE(obra.estado);
    ASSERT_EQ(hojas.Construye(obra.en_linea), obra.estado);
    EXPECT_LT(residente() - antes, 24L << 20);
    const std::size_t mapeado = mallinfo2().hblkhd;
    char* bloque = static_cast<char*>(std::malloc(kBloque));
    ASSERT_NE(bloque, nullptr);
    bloque[0] = bloque[kBloque - 1] = 1;
    EXPECT_GE(mallinfo2().hblkhd, mapeado + kBloque);
    std::free(bloque);
  }
}
#endif

// Records of one code come in runs, broken by records of the same code with
// links: each record is taken by its own main and secondary codes, as a line
// under its own main code, whatever came before it.
TEST(CrearMdt, EachRecordIsTakenByItsOwnCodes) {
  struct Registro {
    std::string codigo;
    std::vector<std::string> enlaces;
    int32_t x, y;
    bool tomado;
  };
  const std::vector<Registro> registros = {
      {"400", {}, 0, 0, false},           {"400", {"1 0 \"100\""}, 9000, 0, true},
      {"400", {}, 1000, 0, false},        {"100", {}, 9000, 9000, true},
      {"100", {}, 0, 9000, true},         {"300", {}, 2000, 0, false},
      {"100", {}, 4000, 5000, true},      {"400", {"1 0 \"300\""}, 3000, 0, false},
      {"400", {"1 0 \"100\""}, 5000, 1000, true}, {"400", {}, 6000, 0, false},
  };
  std::string t;
  std::set<Xy> esperado;
  for (const Registro& r : registros) {
    // Two points a record: a taken one is a break line under its main code.
    t += linea(r.codigo, {p3(r.x, r.y, 1000), p3(r.x + 500, r.y + 300, 1000)}, "=", r.enlaces);
    if (r.tomado) esperado.insert({{r.x, r.y}, {r.x + 500, r.y + 300}});
  }
  Dibujo d(t);
  const std::string codigos = lista(d, {100}), modelo = d.dir.file("hoja.mdt");
  const int32_t unidades = 1000;
  ASSERT_EQ(CrearMDT(d.ruta.c_str(), codigos.c_str(), modelo.c_str(), &unidades), 0);
  const mdt::Model m = lee_fichero(modelo);
  std::set<Xy> vistos;
  for (const mdt::Vertex& v : m.vertices) vistos.insert({v.x, v.y});
  EXPECT_EQ(vistos, esperado);
  std::set<std::string> nombres;
  for (const mdt::CodeRecord& c : m.codes) nombres.insert(mdt::code_text(c.code));
  EXPECT_EQ(nombres, (std::set<std::string>{"100", "400"}));
}

TEST(CrearMdt, ContourLinesAreBreakLinesOfTheModel) {
  const std::map<Xy, int32_t> puntos = cotas();
  std::string t;
  for (const auto& [xy, z] : puntos) t += linea("100", {p3(xy.first, xy.second, z)});
  // Contour lines of code 200 across the sheet, wavy, never crossing.
  std::vector<std::vector<mdt::Vertex>> curvas;
  for (int k = 1; k <= 5; ++k) {
    std::vector<mdt::Vertex> c;
    std::vector<std::string> texto;
    for (int j = 0; j <= 40; ++j) {
      const int32_t x = 250 + j * 737, y = k * 5000 + static_cast<int32_t>(std::lround(900 * std::sin(j * 0.7 + k)));
      c.push_back({x, y, 110000 + 5000 * k});
      texto.push_back(p3(x, y, 110000 + 5000 * k));
    }
    curvas.push_back(c);
    t += linea("200", texto);
  }
  Dibujo d(t);
  const std::string codigos = lista(d, {100, 200}), modelo = d.dir.file("hoja.mdt");
  const int32_t unidades = 1000;
  ASSERT_EQ(CrearMDT(d.ruta.c_str(), codigos.c_str(), modelo.c_str(), &unidades), 0);
  const mdt::Model m = lee_fichero(modelo);
  es_triangulacion(m);

  std::map<Xy, int32_t> entrada = puntos;
  for (const auto& c : curvas)
    for (const auto& v : c) entrada[{v.x, v.y}] = v.z;
  std::set<Xy> vistos;
  for (const mdt::Vertex& v : m.vertices) {
    vistos.insert({v.x, v.y});
    const auto it = entrada.find({v.x, v.y});
    if (it != entrada.end()) {
      EXPECT_EQ(v.z, it->second);
      continue;
    }
    // A vertex added by the break lines lies on one, at its height.
    bool en_curva = false;
    for (const auto& c : curvas) {
      for (std::size_t i = 0; i + 1 < c.size() && !en_curva; ++i) {
        const double lx = c[i + 1].x - c[i].x, ly = c[i + 1].y - c[i].y, n = std::hypot(lx, ly);
        const double s = ((v.x - c[i].x) * lx + (v.y - c[i].y) * ly) / (n * n);
        const double dist = std::fabs((v.x - c[i].x) * ly - (v.y - c[i].y) * lx) / n;
        en_curva = s >= 0 && s <= 1 && dist <= 1.0 && v.z == c[i].z;
      }
    }
    EXPECT_TRUE(en_curva) << v.x << " " << v.y << " " << v.z;
  }
  for (const auto& [xy, z] : entrada) EXPECT_TRUE(vistos.count(xy)) << xy.first << " " << xy.second;
  // The contour code names the break lines, and their sides carry it.
  ASSERT_FALSE(m.codes.empty());
  int32_t indice = -1;
  for (std::size_t i = 0; i < m.codes.size(); ++i)
    if (mdt::code_text(m.codes[i].code) == "200") indice = static_cast<int32_t>(i);
  ASSERT_GE(indice, 0);
  int lados = 0;
  for (const mdt::Triangle& tr : m.triangles) lados += std::count(tr.code, tr.code + 3, indice);
  EXPECT_GE(lados, 2 * 5 * 40);
}

// A break line with a vertical step (two heights at one place, as a wall is
// digitised) gives a model: the vertex there holds the step.
TEST(CrearMdt, BreakLineWithAVerticalStepGivesAModel) {
  std::string t;
  for (const auto& [xy, z] : cotas()) t += linea("100", {p3(xy.first, xy.second, z)});
  t += linea("200", {p3(10500, 10500, 140000), p3(15500, 15500, 140000), p3(15500, 15500, 160000),
                     p3(20500, 12500, 160000)});
  Dibujo d(t);
  const std::string codigos = lista(d, {100, 200}), modelo = d.dir.file("m.mdt");
  const int32_t unidades = 1000;
  ASSERT_EQ(CrearMDT(d.ruta.c_str(), codigos.c_str(), modelo.c_str(), &unidades), 0);
  es_triangulacion(lee_fichero(modelo));
}

// Four spot heights at the corners of a square and a bent break line inside
// it: the model covers the whole square, the long thin triangles along its
// sides included.
TEST(CrearMdt, ABentBreakLineInsideASquareGivesAModelOverTheWholeSquare) {
  std::string t;
  for (const auto& [x, y] : std::vector<Xy>{{0, 0}, {10000, 0}, {0, 10000}, {10000, 10000}})
    t += linea("100", {p3(x, y, 3000)});
  t += linea("200", {p3(1000, 1000, 4000), p3(5000, 5000, 4000), p3(9000, 2000, 6000)});
  Dibujo d(t);
  const std::string codigos = lista(d, {100, 200}), modelo = d.dir.file("m.mdt");
  const int32_t unidades = 1000;
  ASSERT_EQ(CrearMDT(d.ruta.c_str(), codigos.c_str(), modelo.c_str(), &unidades), 0);
  const mdt::Model m = lee_fichero(modelo);
  es_triangulacion(m);
  EXPECT_EQ(doble_area_envolvente(m.vertices), int64_t{2} * 10000 * 10000);
}

// A build that cannot make a model says why, and removes the model that was
// there, so that no later step takes it for the drawing's: points on one
// line, or a single one, give 5; points spanning more than the model's
// extents hold (2^31 - 1 units) 6, and the log that replaces the last
// build's names the sheet's corners.
TEST(CrearMdt, FailedBuildsSayWhy) {
  const std::string demasiada = "Los puntos ocupan demasiada extensión para el MDT: ";
  const struct {
    std::vector<std::string> puntos;
    int32_t esperado;
    std::string log;  // empty: none
  } casos[] = {
      {{"0 0 3000", "1000 1000 3000", "2000 2000 3000"}, 5, ""},
      {{"0 0 3000"}, 5, ""},
      {{"-2000000000 0 3000", "2000000000 0 3000", "0 1000000000 3000"}, 6,
       demasiada + "de (-2000000.000, 0.000) a (2000000.000, 1000000.000), más de 2147483647 unidades\r\n"},
      // A good sheet and two points far off.
      {{"430000000 580000000 3000", "430010000 580000000 3000", "430000000 580010000 3000", "0 -2000000000 3000",
        "0 2000000000 3000"},
       6, demasiada + "de (0.000, -2000000.000) a (430010.000, 2000000.000), más de 2147483647 unidades\r\n"},
  };
  for (const auto& c : casos) {
    std::string t;
    for (const std::string& p : c.puntos) t += linea("100", {p});
    Dibujo d(t);
    const std::string codigos = lista(d, {100}), modelo = d.escribe("m.mdt", "a model from before");
    const std::string log = d.escribe("m.mdt.err", "a log from before\r\n");
    const int32_t unidades = 1000;
    EXPECT_EQ(CrearMDT(d.ruta.c_str(), codigos.c_str(), modelo.c_str(), &unidades), c.esperado) << c.puntos[0];
    EXPECT_FALSE(std::filesystem::exists(modelo)) << c.puntos[0];
    EXPECT_EQ(std::filesystem::exists(log) ? testsupport::read_file(log) : "", c.log) << c.puntos[0];
  }
}

// What a build tells goes to the log beside the model (the model path with
// ".err"), one message a line: two break lines crossing at other heights
// name the crossing and both heights, and the model is still built. The
// next build without messages removes the log; PtCurvas's scratch model has
// its own log beside it.
TEST(CrearMdt, TheBuildsMessagesGoToTheLogBesideTheModel) {
  std::string esquinas;
  for (const auto& [x, y] : std::vector<Xy>{{0, 0}, {10000, 0}, {0, 10000}, {10000, 10000}})
    esquinas += linea("100", {p3(x, y, 5000)});
  const std::string cruce = linea("200", {p3(1000, 5000, 3000), p3(9000, 5000, 3000)}) +
                            linea("200", {p3(5000, 1000, 7000), p3(5000, 9000, 7000)});
  Dibujo d(esquinas + cruce);
  const std::string codigos = lista(d, {100, 200}), modelo = d.dir.file("m.MDT"), log = modelo + ".err";
  const int32_t unidades = 1000;
  ASSERT_EQ(CrearMDT(d.ruta.c_str(), codigos.c_str(), modelo.c_str(), &unidades), 0);
  es_triangulacion(lee_fichero(modelo));
  const std::string texto = testsupport::read_file(log);
  EXPECT_EQ(std::count(texto.begin(), texto.end(), '\n'), 1) << texto;
  EXPECT_EQ(texto.substr(texto.size() - 2), "\r\n");
  for (const char* parte : {"(5.000, 5.000)", "3.000", "7.000"}) EXPECT_NE(texto.find(parte), std::string::npos) << texto;

  // PtCurvas builds its scratch model with the same log beside it.
  int32_t cuenta = -1;
  const int32_t desplazamiento = 0, tolerancia = 3;
  const std::string tareas = d.dir.file("c.task.xml");
  ASSERT_EQ(PtCurvas(d.ruta.c_str(), codigos.c_str(), codigos.c_str(), tareas.c_str(), &cuenta, &unidades,
                     &desplazamiento, &tolerancia),
            0);
  EXPECT_EQ(testsupport::read_file(d.dir.file("hoja.MDT2.err")), texto);

  // Without the crossing the model is rebuilt and the log goes.
  testsupport::write_file(d.ruta, Dibujo(esquinas).bytes());
  ASSERT_EQ(CrearMDT(d.ruta.c_str(), codigos.c_str(), modelo.c_str(), &unidades), 0);
  EXPECT_FALSE(std::filesystem::exists(log));

  // The model and a log spelt in another case are the ones replaced and
  // removed, as one listing of the folder finds them.
  std::filesystem::rename(modelo, d.dir.file("M.mdt"));
  testsupport::write_file(d.dir.file("M.MDT.ERR"), "viejo\r\n");
  ASSERT_EQ(CrearMDT(d.ruta.c_str(), codigos.c_str(), modelo.c_str(), &unidades), 0);
  EXPECT_FALSE(std::filesystem::exists(d.dir.file("M.MDT.ERR")));
  EXPECT_FALSE(std::filesystem::exists(modelo));
  es_triangulacion(lee_fichero(d.dir.file("M.mdt")));
}

// A model and its log rebuilt (a log replaced, a log removed, a log made),
// the build killed right before and right after each file call it makes in
// the folder (numbered by the interposer): the model is the old one or the
// new one, whole, so is the log (none is a log too), and a new model never
// stands beside an old log. The next build leaves the new pair and nothing
// else.
TEST(CrearMdt, AKillAtAnyFileCallLeavesTheOldModelAndLogOrTheNewOnes) {
  if (!testsupport::en_hijo_con_precarga(FICHEROS_PRUEBA_SO, {})) return;
  std::string esquinas;
  for (const auto& [x, y] : std::vector<Xy>{{0, 0}, {10000, 0}, {0, 10000}, {10000, 10000}})
    esquinas += linea("100", {p3(x, y, 5000)});
  // Crossing lines at other heights give the log a message.
  auto cruce = [](int32_t a, int32_t b) {
    return linea("200", {p3(1000, 5000, a), p3(9000, 5000, a)}) + linea("200", {p3(5000, 1000, b), p3(5000, 9000, b)});
  };
  const std::string hojas[] = {esquinas + cruce(3000, 7000), esquinas + cruce(4000, 8000),
                               esquinas + linea("100", {p3(5000, 5000, 6000)})};
  Dibujo d(hojas[0]);
  const std::string codigos = lista(d, {100, 200}), modelo = d.dir.file("m.MDT"), log = modelo + ".err";
  const int32_t unidades = 1000;
  // Each sheet's model and log (empty: none).
  struct Par {
    std::string modelo, log;
  };
  std::vector<Par> pares;
  for (const std::string& h : hojas) {
    testsupport::write_file(d.ruta, Dibujo(h).bytes());
    ASSERT_EQ(CrearMDT(d.ruta.c_str(), codigos.c_str(), modelo.c_str(), &unidades), 0);
    pares.push_back({testsupport::read_file(modelo),
                     std::filesystem::exists(log) ? testsupport::read_file(log) : std::string()});
  }
  ASSERT_FALSE(pares[0].log.empty());
  ASSERT_FALSE(pares[1].log.empty());
  ASSERT_TRUE(pares[2].log.empty());
  auto pon = [&](int hoja, int par) {
    for (const auto& f : std::filesystem::directory_iterator(d.dir.path()))
      if (f.path() != d.ruta && f.path() != codigos) std::filesystem::remove(f.path());
    testsupport::write_file(d.ruta, Dibujo(hojas[hoja]).bytes());
    testsupport::write_file(modelo, pares[par].modelo);
    if (!pares[par].log.empty()) testsupport::write_file(log, pares[par].log);
  };
  const std::pair<int, int> cambios[] = {{0, 1}, {1, 2}, {2, 0}};
  for (const auto& [viejo, nuevo] : cambios) {
    for (int como : {testsupport::kMataAntes, testsupport::kMataDespues}) {
      for (long operacion = 1;; ++operacion) {
        const std::string contexto = std::to_string(viejo) + " -> " + std::to_string(nuevo) +
                                     (como == testsupport::kMataAntes ? ", muerta antes" : ", muerta despues") +
                                     " de la operacion " + std::to_string(operacion);
        pon(nuevo, viejo);
        const pid_t hijo = ::fork();
        if (hijo == 0) {
          testsupport::ficheros_prueba_arma(testsupport::kConTodo, operacion,
                                            static_cast<testsupport::CortePrueba>(como), d.dir.path().c_str());
          ::_exit(CrearMDT(d.ruta.c_str(), codigos.c_str(), modelo.c_str(), &unidades));
        }
        const std::optional<int> terminado = testsupport::wait_child(hijo);
        ASSERT_TRUE(terminado) << contexto;
        const int estado = *terminado;
        if (WIFEXITED(estado)) {
          // Every call was passed: the build is whole.
          EXPECT_EQ(WEXITSTATUS(estado), 0) << contexto;
          EXPECT_GT(operacion, 3) << contexto;
          break;
        }
        ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << contexto;
        const std::string m = testsupport::read_file(modelo);
        const std::string l = std::filesystem::exists(log) ? testsupport::read_file(log) : std::string();
        EXPECT_TRUE(m == pares[viejo].modelo || m == pares[nuevo].modelo) << contexto;
        EXPECT_TRUE(l == pares[viejo].log || l == pares[nuevo].log) << contexto;
        if (m == pares[nuevo].modelo) {
          EXPECT_EQ(l, pares[nuevo].log) << contexto;
        }
        ASSERT_EQ(CrearMDT(d.ruta.c_str(), codigos.c_str(), modelo.c_str(), &unidades), 0) << contexto;
        EXPECT_EQ(testsupport::read_file(modelo), pares[nuevo].modelo) << contexto;
        EXPECT_EQ(std::filesystem::exists(log) ? testsupport::read_file(log) : std::string(), pares[nuevo].log)
            << contexto;
        const std::vector<std::string> quedan = d.ficheros();
        EXPECT_EQ(quedan.size(), pares[nuevo].log.empty() ? 3u : 4u) << contexto << ": " << quedan.size() << " files";
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

// A sheet of spot heights under `n` x `n` break lines crossing at other
// heights: n^2 messages, each naming its crossing. `base` moves the heights.
std::string hoja_con_cruces(int n, int32_t base) {
  std::string t;
  for (int i = 0; i <= 120; ++i)
    for (int j = 0; j <= 120; ++j) t += linea("100", {p3(250 * i, 250 * j + (i % 7), base + 37 * i + 11 * j)});
  for (int k = 1; k <= n; ++k) {
    const int32_t c = 30000 * k / (n + 1) + 113;
    t += linea("200", {p3(100, c, base + 1000 * k), p3(29900, c, base + 1000 * k)});
    t += linea("200", {p3(c, 100, base + 500 + 1000 * k), p3(c, 29900, base + 500 + 1000 * k)});
  }
  return t;
}

// Two builds at once, on two threads of one process, each write the model
// and the log that build writes alone: each build gathers its own messages.
TEST(CrearMdtHilos, TwoBuildsAtOnceKeepTheirOwnLogs) {
  struct Obra {
    Dibujo d;
    std::string codigos, modelo;
    std::string solo_modelo, solo_log;
    int32_t estado = -1;
  };
  Obra obras[] = {{Dibujo(hoja_con_cruces(9, 100000)), "", "", "", "", -1},
                  {Dibujo(hoja_con_cruces(14, 300000)), "", "", "", "", -1}};
  const int32_t unidades = 1000;
  for (Obra& o : obras) {
    o.codigos = lista(o.d, {100, 200});
    o.modelo = o.d.dir.file("m.MDT");
    ASSERT_EQ(CrearMDT(o.d.ruta.c_str(), o.codigos.c_str(), o.modelo.c_str(), &unidades), 0);
    o.solo_modelo = testsupport::read_file(o.modelo);
    o.solo_log = testsupport::read_file(o.modelo + ".err");
  }
  EXPECT_EQ(std::count(obras[0].solo_log.begin(), obras[0].solo_log.end(), '\n'), 81);
  EXPECT_EQ(std::count(obras[1].solo_log.begin(), obras[1].solo_log.end(), '\n'), 196);
  for (int vuelta = 0; vuelta < 4; ++vuelta) {
    SCOPED_TRACE(vuelta);
    std::vector<std::function<void()>> llamadas;
    for (Obra& o : obras) {
      std::filesystem::remove(o.modelo);
      std::filesystem::remove(o.modelo + ".err");
      llamadas.push_back([&o, &unidades] {
        o.estado = CrearMDT(o.d.ruta.c_str(), o.codigos.c_str(), o.modelo.c_str(), &unidades);
      });
    }
    testsupport::run_at_once(llamadas);
    for (const Obra& o : obras) {
      EXPECT_EQ(o.estado, 0);
      EXPECT_TRUE(testsupport::read_file(o.modelo) == o.solo_modelo);
      const std::string log = testsupport::read_file(o.modelo + ".err");
      EXPECT_TRUE(log == o.solo_log) << std::count(log.begin(), log.end(), '\n') << " lines";
    }
  }
}

TEST(CrearMdt, StatusesAndTheModelsPrecision) {
  // The height window of the build (0.01 to 5000 model units) shows the
  // decimals: z = 5 is above 0.01 with one or two decimals only, z = 60000
  // below 5000 with two or three only.
  std::string t;
  for (int32_t x : {0, 1000, 2000})
    for (int32_t y : {0, 1000, 2000}) t += linea("100", {p3(x, y, 3000)});
  t += linea("100", {"500 500 5"}) + linea("100", {"1500 1500 60000"});
  Dibujo d(t);
  const std::string codigos = lista(d, {100}), modelo = d.dir.file("m.mdt");
  struct Precision {
    int32_t unidades;
    bool bajo, alto;
  } precisiones[] = {{10, true, false}, {100, true, true}, {1000, false, true}, {1, false, true}};
  for (const Precision& c : precisiones) {
    SCOPED_TRACE(c.unidades);
    ASSERT_EQ(CrearMDT(d.ruta.c_str(), codigos.c_str(), modelo.c_str(), &c.unidades), 0);
    const mdt::Model m = lee_fichero(modelo);
    const auto tiene = [&](int32_t x) {
      return std::any_of(m.vertices.begin(), m.vertices.end(), [x](auto& v) { return v.x == x; });
    };
    EXPECT_EQ(tiene(500), c.bajo);
    EXPECT_EQ(tiene(1500), c.alto);
    EXPECT_EQ(m.vertices.size(), 9u + c.bajo + c.alto);
  }

  // A build that fails removes the model there was; a call refused before
  // any build (units missing) and a build into another path leave it.
  const std::string previo = testsupport::read_file(modelo);
  const std::string vacia = lista(d, {}, "vacia.tab"), otra = lista(d, {7}, "otra.tab");
  const int32_t mil = 1000;
  struct Caso {
    std::string dibujo, lista, modelo;
    const int32_t* unidades;
    int32_t esperado;
    bool queda;
  } casos[] = {
      {d.dir.file("falta.bin"), codigos, modelo, &mil, 98, false},
      {d.ruta, d.dir.file("falta.tab"), modelo, &mil, 97, false},
      {d.ruta, vacia, modelo, &mil, 7, false},
      {d.ruta, otra, modelo, &mil, 7, false},
      {d.ruta, codigos, d.dir.file("no/hay/m.mdt"), &mil, 3, true},
      {d.ruta, codigos, modelo, nullptr, 96, true},
  };
  for (const Caso& c : casos) {
    testsupport::write_file(modelo, previo);
    EXPECT_EQ(CrearMDT(c.dibujo.c_str(), c.lista.c_str(), c.modelo.c_str(), c.unidades), c.esperado);
    EXPECT_EQ(std::filesystem::exists(modelo), c.queda) << c.esperado;
  }
  // Nothing but the model, and the log of the last build that said why it
  // failed, is left in the folder.
  std::set<std::string> ficheros;
  for (const auto& e : std::filesystem::directory_iterator(d.dir.path())) ficheros.insert(e.path().filename());
  EXPECT_EQ(ficheros, (std::set<std::string>{"hoja.bin", "lista.tab", "vacia.tab", "otra.tab", "m.mdt", "m.mdt.err"}));
}

// A drawing with no live line or point of the list fails with its own
// status and a log line that says so, rather than as a triangulation that
// failed: texts, deleted records and other codes are not taken.
TEST(CrearMdt, NothingOfTheListIsItsOwnFailure) {
  Dibujo d(linea("300", {"0 0 1", "9 9 1"}) + linea("100", {"0 0 1", "5 0 1", "0 5 1"}, " ") +
           "record kind=T code=\"100\"\n  words 100 0 0\n  point 1 1 1\n  text \"t\"\nend\n");
  const std::string codigos = lista(d, {100}), modelo = d.dir.file("m.mdt");
  const int32_t unidades = 1000;
  EXPECT_EQ(CrearMDT(d.ruta.c_str(), codigos.c_str(), modelo.c_str(), &unidades), 7);
  EXPECT_FALSE(std::filesystem::exists(modelo));
  EXPECT_EQ(testsupport::read_file(modelo + ".err"), "ERROR: Ning\xc3\xban elemento del dibujo " + d.ruta +
                                                          " tiene un c\xc3\xb3" "digo de la lista " + codigos + "\r\n");
}

}  // namespace

namespace {

// ---- PtCurvas -----------------------------------------------------------------

// Contours of code 3 along y = 0, 1000 and 2000 at heights 5000, 6000 and
// 7000, every 500 units from x = 0 to 3000.
std::string curvas_en_filas() {
  std::string t;
  for (int k = 0; k < 3; ++k) {
    std::vector<std::string> puntos;
    for (int32_t x = 0; x <= 3000; x += 500) puntos.push_back(p3(x, 1000 * k, 5000 + 1000 * k));
    t += linea("3", puntos);
  }
  return t;
}

TEST(PtCurvas, BuildsTheModelBesideTheDrawingAndChecksAgainstIt) {
  // With a tolerance of 3 the sloping test uses 0 (3 / 4): a point between
  // the rows y = 0 and y = 1000 is right from 5000 to 6000 only. The
  // contours, also tested, are vertices of the model: never flagged.
  const std::string t = curvas_en_filas() +
                        linea("7", {"1500 500 5000", "1500 500 6000", "1500 500 6001", "1500 500 4999"}) +
                        linea("7", {"9000 9000 1"}) +                 // outside the model
                        linea("7", {"1500 500 9999"}, " ");           // deleted
  Dibujo d(t);
  const std::string modelo = lista(d, {3}, "modelo.tab"), probadas = lista(d, {3, 7}, "probadas.tab");
  const std::string tareas = d.dir.file("c.task.xml");
  int32_t cuenta = -1;
  const int32_t unidades = 1000, desplazamiento = 0, tolerancia = 3;
  ASSERT_EQ(PtCurvas(d.ruta.c_str(), modelo.c_str(), probadas.c_str(), tareas.c_str(), &cuenta, &unidades,
                     &desplazamiento, &tolerancia),
            0);
  const std::string c = "Curvas";
  EXPECT_EQ(red_prueba::items(tareas, d.ruta),
            red_prueba::goto_point(2, c, "ERROR (id=3)(np=2) punto mal en Z=6.001 entre Z1=5.000 y Z2=6.000",
                                   "1.500 0.500 6.001", {3}) +
                red_prueba::goto_point(2, c, "ERROR (id=3)(np=3) punto mal en Z=4.999 entre Z1=5.000 y Z2=6.000",
                                       "1.500 0.500 4.999", {3}));
  EXPECT_EQ(cuenta, 2);
  red_prueba::valida_xml(tareas);
  EXPECT_TRUE(std::filesystem::exists(d.dir.file("hoja.MDT2")));
}

TEST(PtCurvas, AFailedBuildIsReportedBeforeTheCheck) {
  Dibujo d(curvas_en_filas());
  const std::string vacia = lista(d, {}, "vacia.tab"), l = lista(d, {3}), tareas = d.dir.file("c.task.xml");
  const int32_t unidades = 1000, desplazamiento = 0, tolerancia = 3;
  struct Caso {
    std::string dibujo, modelo, probadas;
    int32_t esperado;
  } casos[] = {
      {d.dir.file("falta.bin"), l, l, 98},
      {d.ruta, vacia, l, 7},
      {d.ruta, d.dir.file("falta.tab"), l, 97},
      {d.ruta, l, d.dir.file("falta.tab"), 102},
  };
  for (const Caso& c : casos) {
    int32_t cuenta = -1;
    EXPECT_EQ(PtCurvas(c.dibujo.c_str(), c.modelo.c_str(), c.probadas.c_str(), tareas.c_str(), &cuenta,
                       &unidades, &desplazamiento, &tolerancia),
              c.esperado);
    // The count is left alone when the build fails, and set once checking starts.
    EXPECT_EQ(cuenta, c.esperado == 102 ? 0 : -1) << c.esperado;
    EXPECT_FALSE(std::filesystem::exists(tareas)) << c.esperado;
  }
}

}  // namespace
