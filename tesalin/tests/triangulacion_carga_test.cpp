#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "ayuda_ficheros.h"
#include "ayuda_locale.h"
#include "ayuda_memoria.h"
#include "ayuda_mdt.h"
#include "mensajes.h"
#include "triangulacion.h"

using namespace Nodera;

namespace {

struct LineaDeHoja {
  std::string codigo;
  std::vector<prueba::Pt> puntos;
};

// Spot heights and lines under several codes: some lines excluded as
// vertices, some kept as vertices only, some with points outside the height
// window (heights 1..5000 m at two decimals), repeated places, a line with
// no code and, now and then, one with no point. Odd seeds only exclude
// codes and put spot heights outside the window now and then.
std::vector<LineaDeHoja> Hoja(unsigned semilla) {
  std::mt19937 g(semilla);
  auto uno = [&](int n) { return static_cast<int>(g() % static_cast<unsigned>(n)); };
  const char* codigos[] = {"1", "CURVA", "SOLO", "", "FUERA"};
  const int nCodigos = semilla % 2 == 0 ? 4 : 5;
  auto cota = [&] { return semilla % 2 == 1 && uno(6) == 0 ? (uno(2) == 0 ? -500 : 600000) : 100 + uno(400000); };
  std::vector<LineaDeHoja> hoja;
  const int puntos = 5 + uno(40);
  for (int i = 0; i < puntos; ++i)
    hoja.push_back({codigos[uno(2) == 0 ? 0 : uno(nCodigos)], {{uno(3000), uno(2000), cota()}}});
  const int lineas = uno(6);
  for (int k = 0; k < lineas; ++k) {
    LineaDeHoja l{codigos[uno(nCodigos)], {}};
    const int n = uno(7);
    for (int i = 0; i < n; ++i) {
      // Now and then a point out of the window cuts the break line.
      const int z = uno(6) == 0 ? (uno(2) == 0 ? -500 : 600000) : 100 + uno(400000);
      l.puntos.push_back({uno(3000), uno(2000), z});
    }
    if (!hoja.empty() && uno(3) == 0) l.puntos.push_back(hoja[static_cast<std::size_t>(uno(puntos))].puntos[0]);
    hoja.push_back(l);
  }
  return hoja;
}

CDataTriangulacion Parametros() {
  CDataTriangulacion d = prueba::DataTodo(true);
  d.ExcluidosVertices.Inserta(CElementoVexoTab(CTipoDat::Grafico, "FUERA", 70, 70, 70, 0, 0, "", 1), true);
  d.ExcluidosRupturas.Inserta(CElementoVexoTab(CTipoDat::Grafico, "SOLO", 70, 70, 70, 0, 0, "", 1), true);
  return d;
}

struct Resultado {
  int estado;
  std::string fichero;  // the model file, when built
  std::vector<std::string> mensajes;
};

Resultado DesdeDibujo(const std::vector<LineaDeHoja>& hoja) {
  CDataSemilla semilla(2);
  CTriangulacion mdt(&semilla, Parametros());
  CDibujo<int> d(&semilla);
  for (const LineaDeHoja& l : hoja) prueba::AnadeLinea(d, l.puntos, l.codigo);
  CMensajes m;
  mdt.SetMensajes(&m);
  const int r = mdt.Run(d, true, nullptr, 0.1, 0);
  return {r, r == kMdtOk ? prueba::Bytes([&](CFile* f) { mdt.Write(f); }) : "", m.Textos()};
}

// The sheet's lines as plain lines.
CLineasCarga Planas(const std::vector<LineaDeHoja>& hoja) {
  CLineasCarga lineas;
  for (const LineaDeHoja& l : hoja) {
    const std::size_t desde = lineas.puntos.size();
    for (const prueba::Pt& p : l.puntos) lineas.puntos.emplace_back(p.x, p.y, p.z);
    lineas.Linea(l.codigo, desde);
  }
  return lineas;
}

Resultado DesdeLineas(const std::vector<LineaDeHoja>& hoja) {
  CDataSemilla semilla(2);
  CTriangulacion mdt(&semilla, Parametros());
  CLineasCarga lineas = Planas(hoja);
  CMensajes m;
  mdt.SetMensajes(&m);
  const int r = mdt.Run(lineas, 0.1);
  EXPECT_TRUE(lineas.lineas.empty() && lineas.puntos.empty());
  return {r, r == kMdtOk ? prueba::Bytes([&](CFile* f) { mdt.Write(f); }) : "", m.Textos()};
}

// A build from plain lines and the most bytes it held at once beyond those
// held before it.
struct Medida {
  int estado;
  std::int64_t bytes;
  std::vector<std::string> mensajes;
};

Medida Mide(const std::vector<LineaDeHoja>& hoja) {
  CDataSemilla semilla(2);
  CTriangulacion mdt(&semilla, Parametros());
  CLineasCarga lineas = Planas(hoja);
  CMensajes m;
  mdt.SetMensajes(&m);
  const std::int64_t antes = prueba::BytesVivos();
  prueba::ReiniciaPico();
  const int r = mdt.Run(lineas, 0.1);
  return {r, prueba::PicoDeBytes() - antes, m.Textos()};
}

// Clusters of spot heights with break lines between them, spread over dx by
// dy units from (x0, y0).
std::vector<LineaDeHoja> Racimos(unsigned semilla, long long x0, long long y0, long long dx, long long dy) {
  std::mt19937 g(semilla);
  std::uniform_int_distribution<long long> cx(0, dx - 200), cy(0, dy - 200);
  std::uniform_int_distribution<int> d(0, 200), z(50000, 150000);
  std::vector<LineaDeHoja> hoja;
  std::vector<prueba::Pt> centros;
  for (int k = 0; k < 6; ++k) {
    const long long x = x0 + cx(g), y = y0 + cy(g);
    centros.push_back({static_cast<int>(x + 100), static_cast<int>(y + 100), z(g)});
    for (int i = 0; i < 10; ++i)
      hoja.push_back({"1", {{static_cast<int>(x + d(g)), static_cast<int>(y + d(g)), z(g)}}});
  }
  for (int k = 0; k < 6; ++k) hoja.push_back({"CURVA", {centros[k], centros[(k + 1) % 6]}});
  // The corners of the sheet, so that the points span it all.
  hoja.push_back({"1", {{static_cast<int>(x0), static_cast<int>(y0), 1000}}});
  hoja.push_back({"1", {{static_cast<int>(x0 + dx), static_cast<int>(y0 + dy), 1000}}});
  return hoja;
}

}  // namespace

// A build's memory follows its points, not the extent of its sheet: a few
// points or clusters up to 2^31 - 1 units apart, in y as in x, take no more
// than a small sheet of the same points.
TEST(TriangulacionCarga, MemoryFollowsThePointsNotTheSpan) {
  constexpr long long kMax = INT_MAX;
  auto tres = [](long long dx, long long dy) {
    const long long x0 = -dx / 2 - 1, y0 = -dy / 2 - 1;
    return std::vector<LineaDeHoja>{{"1", {{static_cast<int>(x0), static_cast<int>(y0), 1000}}},
                                    {"1", {{static_cast<int>(x0 + dx), static_cast<int>(y0 + dy / 3), 1200}}},
                                    {"1", {{static_cast<int>(x0 + dx / 3), static_cast<int>(y0 + dy), 1100}}}};
  };
  const struct {
    const char* nombre;
    std::vector<LineaDeHoja> hoja, pequena;
  } casos[] = {
      {"3 points 2e9 apart in y", tres(1000, 2000000000), tres(1000, 3000)},
      {"3 points 2^31 - 1 apart in y", tres(1000, kMax), tres(1000, 3000)},
      {"3 points 2^31 - 1 apart in x", tres(kMax, 1000), tres(3000, 1000)},
      {"clusters and lines over 2^31 - 1 in y", Racimos(9101, 430000000, -kMax / 2 - 1, 1000000, kMax),
       Racimos(9101, 430000000, 0, 10000, 10000)},
      {"clusters and lines over 2^31 - 1 in x and y", Racimos(9102, -kMax / 2 - 1, -kMax / 2 - 1, kMax, kMax),
       Racimos(9102, 0, 0, 10000, 10000)},
  };
  for (const auto& c : casos) {
    const Medida grande = Mide(c.hoja), pequena = Mide(c.pequena);
    EXPECT_EQ(grande.estado, kMdtOk) << c.nombre;
    EXPECT_EQ(pequena.estado, kMdtOk) << c.nombre;
    EXPECT_LT(grande.bytes, 2 * pequena.bytes + 65536) << c.nombre << ": small sheet " << pequena.bytes;
  }
}

// A sheet wider than the model's extents can hold (2^31 - 1 units) is
// refused before its points are loaded, and the build says why, with the
// sheet's corners, with a full stop whatever the locale.
TEST(TriangulacionCarga, ASheetTooWideIsRefusedAtOnceAndSaysWhy) {
  const struct {
    const char* nombre;
    std::vector<LineaDeHoja> hoja;
    const char* esquinas;
  } casos[] = {
      {"4e9 in y", {{"1", {{0, -2000000000, 1000}}}, {"1", {{10, 2000000000, 1000}}}, {"1", {{5, 0, 1000}}}},
       "de (0.000, -20000000.000) a (0.100, 20000000.000)"},
      {"4e9 in x", {{"1", {{-2000000000, 0, 1000}}}, {"1", {{2000000000, 7, 1000}}}, {"1", {{0, 3, 1000}}}},
       "de (-20000000.000, 0.000) a (20000000.000, 0.070)"},
      {"2^31 in y", {{"1", {{0, INT_MIN, 1000}}}, {"1", {{3, 0, 1000}}}, {"CURVA", {{1, 1, 1000}, {2, 0, 1000}}}},
       "de (0.000, -21474836.480) a (0.030, 0.010)"},
  };
  for (const bool coma : {false, true})
    for (const auto& c : casos) {
      std::optional<prueba::ConComaDecimal> locale;
      if (coma) {
        locale.emplace();
        ASSERT_TRUE(locale->puesta) << "the es_ES.UTF-8 locale is missing (locales-all)";
      }
      const Medida m = Mide(c.hoja);
      EXPECT_EQ(m.estado, kMdtMarcoFueraDeRango) << c.nombre;
      EXPECT_LT(m.bytes, 65536) << c.nombre;
      ASSERT_EQ(m.mensajes.size(), 1u) << c.nombre;
      EXPECT_EQ(m.mensajes[0], std::string("Los puntos ocupan demasiada extensión para el MDT: ") + c.esquinas +
                                   ", más de 2147483647 unidades")
          << c.nombre << (coma ? ", decimal comma" : "");
    }
}

// Plain lines build the model a drawing of the same lines builds, byte for
// byte, with the same status and messages: codes excluded as vertices or as break lines,
// break lines cut by heights out of the window, lines through spot heights,
// and sheets with nothing to triangulate.
TEST(TriangulacionCarga, PlainLinesBuildTheModelOfTheDrawing) {
  int construidos = 0;
  for (unsigned semilla = 7001; semilla < 7061; ++semilla) {
    SCOPED_TRACE(semilla);
    const std::vector<LineaDeHoja> hoja = Hoja(semilla);
    const Resultado a = DesdeDibujo(hoja);
    const Resultado b = DesdeLineas(hoja);
    EXPECT_EQ(a.estado, b.estado);
    EXPECT_TRUE(a.fichero == b.fichero);
    EXPECT_EQ(a.mensajes, b.mensajes);
    if (a.estado == kMdtOk) ++construidos;
  }
  EXPECT_GT(construidos, 40);
  // Nothing to triangulate: no line, or only lines excluded.
  for (const std::vector<LineaDeHoja>& hoja :
       {std::vector<LineaDeHoja>{}, std::vector<LineaDeHoja>{{"FUERA", {{0, 0, 1000}, {10, 5, 1000}, {3, 9, 900}}}}}) {
    EXPECT_EQ(DesdeLineas(hoja).estado, DesdeDibujo(hoja).estado);
    EXPECT_EQ(DesdeLineas(hoja).estado, kMdtSinPuntos);
  }
}

// Spot heights of one code added together, as a run, make the lines that
// adding each alone makes: the same runs (joined to the run or spot height
// before them of their code), heights, codes, count and box. Runs are cut
// every few points too, as a reader's window cuts them.
TEST(TriangulacionCarga, SpotHeightsAddedTogetherAreLinesAsWhenAddedAlone) {
  for (unsigned semilla = 7001; semilla < 7041; ++semilla) {
    SCOPED_TRACE(semilla);
    const std::vector<LineaDeHoja> hoja = Hoja(semilla);
    const std::size_t tope = 2 + semilla % 3;  // points of a run at most
    const CLineasCarga solas = Planas(hoja);
    CLineasCarga juntas;
    std::size_t desde = 0;
    const std::string* codigo = nullptr;  // of the run of spot heights being added
    auto cierra = [&] {
      if (codigo != nullptr) juntas.Linea(*codigo, desde, true);
      codigo = nullptr;
    };
    for (const LineaDeHoja& l : hoja) {
      if (l.puntos.size() != 1 || codigo == nullptr || *codigo != l.codigo || juntas.puntos.size() - desde == tope)
        cierra();
      if (codigo == nullptr) desde = juntas.puntos.size();
      for (const prueba::Pt& p : l.puntos) juntas.puntos.emplace_back(p.x, p.y, p.z);
      if (l.puntos.size() == 1)
        codigo = &l.codigo;
      else
        juntas.Linea(l.codigo, desde);
    }
    cierra();
    ASSERT_EQ(juntas.lineas.size(), solas.lineas.size());
    for (std::size_t k = 0; k < solas.lineas.size(); ++k) {
      const CLineasCarga::CLineaCarga &a = juntas.lineas[k], &b = solas.lineas[k];
      EXPECT_EQ(std::tie(a.desde, a.hasta, a.tipo, a.zMin, a.zMax, a.sueltos),
                std::tie(b.desde, b.hasta, b.tipo, b.zMin, b.zMax, b.sueltos))
          << k;
    }
    ASSERT_EQ(juntas.tipos.size(), solas.tipos.size());
    for (std::size_t t = 0; t < solas.tipos.size(); ++t) EXPECT_EQ(juntas.tipos[t].GetCodigo(), solas.tipos[t].GetCodigo());
    EXPECT_EQ(juntas.PuntosEnLineas(), solas.PuntosEnLineas());
    const CMaximas<int>&ca = juntas.Caja(), &cb = solas.Caja();
    EXPECT_EQ(std::tie(ca.Min.x, ca.Min.y, ca.Min.z, ca.Max.x, ca.Max.y, ca.Max.z),
              std::tie(cb.Min.x, cb.Min.y, cb.Min.z, cb.Max.x, cb.Max.y, cb.Max.z));
  }
}
