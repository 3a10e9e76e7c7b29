// Topology files (.top): the record codec, and loading a topology against a
// small drawing. Oracles: every record read re-encodes to its own bytes
// (reserved bytes as zeros); CTopologia::Carga gives one of its results.
#include <cstring>
#include <vector>

#include "fuzz_comun.h"
#include "topo/codec.h"
#include "topologia/topologia.h"
#include "vexo/codec.h"
#include "vexo/fichero_vexo.h"

namespace {

// The reserved bytes of a face record, written as zeros.
void anula_reservados(unsigned char* cara) {
  std::memset(cara + 6, 0, 2);
  std::memset(cara + 50, 0, 2);
  std::memset(cara + 60, 0, 4);
}

void reencoda(std::span<const unsigned char> datos) {
  topo::Reader lector(datos);
  topo::CabeceraPoligono c;
  std::vector<int32_t> referencias;
  std::vector<unsigned char> bytes;
  for (;;) {
    const std::size_t desde = lector.position();
    if (lector.record(c, referencias) != topo::Reader::Result::kRead) break;
    bytes.clear();
    topo::encode_record(c, referencias, bytes);
    std::vector<unsigned char> leidos(datos.begin() + desde, datos.begin() + lector.position());
    anula_reservados(leidos.data());
    fuzz::comprueba(bytes == leidos, "topology record re-encodes to its bytes");
  }
}

// Three lines and a text, as a drawing the references can name.
const std::string& dibujo() {
  static const std::string ruta = [] {
    std::vector<unsigned char> bytes;
    auto anade = [&bytes](char tipo, std::vector<vexo::Point> puntos) {
      vexo::Record r;
      r.header.kind = tipo;
      r.header.status = vexo::kStatusLive;
      r.header.point_count = static_cast<uint16_t>(puntos.size());
      r.points = std::move(puntos);
      vexo::encode_record(r, bytes);
    };
    anade(vexo::kKindLine, {{0, 0, 0}, {0, 100, 0}, {100, 100, 0}});
    anade(vexo::kKindLine, {{100, 100, 0}, {100, 0, 0}, {0, 0, 0}});
    anade(vexo::kKindText, {{50, 50, 0}, {0, 0, 0}});
    anade(vexo::kKindLine, {{10, 10, 0}, {20, 10, 0}, {20, 20, 0}, {10, 10, 0}});
    const std::string r = fuzz::ruta("topo.bin");
    fuzz::escribe(r, bytes);
    return r;
  }();
  return ruta;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const unsigned char> datos(data, size);
  reencoda(datos);
  fuzz::escribe(fuzz::ruta("topo.top"), datos);
  CFicheroVexo f;
  fuzz::comprueba(f.Abre(dibujo()), "drawing opens");
  CTopologia t;
  std::string ruta = dibujo();
  const int r = t.Carga(f, ruta, size > 0 ? data[0] % 3 : 0);
  fuzz::comprueba(r == 0 || (r >= 3 && r <= 8), "Carga result");
  for (const CPoligono& p : t.poligonos) {
    int anillo = 0;
    if (!p.anillo.empty()) t.BuscaPoligono(p.anillo.front(), true, &anillo);
  }
  return 0;
}
