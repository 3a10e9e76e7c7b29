// The terrain-model build (CTriangulacion::Run) on spot heights and break
// lines decoded from the bytes: a few dozen points on a small integer grid,
// stretched by a step and moved by an offset the first byte picks, so that
// collinear, cocircular and coincident points and crossing lines are
// common. Oracle: every model the build calls good passes the library's own
// validity check (DefectoDelModelo); with the reopening asked for, the
// model turned back into nodes, given the held-back points one by one and
// generated again is refused or passes the check too.
//
// Layout: byte 0 = offset (bits 0-1), step (bits 2-3), reopening (bit 4) and
// points held back for it (bits 5-7); then records: a byte whose top bit is
// clear is a spot height, one with it set a break line of 2 + (bits 0-2)
// vertices; each point or vertex is 3 signed bytes x, y, z.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dibujo.h"
#include "fuzz_comun.h"
#include "mensajes.h"
#include "triangulacion.h"

namespace {

using namespace Nodera;

constexpr int kDesplazamientos[4] = {0, 1000003, -999983, 1 << 29};
constexpr int kPasos[4] = {1, 3, 50, 1000};
constexpr std::size_t kMaxPuntos = 64;
constexpr std::size_t kMaxLineas = 8;

struct Entrada {
  std::vector<CPunto<int>> puntos;
  std::vector<std::vector<CPunto<int>>> lineas;
  bool reabre = false;
  std::size_t retenidos = 0;
};

Entrada Decodifica(const uint8_t* data, size_t size) {
  Entrada e;
  if (size == 0) return e;
  const int desplazamiento = kDesplazamientos[data[0] & 3];
  const int paso = kPasos[(data[0] >> 2) & 3];
  e.reabre = (data[0] & 0x10) != 0;
  e.retenidos = data[0] >> 5;
  auto punto = [&](const uint8_t* p) {
    const int x = static_cast<int8_t>(p[0]) * paso + desplazamiento;
    const int y = static_cast<int8_t>(p[1]) * paso - desplazamiento / 2;
    return CPunto<int>(x, y, 100000 + static_cast<int8_t>(p[2]) * 10);
  };
  std::size_t at = 1;
  while (at < size && e.puntos.size() < kMaxPuntos) {
    const uint8_t tipo = data[at++];
    if ((tipo & 0x80) == 0) {
      if (size - at < 3) break;
      e.puntos.push_back(punto(data + at));
      at += 3;
      continue;
    }
    const std::size_t n = 2 + (tipo & 7);
    if (size - at < 3 * n || e.lineas.size() == kMaxLineas) break;
    std::vector<CPunto<int>>& l = e.lineas.emplace_back();
    for (std::size_t i = 0; i < n; ++i, at += 3) l.push_back(punto(data + at));
  }
  return e;
}

// Every entity a vertex and every line a break line.
CDataTriangulacion DataTodo() {
  CDataTriangulacion d;
  const CElementoVexoTab todo(CTipoDat::Grafico, "*", 70, 70, 70, 0, 0, "", 1);
  d.CodigosVertices.Inserta(todo, true);
  d.CodigosRupturas.Inserta(todo, true);
  return d;
}

struct Modelo : CTriangulacion {
  explicit Modelo(const CDataSemilla* semilla) : CTriangulacion(semilla, DataTodo()) {}
  using CTriangulacion::GenerarMDT;
};

// The build's messages are kept and shown only with a failure.
void CompruebaModelo(const CTriangulacion& m, const CMensajes& mensajes, const char* que) {
  const std::string defecto = m.DefectoDelModelo();
  if (!defecto.empty()) {
    for (const std::string& t : mensajes.Textos()) std::fprintf(stderr, "%s\n", t.c_str());
    std::fprintf(stderr, "%s: %s\n", que, defecto.c_str());
    fuzz::falla(que);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Entrada e = Decodifica(data, size);
  const std::size_t retenidos = e.reabre ? std::min(e.retenidos, e.puntos.size()) : 0;
  const CDataSemilla semilla{2};
  Modelo m(&semilla);
  CMensajes mensajes;
  m.SetMensajes(&mensajes);
  CDibujo<int> d(&semilla);
  for (std::size_t i = 0; i + retenidos < e.puntos.size(); ++i) {
    CLinea<int> l("1");
    l << e.puntos[i];
    d.Inserta(l);
  }
  for (const auto& linea : e.lineas) {
    CLinea<int> l("MURO");
    for (const CPunto<int>& p : linea) l << p;
    d.Inserta(l);
  }
  if (m.Run(d, true, nullptr, 0.1, 0) != kMdtOk) return 0;
  CompruebaModelo(m, mensajes, "a model built good fails the validity check");
  if (retenidos == 0) return 0;
  bool hayRupturas = false;
  if (m.GenerarVueltasHorizonte(hayRupturas) != kMdtOk) return 0;
  for (std::size_t i = e.puntos.size() - retenidos; i < e.puntos.size(); ++i) {
    // Inserta refuses a point whose linking leaves unsound rings
    // (DefectoDeLosAnillos) itself.
    if (m.Inserta(e.puntos[i]) != kMdtOk) return 0;
  }
  if (m.GenerarMDT(0, nullptr) != kMdtOk) return 0;
  CompruebaModelo(m, mensajes, "a reopened model given points fails the validity check");
  return 0;
}
