#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ayuda_ficheros.h"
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
// no code and, now and then, one with no point.
std::vector<LineaDeHoja> Hoja(unsigned semilla) {
  std::mt19937 g(semilla);
  auto uno = [&](int n) { return static_cast<int>(g() % static_cast<unsigned>(n)); };
  const char* codigos[] = {"1", "CURVA", "FUERA", "SOLO", ""};
  std::vector<LineaDeHoja> hoja;
  const int puntos = 5 + uno(40);
  for (int i = 0; i < puntos; ++i)
    hoja.push_back({codigos[uno(2) == 0 ? 0 : uno(5)], {{uno(3000), uno(2000), 100 + uno(400000)}}});
  const int lineas = uno(6);
  for (int k = 0; k < lineas; ++k) {
    LineaDeHoja l{codigos[uno(5)], {}};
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

Resultado DesdeLineas(const std::vector<LineaDeHoja>& hoja) {
  CDataSemilla semilla(2);
  CTriangulacion mdt(&semilla, Parametros());
  CLineasCarga lineas;
  for (const LineaDeHoja& l : hoja) {
    const std::size_t desde = lineas.puntos.size();
    for (const prueba::Pt& p : l.puntos) lineas.puntos.emplace_back(p.x, p.y, p.z);
    lineas.Linea(l.codigo, desde);
  }
  CMensajes m;
  mdt.SetMensajes(&m);
  const int r = mdt.Run(lineas, 0.1);
  EXPECT_TRUE(lineas.lineas.empty() && lineas.puntos.empty());
  return {r, r == kMdtOk ? prueba::Bytes([&](CFile* f) { mdt.Write(f); }) : "", m.Textos()};
}

}  // namespace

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
