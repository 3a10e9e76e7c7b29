// Nodalex2004 on any drawing file. Oracles: a documented result; a topology
// file is left only after success and then reads whole; the error drawing
// reads whole.
#include <cstdio>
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
  std::remove(errores.c_str());
  int32_t medio = 2, noarea = 1, nocen = 1, errcen = 1;
  std::fflush(stdout);
  const int32_t r =
      Nodalex2004(dibujo.data(), topologia.data(), errores.data(), codigos.data(), &medio, &noarea, &nocen, &errcen);
  fuzz::comprueba(r >= 0 && r <= 7 && r != 1, "Nodalex2004 result");
  const bool hay_topologia = std::filesystem::exists(topologia);
  fuzz::comprueba(hay_topologia == (r == 0), "a topology file only after success");
  if (hay_topologia) fuzz::comprueba(lee_entero(fuzz::lee(topologia), false), "the topology file reads whole");
  if (std::filesystem::exists(errores)) {
    fuzz::comprueba(lee_entero(fuzz::lee(errores), true), "the error drawing reads whole");
  }
  return 0;
}
