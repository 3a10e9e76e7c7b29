// Terrain-model builds from spot heights: statuses, worked examples, the
// Delaunay property on generated point sets (exact integers and qdelaunay),
// the boundary ring and the file bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <tuple>

#include "a_la_par.h"
#include "ayuda_ficheros.h"
#include "ayuda_mdt.h"
#include "test_support.h"

#include <mdt/codec.h>

using namespace Nodera;
using prueba::Pt;
using prueba::Tri;

namespace {

struct Modelo {
  CDataSemilla semilla{2};
  CTriangulacion mdt;
  explicit Modelo(bool rupturas = false) : mdt(&semilla, prueba::DataTodo(rupturas)) {}
  int Run(const std::vector<Pt>& puntos) {
    CDibujo<int> d(&semilla);
    prueba::AnadePuntos(d, puntos);
    return mdt.Run(d, true, nullptr, 0.1, 0);
  }
};

std::set<Tri> Conjunto(const std::vector<Tri>& v) {
  std::set<Tri> s;
  for (const Tri& t : v) s.insert(prueba::Normal(t));
  return s;
}

// Edges of the triangles with how many triangles use each.
std::map<std::pair<Pt, Pt>, int> Aristas(const std::vector<Tri>& v) {
  std::map<std::pair<Pt, Pt>, int> a;
  for (const Tri& t : v)
    for (int k = 0; k < 3; ++k) {
      Pt p = t[k], q = t[(k + 1) % 3];
      if (q < p) std::swap(p, q);
      ++a[{p, q}];
    }
  return a;
}

std::vector<Pt> Aleatorios(int n, unsigned semilla, int lado) {
  std::mt19937 g(semilla);
  std::uniform_int_distribution<int> c(0, lado), z(1000, 90000);
  std::set<std::pair<int, int>> vistos;
  std::vector<Pt> v;
  while (static_cast<int>(v.size()) < n) {
    Pt p{c(g), c(g), z(g)};
    if (vistos.insert({p.x, p.y}).second) v.push_back(p);
  }
  return v;
}

std::vector<Pt> Rejilla(int filas, int columnas, int paso) {
  std::vector<Pt> v;
  for (int i = 0; i < filas; ++i)
    for (int j = 0; j < columnas; ++j) v.push_back({j * paso, i * paso, 1000 + 10 * i + j});
  return v;
}

// Points along nested rounded ellipses, like the vertices of contour lines.
std::vector<Pt> Curvas(int curvas, int porCurva) {
  std::vector<Pt> v;
  std::set<std::pair<int, int>> vistos;
  for (int c = 1; c <= curvas; ++c)
    for (int k = 0; k < porCurva; ++k) {
      const double a = 2 * 3.141592653589793 * k / porCurva;
      Pt p{static_cast<int>(std::lround(50000 + 4000.0 * c * std::cos(a))),
           static_cast<int>(std::lround(50000 + 2500.0 * c * std::sin(a))), 100000 - 500 * c};
      if (vistos.insert({p.x, p.y}).second) v.push_back(p);
    }
  return v;
}

// The model's triangles pass the empty-circle test against every vertex,
// every interior edge has two triangles and the hull edges form the LIMITE
// ring.
void CompruebaDelaunay(const std::vector<Pt>& puntos, const CTriangulacion& m) {
  const std::vector<Tri> tris = prueba::Triangulos(m);
  ASSERT_FALSE(tris.empty());
  for (const Tri& t : tris)
    for (const Pt& p : puntos) {
      if (p.x == t[0].x && p.y == t[0].y) continue;
      if (p.x == t[1].x && p.y == t[1].y) continue;
      if (p.x == t[2].x && p.y == t[2].y) continue;
      ASSERT_FALSE(prueba::DentroDelCirculo(t[0], t[1], t[2], p))
          << "(" << p.x << "," << p.y << ") in the circle of (" << t[0].x << "," << t[0].y << ") ("
          << t[1].x << "," << t[1].y << ") (" << t[2].x << "," << t[2].y << ")";
    }
  std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> borde;
  for (const auto& [arista, cuantos] : Aristas(tris)) {
    ASSERT_LE(cuantos, 2);
    if (cuantos == 1) borde.insert({{arista.first.x, arista.first.y}, {arista.second.x, arista.second.y}});
  }
  std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> anillo;
  const CDibujo<int>& lim = m.Limites();
  ASSERT_EQ(lim.CantidadTotal(), 1u);
  const auto* l = dynamic_cast<const CLinea<int>*>(lim[0]);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->GetCodigo(), "LIMITE");
  EXPECT_TRUE(l->EsCerrada());
  for (unsigned int k = 0; k + 1 < l->NPuntos(); ++k) {
    std::pair<int, int> a{l->Punto(k).x, l->Punto(k).y}, b{l->Punto(k + 1).x, l->Punto(k + 1).y};
    if (b < a) std::swap(a, b);
    anillo.insert({a, b});
  }
  EXPECT_EQ(borde, anillo);
}

// The triangles of qdelaunay, as vertex triples.
std::set<Tri> Qdelaunay(const std::vector<Pt>& puntos) {
  testsupport::TempDir dir;
  std::ostringstream s;
  s << "2\n" << puntos.size() << "\n";
  for (const Pt& p : puntos) s << p.x << " " << p.y << "\n";
  testsupport::write_file(dir.file("puntos.txt"), s.str());
  const auto r = testsupport::run_command({"qdelaunay", "i", "Qt", "TI", dir.file("puntos.txt")});
  EXPECT_EQ(r.status, 0) << r.output;
  std::istringstream in(r.output);
  std::set<Tri> tris;
  std::size_t n = 0;
  in >> n;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t a, b, c;
    in >> a >> b >> c;
    tris.insert(prueba::Normal({puntos.at(a), puntos.at(b), puntos.at(c)}));
  }
  EXPECT_EQ(tris.size(), n);
  return tris;
}

}  // namespace

TEST(TriangulacionRun, StatusOfInputsThatMakeNoModel) {
  struct Caso {
    const char* que;
    std::vector<Pt> puntos;
    int esperado;
  };
  const Caso casos[] = {
      {"no point", {}, 15055},
      {"heights 0 lie below the window", {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}}, 15055},
      {"all on one y", {{0, 5, 500}, {100, 5, 500}, {300, 5, 500}}, 15065},
      {"one node", {{7, 7, 500}}, 15065},
      {"two nodes", {{0, 0, 500}, {100, 100, 500}}, 15066},
      {"collinear on a diagonal", {{0, 0, 500}, {100, 100, 500}, {200, 200, 500}, {300, 300, 500}}, 15066},
      {"collinear on a vertical", {{5, 0, 500}, {5, 100, 500}, {5, 7000, 500}, {5, 12000, 500}}, 15066},
  };
  for (const Caso& c : casos) {
    Modelo m;
    EXPECT_EQ(m.Run(c.puntos), c.esperado) << c.que;
    EXPECT_EQ(m.mdt.CantidadTriangulos(), 0u) << c.que;
  }
}

TEST(TriangulacionRun, ThreeNodesGiveOneTriangleAndAClosedBoundary) {
  Modelo m;
  ASSERT_EQ(m.Run({{0, 0, 1000}, {300, 0, 1100}, {100, 200, 1200}}), 1);
  const auto tris = prueba::Triangulos(m.mdt);
  ASSERT_EQ(tris.size(), 1u);
  EXPECT_EQ(tris[0][0], (Pt{0, 0, 1000}));  // made at its lowest node
  EXPECT_EQ(m.mdt.MaxDistancia(), 300.0);
  EXPECT_EQ(m.mdt.CantidadPuntos(), 3u);
  for (unsigned int k = 0; k < 3; ++k) EXPECT_EQ(m.mdt.Punto(k).Num(), static_cast<int>(k + 1));
  const CMaximas<int> caja = m.mdt.GetMaximasInt();
  EXPECT_EQ(caja.Min.z, 1000);
  EXPECT_EQ(caja.Max.z, 1200);
  EXPECT_EQ(caja.Max.x, 300);
  EXPECT_EQ(caja.Max.y, 200);
  ASSERT_EQ(m.mdt.Limites().CantidadTotal(), 1u);
  EXPECT_EQ(m.mdt.Limites()[0]->NPuntos(), 4u);
}

TEST(TriangulacionRun, SquareTakesTheDiagonalOfSmallerBearing) {
  Modelo m;
  ASSERT_EQ(m.Run({{0, 0, 100}, {10, 0, 100}, {10, 10, 100}, {0, 10, 100}}), 1);
  const std::set<Tri> esperado{prueba::Normal({Pt{0, 0, 100}, Pt{10, 0, 100}, Pt{10, 10, 100}}),
                               prueba::Normal({Pt{0, 0, 100}, Pt{10, 10, 100}, Pt{0, 10, 100}})};
  EXPECT_EQ(Conjunto(prueba::Triangulos(m.mdt)), esperado);
  for (unsigned int i = 0; i < m.mdt.CantidadTriangulos(); ++i) {
    const CTriangulo t = m.mdt.Triangulo(i);
    EXPECT_FALSE(t.HayRuptura1() || t.HayRuptura2() || t.HayRuptura3());
  }
}

TEST(TriangulacionRun, LongSidesAreDroppedOnlyWithALimit) {
  const std::vector<Pt> puntos{{0, 0, 100}, {1000, 0, 100}, {0, 1000, 100}, {5000, 5000, 100}};
  for (double lado : {0.0, 20.0}) {
    CDataSemilla semilla(2);
    CDataTriangulacion data = prueba::DataTodo(false);
    data.LadoMaximo = lado;  // 20 units = 2000 stored
    CTriangulacion mdt(&semilla, data);
    CDibujo<int> d(&semilla);
    prueba::AnadePuntos(d, puntos);
    ASSERT_EQ(mdt.Run(d, true, nullptr, 0.1), 1);
    EXPECT_EQ(mdt.CantidadTriangulos(), lado == 0.0 ? 2u : 1u) << lado;
  }
}

TEST(TriangulacionRun, CallersDrawingKeepsItsEntitiesWithNodeNumbers) {
  CDataSemilla semilla(2);
  CTriangulacion mdt(&semilla, prueba::DataTodo(false));
  CDibujo<int> d(&semilla);
  prueba::AnadePuntos(d, {{0, 0, 100}, {50, 0, 100}, {0, 50, 100}, {0, 0, 300}});
  ASSERT_EQ(mdt.Run(d, false, nullptr, 0.1), 1);
  ASSERT_EQ(d.CantidadTotal(), 4u);
  EXPECT_EQ(d[3]->Punto(0).Num(), d[0]->Punto(0).Num());  // the same vertex
  EXPECT_EQ(mdt.CantidadPuntos(), 3u);
}

// Each run filters with the caller's patterns; a table left as the last run
// made it means the patterns taken then.
TEST(TriangulacionRun, SecondRunFiltersWithTheCallersPatterns) {
  CDataSemilla semilla(2);
  CDataTriangulacion data = prueba::DataTodo(false);
  data.CodigosRupturas.Inserta(CElementoVexoTab(CTipoDat::Grafico, "CUR*", 70, 70, 70, 0, 0, "", 1), true);
  CTriangulacion mdt(&semilla, data);
  struct Vez {
    const char* rupturas;   // table 2 set before the run; null: as the last run left it
    const char* excluidas;  // table 4 set before the run; null: untouched
    const char* cargada;    // the one break code loaded
  } veces[] = {
      {nullptr, nullptr, "CURVA"},
      {nullptr, nullptr, "CURVA"},
      {"RIO", nullptr, "RIO"},
      {"*", "RIO", "CURVA"},
      {nullptr, nullptr, "CURVA"},
  };
  for (const Vez& v : veces) {
    if (v.rupturas != nullptr) {
      mdt.Data().CodigosRupturas.clear();
      mdt.Data().CodigosRupturas.Inserta(CElementoVexoTab(CTipoDat::Grafico, v.rupturas), true);
    }
    if (v.excluidas != nullptr)
      mdt.Data().ExcluidosRupturas.Inserta(CElementoVexoTab(CTipoDat::Grafico, v.excluidas), true);
    CDibujo<int> d(&semilla);
    prueba::AnadeLinea(d, {{0, 0, 100}, {100, 0, 100}}, "CURVA");
    prueba::AnadeLinea(d, {{0, 100, 100}, {100, 100, 100}}, "RIO");
    ASSERT_EQ(mdt.Run(d, true, nullptr, 0.1), 1);
    ASSERT_EQ(mdt.Data().CodigosRupturas.Cantidad(), 1u) << v.cargada;
    EXPECT_EQ(mdt.Data().CodigosRupturas[0].GetCodigo(), v.cargada);
  }
}

class TriangulacionGenerada : public ::testing::TestWithParam<int> {};

TEST_P(TriangulacionGenerada, EveryTriangleHasAnEmptyCircle) {
  std::vector<Pt> puntos;
  switch (GetParam()) {
    case 0: puntos = Aleatorios(1500, 7, 100000); break;
    case 1: puntos = Rejilla(25, 30, 1000); break;
    case 2: puntos = Curvas(12, 90); break;
    case 3: puntos = Aleatorios(400, 11, 300); break;  // many near-cocircular quadruples
  }
  Modelo m;
  ASSERT_EQ(m.Run(puntos), 1);
  EXPECT_EQ(m.mdt.CantidadPuntos(), puntos.size());
  CompruebaDelaunay(puntos, m.mdt);
  // Triangles ascend by their first vertex, which is their lowest one.
  const auto tris = prueba::Triangulos(m.mdt);
  for (std::size_t i = 0; i < tris.size(); ++i) {
    const Tri& t = tris[i];
    EXPECT_LT(t[0], t[1]);
    EXPECT_LT(t[0], t[2]);
    if (i > 0) {
      EXPECT_LE(tris[i - 1][0].x, t[0].x);
    }
    const int ancho = std::max({t[0].x, t[1].x, t[2].x}) - std::min({t[0].x, t[1].x, t[2].x});
    EXPECT_LE(ancho, m.mdt.MaxDistancia());
  }
}

INSTANTIATE_TEST_SUITE_P(Conjuntos, TriangulacionGenerada, ::testing::Values(0, 1, 2, 3));

TEST(TriangulacionRun, MatchesQdelaunayInGeneralPosition) {
  ASSERT_TRUE(testsupport::have_program("qdelaunay")) << "qdelaunay (qhull-bin) is needed";
  for (unsigned semilla : {3u, 5u}) {
    const std::vector<Pt> puntos = Aleatorios(800, semilla, 1000000);
    Modelo m;
    ASSERT_EQ(m.Run(puntos), 1);
    const std::set<Tri> nuestros = Conjunto(prueba::Triangulos(m.mdt));
    const std::set<Tri> suyos = Qdelaunay(puntos);
    for (const Tri& t : nuestros) EXPECT_TRUE(suyos.count(t)) << "a triangle qdelaunay does not have";
    const auto* anillo = dynamic_cast<const CLinea<int>*>(m.mdt.Limites()[0]);
    ASSERT_NE(anillo, nullptr);
    for (const Tri& t : suyos) {
      if (nuestros.count(t)) continue;
      CPunto<int> centro(static_cast<int>((static_cast<long long>(t[0].x) + t[1].x + t[2].x) / 3),
                         static_cast<int>((static_cast<long long>(t[0].y) + t[1].y + t[2].y) / 3), 0);
      EXPECT_EQ(anillo->EstaDentro(centro, false), 1) << "a missing triangle inside the boundary";
    }
  }
}

// The vertices come in (x, y, z) order, numbered from 1, whatever order the
// drawing gives the points in: across zero, far apart (every digit of the
// key in play) and in columns of one x.
TEST(TriangulacionRun, VerticesComeInNodeOrderWhateverTheDrawingOrder) {
  auto desplaza = [](std::vector<Pt> v, int dx, int dy) {
    for (Pt& p : v) {
      p.x += dx;
      p.y += dy;
    }
    return v;
  };
  std::vector<Pt> columnas;
  for (int x = 0; x < 6; ++x)
    for (int y = 0; y < 40; ++y) columnas.push_back({x * 4000 - 10000, (y * 7919) % 40 * 500 - 10000, y % 5 + 1});
  const std::vector<std::vector<Pt>> casos = {
      desplaza(Aleatorios(600, 11, 20000), -10000, -10000),
      desplaza(Aleatorios(600, 13, 60000000), -30000000, -30000000),
      columnas,
  };
  for (std::size_t c = 0; c < casos.size(); ++c) {
    std::vector<Pt> puntos = casos[c];
    std::shuffle(puntos.begin(), puntos.end(), std::mt19937(static_cast<unsigned>(c) + 1));
    Modelo m;
    ASSERT_EQ(m.Run(puntos), 1) << "case " << c;
    ASSERT_EQ(m.mdt.CantidadPuntos(), puntos.size()) << "case " << c;
    for (unsigned int i = 0; i < m.mdt.CantidadPuntos(); ++i) {
      const CCoor3D<int> v = m.mdt.Punto(i);
      EXPECT_EQ(v.Num(), static_cast<int>(i + 1)) << "case " << c;
      if (i == 0) continue;
      const CCoor3D<int> u = m.mdt.Punto(i - 1);
      EXPECT_LT(std::tie(u.x, u.y, u.z), std::tie(v.x, v.y, v.z)) << "case " << c << ", vertex " << i;
    }
  }
}

TEST(TriangulacionWrite, OneTriangleFileByteForByte) {
  Modelo m;
  ASSERT_EQ(m.Run({{0, 0, 1000}, {300, 0, 1100}, {100, 200, 1200}}), 1);
  const std::string bytes = prueba::Bytes([&](CFile* f) { EXPECT_EQ(m.mdt.Write(f), 1); });
  mdt::Model esperado;
  esperado.header = {0, 0, 1000, 300, 200, 1200, 300, 0, 0, {}};
  mdt::set_code(esperado.header.code, "TRIANG");
  esperado.vertices = {{0, 0, 1000}, {100, 200, 1200}, {300, 0, 1100}};
  const CTriangulo t = m.mdt.Triangulo(0);
  esperado.triangles = {mdt::Triangle{{t.N1(), t.N2(), t.N3()}, {-1, -1, -1}}};
  EXPECT_EQ(t.N1(), 1);
  std::vector<unsigned char> cuerpo;
  mdt::encode_model(esperado, cuerpo);
  ASSERT_GE(bytes.size(), cuerpo.size() + 48);
  EXPECT_EQ(bytes.substr(0, cuerpo.size()), std::string(cuerpo.begin(), cuerpo.end()));
  // Then the boundary line: one record of four points.
  const std::string limite = bytes.substr(cuerpo.size());
  EXPECT_EQ(limite.size(), 48u + 4 * 12);
  EXPECT_EQ(limite.substr(0, 2), "C=");
  EXPECT_EQ(limite.substr(2, 7), std::string("LIMITE\0", 7));
}

// A large model without break lines goes to the file its build was given
// as it is built: its vertices while it is triangulated, the rest when it
// is written. The file then holds what a model written at once would; so
// does it when written again after another build, larger or smaller, and
// a failure to write the vertices reaches the Write that follows.
TEST(TriangulacionWrite, AModelWrittenAsItIsBuiltIsTheModelWrittenAtOnce) {
  auto rejilla = [](int columnas, int filas, unsigned semilla) {
    std::mt19937 g(semilla);
    std::uniform_int_distribution<int> z(50000, 150000);
    std::vector<Pt> puntos;
    for (int i = 0; i < columnas; ++i)
      for (int j = 0; j < filas; ++j) puntos.push_back({430000000 + i * 1500, 580000000 + j * 1500, z(g)});
    return puntos;
  };
  const std::vector<Pt> grande = rejilla(300, 250, 91), otra = rejilla(280, 260, 92), pequena = rejilla(20, 20, 93);
  testsupport::TempDir dir;
  const std::string ruta = dir.file("modelo.mdt");
  Modelo m;
  CFile f(ruta, CFile::modeCreate | CFile::modeWrite);
  m.mdt.EscribeEn(&f);
  // Each build in turn, each written to the same file and compared with the
  // same model written at once to a file of its own.
  struct Paso {
    const char* que;
    const std::vector<Pt>* puntos;
    bool adelanta;
  };
  for (const Paso& p : {Paso{"a large grid", &grande, true}, Paso{"another large grid", &otra, true},
                        Paso{"a small grid", &pequena, false}, Paso{"the large grid again", &grande, true}}) {
    ASSERT_EQ(m.Run(*p.puntos), kMdtOk) << p.que;
    // Its vertices are on disk before the model is written, from the start.
    const std::string antes = testsupport::read_file(ruta);
    if (p.adelanta) {
      ASSERT_GE(antes.size(), mdt::kHeaderSize + 4 + 12 * p.puntos->size()) << p.que;
      EXPECT_EQ(antes.substr(mdt::kHeaderSize, 4), prueba::I32({static_cast<std::int32_t>(p.puntos->size())}))
          << p.que;
    }
    ASSERT_EQ(m.mdt.Write(&f), kMdtOk) << p.que;
    f.Sync();
    const std::string aparte = prueba::Bytes([&](CFile* g) { EXPECT_EQ(m.mdt.Write(g), kMdtOk); });
    EXPECT_TRUE(testsupport::read_file(ruta) == aparte) << p.que;
  }
  // A file the vertices cannot be written to: the build stands, its Write fails.
  CFile solo(ruta, CFile::modeRead);
  m.mdt.EscribeEn(&solo);
  ASSERT_EQ(m.Run(grande), kMdtOk);
  EXPECT_THROW(m.mdt.Write(&solo), CFileException);
  m.mdt.EscribeEn(nullptr);
}

// The threads a large build starts end with it; given the model's file,
// they stay for the Write that follows, until the file is taken back or
// the model goes. So do those of an insertion into a reopened model.
TEST(TriangulacionWriteHilos, TheBuildsThreadsEndWithItOrWithTheModelsFile) {
  auto hilos = [] {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
  };
  std::vector<Pt> puntos;
  for (int i = 0; i < 300; ++i)
    for (int j = 0; j < 250; ++j) puntos.push_back({430000000 + i * 1500, 580000000 + j * 1500, 1000 + (i * j) % 97});
  const std::size_t antes = hilos();
  testsupport::TempDir dir;
  CFile f(dir.file("modelo.mdt"), CFile::modeCreate | CFile::modeWrite);
  {
    Modelo m;
    ASSERT_EQ(m.Run(puntos), kMdtOk);
    EXPECT_EQ(hilos(), antes) << "without a file";
    m.mdt.EscribeEn(&f);
    ASSERT_EQ(m.Run(puntos), kMdtOk);
    EXPECT_EQ(hilos() > antes, Nodera::EnHilos(puntos.size())) << "with a file, before its Write";
    ASSERT_EQ(m.mdt.Write(&f), kMdtOk);
    m.mdt.EscribeEn(nullptr);
    EXPECT_EQ(hilos(), antes) << "file taken back";
    m.mdt.EscribeEn(&f);
    ASSERT_EQ(m.Run(puntos), kMdtOk);
  }
  EXPECT_EQ(hilos(), antes) << "model gone";
  // A point added to a large reopened model links it all again, on threads
  // that end with the insertion.
  Modelo m;
  ASSERT_EQ(m.Run(puntos), kMdtOk);
  bool rupturas = false;
  ASSERT_EQ(m.mdt.GenerarVueltasHorizonte(rupturas), kMdtOk);
  ASSERT_EQ(m.mdt.Inserta(CPunto<int>(430000750, 580000750, 1000)), kMdtOk);
  EXPECT_EQ(hilos(), antes) << "after an insertion";
}

TEST(TriangulacionWrite, ModelWithoutVerticesWritesNothing) {
  CDataSemilla semilla(2);
  CTriangulacion mdt(&semilla);
  const std::string bytes = prueba::Bytes([&](CFile* f) { EXPECT_EQ(mdt.Write(f), 15055); });
  EXPECT_TRUE(bytes.empty());
}

TEST(TriangulacionCodigos, NewBreakCodeAppendsAndOldIndexesKeepTheirMeaning) {
  CDataSemilla semilla(2);
  CTriangulacion mdt(&semilla);
  CVexoTab& tabla = mdt.Data().CodigosRupturas;
  tabla.Inserta(CElementoVexoTab(CTipoDat::Grafico, "MURO", 70, 70, 70, 0, 0, "", 1), false);
  mdt.CodigoRupturaNuevo("ACERA");
  mdt.CodigoRupturaNuevo("MURO");  // already there
  mdt.CodigoRupturaNuevo("");
  ASSERT_EQ(tabla.Cantidad(), 3u);
  EXPECT_EQ(mdt.GetCodigo(0).GetCodigo(), "MURO");
  EXPECT_EQ(mdt.GetCodigo(1).GetCodigo(), "ACERA");
  EXPECT_EQ(mdt.GetCodigo(2).GetCodigo(), "nuevo");
  EXPECT_EQ(mdt.GetCodigo(7).GetCodigo(), "nuevo");
  EXPECT_EQ(mdt.GetCodigo(-1).GetCodigo(), "nuevo");
}

TEST(TriangulacionCodigos, SetZRoundsToTheNearestStoredUnit) {
  Modelo m;
  ASSERT_EQ(m.Run({{0, 0, 1000}, {300, 0, 1100}, {100, 200, 1200}}), 1);
  m.mdt.SetZ(0, 12.347);
  EXPECT_EQ(m.mdt.Punto(0).z, 1235);
  m.mdt.SetZ(1, -0.004);
  EXPECT_EQ(m.mdt.Punto(1).z, 0);
  m.mdt.SetZ(99, 5.0);  // past the end: nothing
}

TEST(TriangulacionCodigos, MoreThan255BreakCodesReachTheFile) {
  CDataSemilla semilla(2);
  CTriangulacion mdt(&semilla, prueba::DataTodo(true));
  CDibujo<int> d(&semilla);
  for (int k = 0; k < 300; ++k)  // separate short lines, each its own code
    prueba::AnadeLinea(d, {{k * 100, 0, 1000}, {k * 100 + 50, 500, 1000}}, "L" + std::to_string(k));
  ASSERT_EQ(mdt.Run(d, true, nullptr, 0.1), 1);
  const std::string bytes = prueba::Bytes([&](CFile* f) { EXPECT_EQ(mdt.Write(f), 1); });
  mdt::Reader r({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
  mdt::Model modelo;
  ASSERT_EQ(r.model(modelo), mdt::Reader::Result::kRead);
  ASSERT_EQ(modelo.codes.size(), 300u);
  std::set<int> usados;
  for (const mdt::Triangle& t : modelo.triangles)
    for (int c : t.code)
      if (c >= 0) usados.insert(c);
  EXPECT_EQ(usados.size(), 300u);
  EXPECT_EQ(*usados.rbegin(), 299);
  EXPECT_EQ(mdt::code_text(modelo.codes[299].code), "L299");
}

TEST(TriangulacionCodigos, OuterLimitWinsOnASharedEdge) {
  CDataSemilla semilla(2);
  CTriangulacion mdt(&semilla, prueba::DataTodo(true));
  CDibujo<int> d(&semilla);
  prueba::AnadePuntos(d, {{0, 1000, 1000}, {1000, 1000, 1000}});
  prueba::AnadeLinea(d, {{0, 0, 1000}, {1000, 0, 1000}}, "BORDE");
  prueba::AnadeLinea(d, {{0, 0, 1000}, {1000, 0, 1000}}, "LIMEXT");
  ASSERT_EQ(mdt.Run(d, true, nullptr, 0.1), 1);
  ASSERT_EQ(mdt.GetCodigo(1).GetCodigo(), "LIMEXT");
  bool visto = false;
  for (unsigned int i = 0; i < mdt.CantidadTriangulos(); ++i) {
    const CTriangulo t = mdt.Triangulo(i);
    for (int k = 0; k < 3; ++k) {
      const CCoor3D<int>* a = k == 0 ? t.P1() : k == 1 ? t.P2() : t.P3();
      const CCoor3D<int>* b = k == 0 ? t.P2() : k == 1 ? t.P3() : t.P1();
      if (a->y == 0 && b->y == 0) {
        EXPECT_EQ(t.Ruptura(k), 1);
        visto = true;
      }
    }
  }
  EXPECT_TRUE(visto);
}

TEST(TriangulacionWrite, LongBoundaryLineIsWrittenInRecordsOf5000Points) {
  Modelo m;
  ASSERT_EQ(m.Run({{0, 0, 1000}, {300, 0, 1100}, {100, 200, 1200}}), 1);
  m.mdt.Limites().Clear();
  CLinea<int> largo("LIMITE");
  for (int k = 0; k < 12000; ++k) largo << CPunto<int>(k, k % 7, 0);
  m.mdt.Limites().Inserta(largo);
  const std::string bytes = prueba::Bytes([&](CFile* f) { EXPECT_EQ(m.mdt.Write(f), 1); });
  mdt::Reader r({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
  mdt::Model modelo;
  ASSERT_EQ(r.model(modelo), mdt::Reader::Result::kRead);
  std::vector<int> cuentas;
  for (std::size_t at = r.position(); at + 48 <= bytes.size();) {
    const int n = static_cast<unsigned char>(bytes[at + 10]) | static_cast<unsigned char>(bytes[at + 11]) << 8;
    cuentas.push_back(n);
    at += 48 + 12 * static_cast<std::size_t>(n);
  }
  EXPECT_EQ(cuentas, (std::vector<int>{5000, 5000, 2002}));
}

TEST(TriangulacionCopia, CopiedTrianglesPointIntoTheCopysOwnVertices) {
  Modelo m;
  ASSERT_EQ(m.Run({{0, 0, 100}, {10, 0, 100}, {10, 10, 100}, {0, 10, 100}}), 1);
  const CTriangulacion copia(m.mdt);
  EXPECT_TRUE(copia == m.mdt);
  ASSERT_EQ(copia.CantidadTriangulos(), 2u);
  for (unsigned int i = 0; i < copia.CantidadTriangulos(); ++i) {
    const CTriangulo t = copia.Triangulo(i);
    for (const CCoor3D<int>* v : {t.P1(), t.P2(), t.P3()}) {
      bool propio = false;
      for (unsigned int k = 0; k < copia.CantidadPuntos(); ++k)
        propio = propio || v == const_cast<CTriangulacion&>(copia).PunteroAPunto(k);
      EXPECT_TRUE(propio);
      for (unsigned int k = 0; k < m.mdt.CantidadPuntos(); ++k) EXPECT_NE(v, m.mdt.PunteroAPunto(k));
    }
    EXPECT_EQ(t.Ruptura1(), m.mdt.Triangulo(i).Ruptura1());
  }
}

// A built, copied or given vertex set keeps room for 10,000 more vertices in
// all: at most one empty zone, none when the last zone has that room.
TEST(TriangulacionCopia, RoomForTenThousandMoreVertices) {
  auto vacias = [](const CSetPuntosMdt& set) {
    unsigned int n = 0;
    for (const auto& z : set.Zonas()) n += z.puntos.empty() ? 1 : 0;
    return n;
  };
  Modelo m;
  ASSERT_EQ(m.Run(Rejilla(200, 250, 10)), 1);  // 50,000 vertices: half a zone left
  CSetPuntosMdt dados;
  for (int k = 0; k < 95000; ++k) dados.push_back(CCoor3D<int>(k, k % 13, 0, k + 1), true);
  CTriangulacion conDados(&m.semilla, prueba::DataTodo(false));
  conDados.SetPuntosMdt(dados);  // 95,000: a zone for the rest
  const CTriangulacion copia(m.mdt);
  CTriangulacion asignada(&m.semilla, prueba::DataTodo(false));
  asignada = m.mdt;
  const struct {
    const char* que;
    const CTriangulacion& t;
    unsigned int vacias;
  } casos[] = {{"built", m.mdt, 0}, {"copied", copia, 0}, {"assigned", asignada, 0}, {"given", conDados, 1}};
  for (const auto& c : casos) EXPECT_EQ(vacias(c.t.GetPuntosMdt()), c.vacias) << c.que;
}

// The boundary is one closed line through every hull side, from the last
// vertex in x, then y, clockwise: a few scattered points, and points on
// three lines, where every point of the outer lines lies on the hull, small
// and large (the hull sides then read from the triangulation filed by
// vertex).
TEST(TriangulacionRun, TheBoundaryIsOneClosedLineFromTheLastVertexClockwise) {
  auto enLineas = [](int n) {
    std::vector<Pt> v;
    for (int k = 0; k < n; ++k) v.push_back({7 * (k / 3) + (k * 5) % 3, 50000 * (k % 3), 1000 + k % 97});
    return v;
  };
  for (const std::vector<Pt>& puntos : {Aleatorios(40, 5, 1000), enLineas(900), enLineas(75000)}) {
    Modelo m;
    ASSERT_EQ(m.Run(puntos), 1);
    ASSERT_EQ(m.mdt.Limites().CantidadTotal(), 1u);
    const auto* l = dynamic_cast<const CLinea<int>*>(m.mdt.Limites()[0]);
    ASSERT_NE(l, nullptr);
    ASSERT_TRUE(l->EsCerrada());
    const Pt ultimo = *std::max_element(puntos.begin(), puntos.end(), [](const Pt& a, const Pt& b) {
      return std::pair{a.x, a.y} < std::pair{b.x, b.y};
    });
    EXPECT_EQ(std::pair(l->Punto(0).x, l->Punto(0).y), std::pair(ultimo.x, ultimo.y)) << puntos.size();
    __int128 area = 0;
    std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> anillo, borde;
    for (unsigned int k = 0; k + 1 < l->NPuntos(); ++k) {
      const auto &p = l->Punto(k), &q = l->Punto(k + 1);
      area += static_cast<__int128>(p.x) * q.y - static_cast<__int128>(q.x) * p.y;
      anillo.insert(std::minmax(std::pair{p.x, p.y}, std::pair{q.x, q.y}));
    }
    EXPECT_LT(area, 0) << puntos.size() << ": not clockwise";
    for (const auto& [arista, cuantos] : Aristas(prueba::Triangulos(m.mdt)))
      if (cuantos == 1) borde.insert({{arista.first.x, arista.first.y}, {arista.second.x, arista.second.y}});
    EXPECT_EQ(anillo.size(), l->NPuntos() - 1u) << puntos.size();
    EXPECT_TRUE(anillo == borde) << puntos.size();
  }
}
