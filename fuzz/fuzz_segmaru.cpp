// Segmaru2004 on any drawing file. Oracles: a documented result; the error
// drawing, when written, reads whole; a drawing refused as damaged (3) is
// left byte for byte as it was.
#include <cstdio>
#include <string>

#include "fuzz_comun.h"
#include "segmaru2004.h"
#include "vexo/codec.h"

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
  std::remove(errores.c_str());
  const int32_t medio = 2;
  const double tol_a = 0.5, tol_b = 1.0;
  const int16_t uno = 1, cero = 0;
  int32_t n1 = 0, n2 = 0, n3 = 0;
  std::fflush(stdout);
  const int32_t r = Segmaru2004(dibujo.c_str(), errores.c_str(), lista.c_str(), &medio, &tol_a, &tol_b, &uno, &uno,
                                &uno, &uno, &cero, &n1, &n2, &n3, "NULL");
  fuzz::comprueba(r == 0 || r == 2 || r == 3 || r == 7 || r == 8, "Segmaru2004 result");
  if (r == 3) fuzz::comprueba(fuzz::lee(dibujo) == entrada, "a refused drawing is untouched");
  const std::string err = fuzz::lee(errores);
  vexo::LoadEnd fin;
  vexo::read_records(std::span(reinterpret_cast<const unsigned char*>(err.data()), err.size()), &fin);
  fuzz::comprueba(!fin.damaged(), "the error drawing reads whole");
  return 0;
}
